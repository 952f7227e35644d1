/*
 * Prints the cash-book entries of a period by walking the month tables one after another. Print
 * hands a TxDBReport its callbacks: the start callback clears the sums and opens the first month
 * found, the next-table callback goes on month by month up to m_endKey. A row that passes the
 * filters is printed and added to both subtotal tables, and PrintTotals prints these once no month
 * is left. The callbacks print through m_runner, which is set only while Print is at work.
 */
#include "cashbook/uKVPrt91.h"

#include <QFileInfo>

#include "print/xDBReport.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"
#include "text/xYesNo.h"

namespace {

const QString kKvPrt91Amount = QStringLiteral("999,999,999");
const QString kKvPrt91Count = QStringLiteral("999,999");

QString amount(qint64 v) { return xFormatIntMaskWide(v, kKvPrt91Amount); }
qint64 kvPrt91Whole(xbase::Table& t, const char* f) { return static_cast<qint64>(t.number(f)); }
// Decodes the field at its full stored width, so padding stays; PrintDetail trims a copy before it
// compares with a filter.
QString raw(xbase::Table& t, const char* f) {
  return xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex(f))));
}

}  // namespace

// Linear search by exact name, padding included; a new name goes to the end, which keeps the order
// of first appearance. Adding A 100/0, B 50/0, A 0/30 leaves A with count 2, income 100, expense
// 30, and then B.
void TCoinSumTable::add(const QString& name, qint64 income, qint64 expense) {
  for (TSumEntry& e : m_entries)
    if (e.name == name) {
      ++e.count;
      e.income += income;
      e.expense += expense;
      return;
    }
  m_entries.push_back({name, 1, income, expense});
}

TKVPrt91::TKVPrt91(const QString& dataRoot) : m_root(dataRoot.isEmpty() ? xServerPath() : dataRoot) {}

void TKVPrt91::Print(const QString& title) {
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("KVPRT#91.txt")), m_lines, 20)) return;
  TxDBReport r;
  m_runner = &r;
  r.Title = title;
  r.FormName = QStringLiteral("KVPRT#91");
  r.FooterLines = 10;
  r.RangeFree = RangeFree;
  // The runner gets one table address for the whole job, so OpenFrom changes months by reopening
  // m_ds itself.
  r.Table = &m_ds.table();
  r.OnStart = [this] { OpenFirstMonth(); };
  r.OnPageHeader = [this] { PrintHeader(); };
  r.OnDetail = [this] { PrintDetail(); };
  r.OnPageFooter = [this] { PrintFooter(); };
  r.OnNextTable = [this] { return OpenNextMonth(); };
  r.Execute();
  m_runner = nullptr;
  m_ds.close();
}

// Finds the first month from year/month up to m_endKey that has a table file, skipping months
// without one. With year * 100 + month as key the limit is a plain comparison; 202412 steps on to
// 202501. On success m_year and m_month name the open month, which PrintDetail and OpenNextMonth
// rely on; on failure m_ds is left closed.
bool TKVPrt91::OpenFrom(int year, int month) {
  m_year = year;
  m_month = month;
  while (m_year * 100 + m_month <= m_endKey) {
    const QString key =
        QStringLiteral("%1%2").arg(m_year, 4, 10, QLatin1Char('0')).arg(m_month, 2, 10, QLatin1Char('0'));
    if (QFileInfo::exists(xResolvePath(QStringLiteral("COIN/DB") + key + QStringLiteral(".DBF"), m_root))) {
      m_ds.close();
      OpenCoinBook(m_root, m_ds, false, key);
      m_ds.table().goTop();
      return true;
    }
    if (++m_month > 12) {
      m_month = 1;
      ++m_year;
    }
  }
  m_ds.close();
  return false;
}

bool TKVPrt91::OpenFirstMonth() {
  m_byDescription.clear();
  m_byRemark.clear();
  m_seq = 0;
  m_vatIncome = m_vatExpense = 0;
  m_page = 1;
  int year = xStrToInt(DateFrom.mid(0, 4));
  int month = xStrToInt(DateFrom.mid(5, 2));
  // A start year below 1900 becomes 2000, which keeps the month walk from starting at year 0.
  if (year < 1900) year = 2000;
  if (month <= 0) month = 1;
  // Only year and month count here: "2024.05.10" gives 202405. The days are compared row by row in
  // PrintDetail.
  m_endKey = xStrToInt(DateTo.mid(0, 4)) * 100 + xStrToInt(DateTo.mid(5, 2));
  return OpenFrom(year, month);
}

