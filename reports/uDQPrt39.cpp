/*
 * Prints sales per product, grouped by postal code on three levels: the full code, its first three
 * characters and its first character. StartCopy resets the group keys and sums. PrintDetail closes
 * the groups that ended, prints its row and then adds it to the four sums. PrintFooter closes the
 * last groups and prints the grand total. The groups come out right only if the rows arrive in
 * order of DQP01, because a break is noticed by comparing with the row before.
 */
#include "uDQPrt39.h"

#include "text/xText.h"

namespace {
const QString kQty = QStringLiteral("99,999,999");
const QString kAmount = QStringLiteral("9,999,999,999");
}  // namespace

TDQPrt39::TDQPrt39() : TDQRepPrint({QStringLiteral("DQPrt#39.txt"), 22, QStringLiteral("DQPrt#39"), 9}) {}

void TDQPrt39::StartCopy() {
  // These keys mean "no row yet". They differ from a numeric postal code, so the first row prints
  // its place names but no subtotals ahead of it.
  m_first = QStringLiteral("x");
  m_three = QStringLiteral("xxx");
  m_post = QStringLiteral("xxx-xxx");
  m_d = m_g = m_s = m_t = Sum();
}

// The letter after ".SUM_" names the level: D the full code, G three characters, S one character,
// T the grand total. E is the quantity, C the amount.
TFillList TDQPrt39::sums() const {
  return {{QStringLiteral(".SUM_DE"), xDQMask(m_d.qty, kQty), QString()},
          {QStringLiteral(".SUM_DC"), xDQMask(m_d.amount, kAmount), QString()},
          {QStringLiteral(".SUM_GE"), xDQMask(m_g.qty, kQty), QString()},
          {QStringLiteral(".SUM_GC"), xDQMask(m_g.amount, kAmount), QString()},
          {QStringLiteral(".SUM_SE"), xDQMask(m_s.qty, kQty), QString()},
          {QStringLiteral(".SUM_SC"), xDQMask(m_s.amount, kAmount), QString()},
          {QStringLiteral(".SUM_TE"), xDQMask(m_t.qty, kQty), QString()},
          {QStringLiteral(".SUM_TC"), xDQMask(m_t.amount, kAmount), QString()}};
}

void TDQPrt39::PrintDetail() {
  ++Seq;
  const QString post = xDQAsRead(*Table, "DQP01");
  const QString first = post.left(1);
  const QString three = post.left(3);
  QString province = Text("DQP06");
  QString district = Text("DQP07");
  QString dong = xTrimRight(xSplitWidth(Text("DQP08"), 1, 20).part);
  if (post == m_post) {
    dong.clear();
  } else if (m_post != QStringLiteral("xxx-xxx")) {
    PrintNext(16, sums());
    PrintNext(17, sums());
    PrintNext(18, sums());
    m_d = Sum();
  }
  if (three == m_three) {
    district.clear();
  } else if (m_three != QStringLiteral("xxx")) {
    PrintNext(13, sums());
    PrintNext(14, sums());
    m_g = m_d = Sum();
  }
  if (first == m_first) {
    province.clear();
  } else if (m_first != QStringLiteral("x")) {
    PrintNext(9, sums());
    PrintNext(10, sums());
    m_s = m_g = m_d = Sum();
  }
  const qint64 qty = Num("DQP04");
  const qint64 amount = Num("DQP05");
  const TFillList fill{
      {QStringLiteral(".DQP02"), Text("DQP02"), QStringLiteral("약명")},
      {QStringLiteral(".DQP03"), Text("DQP03"), QStringLiteral("제품명")},
      {QStringLiteral(".DQP04"), xDQMask(qty, kQty), QStringLiteral("판매수량")},
      {QStringLiteral(".DQP05"), xDQMask(amount, kAmount), QStringLiteral("판매금액")},
      {QStringLiteral(".DQP06"), province, QStringLiteral("시")},
      {QStringLiteral(".DQP07"), district, QStringLiteral("구")},
      {QStringLiteral(".DQP08"), dong, QStringLiteral("동")},
      {QStringLiteral(".DQP01"), post, QStringLiteral("우편번호")},
  };
  PrintNext(7, fill);
  ExcelRow(fill);
  // The row is added after the breaks, so the subtotals printed above do not contain it.
  for (Sum* s : {&m_d, &m_g, &m_s, &m_t}) {
    s->qty += qty;
    s->amount += amount;
  }
  m_first = first;
  m_three = three;
  m_post = post;
}

void TDQPrt39::PrintFooter() {
  const TFillList fill = sums();
  if (AtEnd())
    for (int k : {16, 17, 18, 13, 14, 9, 19, 20}) PrintNext(k, fill);
  PrintNext(21, fill);
  PrintNext(22, fill);
}
