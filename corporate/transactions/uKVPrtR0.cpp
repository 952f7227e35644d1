/*
 * Prints one company's ledger rows through a text template and keeps the print's INI settings.
 * xLedgerPrintRequest turns a scope into a table query, hands the table to TKVPrtR0, then puts the
 * ledger's own scope and record back. PrintCorpLedger loads settings and template and gives
 * TxDBReport the callbacks for heading, rows and footer. These share the page number, row number,
 * sums and last balance held in the object, which OnStart resets.
 */
#include "transactions/uKVPrtR0.h"

#include "platform/xbase/Filter.h"
#include "transactions/LedgerBook.h"
#include "print/xDBReport.h"
#include "print/xPrtOn.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xMessage.h"
#include "text/xMaskWide.h"
#include "text/xYesNo.h"

namespace {

const QString kKvPrtR0Section = QStringLiteral("KVLST");
constexpr int kKvPrtR0TemplateLines = 12;
const QString kAmountMask = QStringLiteral("9,999,999,999,999");

std::string kvPrtR0Bytes(const QString& s, bool* ok) {
  const QByteArray b = xToCP949(s, ok);
  return std::string(b.constData(), size_t(b.size()));
}

}  // namespace

QString xLedgerPrintTitle(const QString& companyName, const TLedgerScope& s) {
  QString t = QStringLiteral("거래내역서 ( ") + xTrim(companyName);
  switch (s.kind) {
    case 1:
      return t + QStringLiteral(", 일별:") + s.first + QStringLiteral(" )");
    case 2:
      return t + QStringLiteral(", 월별:") + s.first + QStringLiteral(" )");
    case 3:
      return t + QStringLiteral(", 기간별:") + s.first + QStringLiteral(" ~ ") + s.second + QStringLiteral(" )");
    default:
      return t + QStringLiteral(" )");
  }
}

// Joins the owner, date, content and remark tests with AND. False means that some text has no
// CP949 form, and out is then untouched. A kind other than 1 to 3 adds no date test, and a blank
// content or remark adds no test either.
bool xLedgerPrintCondition(const QString& ownerKey, const TLedgerScope& s, xbase::Condition& out) {
  using xbase::Condition;
  bool ok = true, okAll = true;
  // Each conversion overwrites ok, so okAll gathers the results; otherwise a good remark would
  // hide a failed content.
  auto b = [&](const QString& text) {
    const std::string r = kvPrtR0Bytes(text, &ok);
    okAll = okAll && ok;
    return r;
  };
  Condition c = Condition::compare("KVLST01", Condition::Op::ExactEq, b(xPadRight(ownerKey, 11)));
  switch (s.kind) {
    case 1:
      c = c && Condition::equals("KVLST02", b(s.first));
      break;
    case 2:
      // The title shows the whole of s.first, but the month test uses at most its first seven
      // characters.
      c = c && Condition::equals("KVLST02", b(s.first.left(7)));
      break;
    case 3:
      c = c && Condition::between("KVLST02", b(s.first), b(s.second));
      break;
    default:
      break;
  }
  if (!xIsBlank(s.content)) c = c && Condition::equals("KVLST03", b(xCP949PadRight(s.content, 52)));
  if (!xIsBlank(s.remark)) c = c && Condition::contains("KVLST09", b(xTrim(s.remark)));
  if (!okAll) return false;
  out = c;
  return true;
}

QString TLedgerPrintSettings::iniPath() { return xLogFile(QStringLiteral("KVLST.INI")); }

// Without the keys the result is form 0, the text "_" and the closing line switched off.
TLedgerPrintSettings TLedgerPrintSettings::Load() {
  xEnsureLogFolder();
  const xIniFile ini(iniPath());
  TLedgerPrintSettings s;
  s.form = xStrToInt(ini.value(kKvPrtR0Section, QStringLiteral("FORM"), QStringLiteral("0")));
  s.gline = ini.value(kKvPrtR0Section, QStringLiteral("GLINE"), QStringLiteral("_"));
  s.glineOK = xYes(ini.value(kKvPrtR0Section, QStringLiteral("GLineOK"), QStringLiteral("N")));
  return s;
}

bool TLedgerPrintSettings::Save() const {
  xEnsureLogFolder();
  xIniFile ini(iniPath());
  // GLINE goes first: when it is refused, neither the other keys nor save() are reached.
  if (!ini.setValue(kKvPrtR0Section, QStringLiteral("GLINE"), gline)) return false;
  ini.setValue(kKvPrtR0Section, QStringLiteral("FORM"), QString::number(form));
  ini.setValue(kKvPrtR0Section, QStringLiteral("GLINEOK"), xYN(glineOK));
  return ini.save();
}

