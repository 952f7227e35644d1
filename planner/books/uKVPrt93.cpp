/*
 * Prints the book reports by filling the numbered lines of a form text. Print loads the form,
 * opens and filters the book, and hands the table to a TxDBReport, whose callbacks lead back to
 * Start, Header, Detail and Footer of the report at hand. The listings print a row per record,
 * while TKVPrt94 gathers records of one description into a row. Page number, row number and totals
 * live in members between callbacks, so where each is reset decides whether it covers a group, a
 * page or the whole run.
 */
#include "books/uKVPrt93.h"

#include "platform/xbase/Filter.h"
#include "print/xDBReport.h"
#include "print/xPrtOn.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xMaskWide.h"
#include "text/xText.h"

namespace {
const QString kAmount = QStringLiteral("999,999,999");
const QString kWide = QStringLiteral("9,999,999,999");
const QString kCount = QStringLiteral("99,999");
// Pads to three places, 7 giving two blanks and the digit; 1000 is not cut and takes four.
QString seqText(int n) { return QString::asprintf("%3d", n); }
}  // namespace

void TBookPrint::Print(const QString& title) {
  const TForm f = form();
  if (!xLoadPrintForm(xPrintFormPath(QString::fromLatin1(f.file)), m_lines, f.lines)) return;
  m_title = title;
  xOpenBook(f.book, m_root, m_ds, false);
  // Closes the book however Print is left. The runner is declared later and so destroyed first,
  // while the table it points to is still open.
  struct Closer {
    xDataSet& ds;
    ~Closer() { ds.close(); }
  } closer{m_ds};
  xbase::Table& t = m_ds.table();
  xbase::setQuery(t, xBookReportQuery(t, Scope, Account));
  // A report that depends on the record order names its own tag; the others follow the Order set
  // by the caller.
  if (f.tag)
    m_ds.setOrderByName(QString::fromLatin1(f.tag));
  else
    m_ds.setOrder(Order);
  // Comes after filter and order are set, so that the run starts at the first record under both.
  t.goTop();
  TxDBReport r;
  // PrintRow reaches the printer through this pointer. It refers to a local object and is
  // therefore cleared once Execute returns.
  m_runner = &r;
  r.Title = title;
  r.FormName = QString::fromLatin1(f.formName);
  r.FooterLines = f.freeLines;
  r.RangeFree = RangeFree;
  r.Table = &t;
  r.OnStart = [this] {
    m_page = 1;
    m_seq = 0;
    Start();
  };
  r.OnPageHeader = [this] { Header(); };
  r.OnDetail = [this] { Detail(); };
  r.OnPageFooter = [this] { Footer(); };
  r.Execute();
  m_runner = nullptr;
}

void TBookPrint::Header() {
  const TFillList fill{{QStringLiteral(".DATE"), xToday().toString(QStringLiteral("yyyy.MM.dd")), QString()},
                       {QStringLiteral(".HEAD"), m_title, QString()},
                       {QStringLiteral(".PG"), xIntPadLeft(m_page, 3), QString()}};
  PrintHead(6, fill);
  // Raised after the heading is printed, so the first page shows 1 and the next heading finds 2.
  ++m_page;
  m_firstOnPage = true;
}

void TBookPrint::PrintRow(const TFillList& fill) {
  if (!m_firstOnPage) PrintNext(7);
  PrintNext(8, fill);
  // The same list feeds the Excel row, which is why row entries carry a column caption as third
  // text and those of headings and footers leave it empty.
  m_runner->PrtOn->ExcelRow(fill);
  m_firstOnPage = false;
}

QString TBookPrint::raw(const char* field) const {
  const xbase::Table& t = m_ds.table();
  return xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex(field))));
}

// The cast drops any fraction towards zero: 1234.9 becomes 1234.
qint64 TBookPrint::whole(const char* field) const {
  return static_cast<qint64>(m_ds.table().number(std::string_view(field)));
}

// ---- TKVPrt93 ------------------------------------------------------------------------

