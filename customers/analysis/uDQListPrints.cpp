/*
 * Prints customer lists by filling tokens in the lines of a text template and sending them to a
 * TxDBReport runner. Execute loads the template, hooks the layout's methods to the runner's
 * callbacks and starts it; the runner then drives header, records and footers. A layout supplies
 * its values through entry() or, as the purchase analysis does, replaces detail() and prints from
 * a second table. The printing methods work through m_run, which is set just for the length of a
 * run. Layouts with totals add to them in entry() and print them in footer().
 */
#include "analysis/uDQListPrints.h"

#include <cmath>

#include "platform/xbase/Table.h"
#include "print/xDBReport.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "orderlib/uLibDQPrt.h"
#include "tables/uLibKV.h"
#include "analysis/xCountSales.h"
#include "analysis/xSalesRange.h"
#include "text/xMaskWide.h"

TDQListPrint::TDQListPrint(const QString& templateFile, const QString& formName, int lines, bool landscape)
    : m_file(templateFile), m_form(formName), m_lineCount(lines), m_landscape(landscape) {}

TDQListPrint::~TDQListPrint() = default;

// Template lines count from 1, so line(8) is m_lines[7]. A k of 0 or past the template gives an
// empty string, and printNext still hands that to the printer instead of skipping the line.
QString TDQListPrint::line(int k) const { return k >= 1 && k <= m_lines.size() ? m_lines[k - 1] : QString(); }

// The table holds CP949 bytes; they are decoded here, so the fills work with Unicode text. Reads
// the record the table stands on at the time of the call.
QString TDQListPrint::text(const char* field) const {
  return xFromCP949(QByteArray::fromStdString(Table->text(std::string_view(field))));
}

double TDQListPrint::number(const char* field) const { return Table->number(std::string_view(field)); }

void TDQListPrint::printNext(int k, const TFillList& fill) {
  TxPrtOn& p = *m_run->PrtOn;
  // The place is relative to the printer's current line, so the order of the calls is the order on
  // paper. With no fill the template line goes out as it stands, tokens included.
  p.PrintLine(p.GetLine() + 1, 1, fill.isEmpty() ? line(k) : xFillTemplate(line(k), fill));
}

// Calls entry() once per record and reuses the result for all entry lines and the Excel row.
// Layouts that sum in entry() depend on this: a second call would count the record twice.
void TDQListPrint::detail() {
  ++m_seq;
  const TFillList fill = entry(m_seq);
  // m_first is set by the page header callback and cleared below, so the separator falls between
  // two entries of the same page.
  if (!m_first) printNext(m_layout.separator);
  for (int k = m_layout.entryFirst; k <= m_layout.entryLast; ++k) printNext(k, fill);
  m_run->PrtOn->ExcelRow(excelRow(fill));
  m_first = false;
}

void TDQListPrint::footer(bool) {
  printNext(9);
  printNext(10);
}

void TDQListPrint::Execute(const QString& title) {
  m_title = title;
  if (!xLoadPrintForm(xPrintFormPath(m_file), m_lines, m_lineCount)) return;
  TxDBReport run;
  // The runner is a local object, so the pointer is good just until run.Execute returns and is
  // cleared after it. printNext and the callbacks must not be used outside a run.
  m_run = &run;
  run.Title = title;
  run.FormName = m_form;
  run.FooterLines = m_layout.footFree;
  run.Table = Table;
  run.RangeFree = RangeFree;
  run.FromStart = FromStart;
  run.Landscape = m_landscape;
  // Puts page, running number and, through start(), the layout's totals back, so printing twice
  // with one object does not carry the old sums on.
  run.OnStart = [this] {
    m_page = 1;
    m_seq = 0;
    start();
  };
  run.OnPageHeader = [this] {
    const TFillList head = {{QStringLiteral(".TITLE"), xCenterStr(m_title, xStrLength(line(4))), QString()},
                            {QStringLiteral(".DATE"), xToday().toString(QStringLiteral("yyyy.MM.dd")), QString()},
                            {QStringLiteral(".PG"), xNumberPadLeft(m_page, 3), QString()}};
    // Header lines go to fixed positions 1 to headerLines; what follows is placed relative to them
    // by printNext.
    for (int k = 1; k <= m_layout.headerLines; ++k) m_run->PrtOn->PrintLine(k, 1, xFillTemplate(line(k), head));
    ++m_page;
    m_first = true;
  };
  run.OnDetail = [this] { detail(); };
  // The end flag is worked out when the footer is printed: it is true once the table has run past
  // its last row, and false for a missing or closed table.
  run.OnPageFooter = [this] { footer(Table && Table->isOpen() && Table->eof()); };
  // Comes after the callbacks are set, so a layout can add to or replace what was set above.
  configure(run);
  run.Execute();
  m_run = nullptr;
}

