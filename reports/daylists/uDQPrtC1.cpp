/*
 * Prints the day's deliveries as blocks of four template lines and closes the list with totals per
 * delivery person. PrintDetail joins the order's fields with the customer found through DQD01,
 * prints the block and adds the amount to m_men; PrintFooter later reads m_men at the end of the
 * list. StartCopy empties that table, as a further copy would otherwise add the same orders again.
 */
#include "daylists/uDQPrtC1.h"

#include "tables/uLibKV.h"
#include "text/xText.h"

TDQPrtC1::TDQPrtC1()
    : TDQPrtFrame({.File = QStringLiteral("dqprt#C1.txt"),
                   .Lines = 21,
                   .FormName = QStringLiteral("DQPRT#C1"),
                   .FooterLines = 8,
                   .HeaderLines = 8,
                   .TitleLine = 1,
                   .FontSize = 9,
                   .EndTest = true}) {}

// The spot returned here is kept for the whole run, because the lookups in PrintDetail rely on the
// selected key; AfterRun hands it back so that the customer table is left as it was found.
void TDQPrtC1::BeforeRun() { m_guestSpot = xDQSelectGuestKey(GuestTable); }

void TDQPrtC1::AfterRun() { xDQRestoreSpot(GuestTable, m_guestSpot); }

void TDQPrtC1::StartCopy() { m_men.Clear(); }

void TDQPrtC1::PrintDetail() {
  xDataSet& day = *DayTable;
  ++Seq;
  const std::array<QString, 4> content = xDQOrderLines(xDQOrderPieces(day));
  const TDQGuestRow g = GuestTable ? xDQGuestOf(*GuestTable, xDQAsRead(day, "DQD01")) : TDQGuestRow();
  const qint64 amount = xDQNum(day, "DQD10");
  const TFillList fill{
      {QStringLiteral(".SEQ"), xDQInt(Seq, 4), {}},
      {QStringLiteral(".DQD10"), xDQMask(amount, QStringLiteral("99,999,999")), {}},
      {QStringLiteral(".DQD04"), xDQAsRead(day, "DQD04"), {}},
      {QStringLiteral(".DQD05"), xDQAsRead(day, "DQD05"), {}},
      {QStringLiteral(".DQD07"), xDQAsRead(day, "DQD07"), {}},
      {QStringLiteral(".DQD031"), content[0], {}},
      {QStringLiteral(".DQD032"), content[1], {}},
      {QStringLiteral(".DQD033"), content[2], {}},
      {QStringLiteral(".DQD034"), content[3], {}},
      {QStringLiteral(".KVM01"), g.KVM01, {}},
      {QStringLiteral(".KVM34"), g.KVM34, {}},
      {QStringLiteral(".DQM07"), g.DQM07, {}},
      {QStringLiteral(".DQM10"), g.DQM10, {}},
      {QStringLiteral(".DQM03"), g.Found ? xDQMask(g.DQM03, QStringLiteral("99,999,999")) : QString(), {}},
  };
  for (int k = 9; k <= 12; ++k) PrintNext(k, fill);
  ExcelRow(fill);
  m_men.Add(xDQAsRead(day, "DQD07"), amount);
}

bool TDQPrtC1::CheckRoom() {
  if (CurrentLine() + m_men.Size() + 7 <= LastLine()) return false;
  PrintNext(20);
  PrintNext(21);
  return true;
}

void TDQPrtC1::PrintFooter() {
  if (AtEnd()) {
    PrintNext(15);
    if (AllMen) {
      bool first = true;
      for (const TSumTable::Entry& e : m_men.Entries()) {
        PrintNext(first ? 16 : 17, {{QStringLiteral(".NAME"), e.Name, {}},
                                    {QStringLiteral(".MONEY"), xDQMask(e.Amount, QStringLiteral("999,999,999")), {}},
                                    {QStringLiteral(".COUNT"), xDQCount(e.Count), {}}});
        first = false;
      }
    }
    PrintNext(18);
    PrintNext(19, {{QStringLiteral(".TCOUNT"), xDQCount(m_men.TotalCount()), {}},
                   {QStringLiteral(".TMONEY"), xDQMask(m_men.TotalAmount(), QStringLiteral("999,999,999")), {}}});
  }
  PrintNext(20);
  PrintNext(21);
}
