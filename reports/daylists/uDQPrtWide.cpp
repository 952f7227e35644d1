/*
 * Prints the four landscape lists: two for deliveries and two for orders, each with or without the
 * visit columns. One class serves them all, steered by m_delivery and m_visits, which the small
 * constructors set. For each order PrintDetail looks up the customer, has OrderFill build the
 * placeholder values, prints the block and grows the totals; PrintFooter uses these at the end of
 * the list. StartCopy clears the totals so that each copy counts from zero.
 */
#include "daylists/uDQPrtWide.h"

#include "orderlib/uLibDQPrt.h"
#include "tables/uLibKV.h"
#include "text/xText.h"

namespace {

TDQPrtSpec wideSpec(const QString& file, const QString& formName, bool withVisits) {
  TDQPrtSpec s;
  s.File = file;
  s.Lines = 19;
  s.FormName = formName;
  s.FooterLines = 8;
  s.HeaderLines = 6;
  s.TitleLine = 3;
  s.Landscape = true;
  s.FontSize = withVisits ? 7 : 0;
  return s;
}

}  // namespace

TDQPrtWide::TDQPrtWide(const QString& file, const QString& formName, bool delivery, bool withVisits)
    : TDQPrtFrame(wideSpec(file, formName, withVisits)), m_delivery(delivery), m_visits(withVisits) {}

TDQPrtC2::TDQPrtC2() : TDQPrtWide(QStringLiteral("dqprt#C2.txt"), QStringLiteral("DQPRT#C2"), true, false) {}
TDQPrtC3::TDQPrtC3() : TDQPrtWide(QStringLiteral("dqprt#C3.txt"), QStringLiteral("DQPRT#C3"), true, true) {}
TDQPrtD2::TDQPrtD2() : TDQPrtWide(QStringLiteral("dqprt#D2.txt"), QStringLiteral("DQPRT#D2"), false, false) {}
TDQPrtD3::TDQPrtD3() : TDQPrtWide(QStringLiteral("dqprt#D3.txt"), QStringLiteral("DQPRT#D3"), false, true) {}

void TDQPrtWide::BeforeRun() { m_guestSpot = xDQSelectGuestKey(GuestTable); }

void TDQPrtWide::AfterRun() { xDQRestoreSpot(GuestTable, m_guestSpot); }

void TDQPrtWide::StartCopy() {
  m_men.Clear();
  m_count = 0;
  m_sum = 0;
}

void TDQPrtWide::PrintHeader() {
  PrintHeaderLines(1, 6);
  m_firstOnPage = true;
}

TFillList TDQPrtWide::OrderFill(const TDQGuestRow& g) const {
  const xDataSet& day = *DayTable;
  const QString money = QStringLiteral("99,999,999");
  const QString price = QStringLiteral("999,999");
  TFillList f;
  auto add = [&f](const QString& token, const QString& value) { f.push_back({token, value, QString()}); };
  add(QStringLiteral(".KVM01"), g.KVM01);
  add(QStringLiteral(".KVM34"), g.KVM34);
  add(QStringLiteral(".DQM07"), g.DQM07);
  add(QStringLiteral(".DQM10"), g.DQM10);
  // A customer who is not found gets a blank here, not a zero that would read as a real amount;
  // the other numbers from the customer table follow the same rule.
  add(QStringLiteral(".DQM03"), g.Found ? xDQMask(g.DQM03, money) : QString());
  if (m_visits) {
    add(QStringLiteral(".DQM02"),
        g.Found ? QStringLiteral("(") + xDQMask(g.DQM02, QStringLiteral("9,999")) + QStringLiteral(" )") : QString());
    add(QStringLiteral(".KVM12"), g.KVM12);
  }
  add(QStringLiteral(".DQM18"), g.Found ? xDQMask(g.DQM18, money) : QString());
  const QString blank = m_delivery ? QStringLiteral(".X_") : QStringLiteral(".X");
  for (int i = 0; i < (m_visits ? 2 : 4); ++i) add(blank, QString());
  add(QStringLiteral(".SEQ"), xDQInt(xDQNum(day, "DQD00"), 4));
  for (int i = 1; i <= 7; ++i) {
    const QByteArray field = "DQD0" + QByteArray::number(i);
    add(QStringLiteral(".DQD0%1").arg(i), xDQAsRead(day, field.constData()));
  }
  add(QStringLiteral(".DQD08"), xDQMask(xDQNum(day, "DQD08"), money));
  add(QStringLiteral(".DQD09"), xDQMask(xDQNum(day, "DQD09"), QStringLiteral("99")));
  add(QStringLiteral(".DQD10"), xDQMask(xDQNum(day, "DQD10"), money));
  add(QStringLiteral(".DQD1A"), xDQMask(xDQNum(day, "DQD1A"), price));
  add(QStringLiteral(".DQD1B"), xDQMask(xDQNum(day, "DQD1B"), price));
  add(QStringLiteral(".DQD1C"), xDQAsRead(day, "DQD1C"));
  // The tokens are ".D", the slot's letter and a digit, or "S" for the slot's amount, which is
  // worked out here. For slot 3 with price 5,000 and quantity 2, ".D32" gets 5,000, ".D33" gets 2
  // and ".D3S" gets 10,000. The letters are indexed from 0, while xMenuSlotField counts slots from
  // 1.
  for (int i = 0; i < kMenuLines; ++i) {
    const char c = kMenuSlotLetters[static_cast<size_t>(i)];
    auto field = [i](int digit) { return xMenuSlotField(i + 1, digit).toLatin1(); };
    const QString t = QStringLiteral(".D") + QLatin1Char(c);
    const qint64 p = xDQNum(day, field(2).constData());
    const qint64 q = xDQNum(day, field(3).constData());
    // The delivery list in its first landscape layout gives slot 3 a wider price column.
    const QString priceMask = m_delivery && !m_visits && c == '3' ? QStringLiteral(",999,999") : price;
    // An empty slot prints no numbers, so that a row of empty slots is blank.
    const QString name = xDQAsRead(day, field(4).constData());
    const bool used = !xIsBlank(name);
    add(t + QLatin1Char('1'), xDQAsRead(day, field(1).constData()));
    add(t + QLatin1Char('2'), used ? xDQMask(p, priceMask) : QString());
    add(t + QLatin1Char('3'), used ? xDQMask(q, price) : QString());
    add(t + QLatin1Char('4'), name);
    add(t + QLatin1Char('S'), used ? xDQMask(p * q, money) : QString());
  }
  return f;
}

