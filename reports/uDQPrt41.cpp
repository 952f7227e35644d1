/*
 * Compares the sales of a year with earlier ones, month by month. TDQPrt41 prints nothing per row:
 * PrintDetail feeds date and amount into TYearCompare, and the footer at the end of the data
 * computes the table and prints it. Compute must run after the last Add and before Fill.
 */
#include "uDQPrt41.h"

#include "text/xText.h"

void TYearCompare::Clear() {
  m_b.fill(0);
  m_t.fill(0);
  m_c.fill(0);
  m_p.fill(0);
}

void TYearCompare::Add(const QString& date, qint64 amount) {
  // The date has the form "2024.03.05", so characters 5 and 6 are the month. Dates without a valid
  // month are ignored. A year other than m_year counts as the earlier one.
  const int month = xStrToInt(date.mid(5, 2));
  if (month < 1 || month > 12) return;
  if (date.left(4) == m_year)
    m_t[size_t(month - 1)] += amount;
  else
    m_b[size_t(month - 1)] += amount;
}

void TYearCompare::Compute() {
  // Slots 0 to 11 are the months, 12 is their sum and 13 the mean over months that are not zero.
  // Sales of 4,000 and 6,000 in two months give 10,000 and 5,000.
  for (auto* a : {&m_b, &m_t}) {
    qint64 sum = 0;
    int months = 0;
    for (int i = 0; i < 12; ++i) {
      sum += (*a)[size_t(i)];
      if ((*a)[size_t(i)] != 0) ++months;
    }
    (*a)[12] = sum;
    (*a)[13] = months ? sum / months : 0;
  }
  // A difference needs an amount in both years, otherwise it is 0; the mean in slot 13 has no such
  // condition.
  for (int i = 0; i < 13; ++i) m_c[size_t(i)] = (m_b[size_t(i)] != 0 && m_t[size_t(i)] != 0) ? m_t[size_t(i)] - m_b[size_t(i)] : 0;
  m_c[13] = m_t[13] - m_b[13];
  // A zero base gives 0% and avoids the division. Integer division drops the fraction: 1,000 on
  // 3,000 gives 33.
  for (int i = 0; i < 14; ++i) m_p[size_t(i)] = m_b[size_t(i)] != 0 ? m_c[size_t(i)] * 100 / m_b[size_t(i)] : 0;
}

TFillList TYearCompare::Fill() const {
  TFillList fill;
  const QString mask = QStringLiteral("999,999,999");
  for (int e = 1; e <= 14; ++e) {
    // Placeholder numbers have two digits and start at 1, so .B01 is January, .B13 the sum and
    // .B14 the mean.
    const QString n = QStringLiteral("%1").arg(e, 2, 10, QLatin1Char('0'));
    fill.push_back({QStringLiteral(".B") + n, xDQMask(Before(e), mask), QString()});
    fill.push_back({QStringLiteral(".T") + n, xDQMask(This(e), mask), QString()});
    fill.push_back({QStringLiteral(".C") + n, xDQMask(Diff(e), mask), QString()});
    fill.push_back({QStringLiteral(".P") + n, xDQInt(Percent(e), 3) + QStringLiteral("%"), QString()});
  }
  return fill;
}

TDQPrt41::TDQPrt41() : TDQRepPrint({QStringLiteral("dqprt#41.txt"), 35, QStringLiteral("DQPRT#41"), 10}) {}

void TDQPrt41::PrintDetail() {
  ++Seq;
  m_cmp.Add(Text("DQH01"), Num("DQH10"));
}

void TDQPrt41::PrintFooter() {
  if (!AtEnd()) return;
  m_cmp.Compute();
  const TFillList fill = m_cmp.Fill();
  for (int k = 7; k <= 35; ++k) PrintNext(k, fill);
}
