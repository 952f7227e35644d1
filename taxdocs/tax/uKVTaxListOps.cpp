/*
 * Builds engine conditions from the choices of the range dialogs, hands printing and issue lists
 * to receivers looked up by name, and deletes, withdraws or renumbers documents. Typed text is
 * converted to CP949 before it is compared, and a text that fails the conversion stops the list
 * before its receiver runs. Deleting and renumbering share one pattern: finish what the journal
 * still holds, gather the header and its lines into one action, run it, then put the header table
 * back on its row. Withdrawing writes a single row, so it uses a row lock round the outside call
 * instead of the journal.
 */
#include "tax/uKVTaxListOps.h"

#include "tables/xShownRow.h"

#include <QHash>
#include <QMap>
#include <cmath>

#include "customers/KVDaysLogic.h"
#include "orderlib/xShopSupplier.h"
#include "tables/uLibKV.h"
#include "tables/xActionJournal.h"
#include "tables/xMark.h"
#include "tables/xUniqueKeys.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxRecords.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"

namespace {

using Op = xbase::Condition::Op;

bool kvTaxListOpsCompare(const char* field, Op op, const QString& text, xbase::Condition& out) {
  return xTextCondition(field, op, text, out);
}

const char* kExcluded = TaxIssue::Excluded;

// The mark is UTF-8 in the program, so it becomes CP949 before it is compared with the field.
// Callers negate the result to get only the excluded documents.
xbase::Condition notExcluded() {
  const QByteArray b = xToCP949(QString::fromUtf8(kExcluded));
  return xbase::Condition::compare("KVTAX21", Op::Ne, std::string_view(b.constData(), size_t(b.size())));
}

// KVTAX27 begins with a digit: the date of a success or state text.
xbase::Condition sentCondition() {
  // ":" is the character right after "9", so the half-open range from "0" to ":" means "the first
  // character is a digit". "2024.05.01 ..." lies inside; a blank field starts with a space, below
  // "0", and Korean text starts with a byte above ":".
  return xbase::Condition::compare("KVTAX27", Op::Ge, "0") && xbase::Condition::compare("KVTAX27", Op::Lt, ":");
}

// The date part of an issue list: title suffix and condition. `endIn`:
// whether the period holds its end date.
bool listDates(const TTaxScope43& s, bool endIn, QString& title, xbase::Condition& out) {
  // Placeholders until the comparisons below fill them. The title is set before a comparison can
  // fail, so it means something only when the method returns true.
  xbase::Condition a = xbase::Condition::all(), b = xbase::Condition::all();
  switch (s.DateMode) {
    case 1:
      title = QStringLiteral("일별: ") + s.Day;
      return kvTaxListOpsCompare("KVTAX02", Op::ExactEq, s.Day, out);
    case 2:
      title = QStringLiteral("월별: ") + s.Month;
      // Both bounds are exclusive and name days that do not exist: for "2024.05" the dates lie
      // between "2024.05.00" and "2024.05.32", which takes in 01 to 31 whatever the length of the
      // month.
      if (!kvTaxListOpsCompare("KVTAX02", Op::Gt, s.Month + QStringLiteral(".00"), a) ||
          !kvTaxListOpsCompare("KVTAX02", Op::Lt, s.Month + QStringLiteral(".32"), b))
        return false;
      out = a && b;
      return true;
    case 3:
      title = QStringLiteral("기간: ") + s.From + QStringLiteral(" ~ ") + s.To;
      // The start date is always in. With an end of 2024.05.31, `endIn` true keeps the documents
      // of the 31st and false stops at the 30th.
      if (!kvTaxListOpsCompare("KVTAX02", Op::Ge, s.From, a) ||
          !kvTaxListOpsCompare("KVTAX02", endIn ? Op::Le : Op::Lt, s.To, b))
        return false;
      out = a && b;
      return true;
    default:
      // Mode 0, the cancelled dialog and the default of the struct, ends here, so a scope nobody
      // filled in yields no list rather than the whole table.
      return false;
  }
}

// The company condition of modes 2 and 3 (none for a blank text).
bool companyCondition(const TTaxScope43& s, std::optional<xbase::Condition>& out) {
  // True with an empty `out` means "no restriction"; false is kept for a text that cannot be
  // converted. Callers have to test both, since an empty condition is no failure.
  out.reset();
  const char* field = s.CompanyMode == 2 ? "KVTAX05" : s.CompanyMode == 3 ? "KVTAX04" : nullptr;
  if (!field) return true;
  const QString text = s.CompanyMode == 2 ? s.Company : s.BizNo;
  if (xIsBlank(text) && s.CompanyMode == 2) return true;
  if (xTrim(text).isEmpty()) return true;
  // The exact comparison needs the text at the full width of its field. "ABC" as a company name
  // gets 23 blanks to reach 26; unpadded it would be a different value from the stored one.
  const int width = s.CompanyMode == 2 ? 26 : 12;
  xbase::Condition c = xbase::Condition::all();
  if (!kvTaxListOpsCompare(field, Op::ExactEq, xCP949PadRight(text, width), c)) return false;
  out = c;
  return true;
}

}  // namespace

