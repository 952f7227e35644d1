/*
 * Describes each coded courier form as a list of print steps and draws a waybill by running
 * through one. A step says how many lines to move down, in which column to print, which text, and
 * under which condition; texts and conditions are functions of one context holding the record, the
 * print settings and the date. Line moves are relative, so the order of the steps is the layout:
 * changing one advance shifts everything below it. xWaybillSteps() finds the list by form code,
 * and xDrawWaybillLayout() resolves each step against the printer's current line.
 */
#include "WaybillSteps.h"

#include <map>

#include "WaybillLayouts.h"
#include "print/xPrtOn.h"
#include "text/xText.h"
#include "uRWPrt04.h"

namespace {

using StepCtx = TStepCtx;

// Shorthands for the tables below: a text and a condition of a step.
#define TXT(expr)                    \
  +[](const StepCtx& c) -> QString { \
    Q_UNUSED(c);                     \
    return (expr);                   \
  }
// The plus sign turns the lambda into a plain function pointer, so a step can capture nothing:
// whatever it needs must come from c or be written into the expression.
#define IF(expr) +[](const StepCtx& c) -> bool { return (expr); }

// F(9, "A") gives "#F09A#L". An empty text stays empty, so a switched-off value leaves no bare
// size markers behind. The text is appended after arg() has run, so a "%1" inside it is left
// alone.
QString F(int size, const QString& text) {
  if (text.isEmpty()) return text;
  return QStringLiteral("#F%1").arg(size, 2, 10, QLatin1Char('0')) + text + QStringLiteral("#L");
}

QString tx(const StepCtx& c, int m) { return c.r.Text[m]; }
QString tr(const StepCtx& c, int m) { return xTrim(c.r.Text[m]); }
QString joined(const QString& a, const QString& b) { return xTrim(a) + QLatin1Char(' ') + xTrim(b); }
QString rAddr(const StepCtx& c) { return joined(c.r.Text[16], c.r.Text[17]); }
QString sAddr(const StepCtx& c) { return joined(c.s.FrAddr1, c.s.FrAddr2); }
QString messages(const StepCtx& c) { return joined(c.r.Text[33], c.r.Text[34]); }
QString qty(const StepCtx& c) { return QString::number(c.r.Quantity); }
// Right-aligned in four characters, 3 gives "   3". It tests NoSu itself, so its steps need no
// condition for that.
QString qty4(const StepCtx& c) { return c.s.NoSu ? QString() : QString::asprintf("%4d", c.r.Quantity); }
QString fee(const StepCtx& c, const char* mask) { return xWaybillFeeMask(c.r.Text[4], QString::fromLatin1(mask)); }
QString date(const StepCtx& c, const char* fmt) { return c.today.toString(QString::fromLatin1(fmt)); }
// The last digit of the year: 2024 gives "4".
QString yearDigit(const StepCtx& c) { return date(c, "yyyy").right(1); }
QString mark(const StepCtx& c) { return xIsBlank(c.s.Mark) ? QStringLiteral("○") : xTrim(c.s.Mark); }

// Laid-out phones (12 characters) and their parts.
QString phone(const QString& n) { return FormatPhoneParts(n); }
// These three slice the 12 characters of FormatPhoneParts() at 0-2, 3-6 and 7-11: " 021234 5678"
// gives " 02", "1234" and " 5678". They expect the laid-out text, not a number as stored.
QString pArea(const QString& p) { return p.mid(0, 3); }
QString pExch(const QString& p) { return p.mid(3, 4); }
QString pLine(const QString& p) { return p.mid(7, 5); }
// D9: the first phone is KVSONG35; the second KVSONG34 (empty when blank).
QString d9First(const StepCtx& c) { return phone(c.r.Text[14]); }
QString d9Second(const StepCtx& c) { return xIsBlank(c.r.Text[13]) ? QString() : phone(c.r.Text[13]); }
// DS, DW: phone A is KVSONG34 (KVSONG35 when it is blank), phone B KVSONG35
// (empty when KVSONG34 is blank), both as stored.
QString phoneA(const StepCtx& c) { return xIsBlank(c.r.Text[13]) ? c.r.Text[14] : c.r.Text[13]; }
// When KVSONG34 is blank, phoneA() has already taken KVSONG35, so returning it here as well would
// print one number twice.
QString phoneB(const StepCtx& c) { return xIsBlank(c.r.Text[13]) ? QString() : c.r.Text[14]; }

// A goods pair: names i and i + 4, trimmed, joined by a blank, cut to 48 characters.
QString pair(const StepCtx& c, int i) {
  // i runs from 1 to 4: pair 1 joins fields 24 and 28, pair 4 fields 27 and 31. The outer trim
  // removes the joining blank when one of the names is missing.
  return (xTrim(c.r.Text[23 + i]) + QLatin1Char(' ') + xTrim(c.r.Text[27 + i])).trimmed().left(48);
}

// One character of a text right-aligned in `width` boxes; every box empty
// when the text is wider than the boxes.
QString box(const QString& text, int width, int i) {
  // The fee "3500" in five boxes becomes " 3500": box 0 is blank and box 1 holds "3". "123456"
  // does not fit, and all five boxes stay empty rather than show part of an amount.
  const QString t = xTrim(text);
  if (t.size() > width) return QString();
  return xPadLeft(t, width).mid(i, 1);
}
QString feeBox(const StepCtx& c, int i) { return box(c.r.Text[4], 5, i); }
// Two boxes hold quantities up to 99; from 100 on, both stay empty.
QString qtyBox(const StepCtx& c, int i) { return c.s.NoSu ? QString() : box(QString::number(c.r.Quantity), 2, i); }
// Phone boxes of layouts 28 and 29: characters 1-7 and 9-12 of the laid-out phone.
QString phoneBox(const QString& number, int i) { return phone(number).mid(i < 7 ? i : i + 1, 1); }
// Index 3, the hyphen of "123-456", is passed over, so box 3 shows "4". A postcode too short for a
// box gives an empty text.
QString postBox(const QString& post, int i) {
  static const int at[6] = {0, 1, 2, 4, 5, 6};
  return post.mid(at[i], 1);
}

bool addr(const StepCtx& c) { return c.s.Addr; }
bool cost(const StepCtx& c) { return c.s.Cost; }
bool pays(const StepCtx& c) { return c.s.Pays; }
bool code(const StepCtx& c) { return c.s.Code; }
bool jcode(const StepCtx& c) { return c.s.JCodeOK; }
// An overload, not a repeat: date(c) is the condition whether dates print, date(c, fmt) the text
// itself.
bool date(const StepCtx& c) { return c.s.Date; }
bool corp(const StepCtx& c) { return c.s.Corp; }
// Either goods flag is enough; forms that use this print field 23 for both.
bool goods(const StepCtx& c) { return c.s.God1 || c.s.Goda; }
bool noNoSu(const StepCtx& c) { return !c.s.NoSu; }

// A step without a text: xDrawWaybillLayout() just moves the printer down n lines and looks at
// neither condition nor column.
TWaybillStep adv(int n) { return TWaybillStep{n, 1, 0, 0, nullptr, nullptr, 0, {0, 0, 0}}; }
// advance counts from the line of the step before, so 0 prints beside it. dLine and dCol are fine
// shifts given in that order here, while the struct takes dCol first; both are doubles, so a swap
// would compile unnoticed.
TWaybillStep at(int advance, int col, TStepText text, TStepWhen when = nullptr, double dLine = 0, double dCol = 0) {
  return TWaybillStep{advance, col, dCol, dLine, text, when, 0, {0, 0, 0}};
}
// c1 to c3 are the columns of the three pay-mode boxes, and d1 to d3 a further shift for each. The
// family decides which mode owns the middle box: 착불 for 'A', 신용 for 'B'. The step prints one mark,
// and the column is chosen while drawing.
TWaybillStep payMark(int advance, char family, int c1, int c2, int c3, TStepText text, double dLine = 0,
                     double dCol = 0, double d1 = 0, double d2 = 0, double d3 = 0) {
  TWaybillStep s{advance, c1, dCol, dLine, text, IF(pays(c)), family, {c1, c2, c3}};
  s.payDCols[0] = d1;
  s.payDCols[1] = d2;
  s.payDCols[2] = d3;
  return s;
}

// ---- layout 06 (로젠택배 2008년): the 26 steps -------------------------------------------------
std::vector<TWaybillStep> stepsD9() {
  // Field 23 and the four goods pairs hang on separate flags here, so both can print on one
  // waybill. The sender's second phone is tested for blank because its laid-out form would be
  // padding. Negative line shifts lift a text above its line without changing where the next step
  // counts from.
  return {
      adv(2),
      at(0, 40, TXT(date(c, "yy")), IF(date(c))),
      at(0, 44, TXT(date(c, "MM")), IF(date(c))),
      at(0, 48, TXT(date(c, "dd")), IF(date(c))),
      adv(2),
      payMark(0, 'A', 66, 70, 74, TXT(mark(c))),
      at(1, 9, TXT(pArea(d9First(c)))),
      at(0, 15, TXT(pExch(d9First(c)))),
      at(0, 21, TXT(pLine(d9First(c)))),
      at(0, 33, TXT(tx(c, 10))),
      at(0, 56, TXT(F(16, qty(c))), IF(noNoSu(c)), 0.5),
      at(1, 9, TXT(pArea(d9Second(c)))),
      at(0, 15, TXT(pExch(d9Second(c)))),
      at(0, 21, TXT(pLine(d9Second(c)))),
      at(0, 33, TXT(tx(c, 11)), IF(corp(c))),
      at(0, 68, TXT(fee(c, "99,999")), IF(cost(c))),
      at(3, 9, TXT(tx(c, 16))),
      adv(1),
      at(0, 54, TXT(F(20, c.s.JCode)), IF(jcode(c))),
      at(2, 9, TXT(tx(c, 17)), nullptr, -0.5),
      at(0, 54, TXT(F(12, c.s.JName)), IF(jcode(c))),
      adv(2),
      at(0, 9, TXT(pArea(phone(c.s.FrTel1))), IF(addr(c)), 0.2),
      at(0, 15, TXT(pExch(phone(c.s.FrTel1))), IF(addr(c)), 0.2),
      at(0, 21, TXT(pLine(phone(c.s.FrTel1))), IF(addr(c)), 0.2),
      at(0, 33, TXT(c.s.FrComp), IF(addr(c)), 0.2),
      at(1, 9, TXT(pArea(phone(c.s.FrTel2))), IF(addr(c) && !xTrim(c.s.FrTel2).isEmpty()), 0.2),
      at(0, 15, TXT(pExch(phone(c.s.FrTel2))), IF(addr(c) && !xTrim(c.s.FrTel2).isEmpty()), 0.2),
      at(0, 21, TXT(pLine(phone(c.s.FrTel2))), IF(addr(c) && !xTrim(c.s.FrTel2).isEmpty()), 0.2),
      at(2, 9, TXT(xTrim(c.s.FrAddr1)), IF(addr(c)), -0.3),
      at(0, 52, TXT(F(c.s.CBig ? 36 : 24, tx(c, 18))), IF(code(c))),
      at(2, 9, TXT(xTrim(c.s.FrAddr2)), IF(addr(c)), -0.3),
      at(2, 9, TXT(tx(c, 23)), IF(c.s.God1)),
      at(5, 13, TXT(c.s.JGisa), IF(jcode(c))),
      at(1, 13, TXT(c.s.JTele), IF(jcode(c))),
      at(1, 54, TXT(F(9, pair(c, 1))), IF(c.s.Goda)),
      at(1, 54, TXT(F(9, pair(c, 2))), IF(c.s.Goda)),
      at(1, 54, TXT(F(9, pair(c, 3))), IF(c.s.Goda)),
      at(1, 54, TXT(F(9, pair(c, 4))), IF(c.s.Goda)),
  };
}

// ---- layout 16 (하나로택배 2008년) ----------------------------------------------------------------
std::vector<TWaybillStep> stepsDL() {
  // The advances add up to 16 lines. The fee goes out as the record holds it, without a digit
  // mask, and the messages print whatever the flags say.
  return {
      at(4, 8, TXT(tx(c, 10))),
      at(0, 30, TXT(tx(c, 14))),
      at(1, 8, TXT(tx(c, 11)), IF(corp(c))),
      at(0, 30, TXT(tx(c, 13))),
      at(2, 8, TXT(tx(c, 16))),
      at(1, 8, TXT(tx(c, 17))),
      at(2, 8, TXT(c.s.FrComp), IF(addr(c))),
      at(0, 30, TXT(c.s.FrTel2), IF(addr(c))),
      payMark(0, 'A', 52, 56, 61, TXT(mark(c))),
      at(0, 68, TXT(date(c, "yyyy.MM.dd")), IF(date(c))),
      at(1, 8, TXT(c.s.FrTel1), IF(addr(c))),
      at(0, 52, TXT(tx(c, 4)), IF(cost(c))),
      at(1, 8, TXT(c.s.FrAddr1), IF(addr(c))),
      at(1, 8, TXT(c.s.FrAddr2), IF(addr(c))),
      at(0, 68, TXT(F(20, c.s.JCode)), IF(jcode(c)), 0, 0.4),
      at(2, 8, TXT(tx(c, 23)), IF(goods(c))),
      at(0, 52, TXT(qty(c)), IF(noNoSu(c))),
      at(1, 8, TXT(messages(c))),
  };
}

// ---- layout 19 (경동택배 2008년) -----------------------------------------------------------------
std::vector<TWaybillStep> stepsDO() {
  // The receiver's and the sender's addresses each go on one line, both parts joined by a blank,
  // where most forms give each part a line of its own.
  return {
      at(2, 41, TXT(yearDigit(c)), IF(date(c))),
      at(0, 45, TXT(date(c, "MM")), IF(date(c))),
      at(0, 49, TXT(date(c, "dd")), IF(date(c))),
      at(1, 60, TXT(tx(c, 18)), IF(code(c))),
      at(2, 6, TXT(F(8, tx(c, 23))), IF(goods(c))),
      at(0, 36, TXT(qty(c)), IF(noNoSu(c))),
      payMark(0, 'A', 45, 48, 51, TXT(mark(c))),
      at(1, 6, TXT(c.s.JCode), IF(jcode(c))),
      at(0, 44, TXT(fee(c, "999,999")), IF(cost(c))),
      at(2, 6, TXT(tx(c, 11)), IF(corp(c))),
      at(0, 44, TXT(tx(c, 13))),
      at(1, 6, TXT(tx(c, 10))),
      at(0, 44, TXT(tx(c, 14))),
      at(1, 6, TXT(rAddr(c))),
      at(2, 6, TXT(c.s.FrComp), IF(addr(c))),
      at(0, 44, TXT(c.s.FrTel1), IF(addr(c))),
      at(1, 44, TXT(c.s.FrTel2), IF(addr(c))),
      at(1, 6, TXT(sAddr(c)), IF(addr(c))),
  };
}

// ---- layout 20 (동부택배 2008년) -----------------------------------------------------------------
std::vector<TWaybillStep> stepsDP() {
  // The pickup code is printed one character per step so that each lands in its own box; mid()
  // gives an empty text where the code is too short. The last payMark() numbers move the mark by
  // 0.3 in the first box, 0.2 in the second and not at all in the third.
  return {
      at(2, 60, TXT(date(c, "MM")), IF(date(c))),
      at(0, 64, TXT(date(c, "dd")), IF(date(c))),
      at(2, 8, TXT(tx(c, 10))),
      at(0, 30, TXT(tx(c, 14))),
      at(1, 8, TXT(tx(c, 11)), IF(corp(c))),
      at(0, 30, TXT(tx(c, 13))),
      payMark(0, 'A', 53, 59, 64, TXT(mark(c)), 0, 0, 0.3, 0.2, 0),
      at(1, 53, TXT(tx(c, 4)), IF(cost(c))),
      at(0, 62, TXT(F(20, tx(c, 18))), IF(code(c))),
      at(1, 8, TXT(tr(c, 16))),
      at(1, 8, TXT(tr(c, 17))),
      at(1, 8, TXT(messages(c))),
      at(2, 8, TXT(c.s.FrComp), IF(addr(c))),
      at(0, 30, TXT(c.s.FrTel2), IF(addr(c))),
      at(1, 8, TXT(c.s.FrTel1), IF(addr(c))),
      at(0, 53, TXT(F(18, c.s.JName)), IF(jcode(c))),
      at(1, 8, TXT(c.s.FrAddr1), IF(addr(c))),
      at(1, 8, TXT(c.s.FrAddr2), IF(addr(c))),
      at(0, 56, TXT(F(18, c.s.JCode.mid(0, 1))), IF(jcode(c))),
      at(0, 60, TXT(F(18, c.s.JCode.mid(1, 1))), IF(jcode(c))),
      at(0, 64, TXT(F(18, c.s.JCode.mid(2, 1))), IF(jcode(c))),
      at(2, 8, TXT(tx(c, 23)), IF(goods(c))),
      at(0, 53, TXT(qty(c)), IF(noNoSu(c))),
  };
}

// ---- layout 21 (옐로우캡 2009년) -----------------------------------------------------------------
std::vector<TWaybillStep> stepsDQ() {
  // The Corp flag is tested inside the text of the second address line, not as the step's
  // condition, since the address must print even when field 11 is left out.
  return {
      at(2, 46, TXT(date(c, "MM")), IF(date(c))),
      at(0, 50, TXT(date(c, "dd")), IF(date(c))),
      at(2, 20, TXT(tx(c, 14))),
      at(1, 0, TXT(tx(c, 10))),
      at(0, 20, TXT(tx(c, 13))),
      at(0, 41, TXT(F(14, tx(c, 18))), IF(code(c))),
      at(0, 50, TXT(F(14, tx(c, 19))), IF(code(c))),
      at(1, 2, TXT(tx(c, 16))),
      at(1, 2, TXT(xTrim(c.r.Text[17]) + (c.s.Corp ? xTrim(c.r.Text[11]) : QString()))),
      at(1, 2, TXT(messages(c))),
      at(2, 20, TXT(c.s.FrTel2), IF(addr(c))),
      at(0, 41, TXT(F(14, qty(c))), IF(noNoSu(c))),
      at(0, 48, TXT(F(14, c.s.JName)), IF(jcode(c))),
      at(1, 2, TXT(c.s.FrComp), IF(addr(c))),
      at(0, 20, TXT(c.s.FrTel1), IF(addr(c))),
      at(1, 2, TXT(c.s.FrAddr1), IF(addr(c))),
      payMark(0, 'B', 41, 47, 53, TXT(F(16, mark(c)))),
      at(1, 2, TXT(c.s.FrAddr2), IF(addr(c))),
      at(1, 41, TXT(tx(c, 4)), IF(cost(c))),
      at(1, 2, TXT(tx(c, 23)), IF(goods(c))),
  };
}

// ---- layout 23 (현대택배 2010년) and 27 (현대택배 2012년) -------------------------------------------
// What both forms print first: receiver, destination codes, sender.
std::vector<TWaybillStep> hyundaiHead(std::vector<TWaybillStep> rest) {
  // These steps advance 9 lines in all, so the first step of `rest` counts from the sender's
  // second address line. Changing an advance here moves both Hyundai forms.
  std::vector<TWaybillStep> s = {
      at(2, 4, TXT(tx(c, 10))),
      at(0, 24, TXT(phoneB(c))),
      at(0, 44, TXT(F(20, tx(c, 18))), IF(code(c))),
      at(1, 24, TXT(phoneA(c))),
      at(1, 4, TXT(tx(c, 16))),
      at(0, 44, TXT(F(14, tx(c, 19))), IF(code(c))),
      at(1, 4, TXT(tx(c, 17))),
      at(1, 44, TXT(F(14, tx(c, 21))), IF(code(c))),
      at(1, 4, TXT(c.s.FrComp), IF(addr(c))),
      at(0, 24, TXT(c.s.FrTel1), IF(addr(c))),
      at(0, 44, TXT(F(14, tx(c, 22))), IF(code(c))),
      at(1, 4, TXT(c.s.FrAddr1), IF(addr(c))),
      at(1, 4, TXT(c.s.FrAddr2), IF(addr(c))),
  };
  s.insert(s.end(), rest.begin(), rest.end());
  return s;
}

std::vector<TWaybillStep> stepsDS() {
  // Steps whose flag is off still use up their line, so the pay mark lands 16 lines below the
  // start (9 from the head, 7 here) with any setting of the goods flags.
  return hyundaiHead({
      at(1, 4, TXT(tx(c, 33))),
      at(1, 44, TXT(date(c, "yyyy-MM-dd")), IF(date(c))),
      // The goods block: four goods lines with the pickup code, the quantity
      // and the fee; or one goods line with the pickup code and the fee; or
      // the pickup code alone.
      at(1, 4,
         TXT(F(9, c.s.Goda   ? pair(c, 1)
                  : c.s.God1 ? tx(c, 23)
                             : QString()))),
      at(0, 44, TXT(c.s.JCode), IF(jcode(c))),
      at(1, 4, TXT(F(9, pair(c, 2))), IF(c.s.Goda)),
      at(0, 44, TXT(qty4(c)), IF(c.s.Goda)),
      at(1, 4, TXT(F(9, pair(c, 3))), IF(c.s.Goda)),
      at(0, 44, TXT(fee(c, "99,999")), IF((c.s.Goda || c.s.God1) && cost(c))),
      at(1, 4, TXT(F(9, pair(c, 4))), IF(c.s.Goda)),
      payMark(1, 'A', 40, 44, 48, TXT(mark(c))),
  });
}

std::vector<TWaybillStep> stepsDW() {
  // The goods choice sits inside the texts: F() leaves an empty text empty, and the line is used
  // up either way. The pay mark comes 19 lines below the start, 9 from the head and 10 here.
  return hyundaiHead({
      at(1, 44, TXT(date(c, "yyyy-MM-dd")), IF(date(c))),
      at(1, 44, TXT(c.s.JCode), IF(jcode(c))),
      at(1, 44, TXT(qty4(c))),
      at(1, 4, TXT(tx(c, 33))),
      at(1, 44, TXT(fee(c, "99,999")), IF(cost(c))),
      at(1, 4,
         TXT(F(9, c.s.Goda   ? pair(c, 1)
                  : c.s.God1 ? tx(c, 23)
                             : QString()))),
      at(1, 4, TXT(F(9, c.s.Goda ? pair(c, 2) : QString()))),
      at(1, 4, TXT(F(9, c.s.Goda ? pair(c, 3) : QString()))),
      at(1, 4, TXT(F(9, c.s.Goda ? pair(c, 4) : QString()))),
      payMark(1, 'A', 41, 45, 49, TXT(mark(c)), 0.5),
  });
}

// ---- layout 25 (한반도 로지스 2012년), 6 lines per inch ------------------------------------------------
std::vector<TWaybillStep> stepsDU() {
  // The one coded form that prints field 1, the customer number, and it does so under no flag.
  return {
      at(1, 6, TXT(tx(c, 1))),
      at(1, 44, TXT(yearDigit(c)), IF(date(c))),
      at(0, 48, TXT(date(c, "MM")), IF(date(c))),
      at(0, 52, TXT(date(c, "dd")), IF(date(c))),
      at(2, 6, TXT(rAddr(c))),
      at(1, 6, TXT(tx(c, 10))),
      at(0, 30, TXT(tx(c, 13))),
      at(2, 6, TXT(tx(c, 23)), IF(goods(c))),
      at(0, 44, TXT(qty(c)), IF(noNoSu(c))),
      at(2, 6, TXT(sAddr(c)), IF(addr(c))),
      at(1, 6, TXT(c.s.FrComp), IF(addr(c))),
      at(0, 30, TXT(c.s.FrTel1), IF(addr(c))),
      payMark(1, 'B', 41, 47, 53, TXT(F(16, mark(c)))),
      at(1, 41, TXT(fee(c, "99,999")), IF(cost(c))),
  };
}

// ---- layout 26 (우체국택배 2012년) ---------------------------------------------------------------
std::vector<TWaybillStep> stepsDV() {
  // right(4) drops the padding blank of a four-digit line part: " 5678" becomes "5678". The
  // sender's and the receiver's postcode rows share their columns and shifts, so an adjustment to
  // one usually belongs in the other too.
  return {
      at(2, 8, TXT(tx(c, 23)), IF(goods(c))),
      at(2, 8, TXT(c.s.FrComp), IF(addr(c))),
      at(0, 30, TXT(pArea(phone(c.s.FrTel1))), IF(addr(c))),
      at(0, 34, TXT(pExch(phone(c.s.FrTel1))), IF(addr(c))),
      at(0, 39, TXT(pLine(phone(c.s.FrTel1)).right(4)), IF(addr(c))),
      at(1, 8, TXT(c.s.FrAddr1), IF(addr(c))),
      at(0, 50, TXT(messages(c))),
      at(1, 8, TXT(c.s.FrAddr2), IF(addr(c))),
      // The sender postcode boxes print also without the sender block.
      at(1, 28, TXT(postBox(c.s.FrPost, 0)), nullptr, 0, -0.8),
      at(0, 31, TXT(postBox(c.s.FrPost, 1)), nullptr, 0, -0.6),
      at(0, 34, TXT(postBox(c.s.FrPost, 2)), nullptr, 0, -0.4),
      at(0, 38, TXT(postBox(c.s.FrPost, 3)), nullptr, 0, -0.4),
      at(0, 41, TXT(postBox(c.s.FrPost, 4)), nullptr, 0, -0.3),
      at(0, 43, TXT(postBox(c.s.FrPost, 5)), nullptr, 0, -0.2),
      at(1, 60, TXT(c.s.JCode), IF(jcode(c))),
      at(1, 50, TXT(fee(c, "999,999")), IF(cost(c))),
      at(0, 62, TXT(date(c, "MM.dd")), IF(date(c))),
      at(2, 30, TXT(tx(c, 13))),
      at(1, 8, TXT(tx(c, 10))),
      at(0, 30, TXT(tx(c, 14))),
      at(1, 8, TXT(tr(c, 16))),
      at(1, 8, TXT(tr(c, 17))),
      at(1, 28, TXT(postBox(c.r.Text[15], 0)), nullptr, 0, -0.8),
      at(0, 31, TXT(postBox(c.r.Text[15], 1)), nullptr, 0, -0.6),
      at(0, 34, TXT(postBox(c.r.Text[15], 2)), nullptr, 0, -0.4),
      at(0, 38, TXT(postBox(c.r.Text[15], 3)), nullptr, 0, -0.4),
      at(0, 41, TXT(postBox(c.r.Text[15], 4)), nullptr, 0, -0.3),
      at(0, 43, TXT(postBox(c.r.Text[15], 5)), nullptr, 0, -0.2),
  };
}

// ---- layouts 28 and 29 (CJ대한통운 2013년) -------------------------------------------------------
const int kPhoneBoxCols[11] = {23, 26, 28, 32, 35, 38, 41, 44, 47, 50, 53};
// One column for each box of feeBox(), which right-aligns in 5; the two counts must change
// together.
const int kFeeBoxCols[5] = {7, 9, 12, 14, 16};

// Lays one phone over eleven boxes on a single line. Just the first box carries the advance; if
// the others did too, the number would run down the page. The eleven characters are area and
// exchange (7) and the last four of the line part, as phoneBox() picks them.
std::vector<TWaybillStep> phoneBoxes(int advance, TStepText (*maker)(int)) {
  std::vector<TWaybillStep> out;
  for (int i = 0; i < 11; ++i) out.push_back(at(i == 0 ? advance : 0, kPhoneBoxCols[i], maker(i)));
  return out;
}

// The box number is a template argument because a step's text function receives nothing but the
// context.
template <int I>
QString phone35Box(const StepCtx& c) {
  return phoneBox(c.r.Text[14], I);
}
template <int I>
QString phone34Box(const StepCtx& c) {
  return phoneBox(c.r.Text[13], I);
}
// The sender flag is tested here because phoneBoxes() attaches no condition to its steps; with it
// off, the boxes print empty.
template <int I>
QString phoneFrBox(const StepCtx& c) {
  return c.s.Addr ? phoneBox(c.s.FrTel1, I) : QString();
}
// Tests the cost flag itself, for addFeeBoxes() passes no condition.
template <int I>
QString feeBoxI(const StepCtx& c) {
  return c.s.Cost ? feeBox(c, I) : QString();
}
template <int I>
QString qtyBoxI(const StepCtx& c) {
  return qtyBox(c, I);
}

// Turns a running index into one of the compiled box functions. i must be 0 to 10, the range
// phoneBoxes() loops over; nothing checks it.
TStepText phone35(int i) {
  static const TStepText f[11] = {phone35Box<0>, phone35Box<1>, phone35Box<2>, phone35Box<3>,
                                  phone35Box<4>, phone35Box<5>, phone35Box<6>, phone35Box<7>,
                                  phone35Box<8>, phone35Box<9>, phone35Box<10>};
  return f[i];
}
TStepText phone34(int i) {
  static const TStepText f[11] = {phone34Box<0>, phone34Box<1>, phone34Box<2>, phone34Box<3>,
                                  phone34Box<4>, phone34Box<5>, phone34Box<6>, phone34Box<7>,
                                  phone34Box<8>, phone34Box<9>, phone34Box<10>};
  return f[i];
}
// The sender's counterpart of phone35() and phone34(), with the same range for i.
TStepText phoneFr(int i) {
  static const TStepText f[11] = {phoneFrBox<0>, phoneFrBox<1>, phoneFrBox<2>, phoneFrBox<3>,
                                  phoneFrBox<4>, phoneFrBox<5>, phoneFrBox<6>, phoneFrBox<7>,
                                  phoneFrBox<8>, phoneFrBox<9>, phoneFrBox<10>};
  return f[i];
}

// Appends the five fee boxes as one row: the first moves down by `advance`, the rest stay on its
// line, and dCol shifts them all alike.
void addFeeBoxes(std::vector<TWaybillStep>& s, int advance, double dCol) {
  static const TStepText f[5] = {feeBoxI<0>, feeBoxI<1>, feeBoxI<2>, feeBoxI<3>, feeBoxI<4>};
  for (int i = 0; i < 5; ++i) s.push_back(at(i == 0 ? advance : 0, kFeeBoxCols[i], f[i], nullptr, 0, dCol));
}

// The receiver address: shorter than 49 bytes whole, KVSONG37 on the line
// `gap` below; otherwise split at 48 bytes and the rest followed by KVSONG37.
QString addrHead(const StepCtx& c) {
  const QString a = rAddr(c);
  // The limit of 49 must match the one in addrTail(): if they differed, part of a long address
  // would be lost or printed twice.
  return xStrLength(a) < 49 ? a : xSplitWidth(a, 1, 48).part;
}
// An address of 60 bytes leaves what follows the first 48 for this line, with field 11 behind it.
// A short address leaves field 11 alone, and that only with the Corp flag on; otherwise the line
// is empty but still counted.
QString addrTail(const StepCtx& c) {
  const QString a = rAddr(c);
  const QString info = c.s.Corp ? xTrim(c.r.Text[11]) : QString();
  if (xStrLength(a) < 49) return info;
  return xTrim(xSplitWidth(a, 1, 48).rest + QLatin1Char(' ') + info);
}

// Builds both CJ forms: winter is true for "RWPRT#DY" (layout 29) and false for "RWPRT#DX" (layout
// 28). They share the steps down to the quantity, apart from the gap before the address tail.
std::vector<TWaybillStep> stepsDX(bool winter) {
  std::vector<TWaybillStep> s;
  s.push_back(at(2, 44, TXT(date(c, "MM")), IF(date(c))));
  s.push_back(at(0, 48, TXT(date(c, "dd")), IF(date(c))));
  for (const TWaybillStep& b : phoneBoxes(2, phone35)) s.push_back(b);
  s.push_back(at(1, 6, TXT(tx(c, 10))));
  for (const TWaybillStep& b : phoneBoxes(1, phone34)) s.push_back(b);
  s.push_back(at(1, 6, TXT(addrHead(c))));
  s.push_back(at(winter ? 2 : 1, 6, TXT(addrTail(c))));
  s.push_back(at(2, 6, TXT(c.s.FrComp), IF(addr(c))));
  for (const TWaybillStep& b : phoneBoxes(0, phoneFr)) s.push_back(b);
  s.push_back(at(1, 6, TXT(sAddr(c)), IF(addr(c))));
  // The trim removes the joining blank when the goods are off or there are no messages.
  s.push_back(at(2, 6, TXT(xTrim((goods(c) ? tx(c, 23) : QString()) + QLatin1Char(' ') + messages(c)))));
  s.push_back(at(0, 50, TXT(qtyBoxI<0>(c))));
  s.push_back(at(0, 52, TXT(qtyBoxI<1>(c))));
  if (winter) {
    // Here the destination code has a line of its own above the pay mark; in the other form it
    // follows the mark on the same line and in a smaller size.
    s.push_back(at(1, 23, TXT(F(45, tx(c, 18))), IF(code(c)), 0.8));
    s.push_back(payMark(2, 'B', 6, 11, 15, TXT(mark(c)), 0, 0.2));
    addFeeBoxes(s, 1, 0.2);
    // Six lines here and one from addFeeBoxes() put the second row of fee boxes 7 lines below the
    // first.
    s.push_back(adv(6));
    addFeeBoxes(s, 1, 0.2);
  } else {
    s.push_back(payMark(1, 'B', 6, 11, 15, TXT(mark(c))));
    s.push_back(at(0, 23, TXT(F(38, tx(c, 18))), IF(code(c)), 0.8));
    addFeeBoxes(s, 1, 0);
    s.push_back(adv(6));
    addFeeBoxes(s, 1, 0);
  }
  return s;
}

#undef TXT
#undef IF

}  // namespace

