#pragma once
// The order of one order entry window (TFormDQDayMenu), callable without a
// window: the hand-off fields, the customer block, the 14 order lines and
// the order fields, and every rule that fills or prices them.
//
// The window is a thin view over it: it copies the edits into `Fields`
// (texts as shown), calls the rule, and shows `Fields`, `Lines`, the
// history and the highlights again. Numbers in `Fields` are kept as whole
// numbers in plain digits ("12000"); the window's masks lay them out.
//
// The draft holds its own instances of the customer master, the sales
// history, the products, the receivables, the repeat orders and the day
// table of `OrderDate`, all opened shared with full commit.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "orderlib/uLibDQPrt.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
#include "setup/uDQSet.h"

class OrderDraft {
 public:
  OrderDraft();
  ~OrderDraft();
  OrderDraft(const OrderDraft&) = delete;
  OrderDraft& operator=(const OrderDraft&) = delete;

  // ---- hand-off fields (set by the opener before Open) ---------------------------
  QDateTime OrderDate;
  bool NewOrder = true;
  bool NewCustomer = false;
  QString CustomerNo;  // KVM05, right-aligned in 10
  QString CallerTel;
  QString PrefillText;
  QString CallerLine;
  QString CallerKey;
  QString OrderNo;  // DQD1Q of the order to change
  // DQD10 of the order to change as it was loaded (-1: not loaded); a save
  // refuses an order another PC changed since.
  qint64 LoadedSale = -1;
  void SetArgs(const TOrderWindowArgs& args);

  // ---- window state -------------------------------------------------------------------
  TDQSet Set;
  QString DataRoot;
  QString SyncMode = QStringLiteral("N");
  // The texts of the customer block and the order fields by field name:
  // KVM05, DQM01, KVM01, DQM11, DQM07, DQM10, KVM34, KVM12, KVM27, KVM28,
  // KVM35, KVM31, KVM32, KVM33, DQM16, DQM17, DQM12, DQM02, DQM03, DQM15,
  // DQM04, DQM05, DQM06, DQM18, DQM20; DQD09, DQD1A, DQD08, DQD10, DQD1M,
  // DQD1N, DQD1E, DQD1D, DQD1T and DQDK1 ("현금", "카드", "신용").
  QHash<QString, QString> Fields;
  QString field(const QString& name) const { return Fields.value(name); }
  bool RoadName = false;  // "도로명"
  QString Memo;           // lines joined with "\n"
  bool MemoChanged = false;
  TLibMenuRecord Lines;
  qint64 RecordSum = 0;  // quantity x unit price over the "실적" lines (DQD1B)

  // Field that received the prefilled number (white on red) and the phone
  // field equal to the caller's number (light blue); empty: none.
  QString PrefilledField;
  QString MatchedField;
  // Where LoadOrder puts the focus: "KVM01" or "CODE1".
  QString FocusTarget;
  // The sales-history list.
  QStringList History;
  // Anniversaries: highlighted captions and the other-calendar date.
  bool WeddingHighlight = false;
  bool BirthdayHighlight = false;
  QString OtherCalendarCaption = QStringLiteral("음력생일");
  QString OtherCalendarDate;

  // ---- life ---------------------------------------------------------------------------------
  // Opens the tables (DQM on its last record, the day table created when
  // missing). Raises the engine's error when a table cannot be opened.
  void Open();
  void Close();
  bool isOpen() const { return Guests.active(); }

  // ---- loading --------------------------------------------------------------------------------
  // Loads the customer and the order. An order to change that is gone from
  // the day table continues as a new order, with OrderGoneMessage() in
  // LoadNotice for the window to show; the draft shows nothing.
  void LoadOrder(bool addPrefillToPhone);
  // What the last LoadOrder (or ChooseCustomer) has to tell the user; empty
  // when nothing.
  QString LoadNotice;
  void ClearOrderLines();
  void LoadOrderLines();  // from the day table's current record
  void ShowSalesHistory();

  // ---- lines ------------------------------------------------------------------------------------
  enum class CodeEnter { MoveOn, Picker };
  // Enter in the code cell of row `row` (1..14). Picker: the caller opens
  // the product picker with `pickerText`.
  CodeEnter EnterCode(int row, const QString& typed, QString& pickerText);
  // The product of `code` (padded to 4) exists and is live.
  bool HasProduct(const QString& code);
  void FillLineFromProduct(int row, const QString& code);
  // The row's letter cell: code, name, kind empty; prices, quantity, amount 0.
  void ClearRow(int row);
  void ComputeAmounts();
  // The lines with a name and quantity at least 1: "name(quantity)" joined by ",".
  QString OrderSummaryText() const;
  static QString SlotLetter(int line);

  // ---- anniversaries ------------------------------------------------------------------------------
  void CheckWedding();
  void ShowBirthdayLunar();

  // ---- duplicate check -------------------------------------------------------------------------------
  // The text the check looks for after Enter in `fieldName`, or empty when
  // nothing is checked (a known customer, a setting off, a short number).
  QString DuplicateText(const QString& fieldName, const QString& typed) const;
  // Record numbers of the live customers whose KVM65 contains the text.
  QList<uint32_t> DuplicateMatches(const QString& text);
  // The user chose customer `recno` in the duplicate list: a new order of
  // that customer, LoadOrder with the box's state.
  void ChooseCustomer(uint32_t recno, bool addPrefillToPhone);

  // ---- tables -------------------------------------------------------------------------------------------
  xDataSet Guests;    // DQM.DBF (tag KVM05)
  xDataSet Sales;     // DQH.DBF (tag DQH1Q)
  xDataSet Products;  // DQG.DBF (tag DQG01)
  xDataSet Bills;     // DQS.DBF (tag DQS01)
  xDataSet Repeats;   // DQA.DBF (tag DQA01)
  xDataSet Day;       // DATA/P<YYMMDD>.DBF (tag DQD1Q)
  // KVEVENT.DBF, the change log: opened by the first save of a new
  // customer (before it takes any lock) and kept for the window's life.
  xDataSet Events;
  // KVCIDT.DBF (the caller-ID rows) and KVMS.DBF (the anniversaries): opened
  // by the first save that writes them and kept for the window's life, so
  // that a save neither opens them nor empties their logs at a close.
  xDataSet Callers;
  xDataSet Days;
  QString dayName() const;
  // The known customer's row and the changed order's day record as the
  // window loaded them, by the fields it shows: a save writes over neither
  // when another PC changed one of those meanwhile without asking (the
  // counters and the delivery marks other PCs move ask nothing).
  xLoadedRecord LoadedCustomer;
  xLoadedRecord LoadedOrder;
  // Loads the known customer's block again from the table (the window's
  // answer to a customer another PC changed).
  void ReloadCustomer() { loadKnownCustomer(); }

  // The fields of the customer block in the order LoadOrder fills them.
  static const QStringList& CustomerFields();
  // The phone fields in the order a caller's number is compared.
  static const QStringList& PhoneFields();
  // "기존 접수했던 자료가 없어서 신규주문으로 넘어갑니다"
  static QString OrderGoneMessage();
  static QString HistoryShortNote();
  static QString HistoryLimitNote();

 private:
  void loadNewCustomer();
  void loadKnownCustomer();
  bool liveOrderOfCaller(QString& orderNo, QString& customerNo);
};
