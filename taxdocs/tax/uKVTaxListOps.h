#pragma once
// What the tax-document list does to its rows, without a window: the range
// of the list and the issue lists as engine conditions, deleting a document
// with all its lines, withdrawing a registered e-tax invoice, and re-padding
// the document numbers so that they sort as numbers.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Expression.h"

class xDataSet;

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

// ---- rows ------------------------------------------------------------------------

// Deletes the header table's current document, then its lines "1" to "K".
// False (nothing done) at the end of the table.
bool DeleteTaxDocument(xDataSet& head, xDataSet& lines);

// The e-tax withdrawal (DeleteBaroInvoice): data root and management key;
// true on success, with the service's result text.
using TBaroWithdraw = std::function<bool(const QString& dataRoot, const QString& key, QString& resultText)>;

// Withdraws the header table's current document: refused unless its state
// is "연동완료" ("연동완료인 자료에 한해서 승인취소가 가능합니다"); on
// success the state becomes "연동취소", and the result text goes into
// KVTAX27 either way. True when the receiver was called.
bool WithdrawTaxDocument(xDataSet& head, const QString& dataRoot, const TBaroWithdraw& withdraw);
// Withdraws a registration by its key; the message tells the outcome. No
// row changes.
bool WithdrawTaxKey(const QString& dataRoot, const QString& key, const TBaroWithdraw& withdraw);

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
