#include "quote/uKVGJQuickE4.h"

namespace {

QVector<TQuoteFormItem> build() {
  QVector<TQuoteFormItem> f;
  f << xFormFrame(0, 63, 714, 874, 5);
  f << xFormText("見    積    書", 268, 20, 20);
  f << xFormData(QStringLiteral("DATE"), 36, 84, 0, 12);
  f << xFormData(QStringLiteral("CUSTOMER"), 36, 156, 193, 12) << xFormText("貴下", 200, 148, 20);
  // The customer's own supplier block is printed on their paper: its place
  // stays an empty frame.
  f << xFormFrame(273, 63, 441, 158);
  // Amount row (its double rule above it, as on layout "3").
  f << xFormRule(3, 199, 710) << xFormRule(3, 205, 710);
  f << xFormText("금 액 일 금:", 21, 224) << xFormData(QStringLiteral("WORDS"), 124, 220, 193, 14);
  f << xFormText("￦", 392, 224, 12) << xFormData(QStringLiteral("FIGURE"), 452, 224, 133, 12);
  // Lines: 12 rows in 12 pt; a rule under the head and under every row.
  f << xFormText("NO", 9, 280) << xFormText("품  명", 121, 280) << xFormText("수량", 277, 280) << xFormText("규격", 333, 280)
    << xFormText("단가", 393, 280) << xFormText("금액", 497, 280) << xFormText("비고", 633, 280);
  f << xFormRule(0, 297, 714);
  const int tops[] = {315, 353, 389, 427, 463, 502, 543, 579, 615, 651, 691, 729};
  for (int r = 0; r < 12; ++r) {
    const int n = r + 1, y = tops[r];
    f << xFormData(xQuoteRowLabel("NO", n), 8, y, 25, 12) << xFormData(xQuoteRowLabel("NAME", n), 52, y, 165, 12)
      << xFormData(xQuoteRowLabel("SUEA", n), 268, y, 49, 12, true) << xFormData(xQuoteRowLabel("SPEC", n), 339, y, 21, 12)
      << xFormData(xQuoteRowLabel("DANS", n), 378, y, 66, 12, true)
      << xFormData(xQuoteRowLabel("COST", n), 464, y, 85, 12, true);
    f << xFormRule(0, y + 18, 714);
  }
  f << xFormText("총     계", 25, 765) << xFormText("W", 120, 764, 12) << xFormData(QStringLiteral("TOTAL"), 464, 764, 113, 12);
  // Remarks box; the customer's five remark lines and footer are theirs:
  // empty frames.
  f << xFormFrame(0, 774, 33, 161) << xFormText("비", 12, 826) << xFormText("고", 12, 878);
  f << xFormFrame(60, 782, 640, 146);
  f << xFormFrame(9, 944, 700, 31);
  return f;
}

}  // namespace

const QVector<TQuoteFormItem>& TFormKVGJQuickE4::Items() const {
  static const QVector<TQuoteFormItem> items = build();
  return items;
}
