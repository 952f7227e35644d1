/*
 * Sums consecutive sales rows of the same date into a column and prints the columns three at a
 * time. A column is complete only when another date or the end arrives, so output lags behind the
 * rows read. The rows must come in date order, as a date that returns later gets a second column.
 * The weekday sums take every row directly and do not depend on the columns.
 */
#include "menuprints/uDQPrt37.h"

#include "text/xText.h"

TDQPrt37::TDQPrt37()
    : TDQRepPrint({QStringLiteral("dqprt#37.txt"), 17, QStringLiteral("DQPRT#37"), 9, QStringLiteral(".TITLE"), 3, 4}) {
}

void TDQPrt37::StartCopy() {
  m_column = 0;
  // The first record's date has to differ from this value: that difference opens column 1, and
  // m_cols is indexed with m_column - 1.
  m_previous = QStringLiteral(" ");
  for (Column& c : m_cols) c = Column();
  m_days.Clear();
}

// Unused columns get empty texts instead of being left out, because m_cols can still hold dates of
// the line before. With `filled` 2, the tokens ending in 3 are blank.
TFillList TDQPrt37::line(int filled) const {
  TFillList fill;
  for (int i = 0; i < 3; ++i) {
    const QString n = QString::number(i + 1);
    const bool on = i < filled;
    const Column& c = m_cols[i];
    fill.push_back({QStringLiteral(".DATE") + n, on ? c.date : QString(), QString()});
    fill.push_back(
        {QStringLiteral(".SUM") + n, on ? xDQMask(c.amount, QStringLiteral("99,999,999")) : QString(), QString()});
    fill.push_back({QStringLiteral(".D") + n, on ? xWeekdayLetter(c.date) : QString(), QString()});
    fill.push_back({QStringLiteral(".EA") + n, on ? xDQInt(c.count, 4) : QString(), QString()});
  }
  return fill;
}

void TDQPrt37::excelRows(int filled) {
  for (int i = 0; i < filled; ++i) {
    const Column& c = m_cols[i];
    // The amount goes to Excel as plain digits, while the printed line uses a mask with commas.
    ExcelRow({{QStringLiteral("DATE"), c.date, QStringLiteral("거래일자")},
              {QStringLiteral("SUM"), QString::number(c.amount), QStringLiteral("판매금액")},
              {QStringLiteral("DAY"), xWeekdayLetter(c.date), QStringLiteral("요일")},
              {QStringLiteral("EA"), xDQInt(c.count, 4), QStringLiteral("건수")}});
  }
}

void TDQPrt37::PrintDetail() {
  ++Seq;
  const QString date = Text("DQH01");
  const qint64 amount = Num("DQH10");
  if (date != m_previous) {
    m_previous = date;
    ++m_column;
    // The fourth date finds m_column at 4: the three finished dates go out first, then the new
    // date takes column 1 and overwrites it.
    if (m_column > 3) {
      excelRows(3);
      PrintNext(7, line(3));
      m_column = 1;
    }
    m_cols[m_column - 1] = Column{date, 0, 0};
  }
  m_days.Add(date, amount);
  Column& c = m_cols[m_column - 1];
  c.amount += amount;
  ++c.count;
}

void TDQPrt37::PrintFooter() {
  const TFillList days = m_days.Fill();
  if (AtEnd()) {
    if (m_column > 0) {
      excelRows(m_column);
      PrintNext(7, line(m_column));
      m_column = 0;
    }
    for (int k = 8; k <= 12; ++k) PrintNext(k, days);
  }
  PrintNext(13);
  PrintNext(14);
}
