/*
 * Fills the two text lists, deliveries and orders, whose lines go out through TextLine and
 * TextFooter instead of the page-drawing calls. Both share one set-up and the helpers that turn an
 * order into placeholder values; they differ in template lines, in the width of some numbers and
 * in which orders they take. PrintDetail adds each printed order to m_sum, which StartCopy resets
 * and SumFill formats for the footer.
 */
#include "daylists/uDQPrtText.h"

#include "tables/uLibKV.h"
#include "text/xText.h"

namespace {

// Both lists take their set-up from here, so a changed value alters the delivery list and the
// order list alike.
TDQPrtSpec textSpec(const QString& file, const QString& formName) {
  TDQPrtSpec s;
  s.File = file;
  s.Lines = 19;
  s.FormName = formName;
  s.FooterLines = 8;
  s.FontSize = 7;
  s.NoPreview = true;
  s.CallbacksOnly = true;
  s.RangeFixed = true;
  return s;
}

void add(TFillList& f, const QString& token, const QString& value) { f.push_back({token, value, QString()}); }

// ".D08", ".D09", ".D10", ".D1A", ".D1B"; the order list puts ".D10_06"
// (the amount in ten places) before ".D10" and gives ".D10" six digits.
void addAmounts(TFillList& f, const xDataSet& day, bool orderList) {
  const QString money = QStringLiteral("99,999,999");
  const QString small = QStringLiteral("999,999");
  const qint64 amount = xDQNum(day, "DQD10");
  add(f, QStringLiteral(".D08"), xDQMask(xDQNum(day, "DQD08"), money));
  add(f, QStringLiteral(".D09"), xDQMask(xDQNum(day, "DQD09"), QStringLiteral("99")));
  // The longer token has to go in first: were ".D10" replaced before it, the text ".D10_06" would
  // become the amount followed by a stray "_06".
  if (orderList) add(f, QStringLiteral(".D10_06"), xDQMask(amount, money));
  add(f, QStringLiteral(".D10"), xDQMask(amount, orderList ? small : money));
  add(f, QStringLiteral(".D1A"), xDQMask(xDQNum(day, "DQD1A"), small));
  add(f, QStringLiteral(".D1B"), xDQMask(xDQNum(day, "DQD1B"), small));
}

// ".D1C" to ".D1H" and ".DK1", trimmed.
void addRemarks(TFillList& f, const xDataSet& day) {
  for (char c = 'C'; c <= 'H'; ++c) {
    const QByteArray field = QByteArray("DQD1") + c;
    add(f, QStringLiteral(".D1") + QLatin1Char(c), xDQTrim(day, field.constData()));
  }
  add(f, QStringLiteral(".DK1"), xDQTrim(day, "DQDK1"));
}

// Builds the field name from "DQD0" and one digit, so `i` has to stay within 0 to 9; the callers
// pass 0 to 7.
QString trimmedField(const xDataSet& day, int i) {
  const QByteArray field = "DQD0" + QByteArray::number(i);
  return xDQTrim(day, field.constData());
}

}  // namespace

TDQPrtTextList::TDQPrtTextList(const QString& file, const QString& formName) : TDQPrtFrame(textSpec(file, formName)) {}

TFillList TDQPrtTextList::SumFill() const {
  return {{QStringLiteral(".SUM10"), xDQMask(m_sum, QStringLiteral("99,999,999")), QString()}};
}

TDQPrtC4::TDQPrtC4() : TDQPrtTextList(QStringLiteral("dqprt#C4.txt"), QStringLiteral("DQPRT#C4")) {}

void TDQPrtC4::PrintDetail() {
  const xDataSet& day = *DayTable;
  ++Seq;
  // With SpcOK an order that has a remark in DQD1C is left out before the sum is touched, so the
  // footer total covers just the printed orders. The printed number is the stored DQD00, not Seq,
  // and may therefore show gaps.
  if (SpcOK && !xDQTrim(day, "DQD1C").isEmpty()) return;
  m_sum += xDQNum(day, "DQD10");
  TFillList f;
  add(f, QStringLiteral(".SEQ"), xDQInt(xDQNum(day, "DQD00"), 4));
  for (int i = 0; i <= 7; ++i) add(f, QStringLiteral(".D0%1").arg(i), trimmedField(day, i));
  addAmounts(f, day, false);
  addRemarks(f, day);
  for (int k = 3; k <= 6; ++k) TextLine(k, f);
}

// Without SumOK no template line is passed, so the sales total is not printed.
void TDQPrtC4::PrintFooter() { TextFooter(SumOK ? QVector<int>{7, 8} : QVector<int>{}, SumFill()); }

TDQPrtD4::TDQPrtD4() : TDQPrtTextList(QStringLiteral("dqprt#D4.txt"), QStringLiteral("DQPRT#D4")) {}

void TDQPrtD4::PrintDetail() {
  const xDataSet& day = *DayTable;
  ++Seq;
  m_sum += xDQNum(day, "DQD10");
  TFillList f;
  add(f, QStringLiteral(".SEQ"), xDQInt(xDQNum(day, "DQD00"), 3));
  add(f, QStringLiteral(".D00"), trimmedField(day, 0));
  add(f, QStringLiteral(".D01"), trimmedField(day, 1));
  // The longer placeholders first: ".D02_22" before ".D02" (".D10_06" likewise).
  add(f, QStringLiteral(".D02_22"), xSplitWidth(xDQAsRead(day, "DQD02"), 1, 22).part);
  // Starts at 2 because ".D00" and ".D01" are already in the list, and follows ".D02_22" so that
  // ".D02" cannot break up the longer token.
  for (int i = 2; i <= 7; ++i) add(f, QStringLiteral(".D0%1").arg(i), trimmedField(day, i));
  addAmounts(f, day, true);
  addRemarks(f, day);
  TextLine(3, f);
}

void TDQPrtD4::PrintFooter() { TextFooter({4, 5, 6}, SumFill()); }