// ---- layouts --------------------------------------------------------------------------

namespace {
// Cuts the fraction towards zero before formatting: 1234.9 prints as 1,234. The totals below cut
// their values the same way, so a printed sum agrees with the printed amounts.
QString dqListPrintsAmount(double v, const char* mask) {
  return xFormatTotal(static_cast<qint64>(std::trunc(v)), QLatin1String(mask));
}
}  // namespace

// Also serves W1 and W2, which differ in template, form name and orientation alone. A token used
// in one of the three templates has to be supplied here.
TFillList TDQPrtW0::entry(int seq) {
  return {{QStringLiteral(".SEQ"), QString::asprintf("%3d", seq), QStringLiteral("순번")},
          {QStringLiteral(".M14"), dqListPrintsAmount(number("DQM14"), "99,999,999"), QStringLiteral("판매금액")},
          {QStringLiteral(".M13"), QString::asprintf("%3d", int(number("DQM13"))), QStringLiteral("횟수")},
          {QStringLiteral(".KVM05"), text("KVM05"), QStringLiteral("관리번호")},
          {QStringLiteral(".KVM01"), text("KVM01"), QStringLiteral("고객명")},
          {QStringLiteral(".KVM12"), text("KVM12"), QStringLiteral("휴대폰번호")},
          {QStringLiteral(".KVM34"), text("KVM34"), QStringLiteral("전화번호")},
          {QStringLiteral(".DQM07"), text("DQM07"), QStringLiteral("배달장소")},
          {QStringLiteral(".DQM10"), text("DQM10"), QStringLiteral("배달장소")}};
}

// Unknown or empty forms fall through to the last layout, so the result is never null and the
// caller can use it unchecked.
std::unique_ptr<TDQListPrint> xWoosuPrint(const QString& form) {
  if (form == QLatin1String("0")) return std::make_unique<TDQPrtW0>();
  if (form == QLatin1String("1")) return std::make_unique<TDQPrtW1>();
  return std::make_unique<TDQPrtW2>();
}

TFillList TDQPrt61::entry(int seq) {
  return {{QStringLiteral(".SEQ"), QString::asprintf("%4d", seq), QStringLiteral("순번")},
          {QStringLiteral(".KVM05"), text("KVM05"), QStringLiteral("관리번호")},
          {QStringLiteral(".KVM01"), text("KVM01"), QStringLiteral("고객명")},
          {QStringLiteral(".KVM12"), text("KVM12"), QStringLiteral("휴대폰번호")},
          {QStringLiteral(".KVM34"), text("KVM34"), QStringLiteral("전화번호")},
          {QStringLiteral(".DQM07"), text("DQM07"), QStringLiteral("배달장소")},
          {QStringLiteral(".DQM10"), text("DQM10"), QStringLiteral("배달장소")},
          {QStringLiteral(".DQM01"), text("DQM01"), QStringLiteral("등록일자")},
          {QStringLiteral(".M02"), QString::asprintf("%3d", int(number("DQM02"))), QStringLiteral("횟수")},
          {QStringLiteral(".DQM03"), dqListPrintsAmount(number("DQM03"), "99,999,999"), QStringLiteral("누적금액")}};
}

