#include "quote/uKVGJQuickE4.h"

namespace {

TA4Form kvgjQuickE4Build() {
  TA4Form f = xQuoteFormBase();
  // The customer's own supplier block is printed on their paper: its place
  // stays an empty frame.
  xQuoteFrame(f, 273, 63, 441, 130);
  // Amount row (its double rule above it, as on layout "3").
  xQuoteRule(f, 3, 199, 710);
  xQuoteRule(f, 3, 205, 710);
  xQuoteText(f, QStringLiteral("금 액 일 금:"), 21, 224);
  xQuoteLabel(f, QStringLiteral("WORDS"), 124, 220, 193, 14);
  xQuoteText(f, QStringLiteral("￦"), 392, 224, 12);
  xQuoteLabel(f, QStringLiteral("FIGURE"), 452, 224, 133, 12);
  // Lines: 12 rows in 12 pt; a rule under the head and under every row.
  xQuoteText(f, QStringLiteral("NO"), 9, 280);
  xQuoteText(f, QStringLiteral("품  명"), 121, 280);
  xQuoteText(f, QStringLiteral("수량"), 277, 280);
  xQuoteText(f, QStringLiteral("규격"), 333, 280);
  xQuoteText(f, QStringLiteral("단가"), 393, 280);
  xQuoteText(f, QStringLiteral("금액"), 497, 280);
  xQuoteText(f, QStringLiteral("비고"), 633, 280);
  xQuoteRule(f, 0, 297, 714);
  const int tops[] = {315, 353, 389, 427, 463, 502, 543, 579, 615, 651, 691, 729};
  for (int r = 0; r < 12; ++r) {
    const int n = r + 1, y = tops[r];
    xQuoteLabel(f, xQuoteRowLabel("NO", n), 8, y, 25, 12);
    xQuoteLabel(f, xQuoteRowLabel("NAME", n), 52, y, 165, 12);
    xQuoteLabel(f, xQuoteRowLabel("SUEA", n), 268, y, 49, 12, true);
    xQuoteLabel(f, xQuoteRowLabel("SPEC", n), 339, y, 21, 12);
    xQuoteLabel(f, xQuoteRowLabel("DANS", n), 378, y, 66, 12, true);
    xQuoteLabel(f, xQuoteRowLabel("COST", n), 464, y, 85, 12, true);
    xQuoteRule(f, 0, y + 18, 714);
  }
  xQuoteText(f, QStringLiteral("총     계"), 25, 765);
  // The sum before VAT and the VAT that make up the total.
  xQuoteText(f, QStringLiteral("공급가액"), 150, 767);
  xQuoteLabel(f, QStringLiteral("SUPPLY"), 205, 767, 90, 10, true);
  xQuoteText(f, QStringLiteral("부가세"), 305, 767);
  xQuoteLabel(f, QStringLiteral("VATSUM"), 350, 767, 90, 10, true);
  // The won sign stands before the total it marks.
  xQuoteText(f, QStringLiteral("W"), 444, 764, 12);
  xQuoteLabel(f, QStringLiteral("TOTAL"), 464, 764, 113, 12);
  // The customer's five remark lines and footer are theirs:
  // empty frames.
  xQuoteFrame(f, 60, 782, 640, 146);
  xQuoteFrame(f, 9, 944, 700, 31);
  return f;
}

}  // namespace

const TA4Form& TFormKVGJQuickE4::Form() const {
  static const TA4Form form = kvgjQuickE4Build();
  return form;
}