TBookPrint::TForm TKVPrt93::form() const { return {TBookKind::Bank, "kvprt#93.txt", 10, "KVPRT#93", 8, nullptr}; }

void TKVPrt93::Detail() {
  ++m_seq;
  PrintRow({{QStringLiteral(".SEQ"), seqText(m_seq), QStringLiteral("순번")},
            {QStringLiteral(".KVB01"), raw("KVB01"), QStringLiteral("적요일")},
            {QStringLiteral(".KVB02"), raw("KVB02"), QStringLiteral("적요")},
            {QStringLiteral(".KVB03"), raw("KVB03"), QStringLiteral("거래은행")},
            {QStringLiteral(".KVB11"), xFormatIntMaskWide(whole("KVB11"), kAmount), QStringLiteral("입 금 액")},
            {QStringLiteral(".KVB12"), xFormatIntMaskWide(whole("KVB12"), kAmount), QStringLiteral("출 금 액")},
            {QStringLiteral(".KVB13"), xFormatIntMaskWide(whole("KVB13"), kAmount), QStringLiteral("잔    액")}});
}

void TKVPrt93::Footer() {
  PrintNext(9);
  PrintNext(10);
}

// ---- TKVPrt94 ------------------------------------------------------------------------

TBookPrint::TForm TKVPrt94::form() const { return {TBookKind::Bank, "kvprt#94.txt", 12, "KVPRT#94", 6, "KVB02"}; }

// Groups and page totals start afresh under each heading. A description that runs over a page
// break therefore gets a row on both pages, each counting its own page's records.
void TKVPrt94::Header() {
  m_inGroup = false;
  m_count = m_deposits = m_withdrawals = 0;
  m_pageCount = m_pageDeposits = m_pageWithdrawals = 0;
  TBookPrint::Header();
}

// A group is printed when the next description arrives. With records A, A, B the third call prints
// A with count 2, and B waits for a further change or for Footer. This needs equal descriptions to
// be adjacent, which the KVB02 tag of form() provides.
void TKVPrt94::Detail() {
  const QString description = raw("KVB02");
  if (!m_inGroup || description != m_group) {
    if (m_inGroup) PrintGroup();
    m_inGroup = true;
    m_group = description;
    m_count = m_deposits = m_withdrawals = 0;
  }
  ++m_count;
  m_deposits += whole("KVB11");
  m_withdrawals += whole("KVB12");
}

void TKVPrt94::PrintGroup() {
  ++m_seq;
  // Page totals grow here and not in Detail, so they hold just the groups already printed.
  m_pageCount += m_count;
  m_pageDeposits += m_deposits;
  m_pageWithdrawals += m_withdrawals;
  PrintRow({{QStringLiteral(".SEQ"), seqText(m_seq), QStringLiteral("순번")},
            {QStringLiteral(".CNT"), xFormatIntMaskWide(m_count, kCount), QStringLiteral("건수")},
            {QStringLiteral(".T01"), m_group, QStringLiteral("적요")},
            {QStringLiteral(".T11"), xFormatIntMaskWide(m_deposits, kWide), QStringLiteral("입금")},
            {QStringLiteral(".T12"), xFormatIntMaskWide(m_withdrawals, kWide), QStringLiteral("출금")}});
  // A count of zero keeps Footer from printing the same group again.
  m_count = 0;
}

void TKVPrt94::Footer() {
  // The open group has to be printed before the fill below is built, or its amounts would be
  // missing from the page totals.
  if (m_inGroup && m_count > 0) PrintGroup();
  m_inGroup = false;
  const TFillList fill{{QStringLiteral(".SCNT"), xFormatIntMaskWide(m_pageCount, kCount), QString()},
                       {QStringLiteral(".S11"), xFormatIntMaskWide(m_pageDeposits, kWide), QString()},
                       {QStringLiteral(".S12"), xFormatIntMaskWide(m_pageWithdrawals, kWide), QString()}};
  for (int k = 9; k <= 12; ++k) PrintNext(k, fill);
}