std::unique_ptr<TDQListPrint> xHumanPrint(const QString& form) {
  if (form == QLatin1String("0")) return std::make_unique<TDQPrt61>();
  return std::make_unique<TDQPrt63>();
}

TFillList TDQPrt51::entry(int seq) {
  const double balance = number("DQM18");
  // Adds the whole part, as printed: balances of 1500.7 and 2000.5 show as 1,500 and 2,000 and
  // give 3,500.
  Total += static_cast<qint64>(std::trunc(balance));
  // Keep ".SEQ" in first place: excelRow of this layout drops the first triple by position.
  return {{QStringLiteral(".SEQ"), QString::asprintf("%4d", seq), QStringLiteral("순번")},
          {QStringLiteral(".KVM01"), text("KVM01"), QStringLiteral("고객성명")},
          {QStringLiteral(".KVM05"), text("KVM05"), QStringLiteral("고객번호")},
          {QStringLiteral(".KVM12"), text("KVM12"), QStringLiteral("휴대폰")},
          {QStringLiteral(".KVM34"), text("KVM34"), QStringLiteral("전화번호")},
          {QStringLiteral(".DQM07"), text("DQM07"), QStringLiteral("배달장소")},
          {QStringLiteral(".DQM10"), text("DQM10"), QStringLiteral("배달장소")},
          {QStringLiteral(".DQM18"), dqListPrintsAmount(balance, "99,999,999"), QStringLiteral("미수금")}};
}

void TDQPrt51::footer(bool atEnd) {
  const TFillList total = {{QStringLiteral(".TOT18"), xFormatTotal(Total, QStringLiteral("999,999,999")), QString()}};
  if (atEnd) {
    printNext(9, total);
    printNext(10, total);
  }
  printNext(11, total);
  printNext(12, total);
}

// ---- reminder cards --------------------------------------------------------------------------

TDQPrtF0::TDQPrtF0() : TDQListPrint(QStringLiteral("DQPRT#F0.txt"), QStringLiteral("DQPRT#F0"), 20, false) {
  m_layout.headerLines = 10;
  m_layout.separator = 11;
  m_layout.entryFirst = 12;
  m_layout.entryLast = 16;
  m_layout.footFree = 12;
}