// The totals are printed here, just before the runner is told that no table follows. OpenFrom may
// have closed m_ds by then, so PrintTotals must work from the collected sums alone.
bool TKVPrt91::OpenNextMonth() {
  int year = m_year, month = m_month + 1;
  if (month > 12) {
    month = 1;
    ++year;
  }
  if (year * 100 + month <= m_endKey && OpenFrom(year, month)) return true;
  PrintTotals();
  return false;
}

// k counts from 1 and the list from 0; value() gives an empty text past the end instead of
// failing.
void TCoinPrint::PrintNext(int k, const TFillList& fill) {
  TxPrtOn& p = *m_runner->PrtOn;
  p.PrintLine(p.GetLine() + 1, 1, xFillTemplate(m_lines.value(k - 1), fill));
}

void TCoinPrint::PrintHead(int n, const TFillList& fill) {
  TxPrtOn& p = *m_runner->PrtOn;
  for (int k = 1; k <= n; ++k) p.PrintLine(k, 1, xFillTemplate(m_lines.value(k - 1), fill));
}

void TKVPrt91::PrintHeader() {
  QString title = QStringLiteral("금  전  관  리 ( 기간별 ");
  if (Vat == QLatin1String("1")) title += QStringLiteral("/ 부가세가 포함된 자료만");
  if (Vat == QLatin1String("2")) title += QStringLiteral("/ 부가세가 포함되지 않은 자료만");
  title += QStringLiteral(" )");
  const TFillList fill{
      {QStringLiteral(".TITLE"), xCenterStr(title, xCP949Length(m_lines.value(3))), QString()},
      {QStringLiteral(".DATE"), xToday().toString(QStringLiteral("yyyy.MM.dd")), QString()},
      {QStringLiteral(".HEAD"), QStringLiteral("기간: ") + DateFrom + QStringLiteral(" ~ ") + DateTo, QString()},
      {QStringLiteral(".PG"), xNumberPadLeft(m_page, 3), QString()},
  };
  PrintHead(6, fill);
  ++m_page;
  m_headerJustPrinted = true;
}

// The filters all come before the sums and the sequence number, so the subtotals and totals cover
// exactly the printed rows.
void TKVPrt91::PrintDetail() {
  xbase::Table& t = m_ds.table();
  const QString day = m_ds.fieldText(QStringLiteral("KVB01"));
  // The table holds only the day; year and month come from the open month. Month 2024/3 and day
  // "05" give "2024.03.05", and since each part has a fixed width, comparing as text is comparing
  // by date. This needs two-digit days.
  const QString date =
      QStringLiteral("%1.%2.").arg(m_year, 4, 10, QLatin1Char('0')).arg(m_month, 2, 10, QLatin1Char('0')) + day;
  if (date < DateFrom || date > DateTo) return;
  const QString description = raw(t, "KVB02");
  const QString remark = raw(t, "KVB03");
  if (!Scope02.isEmpty() && description.trimmed() != Scope02) return;
  if (!Scope03.isEmpty() && remark.trimmed() != Scope03) return;
  const bool vat = m_ds.fieldText(QStringLiteral("KVB05")) == QLatin1String("VAT");
  if (Vat == QLatin1String("1") && !vat) return;
  if (Vat == QLatin1String("2") && vat) return;
  const qint64 income = kvPrt91Whole(t, "KVB11");
  const qint64 expense = kvPrt91Whole(t, "KVB12");
  m_byDescription.add(description, income, expense);
  m_byRemark.add(remark, income, expense);
  ++m_seq;
  QString vatText;
  if (vat) {
    // The VAT amount has no side of its own: a row with an expense above 0 counts as expense VAT,
    // any other as income VAT.
    const qint64 part = kvPrt91Whole(t, "KVB14");
    vatText = amount(part);
    (expense <= 0 ? m_vatIncome : m_vatExpense) += part;
  }
  const TFillList fill{
      {QStringLiteral(".SEQ"), xNumberPadLeft(m_seq, 3), QStringLiteral("순번")},
      {QStringLiteral(".KVB01"), date, QStringLiteral("적요일")},
      {QStringLiteral(".KVB02"), description, QStringLiteral("적요")},
      {QStringLiteral(".KVB03"), remark, QStringLiteral("비고")},
      {QStringLiteral(".KVB04"), raw(t, "KVB04"), QStringLiteral("기타사항")},
      {QStringLiteral(".KVB12"), amount(expense), QStringLiteral("지출")},
      {QStringLiteral(".KVB11"), amount(income), QStringLiteral("수입")},
      {QStringLiteral(".KVB13"), xYes(NoKVB13) ? QString() : amount(kvPrt91Whole(t, "KVB13")), QStringLiteral("잔액")},
      {QStringLiteral(".KVB05"), vatText, QStringLiteral("부가세")},
  };
  if (!m_headerJustPrinted) PrintNext(7);
  PrintNext(8, fill);
  m_runner->PrtOn->ExcelRow(fill);
  m_headerJustPrinted = false;
}

