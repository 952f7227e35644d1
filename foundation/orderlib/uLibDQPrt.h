#pragma once
// The order library: value records that the order screens, the receipt
// printers and the screens of other subsystems exchange, and the free
// routines around one customer and one day's orders.
//
//  - Order lines: TLibMenuRecord (the 14 lines of an order), TDQGRec (one
//    line as the receipt printers keep it), the slot letters "1".."9",
//    "A".."E" and the fill from a day-table row.
//  - Records for other subsystems: aDMRecord (a DM-label addressee),
//    aSongRecord (a courier waybill), TLibAutoData (repeat-order reminders)
//    and TSGSet (statement and tax-document settings by key name).
//  - Fillers and housekeeping: FillDMRecord, FillSongRecord, StoreWaybillNo,
//    ReadGuestAuto, DeleteGuestLinks, the layout readers of DQTYPE.INI.
//  - Dispatchers to the print classes, the serial list printer and the
//    pickers that later subsystems register (uDQPrtRegistry.h):
//    PrintDeliveryList, PrintOrderList, PrintGuestCard, PrintStatement,
//    PickProduct, SeekGuestQuick.
//
// Nothing here keeps state; every routine gets what it needs, does one job
// and returns. Tables a routine opens itself are opened shared and closed
// before it returns.
#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <string_view>

class QWidget;
class xDataSet;
class xJournalAction;

// An array counted from 1, as the records are told: element i of a record
// of N is rec[i], i = 1..N. An index outside raises std::out_of_range.
template <typename T, int N>
struct TLibArray {
  std::array<T, N> items{};
  T& operator[](int i) { return items.at(static_cast<size_t>(i - 1)); }
  const T& operator[](int i) const { return items.at(static_cast<size_t>(i - 1)); }
  static constexpr int size() { return N; }
  bool operator==(const TLibArray&) const = default;
};

// ---- order lines -------------------------------------------------------------------

inline constexpr int kMenuLines = 14;
// The slot letters of the lines, in line order.
inline constexpr std::string_view kMenuSlotLetters = "123456789ABCDE";
static_assert(kMenuSlotLetters.size() == kMenuLines);

// The slot of line i of an order: "1".."9" for i = 1..9, "A".."E" for
// i = 10..14; "" outside 1..14.
QString xMenuSlot(int line);
// The line of a slot letter ("1" 1, "A" 10, "e" 14); 0 for anything else.
int xMenuLineOfSlot(const QString& slot);
// The day-table field of a slot line: "DQD" + slot + digit ("DQDA4").
QString xMenuSlotField(int line, int digit);

// The 14 lines of one order. Line kinds are kept as stored: four blanks
// (plain price), "적용", "무료", "실적" or "쿠폰".
struct TLibMenuRecord {
  TLibArray<QString, kMenuLines> Codes;   // DQDx1
  TLibArray<QString, kMenuLines> Names;   // DQDx4
  TLibArray<int, kMenuLines> Prices;      // DQDx2
  TLibArray<int, kMenuLines> Quantities;  // DQDx3
  TLibArray<int, kMenuLines> Amounts;     // by the order-entry rule
  TLibArray<QString, kMenuLines> Kinds;   // DQDx5
  bool operator==(const TLibMenuRecord&) const = default;
};

// One order line as the receipt printers keep it.
struct TDQGRec {
  QString Code;
  QString Name;
  int Price = 0;
  int Quantity = 0;
  int Amount = 0;
  QString Kind;
  bool operator==(const TDQGRec&) const = default;
};

// The lines of the day table's current row: codes, names, prices,
// quantities and kinds of the 14 slots. Amounts stay 0; order entry applies
// its pricing rule. An empty slot gives an empty code and name and zeros.
TLibMenuRecord xMenuRecordOfDayRow(const xDataSet& day);
// Line i of a record as one receipt line.
TDQGRec xMenuLine(const TLibMenuRecord& rec, int line);

// ---- records for other subsystems -----------------------------------------------

// One addressee of a DM label: 1 name, 2 sex, 3 telephone 1, 4 telephone 2,
// 5 mobile, 6 customer class, 7-12 work postcode, district, detail,
// company, department, position, 13-15 home postcode, district, detail,
// 16 mail allowed, 17 SMS allowed.
using aDMRecord = TLibArray<QString, 17>;