TFillList TDQPrtF0::entry(int seq) {
  // Without Slots an empty record is used, so the slot tokens are still replaced and do not appear
  // on the card.
  const TLibAutoData a = Slots ? ReadGuestAuto(*Slots, text("KVM05")) : TLibAutoData{};
  TFillList f = {
      {QStringLiteral(".SEQ"), QString::asprintf("%4d", seq), QStringLiteral("순번")},
      {QStringLiteral(".KVM01"), text("KVM01"), QStringLiteral("고객성명")},
      {QStringLiteral(".KVM05"), text("KVM05"), QStringLiteral("고객번호")},
      {QStringLiteral(".KVM12"), text("KVM12"), QStringLiteral("휴대폰")},
      {QStringLiteral(".KVM31"), text("KVM31"), QStringLiteral("우편번호")},
      {QStringLiteral(".KVM32"), text("KVM32"), QStringLiteral("주소")},
      {QStringLiteral(".KVM33"), text("KVM33"), QStringLiteral("주소")},
      {QStringLiteral(".KVM34"), text("KVM34"), QStringLiteral("전화번호")},
      {QStringLiteral(".DQM01"), text("DQM01"), QStringLiteral("등록일자")},
      {QStringLiteral(".DQM02"), text("DQM02"), QStringLiteral("이용횟수")},
      {QStringLiteral(".DQM03"), dqListPrintsAmount(number("DQM03"), "999,999,999"), QStringLiteral("누적금액")},
      {QStringLiteral(".DQM04"), text("DQM04"), QStringLiteral("결혼기념")},
      {QStringLiteral(".DQM05"), text("DQM05") + QStringLiteral(" (") + text("DQM06") + QStringLiteral(")"),
       QStringLiteral("생년월일")},
      {QStringLiteral(".DQM07"), text("DQM07"), QStringLiteral("배달장소")},
      {QStringLiteral(".DQM08"), text("DQM08"), QStringLiteral("기타사항")},
      {QStringLiteral(".DQM09"), text("DQM09"), QStringLiteral("기타사항")},
      {QStringLiteral(".DQM10"), text("DQM10"), QStringLiteral("배달장소")},
      {QStringLiteral(".DQM11"), text("DQM11"), QStringLiteral("기타사항")},
      {QStringLiteral(".DQM12"), text("DQM12"), QStringLiteral("카드번호")},
      {QStringLiteral(".DQM15"), text("DQM15"), QStringLiteral("최종방문")},
      {QStringLiteral(".DQM16"), text("DQM16"), QStringLiteral("회원구분")},
      {QStringLiteral(".DQM17"), text("DQM17"), QStringLiteral("회원일자")}};
  // Adds five triples per call, numbering token and title from 1: ".YM" with i = 3 gives ".YM3"
  // and "약명3". Eight calls make 40 triples beside the 22 above.
  const auto perSlot = [&](const char* token, const char* title, auto value) {
    for (int i = 1; i <= 5; ++i)
      f.append({QStringLiteral("%1%2").arg(QLatin1String(token)).arg(i), value(i),
                QStringLiteral("%1%2").arg(QString::fromUtf8(title)).arg(i)});
  };
  perSlot(".YM", "약명", [&](int i) { return a.Codes[i]; });
  perSlot(".PM", "제품명", [&](int i) { return a.Names[i]; });
  perSlot(".CY", "주기", [&](int i) { return QString::asprintf("%4d", a.Cycles[i]); });
  perSlot(".XD", "과거주문", [&](int i) { return a.Earlier1[i]; });
  perSlot(".YD", "이전주문", [&](int i) { return a.Earlier2[i]; });
  perSlot(".ZD", "최근주문", [&](int i) { return a.LastDates[i]; });
  perSlot(".CD", "주문예정", [&](int i) { return a.DueDates[i]; });
  perSlot(".RD", "잔여", [&](int i) {
    // The dates are compared as text, which follows the calendar as long as both are written year
    // first in fixed width. With RangeTo "2024.05.31" an active slot due "2024.05.10" gets the
    // star and one due "2024.06.01" does not.
    const bool due = a.Active[i] && !(a.DueDates[i] > RangeTo);
    return QString::asprintf("%4d", a.DaysLeft[i]) + (due ? QStringLiteral("*") : QString());
  });
  return f;
}

void TDQPrtF0::footer(bool) {
  printNext(17);
  printNext(18);
}

// ---- all sales -----------------------------------------------------------------------------------

TDQPrt03::TDQPrt03() : TDQListPrint(QStringLiteral("dqprt#03.txt"), QStringLiteral("DQPRT#03"), 13, false) {}

TFillList TDQPrt03::entry(int seq) {
  const TGuestTexts g = Guest ? Guest(text("DQH02")) : TGuestTexts{};
  QString places = g.place1;
  // The joined places are cut to 74 columns to fit one line. A blank place1 skips the joining, so
  // no line starts with a bare slash.
  if (!xIsBlank(g.place1)) places = xSplitWidth(xTrim(g.place1) + QStringLiteral(" / ") + xTrim(g.place2), 1, 74).part;
  const double value = number("DQH10");
  // Sums the whole part, as the ".SUM" column shows it; start() sets the sum back to 0.
  Total += static_cast<qint64>(std::trunc(value));
  return {{QStringLiteral(".SEQ"), QString::asprintf("%4d", seq), QStringLiteral("순번")},
          {QStringLiteral(".H01"), text("DQH01"), QStringLiteral("판매일자")},
          {QStringLiteral(".H04"), text("DQH04"), QStringLiteral("약명")},
          {QStringLiteral(".H05"), text("DQH05"), QStringLiteral("제품명")},
          {QStringLiteral(".H06"), text("DQH06").trimmed(), QStringLiteral("판매수량")},
          {QStringLiteral(".SUM"), dqListPrintsAmount(value, "999,999,999"), QStringLiteral("판매금액")},
          {QStringLiteral(".NAME"), g.name, QStringLiteral("고객명")},
          {QStringLiteral(".TELE"), g.tel, QStringLiteral("전화번호")},
          {QStringLiteral(".PLACE1"), g.place1, QStringLiteral("배달장소1")},
          {QStringLiteral(".PLACE2"), g.place2, QStringLiteral("배달장소2")},
          {QStringLiteral(".PLACEA_"), places, QStringLiteral("배달장소")}};
}

