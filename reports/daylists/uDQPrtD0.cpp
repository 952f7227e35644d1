#include "daylists/uDQPrtD0.h"

#include "orderlib/uLibDQPrt.h"
#include "tables/uLibKV.h"
#include "text/xClock.h"
#include "text/xText.h"

void TDQDaySummary::AddOrder(const xDataSet& day) {
  for (int i = 1; i <= kMenuLines; ++i) {
    auto field = [i](int digit) { return xMenuSlotField(i, digit).toLatin1(); };
    const QString name = xDQAsRead(day, field(4).constData());
    if (xIsBlank(name)) continue;  // no row: its quantity is on none either
    const qint64 q = xDQNum(day, field(3).constData());
    Quantity += q;
    TPrtD0Rec& p = FindProduct(name);
    p.Quantity += q;
    p.Amount += xDQNum(day, field(2).constData()) * q;
    ListSum += xDQNum(day, field(2).constData()) * q;
  }
  Gross += xDQNum(day, "DQD08");
  Net += xDQNum(day, "DQD10");
}

TPrtD0Rec& TDQDaySummary::FindProduct(const QString& name) {
  for (TPrtD0Rec& p : Products)
    if (p.Name == name) return p;
  Products.push_back({name, 0, 0});
  return Products.last();
}

TDQPrtD0::TDQPrtD0()
    : TDQPrtFrame({.File = QStringLiteral("DQPRT#D0.TXT"),
                   .Lines = 20,
                   .FormName = QStringLiteral("DQPRT#D0"),
                   .RangeFixed = true,
                   .FormRunner = true}) {}

void TDQPrtD0::PrintRecord() { PrintSummary(); }

void TDQPrtD0::PrintSummary() {
  if (!DayTable || !DayTable->active()) return;
  xbase::Table& t = DayTable->table();
  const uint32_t here = t.eof() ? 0 : t.recNo();
  TDQDaySummary s;
  try {
    for (t.goTop(); !t.eof(); t.skip()) s.AddOrder(*DayTable);
  } catch (...) {
    if (here) t.goTo(here);
    throw;
  }
  if (here)
    t.goTo(here);
  else
    t.goBottom(), t.skip();
  const QString cost = QStringLiteral("9,999,999");
  const TFillList sums{{QStringLiteral(".DATE"), xDateToStr(xToday()), QString()},
                       {QStringLiteral(".REA"), xDQMask(s.Quantity, QStringLiteral("99,999")), QString()},
                       {QStringLiteral(".WCOST"), xDQMask(s.Gross, cost), QString()},
                       {QStringLiteral(".HCOST"), xDQMask(s.Gross - s.Net, cost), QString()},
                       {QStringLiteral(".RCOST"), xDQMask(s.Net, cost), QString()}};
  // The cut code stays off the page and out of text files.
  const auto print = [this](int k, const TFillList& fill) {
    PrintText(xFillTemplate(xReplaceAll(Line(k), QStringLiteral("#FCUT"), QString()), fill));
  };
  print(1, sums);
  print(2, sums);
  for (const TPrtD0Rec& p : s.Products)
    print(3, {{QStringLiteral(".PGOODS"), p.Name, QString()},
              {QStringLiteral(".PEA"), xDQMask(p.Quantity, QStringLiteral("99,999")), QString()},
              {QStringLiteral(".PCOST"), xDQMask(p.Amount, cost), QString()}});
  // The products at their prices and the orders' amounts part where a
  // coupon, a free line, a discount rate or a slot without a name counts:
  // the difference on a row of its own, so the rows add up to the total.
  if (const qint64 rest = s.Gross - s.ListSum; rest != 0)
    print(3, {{QStringLiteral(".PGOODS"), QStringLiteral("판매금액 차이"), QString()},
              {QStringLiteral(".PEA"), QString(), QString()},
              {QStringLiteral(".PCOST"), xDQMask(rest, cost), QString()}});
  for (int k = 4; k <= 15; ++k) print(k, sums);
}
