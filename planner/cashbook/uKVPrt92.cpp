/*
 * Prints two reports on the screen's own month table, both relying on KVB02 order to bring equal
 * descriptions together. runOnMonth saves the table's state, sets the order and runs a TxDBReport
 * that calls back into the class for headers, rows and footers. TKVPrt92 only adds up in its
 * detail step and prints a line when the description changes, while TKVPrt97 prints each row and
 * puts subtotals between groups. The last group has no following row to close it, so in both
 * classes the footer does that at the end of the table.
 */
#include "cashbook/uKVPrt92.h"

#include "print/xDBReport.h"
#include "tables/uLibKV.h"
#include "tables/xUniqueKeys.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"

namespace {

const QString kKvPrt92Amount = QStringLiteral("999,999,999");
const QString kKvPrt92Wide = QStringLiteral("9,999,999,999");
const QString kKvPrt92Count = QStringLiteral("99,999");

qint64 kvPrt92Whole(xbase::Table& t, const char* f) { return static_cast<qint64>(t.number(f)); }
QString kvPrt92Raw(xbase::Table& t, const char* f) {
  return xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex(f))));
}

// Runs a report on the month table in tag KVB02 from its first row; the
// table's tag and record come back afterwards (also after an error).
template <typename Setup>
void runOnMonth(xDataSet& ds, Setup setup) {
  // Must come before the order is changed. Locals are destroyed in reverse order, so the runner is
  // gone before the table gets its state back.
  xDataSetState keep(ds);
  ds.setOrderByName(QStringLiteral("KVB02"));
  ds.table().goTop();
  TxDBReport r;
  r.Table = &ds.table();
  // The setup stores the address of r in m_runner for the callbacks; each Print clears it after
  // this function returns.
  setup(r);
  r.Execute();
}

}  // namespace

// The month has no leading zero: 2024 and 3 give "해당년월: 2024년 3월".
QString xCoinMonthHead(int year, int month) {
  return QStringLiteral("해당년월: ") + QString::number(year) + QStringLiteral("년 ") + QString::number(month) +
         QStringLiteral("월");
}

// ---- TKVPrt92 ----------------------------------------------------------------------

void TKVPrt92::Print(const QString& head) {
  if (!Table || !Table->active()) return;
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("kvprt#92.txt")), m_lines, 12)) return;
  m_head = head;
  runOnMonth(*Table, [&](TxDBReport& r) {
    m_runner = &r;
    r.Title = head;
    r.FormName = QStringLiteral("KVPRT#92");
    r.FooterLines = 10;
    r.RangeFree = RangeFree;
    r.OnStart = [this] {
      m_page = 1;
      m_seq = 0;
      m_totalCount = m_totalIncome = m_totalExpense = 0;
      // "XX" stands for no group yet; PrintDetail then opens the first group without printing one
      // before it.
      m_group = QStringLiteral("XX");
      m_groupCount = m_groupIncome = m_groupExpense = 0;
    };
    r.OnPageHeader = [this] { PrintHeader(); };
    r.OnDetail = [this] { PrintDetail(); };
    r.OnPageFooter = [this] { PrintFooter(); };
  });
  m_runner = nullptr;
}

void TKVPrt92::PrintHeader() {
  const TFillList fill{{QStringLiteral(".DATE"), xToday().toString(QStringLiteral("yyyy.MM.dd")), QString()},
                       {QStringLiteral(".HEAD"), m_head, QString()},
                       {QStringLiteral(".PG"), xNumberPadLeft(m_page, 3), QString()}};
  PrintHead(6, fill);
  ++m_page;
  m_headerJustPrinted = true;
}

// Prints nothing for the row itself. With A 100, A 50, B 30 as income, the row B makes PrintGroup
// print A with count 2 and 150, and B then starts again at count 1 and 30.
void TKVPrt92::PrintDetail() {
  xbase::Table& t = Table->table();
  const QString description = kvPrt92Raw(t, "KVB02");
  if (description != m_group) {
    if (m_group != QLatin1String("XX")) PrintGroup();
    m_group = description;
    m_groupCount = m_groupIncome = m_groupExpense = 0;
  }
  ++m_groupCount;
  m_groupIncome += kvPrt92Whole(t, "KVB11");
  m_groupExpense += kvPrt92Whole(t, "KVB12");
}

// The month's totals grow only here, group by group, so they are complete only after the last
// group has been printed. The sequence number counts groups, not entries.
void TKVPrt92::PrintGroup() {
  ++m_seq;
  m_totalCount += m_groupCount;
  m_totalIncome += m_groupIncome;
  m_totalExpense += m_groupExpense;
  const TFillList fill{
      {QStringLiteral(".SEQ"), xNumberPadLeft(m_seq, 3), QStringLiteral("순번")},
      {QStringLiteral(".CNT"), xFormatIntMaskWide(m_groupCount, kKvPrt92Count), QStringLiteral("건수")},
      {QStringLiteral(".T01"), m_group, QStringLiteral("적요")},
      {QStringLiteral(".T11"), xFormatIntMaskWide(m_groupIncome, kKvPrt92Wide), QStringLiteral("수입")},
      {QStringLiteral(".T12"), xFormatIntMaskWide(m_groupExpense, kKvPrt92Wide), QStringLiteral("지출")},
  };
  if (!m_headerJustPrinted) PrintNext(7);
  PrintNext(8, fill);
  m_runner->PrtOn->ExcelRow(fill);
  m_headerJustPrinted = false;
}