void TDQPrt03::footer(bool atEnd) {
  const TFillList total = {{QStringLiteral(".TOTAL"), xFormatTotal(Total, QStringLiteral("999,999,999")), QString()}};
  if (atEnd) {
    printNext(9, total);
    printNext(10, total);
  }
  printNext(11, total);
  printNext(12, total);
}

// ---- purchase analysis ------------------------------------------------------------------------------

TDQPrt70::TDQPrt70() : TDQListPrint(QStringLiteral("dqprt#70.txt"), QStringLiteral("DQPRT#70"), 11, false) {}

// Makes the history a sub-table of the customer table. The layout relies on the runner calling
// detail() for a customer, then subDetail() per history row, then subFooter(). subDetail() needs
// History to be set.
void TDQPrt70::configure(TxDBReport& run) {
  run.SubTable = History ? &History->table() : nullptr;
  run.OnSubDetail = [this] { subDetail(); };
  run.OnSubFooter = [this] { subFooter(); };
}

// Prints nothing itself: it keeps the customer's texts for the sub-rows, narrows the history to
// this customer and period, and restarts the row count. A customer without rows leaves m_rows at 0
// and so takes no space.
void TDQPrt70::detail() {
  ++m_seq;
  m_guest = {{QStringLiteral(".KVM01"), text("KVM01"), QString()},
             {QStringLiteral(".KVM34"), text("KVM34"), QString()},
             {QStringLiteral(".DQM07"), xSplitWidth(text("DQM07"), 1, 28).part, QString()}};
  if (History) xCustomerRowsOrder(*History, text("KVM05"), RangeFrom, RangeTo);
  m_rows = 0;
}

void TDQPrt70::subDetail() {
  ++m_rows;
  xbase::Table& h = History->table();
  auto t = [&](const char* f) { return xFromCP949(QByteArray::fromStdString(h.text(std::string_view(f)))); };
  auto n = [&](const char* f) { return h.number(std::string_view(f)); };
  // One fixed-width text for the single token ".LINE". The widths and gaps have to match the
  // column headings in the template.
  const QString line = xPadRight(t("DQH01"), 10) + QStringLiteral("  ") + xPadRight(t("DQH08"), 5) +
                       QStringLiteral("  ") + xPadRight(t("DQH04"), 4) + QStringLiteral("  ") +
                       xPadRight(t("DQH05"), 16) + QStringLiteral(" ") + dqListPrintsAmount(n("DQH06"), "999,999") +
                       QStringLiteral(" ") + dqListPrintsAmount(n("DQH07"), "9,999,999") + QStringLiteral("  ") +
                       xPadRight(t("DQH09"), 4) + QStringLiteral("  ") + QString::asprintf("%4d", int(n("DQH11"))) +
                       QStringLiteral(" ") + dqListPrintsAmount(n("DQH10"), "99,999,999");
  TFillList fill = m_guest;
  fill.append({QStringLiteral(".LINE"), line, QString()});
  const int k = m_rows == 1 ? 7 : m_rows == 3 ? 9 : 8;
  printNext(k, fill);
  m_run->PrtOn->ExcelRow(fill);
}

void TDQPrt70::subFooter() {
  TFillList blank = m_guest;
  blank.append({QStringLiteral(".LINE"), QString(), QString()});
  if (m_rows == 1) {
    printNext(8, blank);
    printNext(9, blank);
  } else if (m_rows == 2) {
    printNext(9, blank);
  }
  if (m_rows > 0) printNext(6, blank);
}

void TDQPrt70::footer(bool) { printNext(11); }