void TDQPrtWide::PrintDetail() {
  xDataSet& day = *DayTable;
  ++Seq;
  const TDQGuestRow g = GuestTable ? xDQGuestOf(*GuestTable, xDQAsRead(day, "DQD01")) : TDQGuestRow();
  const TFillList fill = OrderFill(g);
  if (!m_firstOnPage) PrintNext(7, fill);
  PrintNext(8, fill);
  PrintNext(9, fill);
  for (int k = 10; k <= 12; ++k) {
    const QString line = Filled(k, fill);
    if (xReplaceAll(line, QStringLiteral(" "), QString()).size() > 10) PrintText(line);
  }
  ExcelRow(fill);
  const qint64 amount = xDQNum(day, "DQD10");
  ++m_count;
  m_sum += amount;
  // The order list never fills m_men; its footer needs just m_sum.
  if (m_delivery) m_men.Add(xDQAsRead(day, "DQD07"), amount);
  m_firstOnPage = false;
}

void TDQPrtWide::printMen() {
  TFillList row;
  int inRow = 0;
  bool firstRow = true;
  auto flush = [&] {
    PrintNext(firstRow ? 14 : 15, row);
    firstRow = false;
    inRow = 0;
  };
  for (const TSumTable::Entry& e : m_men.Entries()) {
    if (inRow == 0) {
      // A new row: groups 2 to 4 blank until they are filled.
      row.clear();
      for (int g = 1; g <= 4; ++g) {
        row.push_back({QStringLiteral(".NAME%1").arg(g), QString(), QString()});
        row.push_back({QStringLiteral(".MONEY%1").arg(g), QString(), QString()});
        row.push_back({QStringLiteral(".COUNT%1").arg(g), QString(), QString()});
      }
    }
    // Each group takes three neighbouring entries in the order name, money, count, as pushed
    // above: the third name has inRow 2 and fills entries 6, 7 and 8. Changing the order of the
    // pushes means changing these offsets.
    row[inRow * 3].value = e.Name;
    row[inRow * 3 + 1].value = xDQMask(e.Amount, QStringLiteral("999,999,999"));
    row[inRow * 3 + 2].value = xDQCount(e.Count);
    if (++inRow == 4) flush();
  }
  // Prints a last row that is only partly filled. After exactly four or eight names flush has
  // already set inRow to 0, so no blank row follows.
  if (inRow > 0) flush();
}

void TDQPrtWide::PrintFooter() {
  if (AtEnd()) {
    if (m_delivery) {
      PrintNext(13);
      if (AllMen) printMen();
      PrintNext(16);
      PrintNext(17, {{QStringLiteral(".COUNTS"), xDQCount(m_count), QString()},
                     {QStringLiteral(".MONEYS"), xDQMask(m_sum, QStringLiteral("999,999,999")), QString()}});
    } else {
      const TFillList sum{{QStringLiteral(".SUM10"), xDQMask(m_sum, QStringLiteral("999,999,999")), QString()}};
      PrintNext(13, sum);
      PrintNext(14, sum);
    }
  }
  PrintNext(m_delivery ? 18 : 15);
  PrintNext(m_delivery ? 19 : 16);
}