QString TLedgerPrintSettings::templateName() const { return QStringLiteral("KVPRT#R") + QString::number(form); }

// Each entry is a template tag, its value and a caption. The order matters: detail() reads the
// balance as entry 9, so an entry added before .LST07 would shift it. Content and remark come in
// several lengths for the template to choose from.
TFillList TKVPrtR0::DetailFill(int seq) const {
  const xDataSet& ds = *LedgerTable;
  auto f = [&](const char* name) { return ds.fieldText(QString::fromLatin1(name)); };
  auto n = [&](const char* name, const QString& mask) { return xLedgerMask(xLedgerNumber(ds, name), mask); };
  const QString content = f("KVLST03"), remark = f("KVLST09");
  return {{QStringLiteral(".SEQ"), xNumberPadLeft(seq, 3), QStringLiteral("순번")},
          {QStringLiteral(".LST02"), f("KVLST02"), QStringLiteral("적요일자")},
          {QStringLiteral(".LST03_20"), xCP949Left(content, 20), QStringLiteral("거래내용")},
          {QStringLiteral(".LST03_30"), xCP949Left(content, 30), QStringLiteral("거래내용")},
          {QStringLiteral(".LST03_40"), xCP949Left(content, 40), QStringLiteral("거래내용")},
          {QStringLiteral(".LST03"), content, QStringLiteral("거래내용")},
          {QStringLiteral(".LST04"), n("KVLST04", kAmountMask), QStringLiteral("거래금액")},
          {QStringLiteral(".LST05"), n("KVLST05", kAmountMask), QStringLiteral("외상금액")},
          {QStringLiteral(".LST06"), n("KVLST06", kAmountMask), QStringLiteral("입금금액")},
          {QStringLiteral(".LST07"), n("KVLST07", kAmountMask), QStringLiteral("미수잔액")},
          {QStringLiteral(".LST09_20"), xCP949Left(remark, 20), QStringLiteral("비고1")},
          {QStringLiteral(".LST09_30"), xCP949Left(remark, 30), QStringLiteral("비고2")},
          {QStringLiteral(".LST09_40"), xCP949Left(remark, 40), QStringLiteral("비고3")},
          {QStringLiteral(".LST09"), remark, QStringLiteral("비고4")},
          {QStringLiteral(".LST10"), n("KVLST10", QStringLiteral("999,999,999")), QStringLiteral("거래단가")},
          {QStringLiteral(".LST11"), n("KVLST11", QStringLiteral("999,999")), QStringLiteral("거래수량")},
          {QStringLiteral(".LST12"), n("KVLST12", QStringLiteral("99,999,999")), QStringLiteral("부 가 세")}};
}

void TKVPrtR0::heading(TxDBReport& r) {
  // Template line k is slot k - 1.
  const TFillList fill = {{QStringLiteral(".DATE"), xDateToStr(xToday()), QString()},
                          {QStringLiteral(".TITLE"), xCP949PadCenter(m_title, xCP949Length(Lines.value(3))), QString()},
                          {QStringLiteral(".PG"), xNumberPadLeft(m_page, 3), QString()}};
  for (int i = 1; i <= 6; ++i) r.PrtOn->PrintLine(i, 1, xFillTemplate(Lines.value(i - 1), fill));
  ++m_page;
  m_headed = true;
}

void TKVPrtR0::detail(TxDBReport& r) {
  ++m_seq;
  const TFillList fill = DetailFill(m_seq);
  m_sum04 += xLedgerNumber(*LedgerTable, "KVLST04");
  m_sum05 += xLedgerNumber(*LedgerTable, "KVLST05");
  m_sum06 += xLedgerNumber(*LedgerTable, "KVLST06");
  m_sum11 += xLedgerNumber(*LedgerTable, "KVLST11");
  m_sum10 += xLedgerNumber(*LedgerTable, "KVLST10");
  m_sum12 += xLedgerNumber(*LedgerTable, "KVLST12");
  // The balance is already a running figure, so the footer shows the last row's value instead of a
  // sum.
  m_last07 = fill.at(9).value;
  if (!m_headed) r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, Lines.value(6));
  r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, xFillTemplate(Lines.value(7), fill));
  r.PrtOn->ExcelRow(fill);
  m_headed = false;
}