void TKVPrt91::PrintFooter() { PrintNext(9); }

// The grand sums are taken from the description table even when its subtotals are switched off;
// each printed row was added to it once.
void TKVPrt91::PrintTotals() {
  qint64 count = 0, income = 0, expense = 0;
  for (const TSumEntry& e : m_byDescription.entries()) {
    count += e.count;
    income += e.income;
    expense += e.expense;
  }
  TxPrtOn& p = *m_runner->PrtOn;
  const bool byDescription = xNo(NoKVB02);
  const bool byRemark = xNo(NoKVB03);
  auto section = [&](const TCoinSumTable& table, int first, int others) {
    bool isFirst = true;
    for (const TSumEntry& e : table.entries()) {
      PrintNext(isFirst ? first : others,
                {{QStringLiteral(".TLB01"), e.name, QString()},
                 {QStringLiteral(".TCNT"), xFormatIntMaskWide(e.count, kKvPrt91Count), QString()},
                 {QStringLiteral(".TLB11"), amount(e.income), QString()},
                 {QStringLiteral(".TLB12"), amount(e.expense), QString()}});
      isFirst = false;
    }
  };
  if (byDescription || byRemark) {
    const int need = (byDescription ? static_cast<int>(m_byDescription.entries().size()) + 3 : 0);
    const int needRemarks = (byRemark ? static_cast<int>(m_byRemark.entries().size()) + 3 : 0);
    if ((byDescription && p.LastLine < p.GetLine() + need) || (byRemark && p.LastLine < p.GetLine() + needRemarks)) {
      // Same closing line as PrintFooter, so the page left early ends like the others.
      PrintNext(9);
      p.NewPage();
    }
    PrintNext(9);
    if (byDescription) section(m_byDescription, 10, 11);
    if (byRemark) {
      if (byDescription) PrintNext(12);
      section(m_byRemark, 13, 14);
    }
  }
  const TFillList fill{
      {QStringLiteral(".HCNT"), xFormatIntMaskWide(count, kKvPrt91Count), QString()},
      {QStringLiteral(".HLB05_O"), amount(m_vatExpense), QString()},
      {QStringLiteral(".HLB05_I"), amount(m_vatIncome), QString()},
      {QStringLiteral(".HLB05"), amount(m_vatExpense - m_vatIncome), QString()},
      {QStringLiteral(".HLB11"), amount(income), QString()},
      {QStringLiteral(".HLB12"), amount(expense), QString()},
      {QStringLiteral(".HLB13"), xYes(NoKVB13) ? QString() : amount(income - expense), QString()},
  };
  PrintNext(15, fill);
  PrintNext(16, fill);
  // With "2" no VAT row was let through, so both VAT sums are 0 and these lines are dropped.
  if (Vat != QLatin1String("2")) {
    PrintNext(17, fill);
    PrintNext(18, fill);
  }
  PrintNext(19, fill);
  PrintNext(20, fill);
}