// The lists are built once, on the first call, and live until the program ends, so the returned
// reference may be kept. An unknown code gives the shared empty list, which draws nothing. The
// keys must be spelled exactly like the codes in the layout table, case included.
const std::vector<TWaybillStep>& xWaybillSteps(const QString& code) {
  static const std::map<QString, std::vector<TWaybillStep>> all = {
      {QStringLiteral("RWPRT#D9"), stepsD9()},    {QStringLiteral("RWPRT#DL"), stepsDL()},
      {QStringLiteral("RWPRT#DO"), stepsDO()},    {QStringLiteral("RWPRT#DP"), stepsDP()},
      {QStringLiteral("RWPRT#DQ"), stepsDQ()},    {QStringLiteral("RWPRT#DS"), stepsDS()},
      {QStringLiteral("RWPRT#DU"), stepsDU()},    {QStringLiteral("RWPRT#DV"), stepsDV()},
      {QStringLiteral("RWPRT#DW"), stepsDW()},    {QStringLiteral("RWPRT#DX"), stepsDX(false)},
      {QStringLiteral("RWPRT#DY"), stepsDX(true)}};
  static const std::vector<TWaybillStep> none;
  const auto it = all.find(code);
  return it == all.end() ? none : it->second;
}

// The first advance counts from the line prt stands on at the call, so the caller must have placed
// it at the top of the waybill.
void xDrawWaybillLayout(const QString& code, TxPrtOn& prt, const aSongRecord& r, const TWaybillPrintSettings& s,
                        const QDate& today) {
  const TStepCtx ctx{r, s, today};
  for (const TWaybillStep& step : xWaybillSteps(code)) {
    // Asked afresh for each step, since the printer's line is the only record of how far the
    // earlier steps have moved.
    const int line = prt.GetLine() + step.advance;
    // A pure line move prints an empty text, so that the printer takes over the new line.
    if (!step.text) {
      prt.PrintScaled(line, 1, QString(), 0, 0);
      continue;
    }
    // A step whose condition fails is printed with an empty text instead of being skipped;
    // skipping it would lose its advance and pull up everything below. The text function is not
    // called in that case.
    const bool on = !step.when || step.when(ctx);
    const QString text = on ? step.text(ctx) : QString();
    int col = step.col;
    if (step.payFamily) {
      const QString mode = r.Text[6];
      const QString second = step.payFamily == 'A' ? QStringLiteral("착불") : QStringLiteral("신용");
      // Any mode that is neither 현불 nor the family's second one takes the third box. With 'A', 신용
      // and the default 미정 go there; with 'B', 착불 does. The comparison is exact, without trimming.
      const int k = mode == QStringLiteral("현불") ? 0 : mode == second ? 1 : 2;
      col = step.payCols[k];
      // The shift of the chosen box is added to the step's own: in layout 20, 현불 prints at column
      // 53 shifted by 0.3.
      prt.PrintScaled(line, col, text, step.dLine, step.dCol + step.payDCols[k]);
      continue;
    }
    prt.PrintScaled(line, col, text, step.dLine, step.dCol);
  }
}