bool xTextCondition(const char* field, xbase::Condition::Op op, const QString& text, xbase::Condition& out) {
  bool ok = false;
  const QByteArray b = xToCP949(text, &ok);
  // Checked before the comparison is built: a text that lost a character in the conversion would
  // select other rows than the ones typed.
  if (!ok) return false;
  out = xbase::Condition::compare(field, op, std::string_view(b.constData(), size_t(b.size())));
  return true;
}

// Starts from "not excluded" and only narrows it with "and", so date mode 4 with e-tax option 1
// still hides the excluded documents. `out` is written at the very end, which leaves the caller's
// earlier range untouched on failure.
bool xTaxRangeCondition(const TTaxScope45& s, std::optional<xbase::Condition>& out) {
  xbase::Condition c = notExcluded();
  xbase::Condition d = xbase::Condition::all(), e = xbase::Condition::all();
  switch (s.DateMode) {
    case 1:
      if (!kvTaxListOpsCompare("KVTAX02", Op::ExactEq, s.Day, d)) return false;
      c = c && d;
      break;
    case 2:
      // The first 7 characters equal the month: the xBase "=" of a shorter text.
      if (!kvTaxListOpsCompare("KVTAX02", Op::Eq, s.Month, d)) return false;
      c = c && d;
      break;
    case 3:
      // Both ends belong to the period here, as in xTaxPeriodList and unlike xTaxCompanyList.
      if (!kvTaxListOpsCompare("KVTAX02", Op::Ge, s.From, d) || !kvTaxListOpsCompare("KVTAX02", Op::Le, s.To, e))
        return false;
      c = c && d && e;
      break;
    default:
      break;
  }
  // Options 2 and 3 are exact opposites. A blank result and a failure text both count as not sent,
  // so such documents stay in the list of those still to send.
  if (s.ETaxOption == 2) c = c && !sentCondition();
  if (s.ETaxOption == 3) c = c && sentCondition();
  out = c;
  return true;
}

// Joins date, company and issue option with "and", and fills `out` only after each part has
// succeeded. The title carries the date text alone; the company and the issue option do not show
// in it.
bool xTaxPeriodList(const TTaxScope43& s, TTaxIssueList& out) {
  QString when;
  xbase::Condition c = xbase::Condition::all();
  if (!listDates(s, true, when, c)) return false;
  std::optional<xbase::Condition> company;
  if (!companyCondition(s, company)) return false;
  if (company) c = c && *company;
  // The negated "not excluded" selects the excluded documents only. Option 1 adds nothing, so this
  // list shows them among the others, while the range of the main list hides them.
  if (s.IssueOption == 2) c = c && !notExcluded();
  if (s.IssueOption == 3) c = c && notExcluded();
  out.Title = QStringLiteral("기간별 발행내역서 ( ") + when + QStringLiteral(" )");
  out.Condition = c;
  return true;
}

// The end date is left out, so a whole May is asked for as 2024.05.01 to 2024.06.01. The issue
// option is not read, which leaves excluded documents in.
bool xTaxCompanyList(const TTaxScope43& s, TTaxIssueList& out) {
  QString when;
  xbase::Condition c = xbase::Condition::all();
  if (!listDates(s, false, when, c)) return false;
  std::optional<xbase::Condition> company;
  if (!companyCondition(s, company)) return false;
  if (company) c = c && *company;
  out.Title = QStringLiteral("업체별 세금계산서 발행내역 ( ") + when + QStringLiteral(" )");
  out.Condition = c;
  return true;
}

// ---- hand-offs -----------------------------------------------------------------

QString xTaxFormReceiverName(const TSGSet& settings, TaxFormKind kind) {
  if (kind == TaxFormKind::Statement) return QStringLiteral("TKVPrt3T");
  // The setting is trimmed before the comparison, so "5 " also picks the A4 layout; other values
  // go to the ordinary invoice printer.
  return xTrim(settings.value(QStringLiteral("SGS_SFORM"))) == QLatin1String("5") ? QStringLiteral("TFormKVPrt3SQuick")
                                                                                  : QStringLiteral("TKVPrt3S");
}

