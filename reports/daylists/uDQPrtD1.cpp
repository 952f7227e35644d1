/*
 * Prints the day's orders as blocks of four template lines and keeps three running totals: all
 * orders, delivered and undelivered. PrintDetail updates the totals before it prints the block,
 * and PrintFooter shows them as they stand at that page, so the last page carries the final
 * figures. StartCopy sets them back to zero for each copy.
 */
#include "daylists/uDQPrtD1.h"

#include "tables/uLibKV.h"
#include "text/xText.h"

TDQPrtD1::TDQPrtD1()
    : TDQPrtFrame({.File = QStringLiteral("dqprt#D1.txt"),
                   .Lines = 19,
                   .FormName = QStringLiteral("DQPRT#D1"),
                   .FooterLines = 8,
                   .HeaderLines = 8,
                   .TitleLine = 1}) {}

void TDQPrtD1::BeforeRun() { m_guestSpot = xDQSelectGuestKey(GuestTable); }

void TDQPrtD1::AfterRun() { xDQRestoreSpot(GuestTable, m_guestSpot); }

void TDQPrtD1::StartCopy() { m_all = m_yes = m_no = {}; }

void TDQPrtD1::PrintDetail() {
  xDataSet& day = *DayTable;
  ++Seq;
  const qint64 amount = xDQNum(day, "DQD10");
  // A blank delivery time DQD05 marks the order as undelivered. The order counts once in m_all and
  // once in its kind, so with 12,000 delivered and 8,000 not, ".ALL" shows 20,000 and a count of
  // 2, and the other two add up to it.
  Total& kind = xIsBlank(xDQAsRead(day, "DQD05")) ? m_no : m_yes;
  for (Total* t : {&m_all, &kind}) {
    ++t->count;
    t->sum += amount;
  }
  const std::array<QString, 4> content = xDQOrderLines(xDQOrderPieces(day));
  const TDQGuestRow g = GuestTable ? xDQGuestOf(*GuestTable, xDQAsRead(day, "DQD01")) : TDQGuestRow();
  // Name, phones and places come from the order row itself; only ".DQM03" needs the customer
  // table, and it stays blank when the customer is not found.
  const TFillList fill{
      {QStringLiteral(".SEQ"), xDQInt(Seq, 4), QStringLiteral("순번")},
      {QStringLiteral(".KVM01"), xDQAsRead(day, "DQD1G"), QStringLiteral("고객성명")},
      {QStringLiteral(".KVM34"), xDQAsRead(day, "DQD1K"), QStringLiteral("고객전화")},
      {QStringLiteral(".KVM12"), xDQAsRead(day, "DQD1L"), QStringLiteral("고객휴대폰")},
      {QStringLiteral(".DQM07"), xDQAsRead(day, "DQD02"), QStringLiteral("배달장소1")},
      {QStringLiteral(".DQM10"), xDQAsRead(day, "DQD06"), QStringLiteral("배달장소2")},
      {QStringLiteral(".DQD10"), xDQMask(amount, QStringLiteral("99,999,999")), QStringLiteral("할인후금액")},
      {QStringLiteral(".DQD04"), xDQAsRead(day, "DQD04"), QStringLiteral("주문시간")},
      {QStringLiteral(".DQD05"), xDQAsRead(day, "DQD05"), QStringLiteral("배달시간")},
      {QStringLiteral(".DQD07"), xDQAsRead(day, "DQD07"), QStringLiteral("배달자명)")},
      {QStringLiteral(".DQD031"), content[0], QStringLiteral("주문내역1")},
      {QStringLiteral(".DQD032"), content[1], QStringLiteral("주문내역2")},
      {QStringLiteral(".DQD033"), content[2], QStringLiteral("주문내역3")},
      {QStringLiteral(".DQD034"), content[3], QStringLiteral("주문내역4")},
      {QStringLiteral(".DQM03"), g.Found ? xDQMask(g.DQM03, QStringLiteral("99,999,999")) : QString(),
       QStringLiteral("누적금액")},
  };
  for (int k = 9; k <= 12; ++k) PrintNext(k, fill);
  ExcelRow(fill);
}

void TDQPrtD1::PrintFooter() {
  const auto total = [](const Total& t) {
    return xTrim(xDQMask(t.sum, QStringLiteral("99,999,999"))) + QStringLiteral(" ( ") +
           xDQMask(t.count, QStringLiteral("999")) + QStringLiteral(" )");
  };
  const TFillList fill{{QStringLiteral(".ALL"), total(m_all), QString()},
                       {QStringLiteral(".YES"), total(m_yes), QString()},
                       {QStringLiteral(".NO"), total(m_no), QString()}};
  if (AtEnd()) {
    if (CurrentLine() < LastLine() - 8) {
      PrintNext(13, fill);
      while (CurrentLine() <= LastLine() - 8) PrintNext(14, fill);
    }
    PrintNext(15, fill);
    PrintNext(16, fill);
  }
  PrintNext(17, fill);
  PrintNext(18, fill);
}