// One courier waybill: members 1-35 as texts in Text (member 32 unused
// there) and member 32, the quantity, in Quantity. 1 customer number,
// 2 waybill number, 3 and 5 spare, 4 fee, 6 pay kind, 7 shipping date,
// 8-9 sender, 10-17 receiver (name, information, class, contact 1 and 2,
// postcode, district, detail), 18-22 destination, 23 goods information,
// 24-31 goods names 1-8, 33-34 delivery messages, 35 goods size.
struct aSongRecord {
  TLibArray<QString, 35> Text;
  int Quantity = 0;
  bool operator==(const aSongRecord&) const = default;
};

// The repeat-order reminders of one customer: slots 1-5 of DQA.DBF in
// elements 1-5; elements 6-10 stay empty.
struct TLibAutoData {
  TLibArray<QString, 10> Codes;      // DQAn1
  TLibArray<QString, 10> Names;      // DQAn2, trimmed
  TLibArray<int, 10> Cycles;         // DQAn3, days
  TLibArray<QString, 10> Earlier1;   // DQAn4
  TLibArray<QString, 10> Earlier2;   // DQAn5
  TLibArray<QString, 10> LastDates;  // DQAn6
  TLibArray<QString, 10> DueDates;   // DQAn7
  TLibArray<int, 10> DaysLeft;
  TLibArray<bool, 10> Active;
  bool operator==(const TLibAutoData&) const = default;
};

// The statement and tax-document settings: 49 texts, each key naming one
// member, so that every filler puts a key's value into the same member.
// Members by key: 1 SGS_FRNO, 2 SGS_FRNOJONG, 3 SGS_FRCOMP, 4 SGS_FRNAME,
// 5 SGS_FRADDR1, 6 SGS_FRADDR2, 7 SGS_FRUP, 8 SGS_FRJONG, 9 SGS_FRCONTACT,
// 10 SGS_FRMOBILE, 11 SGS_FREMAIL, 12 SGS_HANName, 13 SGS_HANSpec,
// 14 SGS_SFORM, 15 SGS_GFORM, 16 SGS_PERMODE, 17 SGS_NODANS,
// 18 SGS_ZEROHIDE, 19 SGS_ZEROBUGA, 20 SGS_ORGDAN, 21 SGS_NEWDAN,
// 22 SGS_GDATE, 23 SGS_DANOK, 24 SGS_SEQOK, 25 SGS_SLINEOK, 26 SGS_SLINE,
// 27 SGS_GLINEOK, 28 SGS_GLINE, 29 SGS_BUGAOK, 30 SGS_BUGAPER,
// 31 SGS_ChangeNo, 33 SGS_DETOK, 34 SGS_FRTEL1, 43 SGS_GMISMODE,
// 44 SGS_GSPCOK, 45 SGS_SSPCOK, 46 SGS_GTrmOK. Members 32, 35-42 and 47-49
// carry no key yet.
class TSGSet {
 public:
  static constexpr int kMembers = 49;
  // Member of a key (letter case ignored); 0 for a key that names none.
  static int memberOf(const QString& key);

  QString& operator[](int member) { return m_members[member]; }
  const QString& operator[](int member) const { return m_members[member]; }
  // The value of a key's member; "" for a key that names none.
  QString value(const QString& key) const;
  // False (nothing changed) for a key that names no member.
  bool setValue(const QString& key, const QString& value);

  bool operator==(const TSGSet&) const = default;

 private:
  TLibArray<QString, kMembers> m_members;
};

// ---- DQTYPE.INI ------------------------------------------------------------------

// DQTYPE.INI in the program's LOG folder.
QString xDQTypeIniPath();
// The layouts, trimmed: [SET] DQS_CFORM (default "2"), [SET] DQS_DFORM
// ("2"), [FORM] GFORM ("0"). Each creates the LOG folder when missing.
QString ReadCFormSetting();
QString ReadDFormSetting();
QString ReadGFormSetting();
// The 13 [SGS] keys of the transaction statement with their defaults, in a
// fresh TSGSet (other members empty). Does not create the LOG folder.
TSGSet ReadStatementSettings();
// The defaults of the representative and the address, texts of our own.
inline constexpr const char* kSampleRepresentative = "(대표자명)";
inline constexpr const char* kSampleAddress = "(사업장 주소)";

// ---- fillers and housekeeping ----------------------------------------------------

// The DM-label record of the customer `key`, sought with the table's
// current index: name, sex, telephone, mobile, home address and the two
// flags; everything else empty. Not found, deleted or a blank key: all
// empty but the two flags, which are "0".
aDMRecord FillDMRecord(xDataSet& guests, const QString& key);

// The waybill record of the day table's current order: customer number,
// waybill number, today, goods information, quantity 1 and DQD1E split at
// 23 bytes into the two messages; the receiver members 10-17 from the
// customer master (data root) when the customer is there and live.
aSongRecord FillSongRecord(xDataSet& day);