bool xTaxFormReady(const TSGSet& settings, TaxFormKind kind) {
  const QString name = xTaxFormReceiverName(settings, kind);
  // The A4 layout is registered among the quick receivers and the other names among the printers,
  // so the name decides which registry is asked.
  return name == QLatin1String("TFormKVPrt3SQuick") ? bool(xTaxQuick(name)) : bool(xTaxPrinter(name));
}

bool xTaxPrintHandOff(QWidget* owner, xDataSet& head, xDataSet& lines, const TTaxListView& view, const TSGSet& settings,
                      TaxFormKind kind) {
  const QString name = xTaxFormReceiverName(settings, kind);
  const TTaxQuickReceiver quick = xTaxQuick(name);
  const TTaxPrintReceiver printer = xTaxPrinter(name);
  // Tested before the filter is touched: a false return leaves the header table's view and row as
  // they were.
  if (!quick && !printer) return false;
  // The range travels as text because the mark functions take it so. It stays empty when the range
  // matched no row, since such a range counts as none.
  const QString range = view.rangeInForce() ? xFromCP949(QByteArray::fromStdString(view.Range->text())) : QString();
  const QString markField = QStringLiteral("KVTAX99");
  uint32_t recNo = 0;
  // `recNo` is handed over here and again to xMarkRestore, which needs it to bring the current row
  // back after printing.
  xMarkFilter(head, markField, view.Mark, view.MarkCount, range, recNo);
  const bool marked = view.MarkCount > 0;
  // The supplier block of the paper is the shop's own registration.
  const TSGSet printed = xShopSupplier(settings);
  // One body for both kinds of receiver, with the quick one taking precedence. Three marked rows
  // give a quick job three pages; without marks it gets one.
  auto run = [&] {
    if (quick) {
      TTaxQuickJob job;
      job.Owner = owner;
      job.Head = &head;
      job.Lines = &lines;
      job.Selection = marked;
      job.Pages = marked ? view.MarkCount : 1;
      job.Settings = printed;
      quick(job);
      return;
    }
    TTaxPrintJob job;
    job.Owner = owner;
    job.Head = &head;
    job.Lines = &lines;
    job.KeepRange = true;
    job.FromStart = marked;
    job.Settings = printed;
    job.Title = kind == TaxFormKind::Invoice ? QStringLiteral("세금계산서 인쇄") : QStringLiteral("거래명세서 인쇄");
    printer(job);
  };
  // The range and the row come back also when the printer fails.
  try {
    run();
  } catch (...) {
    // An error while restoring is swallowed, so that the printer's own error is the one the caller
    // sees.
    try {
      xMarkRestore(head, range, view.rangeInForce(), recNo);
    } catch (...) {
    }
    throw;
  }
  xMarkRestore(head, range, view.rangeInForce(), recNo);
  return true;
}

QString xTaxIssueListReceiverName(bool perCompany, int detailOption) {
  if (perCompany) return QStringLiteral("TKVPrt52");
  // Only the period list has a separate receiver for details; the per-company branch above ignores
  // the option.
  return detailOption == 2 ? QStringLiteral("TKVPrt53") : QStringLiteral("TKVPrt51");
}

bool xTaxIssueListHandOff(QWidget* owner, const TTaxScope43& scope, bool perCompany, int indexOrder) {
  const TTaxListReceiver receiver = xTaxList(xTaxIssueListReceiverName(perCompany, scope.DetailOption));
  if (!receiver) return false;
  TTaxIssueList list;
  // No job reaches the receiver unless the condition was built. The receiver's own exceptions pass
  // through to the caller.
  if (!(perCompany ? xTaxCompanyList(scope, list) : xTaxPeriodList(scope, list))) return false;
  TTaxListJob job;
  job.Owner = owner;
  job.Filter = list.Condition;
  job.IndexOrder = indexOrder;
  job.CompanyMode = scope.CompanyMode;
  job.Title = list.Title;
  receiver(job);
  return true;
}

// ---- rows ----------------------------------------------------------------------

