#pragma once
// What the tax-document list does to its rows, without a window: the range
// of the list and the issue lists as engine conditions, deleting a document
// with all its lines, withdrawing a registered e-tax invoice, and re-padding
// the document numbers so that they sort as numbers.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/xbase/Expression.h"
#include "orderlib/uLibDQPrt.h"
#include "receivers/xTaxReceivers.h"

class QWidget;
class xDataSet;
struct xShownRow;

// ---- ranges --------------------------------------------------------------------

// `field` compared with a typed text that enters only as a literal; false
// (and `out` unchanged) when CP949 cannot hold the text. The lists of this
// folder build their ranges from it.
bool xTextCondition(const char* field, xbase::Condition::Op op, const QString& text, xbase::Condition& out);

// The result of the list's range dialog (TFormKVScope45).
struct TTaxScope45 {
  int DateMode = 4;  // 1 day, 2 month, 3 period, 4 none
  QString Day, Month, From, To;
  int ETaxOption = 1;  // 1 all, 2 not yet sent, 3 sent
};

// The list's range: KVTAX21 <> "제외", the date mode's condition, and the
// e-tax option (2: KVTAX27 does not begin with a digit; 3: it does; success
// and state texts begin with their date, failure texts never with a digit).
// False when CP949 cannot hold a typed text.
bool xTaxRangeCondition(const TTaxScope45& scope, std::optional<xbase::Condition>& out);

// The result of the issue lists' range dialog (TFormKVScope43).
struct TTaxScope43 {
  int DateMode = 0;  // 0 cancelled, 1 day, 2 month, 3 period
  QString Day, Month, From, To;
  int CompanyMode = 1;  // 1 all, 2 by company name, 3 by registration number
  QString Company, BizNo;
  int IssueOption = 1;   // 1 all, 2 only "제외", 3 without "제외"
  int DetailOption = 1;  // 1 no details, 2 details
};

struct TTaxIssueList {
  QString Title;
  xbase::Condition Condition = xbase::Condition::all();
};

// The period list (titles "기간별 발행내역서 ( ... )"; the period holds both
// ends) and the per-company list ("업체별 세금계산서 발행내역 ( ... )"; the
// period leaves out its end date, and the issue option is not used). The
// company text enters as a literal, padded to its field. False for date
// mode 0 or a text CP949 cannot hold.
bool xTaxPeriodList(const TTaxScope43& scope, TTaxIssueList& out);
bool xTaxCompanyList(const TTaxScope43& scope, TTaxIssueList& out);

// ---- hand-offs -------------------------------------------------------------------

// What the list shows: its mark with the count of rows marked, and its
// range with the count of rows it matched (0: no range in force).
struct TTaxListView {
  QString Mark;
  int MarkCount = 0;
  std::optional<xbase::Condition> Range;
  int RangeCount = 0;
  bool rangeInForce() const { return RangeCount > 0 && Range.has_value(); }
};

enum class TaxFormKind { Invoice, Statement };

// The receiver class a form goes to: "TKVPrt3S", "TKVPrt3T", or for
// invoices with SGS_SFORM "5" the A4 layout "TFormKVPrt3SQuick".
QString xTaxFormReceiverName(const TSGSet& settings, TaxFormKind kind);
// Whether that receiver is registered.
bool xTaxFormReady(const TSGSet& settings, TaxFormKind kind);

// Prints tax invoices or statements: the header table shows only the
// marked rows (within the range while one is in force; the whole view when
// nothing is marked), the receiver gets its job (the title "세금계산서
// 인쇄" or "거래명세서 인쇄", from-the-start while rows are marked; the A4
// layout the page count: the mark count, or 1), and then the range and the
// current row come back, also when the receiver fails. False (nothing
// done) when the receiver is not registered.
bool xTaxPrintHandOff(QWidget* owner, xDataSet& head, xDataSet& lines, const TTaxListView& view, const TSGSet& settings,
                      TaxFormKind kind);

// The issue-list receiver of a choice: the period list "TKVPrt51" without
// details, "TKVPrt53" with them; the per-company list "TKVPrt52".
QString xTaxIssueListReceiverName(bool perCompany, int detailOption);

// Hands an issue list to its receiver: the list's title and condition, the
// header table's index order and (per-company) the company mode. False
// (nothing run) for a cancelled choice, a text CP949 cannot hold, or a
// receiver that is not registered.
bool xTaxIssueListHandOff(QWidget* owner, const TTaxScope43& scope, bool perCompany, int indexOrder);

// ---- rows ------------------------------------------------------------------------

// Deletes the header table's current document, then its lines "1" to "K".
// False (nothing done) at the end of the table. With `shown` (the row the
// list highlighted) that row is deleted, and only when, under its lock, it
// is still live and as the list showed it; otherwise the message says what
// another PC did and nothing is written.
bool DeleteTaxDocument(xDataSet& head, xDataSet& lines, const xShownRow* shown = nullptr);

// Withdraws the header table's current document: refused unless its state
// is "연동완료" ("연동완료인 자료에 한해서 승인취소가 가능합니다"), read
// again under the row's lock, which is held across the call; on success
// the state becomes "연동취소", and the result text goes into KVTAX27
// either way. True when the receiver was called. A lock held elsewhere
// raises the engine's error before anything is sent. With `shown` the
// highlighted row is withdrawn, and only while it is as the list showed it
// (else the message says what changed and nothing is sent).
bool WithdrawTaxDocument(xDataSet& head, const QString& dataRoot, const TTaxWithdrawReceiver& withdraw,
                         const xShownRow* shown = nullptr);
// Withdraws a registration by its key; the message tells the outcome. No
// row changes.
bool WithdrawTaxKey(const QString& dataRoot, const QString& key, const TTaxWithdrawReceiver& withdraw);

// ---- re-padding ---------------------------------------------------------------

class TaxNumberRepad {
 public:
  enum class Outcome { Done, TooWide, TooNarrow, Clash, Cancelled };

  TaxNumberRepad(xDataSet& head, xDataSet& lines) : m_head(head), m_lines(lines) {}

  // Called before each row with the record number and the record count;
  // false cancels (the rows done so far stay changed).
  std::function<bool(uint32_t recNo, uint32_t recCount)> progress;

  // Pads every live number shorter than the width (the width text read as
  // a lenient integer) with "0" on the left, moves its lines and rebuilds
  // its search text. Refuses a width above 10, a width whose numbers cannot
  // count the table's rows, and a run after which two documents would share
  // a number; the refusals and "작업을 완료하였습니다." are shown through
  // xMessage. KVTAX.DBF's append lock is held from the pre-scan to the last
  // row. The tables' orders and rows come back afterwards.
  Outcome Run(const QString& widthText);

  // The rows that would share a number, by the new number: "10, 010 →
  // 00010" for each clash.
  QStringList Clashes(int width);

 private:
  xDataSet& m_head;
  xDataSet& m_lines;
};

// The new number of a stored one at a width: trimmed; shorter than the
// width, padded with "0" on the left.
QString xRepaddedNumber(const QString& stored, int width);