void TKVPrt92::PrintFooter() {
  // The footer runs for each page, but only at the end of the table is the last group still open
  // and the month complete. The group must be printed before the totals are formatted, or it would
  // be missing from them.
  if (Table->table().eof()) {
    if (m_groupCount > 0) PrintGroup();
    // A zero count keeps the group from being printed and added twice if the footer runs again at
    // the end. An empty month also has count 0 and gets totals of zero only.
    m_groupCount = 0;
    const TFillList fill{{QStringLiteral(".SCNT"), xFormatIntMaskWide(m_totalCount, kKvPrt92Count), QString()},
                         {QStringLiteral(".S11"), xFormatIntMaskWide(m_totalIncome, kKvPrt92Wide), QString()},
                         {QStringLiteral(".S12"), xFormatIntMaskWide(m_totalExpense, kKvPrt92Wide), QString()}};
    PrintNext(9, fill);
    PrintNext(10, fill);
  }
  PrintNext(11);
  PrintNext(12);
}

// ---- TKVPrt97 ----------------------------------------------------------------------

void TKVPrt97::Print(const QString& head) {
  if (!Table || !Table->active()) return;
  if (!xLoadPrintForm(xPrintFormPath(QStringLiteral("KVPRT#97.txt")), m_lines, 22)) return;
  m_head = head;
  runOnMonth(*Table, [&](TxDBReport& r) {
    m_runner = &r;
    r.Title = head;
    r.FormName = QStringLiteral("KVPRT#97");
    r.FooterLines = 9;
    r.RangeFree = RangeFree;
    r.OnStart = [this] {
      m_page = 1;
      // Marks that no group is open yet, so the first row prints no subtotal above itself.
      m_group = QStringLiteral("xxxxxx");
      m_groupIncome = m_groupExpense = m_totalIncome = m_totalExpense = 0;
    };
    r.OnPageHeader = [this] { PrintHeader(); };
    r.OnDetail = [this] { PrintDetail(); };
    r.OnPageFooter = [this] { PrintFooter(); };
  });
  m_runner = nullptr;
}

// Group and grand sums in one list, as they stand at the call, so the subtotal lines and the
// footer share it. Tot13 is income minus expense: 500 and 200 give 300.
TFillList TKVPrt97::sums() const {
  return {{QStringLiteral(".Sum11"), xFormatIntMaskWide(m_groupIncome, kKvPrt92Amount), QString()},
          {QStringLiteral(".Sum12"), xFormatIntMaskWide(m_groupExpense, kKvPrt92Amount), QString()},
          {QStringLiteral(".Tot11"), xFormatIntMaskWide(m_totalIncome, kKvPrt92Amount), QString()},
          {QStringLiteral(".Tot12"), xFormatIntMaskWide(m_totalExpense, kKvPrt92Amount), QString()},
          {QStringLiteral(".Tot13"), xFormatIntMaskWide(m_totalIncome - m_totalExpense, kKvPrt92Amount), QString()}};
}

void TKVPrt97::PrintHeader() {
  const TFillList fill{{QStringLiteral(".HEAD"), m_head, QString()},
                       {QStringLiteral(".DATE"), xToday().toString(QStringLiteral("yyyy.MM.dd")), QString()},
                       {QStringLiteral(".PG"), xNumberPadLeft(m_page, 3), QString()}};
  PrintHead(5, fill);
  ++m_page;
  m_flag = true;
}

void TKVPrt97::PrintDetail() {
  xbase::Table& t = Table->table();
  const QString description = kvPrt92Raw(t, "KVB02");
  QString shown = description;
  if (description == m_group) {
    shown.clear();
  } else if (m_group != QLatin1String("xxxxxx")) {
    // Taken before the group sums are cleared and before the new row is added, so it still holds
    // the figures of the group just ended.
    const TFillList fill = sums();
    PrintNext(9, fill);
    PrintNext(10, fill);
    m_groupIncome = m_groupExpense = 0;
    m_flag = true;
  }
  const qint64 income = kvPrt92Whole(t, "KVB11");
  const qint64 expense = kvPrt92Whole(t, "KVB12");
  const TFillList fill{
      {QStringLiteral(".KVB02"), shown, QStringLiteral("적요")},
      {QStringLiteral(".KVB03"), kvPrt92Raw(t, "KVB03"), QStringLiteral("비고")},
      {QStringLiteral(".KVB04"), kvPrt92Raw(t, "KVB04"), QStringLiteral("기타사항")},
      {QStringLiteral(".B01"), kvPrt92Raw(t, "KVB01"), QStringLiteral("적요일")},
      {QStringLiteral(".KVB12"), xFormatIntMaskWide(expense, kKvPrt92Amount), QStringLiteral("지출")},
      {QStringLiteral(".KVB11"), xFormatIntMaskWide(income, kKvPrt92Amount), QStringLiteral("수입")},
  };
  PrintNext(m_flag ? 6 : 7);
  PrintNext(8, fill);
  m_runner->PrtOn->ExcelRow(fill);
  // Added only after the group check above; earlier, the row would land in the subtotal of the
  // group before it.
  m_groupIncome += income;
  m_groupExpense += expense;
  m_totalIncome += income;
  m_totalExpense += expense;
  m_group = description;
  m_flag = false;
}

void TKVPrt97::PrintFooter() {
  const TFillList fill = sums();
  if (Table->table().eof())
    for (int k = 9; k <= 12; ++k) PrintNext(k, fill);
  PrintNext(13, fill);
  PrintNext(14, fill);
}