bool DeleteTaxDocument(xDataSet& head, xDataSet& lines, const xShownRow* shown) {
  xbase::Table& t = head.table();
  if (!shown && t.eof()) return false;
  xRowActionLock lock(t, shown);
  if (!lock.ok()) {
    xMessage(lock.message());
    return false;
  }
  // Kept because finishing old actions and running the new one may move the table; the later goTo
  // calls depend on it.
  const uint32_t row = t.recNo();
  // What a program dying on the document left half-done first: the lines
  // to delete are those under its number as it stands now.
  const QString root = xActionRootOf(t);
  const xActionTables tables = xActionTablesOf(root, {&t, &lines.table()});
  xFinishActions(root, tables, {{xActionTableName(root, t), row}});
  t.goTo(row);
  // The action just finished may have been the deletion of this very document. That is the result
  // asked for, so it counts as success.
  if (t.deleted()) return true;
  // The header and its lines in one action: a deletion killed half-way
  // leaves no lines without a document, nor a document without its lines.
  xJournalAction action(root, QStringLiteral("taxdel"));
  action.setSubject(QStringLiteral("세금계산서 ") + head.fieldText(QStringLiteral("KVTAX01")).trimmed());
  action.takeDelete(t);
  // The header table stays on the document while the line table moves from row to row, so the
  // number read here is still the right one.
  for (uint32_t r : xTaxLinesOf(lines, xTaxNumberKey(head.fieldText(QStringLiteral("KVTAX01"))))) {
    lines.table().goTo(r);
    action.takeDelete(lines.table());
  }
  action.run(tables);
  t.goTo(row);
  return true;
}

bool WithdrawTaxDocument(xDataSet& head, const QString& dataRoot, const TTaxWithdrawReceiver& withdraw,
                         const xShownRow* shown) {
  xbase::Table& t = head.table();
  const QString registered = QString::fromUtf8(TaxEState::Registered);
  auto refuse = [] { xMessage(QStringLiteral("연동완료인 자료에 한해서 승인취소가 가능합니다")); };
  // A first look without the lock, so a wrong state is refused at once. It proves nothing about
  // other PCs, hence the second look under the lock.
  if (t.eof() || head.fieldText(QStringLiteral("KVTAX29")) != registered) {
    refuse();
    return false;
  }
  if (!withdraw) return false;
  // The row is held from the state check to the written outcome, so two
  // PCs never withdraw one invoice twice, and a row another PC holds is
  // not withdrawn at the service while its outcome cannot be written.
  xRowActionLock lock(t, shown);
  if (!lock.ok()) {
    xMessage(lock.message());
    return false;
  }
  if (head.fieldText(QStringLiteral("KVTAX29")) != registered) {
    // Released before the message, so other PCs need not wait for the row until the user answers
    // it.
    lock.release();
    refuse();
    return false;
  }
  QString text;
  const bool ok = withdraw(dataRoot, xTrim(head.fieldText(QStringLiteral("KVTAX28"))), text);
  // The state changes only on success; after a failure it stays registered, so the document can be
  // tried again, and the text tells why. The true below means "the service was asked", not "it
  // agreed".
  xCommitLocked(t, [&] {
    if (ok) head.setFieldText(QStringLiteral("KVTAX29"), QString::fromUtf8(TaxEState::Withdrawn));
    head.setFieldText(QStringLiteral("KVTAX27"), text);
  });
  return true;
}

bool WithdrawTaxKey(const QString& dataRoot, const QString& key, const TTaxWithdrawReceiver& withdraw) {
  if (!withdraw) return false;
  QString text;
  if (withdraw(dataRoot, key, text)) {
    xMessage(QStringLiteral("정상적으로 연동취소 되었습니다"));
    return true;
  }
  xMessage(QStringLiteral("연동취소 실패 : ") + text);
  return false;
}

// ---- re-padding ---------------------------------------------------------------

QString xRepaddedNumber(const QString& stored, int width) {
  const QString n = xTrim(stored);
  // At width 5, "10" becomes "00010", "1234567" stays as it is, and an empty number becomes
  // "00000". Nothing is ever cut.
  return xCP949Length(n) < width ? xCP949PadLeft(n, width, QLatin1Char('0')) : n;
}

// Groups the old numbers under the new one and reports groups of two or more. At width 5 "10" and
// "010" both become "00010". Two documents that already share a number are reported too.
QStringList TaxNumberRepad::Clashes(int width) {
  // Brings the table's order and row back when the method returns, so Run can call it before its
  // own walk.
  xDataSetState keep(m_head);
  m_head.setOrder(0);
  xbase::Table& t = m_head.table();
  QMap<QString, QStringList> byNew;  // new number -> old numbers
  for (t.goTop(); !t.eof(); t.skip(1)) {
    const QString old = xTrim(m_head.fieldText(QStringLiteral("KVTAX01")));
    byNew[xRepaddedNumber(old, width)] << old;
  }
  QStringList out;
  for (auto it = byNew.cbegin(); it != byNew.cend(); ++it)
    if (it.value().size() > 1) out << it.value().join(QStringLiteral(", ")) + QStringLiteral(" → ") + it.key();
  return out;
}

