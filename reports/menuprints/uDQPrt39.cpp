/*
 * Prints product lines with subtotals on three nested levels, all taken from the leading
 * characters of the postcode. Each record is compared with the keys of the record before; the
 * levels that changed print their sums and start again from 0, and then the record is printed and
 * added to all four sums. Because each shorter key is a prefix of the longer one, a change on an
 * outer level brings a change on the inner ones too. The rows must be in postcode order for the
 * groups to hold together.
 */
#include "menuprints/uDQPrt39.h"

#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {
const QString kQty = QStringLiteral("99,999,999");
const QString kAmount = QStringLiteral("9,999,999,999");
}  // namespace

TDQPrt39::TDQPrt39() : TDQRepPrint({QStringLiteral("DQPrt#39.txt"), 22, QStringLiteral("DQPrt#39"), 9}) {}

void TDQPrt39::StartCopy() {
  // These start values mark that no record has been read yet: the first record differs from them,
  // so it shows all its group names, but the tests in PrintDetail() then skip the subtotals.
  m_first = QStringLiteral("x");
  m_three = QStringLiteral("xxx");
  m_post = QStringLiteral("xxx-xxx");
  m_d = m_g = m_s = m_t = Sum();
  // Field places are looked up once per copy and not for every record. A place of -1 makes text()
  // return an empty string.
  int i = 0;
  for (const char* f : {"DQP01", "DQP02", "DQP03", "DQP04", "DQP05", "DQP06", "DQP07", "DQP08"})
    m_f[i++] = Table && Table->active() ? Table->table().fieldIndex(f) : -1;
}

QString TDQPrt39::text(const xbase::RecordView& r, int k, bool trimmed) const {
  if (m_f[k] < 0) return QString();
  const std::string_view raw = r.raw(size_t(m_f[k]));
  const QString s = xFromCP949(QByteArray(raw.data(), qsizetype(raw.size())));
  return trimmed ? xTrimRight(s) : s;
}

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
  // The record's fields by their places (a work table of tens of thousands of rows).
  const xbase::RecordView r = Table->table().current();
  // Kept untrimmed, so the keys are cut from the field as it is stored.
  const QString post = text(r, 0, false);
  const QString first = post.left(1);
  const QString three = post.left(3);
  QString province = text(r, 5);
  QString district = text(r, 6);
  QString dong = xTrimRight(xSplitWidth(text(r, 7), 1, 20).part);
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
    // An outer level also clears the sums inside it, so that no inner sum carries over into the
    // next group.
    m_g = m_d = Sum();
  }
  if (first == m_first) {
    province.clear();
  } else if (m_first != QStringLiteral("x")) {
    PrintNext(9, sums());
    PrintNext(10, sums());
    m_s = m_g = m_d = Sum();
  }
  const qint64 qty = xRawNumber(r, m_f[3]);
  const qint64 amount = xRawNumber(r, m_f[4]);
  const TFillList fill{
      {QStringLiteral(".DQP02"), text(r, 1), QStringLiteral("약명")},
      {QStringLiteral(".DQP03"), text(r, 2), QStringLiteral("제품명")},
      {QStringLiteral(".DQP04"), xDQMask(qty, kQty), QStringLiteral("판매수량")},
      {QStringLiteral(".DQP05"), xDQMask(amount, kAmount), QStringLiteral("판매금액")},
      {QStringLiteral(".DQP06"), province, QStringLiteral("시")},
      {QStringLiteral(".DQP07"), district, QStringLiteral("구")},
      {QStringLiteral(".DQP08"), dong, QStringLiteral("동")},
      {QStringLiteral(".DQP01"), post, QStringLiteral("우편번호")},
  };
  PrintNext(7, fill);
  // The sheet shares the printed fill, so repeated group names are blank there as well; the
  // postcode stands on each row.
  ExcelRow(fill);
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
  // The last groups have no following record to close them, so their sums go out here from the
  // inside out, ahead of the grand total.
  if (AtEnd())
    for (int k : {16, 17, 18, 13, 14, 9, 19, 20}) PrintNext(k, fill);
  PrintNext(21, fill);
  PrintNext(22, fill);
}
