/*
 * Collects sales rows side by side in one token list and prints that list once four slots are
 * filled. The list lives from row to row, so m_column tells how many of its slots belong to the
 * current line. Each row also goes at once to the Excel output and into the weekday sums, which
 * the foot prints after the last row.
 */
#include "menuprints/uDQPrt36.h"

#include "text/xText.h"

namespace {
// Columns count from 1: two columns and the token ".D" give ".D1" and ".D2", both with an empty
// value.
TFillList emptyLine(int columns, const QStringList& tokens) {
  TFillList fill;
  for (const QString& t : tokens)
    for (int c = 1; c <= columns; ++c) fill.push_back({t + QString::number(c), QString(), QString()});
  return fill;
}
// Changes only entries already in the list and ignores an unknown token, so emptyLine() must have
// built the list first.
void setSlot(TFillList& fill, const QString& token, const QString& value) {
  for (TFillItem& f : fill)
    if (f.token == token) f.value = value;
}
}  // namespace

TDQPrt36::TDQPrt36()
    : TDQRepPrint({QStringLiteral("dqprt#36.txt"), 14, QStringLiteral("DQPRT#36"), 6, QStringLiteral(".TITLE"), 3, 4}) {
}

void TDQPrt36::StartCopy() {
  m_column = 0;
  m_days.Clear();
  m_line = emptyLine(4, {QStringLiteral(".DATE"), QStringLiteral(".SUM"), QStringLiteral(".D")});
}

void TDQPrt36::PrintDetail() {
  ++Seq;
  const QString date = Text("DQH01");
  const qint64 amount = Num("DQH10");
  const QString amountText = xDQMask(amount, QStringLiteral("99,999,999"));
  const QString day = xWeekdayLetter(date);
  m_days.Add(date, amount);
  ExcelRow({{QStringLiteral("DATE"), date, QStringLiteral("거래일자")},
            {QStringLiteral("SUM"), amountText, QStringLiteral("판매금액")},
            {QStringLiteral("DAY"), day, QStringLiteral("요일")}});
  ++m_column;
  const QString n = QString::number(m_column);
  setSlot(m_line, QStringLiteral(".DATE") + n, date);
  setSlot(m_line, QStringLiteral(".SUM") + n, amountText);
  setSlot(m_line, QStringLiteral(".D") + n, day);
  if (m_column == 4) {
    PrintNext(7, m_line);
    m_column = 0;
  }
}

void TDQPrt36::PrintFooter() {
  const TFillList days = m_days.Fill();
  if (m_column > 0) {
    // The unused slots still hold the line before. With six rows, slots 1 and 2 hold rows 5 and 6
    // while slots 3 and 4 keep rows 3 and 4 until they are blanked here.
    for (int c = m_column + 1; c <= 4; ++c) {
      const QString n = QString::number(c);
      for (const QString& t : {QStringLiteral(".DATE"), QStringLiteral(".SUM"), QStringLiteral(".D")})
        setSlot(m_line, t + n, QString());
    }
    PrintNext(7, m_line);
    m_column = 0;
  }
  if (AtEnd())
    for (int k = 8; k <= 12; ++k) PrintNext(k, days);
  PrintNext(13);
  PrintNext(14);
}