TaxNumberRepad::Outcome TaxNumberRepad::Run(const QString& widthText) {
  const int width = xStrToInt(widthText);
  if (width > 10) {
    xMessage(QStringLiteral("10자리보다 크게 할 수 없습니다.\r저장 가능한 자릿수가 10 이하로 다시 지정하십시오."));
    return Outcome::TooWide;
  }
  xbase::Table& t = m_head.table();
  const uint32_t count = t.recCount();
  // Width 3 can count to 999, so 999 records pass and 1000 are refused. A width of 0 is refused as
  // soon as there is one record, and a negative one in any case.
  if (std::pow(10.0, width) - 1 < double(count)) {
    xMessage(QStringLiteral("자릿수가 전체 자료갯수보다 적으므로 처리가불가능합니다"));
    return Outcome::TooNarrow;
  }
  // No other PC adds a document while the numbers are checked and changed.
  xAppendLock lock(t);
  // The whole table is checked before the first change: a clash found half-way would leave the
  // earlier documents already renumbered.
  const QStringList clashes = Clashes(width);
  if (!clashes.isEmpty()) {
    QStringList shown = clashes.mid(0, 10);
    QString text = QStringLiteral("자릿수를 정리하면 같은 문서번호가 생기므로 처리가 불가능합니다\r") +
                   shown.join(QStringLiteral("\r"));
    // Of 12 clashes the message lists ten and adds that 2 more exist.
    if (clashes.size() > 10)
      text += QStringLiteral("\r외 ") + QString::number(clashes.size() - 10) + QStringLiteral("건");
    xMessage(text);
    return Outcome::Clash;
  }
  xDataSetState keepHead(m_head);
  xDataSetState keepLines(m_lines);
  const QString root = xActionRootOf(t);
  xbase::Table& l = m_lines.table();
  const xActionTables tables = xActionTablesOf(root, {&t, &l});
  // What a dead program left half-done first (a number half renamed).
  xFinishActions(root, tables);
  // Record order, not the number index: changing KVTAX01 would move the row within that index, and
  // the walk could miss rows or meet them twice.
  m_head.setOrder(0);
  for (t.goTop(); !t.eof(); t.skip(1)) {
    // Asked before the document is touched, so a cancel falls between two documents and never
    // between a header and its lines.
    if (progress && !progress(t.recNo(), count)) return Outcome::Cancelled;
    const QString stored = m_head.fieldText(QStringLiteral("KVTAX01"));
    const QString renamed = xRepaddedNumber(stored, width);
    if (renamed == xTrim(stored)) continue;  // a number that stays keeps its row and lines
    // Taken before the header is overwritten, since the lines are still stored under the old
    // number and are found by it below.
    const QString oldKey = xTaxNumberKey(stored);
    const QString newKey = xTaxNumberKey(renamed);
    // A document's number and its lines' in one action: a program killed
    // between them leaves a journal the next save finishes, never lines
    // under a number no document holds.
    const uint32_t row = t.recNo();
    xJournalAction action(root, QStringLiteral("taxrepad"));
    action.setSubject(QStringLiteral("세금계산서 %1 → %2").arg(xTrim(stored), xTrim(renamed)));
    xRecordLocks edits;
    edits.edit(t, row);
    m_head.setFieldText(QStringLiteral("KVTAX01"), newKey);
    // The search text contains the number, so it is rebuilt from the new key; otherwise a search
    // would still go by the old number.
    m_head.setFieldText(QStringLiteral("KVTAX65"), xTaxSearchText(newKey, m_head.fieldText(QStringLiteral("KVTAX04")),
                                                                  m_head.fieldText(QStringLiteral("KVTAX05"))));
    action.takeChange(t);
    for (uint32_t r : xTaxLinesOf(m_lines, oldKey)) {
      edits.edit(l, r);
      m_lines.setFieldText(QStringLiteral("KVTAXB01"), newKey);
      action.takeChange(l);
    }
    action.run(tables);
    // Finding the lines and running the action may have moved the table, and the loop's skip goes
    // on from the current row.
    t.goTo(row);
  }
  xMessage(QStringLiteral("작업을 완료하였습니다."));
  return Outcome::Done;
}