// Writes the waybill number into DQD1H of the day table's current row under
// its lock and commits. The date is not used. False, with nothing written,
// at the end of the table or when CP949 cannot hold the number; a lock that
// cannot be had raises the engine's error.
bool StoreWaybillNo(xDataSet& day, const QString& waybillNo, const QString& shippingDate = QString());

// The repeat-order reminders of a customer from DQA.DBF (tag DQA01
// selected). Days left: due date at midnight minus now (the clock seam),
// to the nearest whole day, halves to even; 0 unless the last order date is
// set and the cycle is above 0. A slot is active when its name is not blank
// and its due date is not below "0000.00.00".
TLibAutoData ReadGuestAuto(xDataSet& dqa, const QString& customerNo);

// Deletes the customer's anniversaries (KVMS.DBF), documents (EJDOC.DBF,
// owner kind "M") and document slots (KVDOC.DBF) of the data root, then
// the picture file IMAGE/M<number>.OLE, as one action. A blank number
// deletes nothing; a number that cannot be a file-name key deletes the rows
// and touches no file. Returns the number of rows deleted.
int DeleteGuestLinks(const QString& customerNo);
// Those deletions as writes of `action` (the customer's deletion).
void xTakeGuestLinksDeletion(const QString& root, const QString& customerNo, xJournalAction& action);

// ---- dispatchers -----------------------------------------------------------------

// Called with false before a list print narrows the day table and with
// true once it is back (a board disables its grid meanwhile).
using TxControlsSwitch = std::function<void(bool enabled)>;

// "금일 배달내역서 ( YYYY.MM.DD )" and "금일 주문내역서 ( YYYY.MM.DD )".
QString xDeliveryListTitle(const QDate& boardDate);
QString xOrderListTitle(const QDate& boardDate);

// The day's delivery list: the scope dialog, then, narrowed to the chosen
// deliverer (the day table's current restriction and DQD07 equal to the
// name), either the serial list printers (either printer flag) or the print
// class of DQS_CFORM. The day table's restriction and record are put back
// afterwards, also when the print raises an error.
void PrintDeliveryList(xDataSet& guests, xDataSet& day, bool printer1Direct, const QDate& boardDate,
                       bool printer2Direct, const TxControlsSwitch& controls = {});
// The day's order list: the serial list printers, or the class of DQS_DFORM.
void PrintOrderList(xDataSet& guests, xDataSet& day, bool printer1Direct, const QDate& boardDate, bool printer2Direct);
// The customer card of GFORM ("고객카드 인쇄"). Always true.
bool PrintGuestCard(bool rangeFree, bool fromStart, xDataSet& guests);
// The transaction statement of SGS_GFORM with the statement settings.
// Always true.
bool PrintStatement(bool rangeFree, const QString& title, const QString& dateText, xDataSet& day);

// Whether the button of each print can do anything: the classes it would
// run (for the layout set now) are registered.
bool xDeliveryListPrintable(bool printer1Direct, bool printer2Direct);
bool xOrderListPrintable(bool printer1Direct, bool printer2Direct);
bool xGuestCardPrintable();
bool xStatementPrintable();

// The product picker's choice.
struct TDQItemPick {
  QString Name;
  QString Code;
  int Price = 0;
  int Quantity = 0;
  int Amount = 0;
};
// Shows the product picker with the filter text and its price highlighting
// off. On OK: name and code trimmed, the unit price, quantity 1, amount =
// the unit price, and true. On cancel, or with no picker registered, the
// outputs stay as they were and the result is false.
bool PickProduct(const QString& filter, TDQItemPick& out, QWidget* owner = nullptr);

// The quick customer search's choice.
struct TGuestSeekResult {
  int RecNo = 0;
  QString CustomerNo;  // KVM05
  QString Name;        // KVM01
  QString Spare;       // always empty
  QString Tel;         // KVM34
  QString Tel2;        // KVM35
  QString Mobile;      // KVM12
  QString PostCode;    // KVM31
  QString Address;     // KVM32
  QString Address2;    // KVM33
};
// Shows the quick customer search; a filter mode above 0 makes it apply the
// filter (a condition built from safe literals) to the customer master. On
// OK the outputs take the chosen row; on cancel (or with no search
// registered) RecNo becomes 0 and the rest stays. True exactly when RecNo
// is not 0.
bool SeekGuestQuick(int filterMode, const QString& filter, TGuestSeekResult& out, QWidget* owner = nullptr);
