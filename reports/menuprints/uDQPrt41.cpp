/*
 * Adds sales amounts into months for a chosen year and for the year before, then derives totals,
 * averages, differences and percentages. All the reading and computing happens once before the
 * run, and the page foot only formats the finished figures. The order is fixed: amounts are added
 * first, then Compute() fills the derived entries, then Fill() reads them.
 */
#include "menuprints/uDQPrt41.h"

#include "tables/uLibKV.h"
#include "text/xText.h"

void TYearCompare::Clear() {
  m_b.fill(0);
  m_t.fill(0);
  m_c.fill(0);
  m_p.fill(0);
}

void TYearCompare::Add(const QString& date, qint64 amount) {
  const QByteArray bytes = date.toLatin1();
  AddRaw(std::string_view(bytes.constData(), size_t(bytes.size())), amount);
}

void TYearCompare::Compute() {
  for (auto* a : {&m_b, &m_t}) {
    qint64 sum = 0;
    int months = 0;
    for (int i = 0; i < 12; ++i) {
      sum += (*a)[size_t(i)];
      // Months without sales do not weigh on the average: 300 and 600 in two months give 900 / 2 =
      // 450, not 900 / 12 = 75. The division drops any fraction.
      if ((*a)[size_t(i)] != 0) ++months;
    }
    (*a)[12] = sum;
    (*a)[13] = months ? sum / months : 0;
  }
  // Every difference is the selected year's figure less the year before's,
  // also where one of them is 0: the year's difference is then the sum of
  // the months' differences printed above it.
  for (int i = 0; i < 14; ++i) m_c[size_t(i)] = m_t[size_t(i)] - m_b[size_t(i)];
  // 200 before and 250 now give 50 * 100 / 200 = 25. The product comes first, since in whole
  // numbers 50 / 200 would already be 0.
  for (int i = 0; i < 14; ++i) m_p[size_t(i)] = m_b[size_t(i)] != 0 ? m_c[size_t(i)] * 100 / m_b[size_t(i)] : 0;
}

void TYearCompare::AddRaw(std::string_view date, qint64 amount) {
  // Characters 6-7 as a number; a month outside 01-12 counts nowhere.
  if (date.size() < 7) return;
  int month = 0;
  bool digits = false;
  for (char c : date.substr(5, 2)) {
    // A blank is accepted only ahead of a digit: " 7" is month 7, "7 " is dropped, and two blanks
    // leave month 0, which the range test drops.
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return;
    month = month * 10 + (c - '0');
    digits = true;
  }
  if (month < 1 || month > 12) return;
  // Any other year lands in the year before, so the filter on the table must let through only the
  // two years to be compared.
  if (date.substr(0, 4) == m_yearBytes)
    m_t[size_t(month - 1)] += amount;
  else
    m_b[size_t(month - 1)] += amount;
}

TFillList TYearCompare::Fill() const {
  TFillList fill;
  const QString mask = QStringLiteral("999,999,999");
  for (int e = 1; e <= 14; ++e) {
    const QString n = QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0'));
    fill.push_back({QStringLiteral(".B") + n, xDQMask(Before(e), mask), QString()});
    fill.push_back({QStringLiteral(".T") + n, xDQMask(This(e), mask), QString()});
    fill.push_back({QStringLiteral(".C") + n, xDQMask(Diff(e), mask), QString()});
    fill.push_back({QStringLiteral(".P") + n, xDQInt(Percent(e), 3) + QStringLiteral("%"), QString()});
  }
  return fill;
}

TDQPrt41::TDQPrt41() : TDQRepPrint({QStringLiteral("dqprt#41.txt"), 35, QStringLiteral("DQPRT#41"), 10}) {}

void TDQPrt41::BeforeRun() {
  // A new object starts with zeros, so nothing is left from an earlier run; if the table is
  // missing or closed, those zeros are what the foot prints. Year must be set before this point.
  m_cmp = TYearCompare(Year);
  if (!Table || !Table->active()) return;
  xbase::Table& h = Table->table();
  const int f01 = h.fieldIndex("DQH01"), f10 = h.fieldIndex("DQH10");
  xScanVisible(*Table, [&](const xbase::RecordView& r) { m_cmp.AddRaw(r.raw(size_t(f01)), xRawNumber(r, f10)); });
  m_cmp.Compute();
}

void TDQPrt41::PrintFooter() {
  const TFillList fill = m_cmp.Fill();
  for (int k = 7; k <= 35; ++k) PrintNext(k, fill);
}
