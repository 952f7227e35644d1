#include "quote/uKVGJQuickE3.h"

namespace {

TA4Form build() {
  TA4Form f = xQuoteFormBase();
  // Supplier block.
  xQuoteFrame(f, 273, 64, 28, 157);
  xQuoteText(f, QStringLiteral("공"), 280, 91);
  xQuoteText(f, QStringLiteral("급"), 280, 123);
  xQuoteText(f, QStringLiteral("자"), 280, 159);
  xQuoteFrame(f, 301, 63, 75, 158);
  xQuoteText(f, QStringLiteral("등록번호"), 309, 72);
  xQuoteText(f, QStringLiteral("상    호"), 309, 100);
  xQuoteText(f, QStringLiteral("사 업 장"), 309, 128);
  xQuoteText(f, QStringLiteral("업    태"), 309, 172);
  xQuoteText(f, QStringLiteral("전화번호"), 309, 202);
  for (int y : {87, 116, 156, 186}) xQuoteRule(f, 301, y, 413);
  xQuoteText(f, QStringLiteral("대    표"), 551, 100);
  xQuoteText(f, QStringLiteral("종    목"), 507, 172);
  xQuoteText(f, QStringLiteral("팩스번호"), 509, 202);
  xQuoteLabel(f, QStringLiteral("FRNO"), 440, 72);
  xQuoteLabel(f, QStringLiteral("FRCOMP"), 385, 100);
  xQuoteLabel(f, QStringLiteral("FRNAME"), 637, 100);
  xQuoteLabel(f, QStringLiteral("FRADDR1"), 384, 128);
  xQuoteLabel(f, QStringLiteral("FRADDR2"), 384, 144);
  xQuoteLabel(f, QStringLiteral("FRUP"), 389, 172);
  xQuoteLabel(f, QStringLiteral("FRJONG"), 593, 172);
  xQuoteLabel(f, QStringLiteral("FRTEL"), 384, 202);
  xQuoteLabel(f, QStringLiteral("FRFAX"), 588, 202);
  // Amount.
  xQuoteRule(f, 3, 216, 710);
  xQuoteRule(f, 3, 222, 710);
  xQuoteText(f, QStringLiteral("금 액 일 금:"), 21, 241);
  xQuoteLabel(f, QStringLiteral("WORDS"), 124, 237, 193, 14);
  xQuoteText(f, QStringLiteral("￦"), 392, 241, 12);
  xQuoteLabel(f, QStringLiteral("FIGURE"), 452, 241, 133, 12);
  xQuoteLabel(f, QStringLiteral("VAT"), 605, 241);
  // The page ("1 / 2") of a quote of more pages, above the table.
  xQuoteLabel(f, QStringLiteral("PAGE"), 600, 280, 110, 10, true);
  // Lines.
  xQuoteText(f, QStringLiteral("NO"), 9, 299);
  xQuoteText(f, QStringLiteral("품      명"), 93, 299);
  xQuoteText(f, QStringLiteral("규     격"), 317, 299);
  xQuoteText(f, QStringLiteral("단가"), 489, 299);
  xQuoteText(f, QStringLiteral("수량"), 561, 299);
  xQuoteText(f, QStringLiteral("금액"), 645, 299);
  for (int y : {312, 346, 385, 423, 459, 497, 536, 573, 611, 647, 687, 726}) xQuoteRule(f, 0, y, 714);
  const int tops[] = {333, 371, 404, 442, 478, 517, 558, 594, 630, 666, 706};
  for (int r = 0; r < 11; ++r) {
    const int n = r + 1, y = tops[r];
    xQuoteLabel(f, xQuoteRowLabel("NO", n), 11, y, 24);
    xQuoteLabel(f, xQuoteRowLabel("NAME", n), 56, y, 181);
    xQuoteLabel(f, xQuoteRowLabel("SPEC", n), 268, y, 178);
    xQuoteLabel(f, xQuoteRowLabel("DANS", n), 474, y, 62, 10, true);
    xQuoteLabel(f, xQuoteRowLabel("SUEA", n), 552, y, 49, 10, true);
    xQuoteLabel(f, xQuoteRowLabel("COST", n), 620, y, 81, 10, true);
  }
  // The total with the sum before VAT and the VAT that make it up; on a
  // page the quote runs on from, the page's sum and the word that it goes
  // on (the words are labels for that).
  xQuoteLabel(f, QStringLiteral("SUPPLYWORD"), 21, 750, 200);
  xQuoteLabel(f, QStringLiteral("SUPPLY"), 86, 750, 120, 10, true);
  xQuoteLabel(f, QStringLiteral("VATWORD"), 236, 750, 60);
  xQuoteLabel(f, QStringLiteral("VATSUM"), 300, 750, 120, 10, true);
  xQuoteLabel(f, QStringLiteral("TOTALWORD"), 469, 750, 80);
  xQuoteText(f, QStringLiteral("W"), 556, 749, 12);
  xQuoteLabel(f, QStringLiteral("TOTAL"), 592, 749, 113, 12);
  // Remarks.
  const int memo[] = {788, 812, 836, 860, 884, 908};
  for (int k = 0; k < 6; ++k) xQuoteLabel(f, QStringLiteral("MEMO%1").arg(k + 1), 68, memo[k], 500);
  // The footer (the supplier's web address at 9, 946 and a logo at 520, 944)
  // is left empty.
  return f;
}

}  // namespace

const TA4Form& TFormKVGJQuickE3::Form() const {
  static const TA4Form form = build();
  return form;
}
