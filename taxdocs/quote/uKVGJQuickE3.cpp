#include "quote/uKVGJQuickE3.h"

namespace {

QVector<TQuoteFormItem> build() {
  QVector<TQuoteFormItem> f;
  f << xFormFrame(0, 63, 714, 874, 5);
  f << xFormText("見    積    書", 268, 20, 20);
  f << xFormData(QStringLiteral("DATE"), 36, 84, 0, 12);
  f << xFormData(QStringLiteral("CUSTOMER"), 36, 156, 193, 12) << xFormText("貴下", 200, 148, 20);
  // Supplier block.
  f << xFormFrame(273, 64, 28, 157) << xFormText("공", 280, 91) << xFormText("급", 280, 123) << xFormText("자", 280, 159);
  f << xFormFrame(301, 63, 75, 158);
  f << xFormText("등록번호", 309, 72) << xFormText("상    호", 309, 100) << xFormText("사 업 장", 309, 128) << xFormText("업    태", 309, 172)
    << xFormText("전화번호", 309, 202);
  for (int y : {87, 116, 156, 186}) f << xFormRule(301, y, 413);
  f << xFormText("대    표", 551, 100) << xFormText("종    목", 507, 172) << xFormText("팩스번호", 509, 202);
  f << xFormData(QStringLiteral("FRNO"), 440, 72) << xFormData(QStringLiteral("FRCOMP"), 385, 100) << xFormData(QStringLiteral("FRNAME"), 637, 100);
  f << xFormData(QStringLiteral("FRADDR1"), 384, 128) << xFormData(QStringLiteral("FRADDR2"), 384, 144);
  f << xFormData(QStringLiteral("FRUP"), 389, 172) << xFormData(QStringLiteral("FRJONG"), 593, 172);
  f << xFormData(QStringLiteral("FRTEL"), 384, 202) << xFormData(QStringLiteral("FRFAX"), 588, 202);
  // Amount.
  f << xFormRule(3, 216, 710) << xFormRule(3, 222, 710);
  f << xFormText("금 액 일 금:", 21, 241) << xFormData(QStringLiteral("WORDS"), 124, 237, 193, 14);
  f << xFormText("￦", 392, 241, 12) << xFormData(QStringLiteral("FIGURE"), 452, 241, 133, 12) << xFormData(QStringLiteral("VAT"), 605, 241);
  // Lines.
  f << xFormText("NO", 9, 299) << xFormText("품      명", 93, 299) << xFormText("규     격", 317, 299) << xFormText("단가", 489, 299)
    << xFormText("수량", 561, 299) << xFormText("금액", 645, 299);
  for (int y : {312, 346, 385, 423, 459, 497, 536, 573, 611, 647, 687, 726}) f << xFormRule(0, y, 714);
  const int tops[] = {333, 371, 404, 442, 478, 517, 558, 594, 630, 666, 706};
  for (int r = 0; r < 11; ++r) {
    const int n = r + 1, y = tops[r];
    f << xFormData(xQuoteRowLabel("NO", n), 11, y, 24) << xFormData(xQuoteRowLabel("NAME", n), 56, y, 181)
      << xFormData(xQuoteRowLabel("SPEC", n), 268, y, 178) << xFormData(xQuoteRowLabel("DANS", n), 474, y, 62, 10, true)
      << xFormData(xQuoteRowLabel("SUEA", n), 552, y, 49, 10, true) << xFormData(xQuoteRowLabel("COST", n), 620, y, 81, 10, true);
  }
  f << xFormText("총     계", 469, 750) << xFormText("W", 556, 749, 12) << xFormData(QStringLiteral("TOTAL"), 592, 749, 113, 12);
  // Remarks.
  f << xFormFrame(0, 774, 33, 161) << xFormText("비", 12, 826) << xFormText("고", 12, 878);
  const int memo[] = {788, 812, 836, 860, 884, 908};
  for (int k = 0; k < 6; ++k) f << xFormData(QStringLiteral("MEMO%1").arg(k + 1), 68, memo[k], 500);
  // Footer: the supplier's web address and logo, not filled.
  TQuoteFormItem web = xFormData(QStringLiteral("WEB"), 9, 946);
  web.underline = true;
  f << web;
  return f;
}

}  // namespace

const QVector<TQuoteFormItem>& TFormKVGJQuickE3::Items() const {
  static const QVector<TQuoteFormItem> items = build();
  return items;
}