// The sums run from the start of the report, not from the top of the page. When no row was
// printed, .SUM07 is a masked zero.
void TKVPrtR0::footer(TxDBReport& r, bool atEnd) {
  const TFillList fill = {
      {QStringLiteral(".SUM04"), xLedgerMask(m_sum04, kAmountMask), QString()},
      {QStringLiteral(".SUM05"), xLedgerMask(m_sum05, kAmountMask), QString()},
      {QStringLiteral(".SUM06"), xLedgerMask(m_sum06, kAmountMask), QString()},
      {QStringLiteral(".SUM07"), m_last07.isEmpty() ? xLedgerMask(0, kAmountMask) : m_last07, QString()},
      {QStringLiteral(".SUM11"), xLedgerMask(m_sum11, QStringLiteral("999,999")), QString()},
      {QStringLiteral(".SUM10"), xLedgerMask(m_sum10, QStringLiteral("999,999,999")), QString()},
      {QStringLiteral(".SUM12"), xLedgerMask(m_sum12, QStringLiteral("99,999,999")), QString()},
      {QStringLiteral(".LINE"), atEnd && Settings.glineOK ? Settings.gline : QString(), QString()}};
  const int from = atEnd ? 9 : 11;
  for (int i = from; i <= 12; ++i)
    r.PrtOn->PrintLine(r.PrtOn->GetLine() + 1, 1, xFillTemplate(Lines.value(i - 1), fill));
}

// Needs an active LedgerTable, already under the wanted query. Settings are loaded on each call,
// replacing what the caller put there, so a change saved in the settings dialog counts for the
// next print. False also means that the template could not be loaded.
bool TKVPrtR0::PrintCorpLedger(const QString& title) {
  if (!LedgerTable || !LedgerTable->active()) return false;
  Settings = TLedgerPrintSettings::Load();
  const QString form = Settings.templateName();
  if (!xLoadPrintForm(xPrintFormPath(form + QStringLiteral(".txt")), Lines, kKvPrtR0TemplateLines)) return false;
  m_title = title;
  TxDBReport r;
  r.Title = title;
  r.FormName = form;
  r.FooterLines = 8;
  r.Table = &LedgerTable->table();
  r.RangeFree = RangeOpen;
  r.OnStart = [this] {
    m_page = 1;
    m_seq = 0;
    m_sum04 = m_sum05 = m_sum06 = m_sum10 = m_sum11 = m_sum12 = 0;
    m_last07.clear();
    m_headed = false;
  };
  r.OnPageHeader = [this, &r] { heading(r); };
  r.OnDetail = [this, &r] { detail(r); };
  r.OnPageFooter = [this, &r] { footer(r, r.Table->eof()); };
  r.Execute();
  return true;
}

bool PrintCorpLedger(TKVPrtR0& print, const QString& title) { return print.PrintCorpLedger(title); }

bool xLedgerPrintRequest(xDataSet& ledger, const QString& ownerKey, const QString& companyName,
                         const TLedgerScope& scope) {
  if (scope.kind == 0 || !ledger.active()) return false;
  xbase::Condition condition = xbase::Condition::all();
  if (!xLedgerPrintCondition(ownerKey, scope, condition)) {
    xMessage(QStringLiteral("코드페이지(CP949)에 없는 글자는 찾을 수 없습니다."));
    return false;
  }
  xbase::Table& t = ledger.table();
  const uint32_t recno = t.recNo();
  bool printed = false;
  // Both the normal way out and the exception path run this. The query is dropped first, then the
  // company scope is set, and the record comes last because scoping may move it. A saved number
  // past the last record, such as 11 in a table of 10, becomes goBottom().
  auto restore = [&] {
    xbase::clearQuery(t);
    LedgerBook::Scope(ledger, ownerKey);
    if (recno <= t.recCount())
      t.goTo(recno);
    else
      t.goBottom();
  };
  try {
    xbase::setQuery(t, condition);
    t.goTop();
    TKVPrtR0 print;
    print.LedgerTable = &ledger;
    print.RangeOpen = true;
    printed = PrintCorpLedger(print, xLedgerPrintTitle(companyName, scope));
  } catch (const std::exception& error) {
    // The scope comes back before the error is reported, so the ledger isn't left under the print
    // query meanwhile.
    restore();
    xEngineErrorMessage(error);
    return false;
  }
  restore();
  return printed;
}