// ---- TKVPrt95 ------------------------------------------------------------------------

TBookPrint::TForm TKVPrt95::form() const { return {TBookKind::Lent, "kvprt#95.txt", 10, "KVPRT#95", 6, nullptr}; }

// In the loan book KVB11 and KVB12 are headed as repaid and outstanding amounts, not as deposit
// and withdrawal.
void TKVPrt95::Detail() {
  ++m_seq;
  PrintRow({{QStringLiteral(".SEQ"), seqText(m_seq), QStringLiteral("순번")},
            {QStringLiteral(".KVB01"), raw("KVB01"), QStringLiteral("적요일")},
            {QStringLiteral(".KVB02"), raw("KVB02"), QStringLiteral("적요")},
            {QStringLiteral(".KVB03"), raw("KVB03"), QStringLiteral("거래은행")},
            {QStringLiteral(".KVB11"), xFormatIntMaskWide(whole("KVB11"), kAmount), QStringLiteral("상환액")},
            {QStringLiteral(".KVB12"), xFormatIntMaskWide(whole("KVB12"), kAmount), QStringLiteral("미상황액")}});
}

void TKVPrt95::Footer() {
  PrintNext(9);
  PrintNext(10);
}

// ---- TKVPrt96 ------------------------------------------------------------------------

TBookPrint::TForm TKVPrt96::form() const { return {TBookKind::Card, "kvprt#96.txt", 12, "KVPRT#96", 6, nullptr}; }

// The sums are cleared once per run and not in Header, so they add up over all pages.
void TKVPrt96::Start() {
  for (qint64& s : m_sums) s = 0;
}

void TKVPrt96::Detail() {
  ++m_seq;
  // The order here fixes the index in v and m_sums: entry 0 is KVB11 and ends up in .SUM11, entry
  // 3 is KVB14 and ends up in .SUM14.
  const char* amounts[4] = {"KVB11", "KVB12", "KVB13", "KVB14"};
  qint64 v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = whole(amounts[i]);
    m_sums[i] += v[i];
  }
  PrintRow({{QStringLiteral(".SEQ"), seqText(m_seq), QStringLiteral("순번")},
            {QStringLiteral(".KVB01"), raw("KVB01"), QStringLiteral("적요일")},
            {QStringLiteral(".KVB02"), raw("KVB02"), QStringLiteral("해당년월")},
            {QStringLiteral(".KVB03"), raw("KVB03"), QStringLiteral("거래카드")},
            {QStringLiteral(".KVB04"), raw("KVB04"), QStringLiteral("비고")},
            {QStringLiteral(".KVB05"), raw("KVB05"), QStringLiteral("기타사항")},
            {QStringLiteral(".KVB11"), xFormatIntMaskWide(v[0], kAmount), QStringLiteral("일시불")},
            {QStringLiteral(".KVB12"), xFormatIntMaskWide(v[1], kAmount), QStringLiteral("할부금")},
            {QStringLiteral(".KVB13"), xFormatIntMaskWide(v[2], kAmount), QStringLiteral("서비스")},
            {QStringLiteral(".KVB14"), xFormatIntMaskWide(v[3], kAmount), QStringLiteral("납입총액")}});
}

void TKVPrt96::Footer() {
  if (m_ds.table().eof()) {
    const TFillList fill{{QStringLiteral(".SUM11"), xFormatIntMaskWide(m_sums[0], kAmount), QString()},
                         {QStringLiteral(".SUM12"), xFormatIntMaskWide(m_sums[1], kAmount), QString()},
                         {QStringLiteral(".SUM13"), xFormatIntMaskWide(m_sums[2], kAmount), QString()},
                         {QStringLiteral(".SUM14"), xFormatIntMaskWide(m_sums[3], kAmount), QString()}};
    PrintNext(9, fill);
    PrintNext(10, fill);
  }
  PrintNext(11);
  PrintNext(12);
}
