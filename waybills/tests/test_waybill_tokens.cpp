// The token table of one waybill, without printing.
#include <gtest/gtest.h>

#include <QMap>

#include "WaybillTestSupport.h"
#include "print/xPrintForm.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "uRWPrt04.h"

namespace {

using Tokens = QMap<QString, QString>;

// Flattens the list so that a test can look up a token by name. A token missing from the map also
// reads as "", so an expectation of "" cannot tell an empty token from an absent one. The count is
// therefore checked here, on the list, since the map would merge tokens of the same name.
Tokens tokens(const aSongRecord& r, const TWaybillPrintSettings& s, const QString& code = "RWPRT#DE") {
  const TFillList list = WaybillTokens(r, s, code, QDate(2025, 3, 8));
  Tokens t;
  for (const TFillItem& i : list) t.insert(i.token, i.value);
  EXPECT_EQ(list.size(), 137);
  return t;
}

// The base order: each test changes only the fields it is about. Both telephones are filled, a
// mobile number in Text[13] and a Seoul number in Text[14], so a swap of the two shows up in the
// results.
aSongRecord order() {
  aSongRecord r;
  r.Text[2] = "250308-14-05-09";
  r.Text[4] = "3500";
  r.Text[6] = "착불";
  r.Text[10] = "홍길동";
  r.Text[11] = "행복상회";
  r.Text[12] = "VIP";
  r.Text[13] = "010-1234-5678";
  r.Text[14] = "02-555-1234";
  r.Text[15] = "135-080";
  r.Text[16] = "서울 강남구 역삼동";
  r.Text[17] = "123-4";
  r.Text[18] = "201";
  r.Text[23] = "커피 외2건";
  r.Text[24] = "커피";
  r.Quantity = 5;
  return r;
}

// With these switches on, an empty token in a test comes from what that test changes or from the
// layout code. NoSu is not set here because it works the other way and takes the quantity off.
// Mark is "V", unlike the "○" that replaces a blank mark.
TWaybillPrintSettings allOn() {
  TWaybillPrintSettings s;
  s.Corp = s.Addr = s.Cost = s.Pays = s.Code = s.Date = s.JCodeOK = s.God1 = true;
  s.Mark = "V";
  s.FrComp = "우리가게";
  s.FrAddr1 = "서울 마포구";
  s.FrAddr2 = "1층";
  s.FrTel1 = "02-333-4444";
  s.FrTel2 = "010-9999-8888";
  s.JCode = "12";
  s.Big1 = "취급주의";
  s.Big2 = "_";
  return s;
}

TEST(WaybillTokens, OnlyTheSecondTelephoneBecomesPhoneA) {
  aSongRecord r = order();
  r.Text[13] = "";
  const Tokens t = tokens(r, allOn());
  // The divided tokens move the only number up to the first place, whereas .TTELE-1 and .TTELE-2
  // stay tied to their own field, so the first of them is empty.
  EXPECT_EQ(t[".T11"] + t[".T12"] + t[".T13"], FormatPhoneParts("02-555-1234"));
  EXPECT_EQ(t[".11"] + t[".12"] + t[".13"], " 02");
  EXPECT_EQ(t[".T21"] + t[".T22"] + t[".T23"], "");
  EXPECT_EQ(t[".21"], "");
  EXPECT_EQ(t[".TTELE-1"], "");
  EXPECT_EQ(t[".TTELE-2"], "02-555-1234");
}

TEST(WaybillTokens, NameFillKeepsOrShiftsTheLine) {
  aSongRecord r = order();
  r.Text[10] = "가나다라마바사아자차카";  // 22 bytes, cut to 20
  const TFillList list = WaybillTokens(r, allOn(), "RWPRT#DE", QDate(2025, 3, 8));
  // ".TNAME" and 14 blanks make 20 columns, just enough for the 20-byte name, so the value takes
  // the blanks too and the bar keeps its column.
  const QString kept = xFillTemplate(".TNAME" + QString(14, ' ') + "|", list);
  EXPECT_EQ(kept, "가나다라마바사아자차|");
  // One blank fewer gives 19 columns, too few for the name. Only the token itself is replaced, the
  // 13 blanks stay and the rest of the line moves right.
  const QString shifted = xFillTemplate(".TNAME" + QString(13, ' ') + "|", list);
  EXPECT_EQ(shifted, "가나다라마바사아자차" + QString(13, ' ') + "|");
}

TEST(WaybillTokens, AddressSplits) {
  struct Case {
    int bytes;
    bool split50, split48;
  } cases[] = {{48, false, false}, {49, false, true}};
  for (const Case& c : cases) {
    aSongRecord r = order();
    // "서울 " (5 bytes) + "가" * k + "a" * rest, line 2 empty: joined = line 1 + " ".
    const int body = c.bytes - 1 - 5;
    // Builds an exact CP949 length: for 49 bytes, body is 43, so 21 Korean characters of two bytes
    // and one "a", plus the 5 bytes in front and the joining blank.
    r.Text[16] = "서울 " + QString("가").repeated(body / 2) + QString(body % 2, 'a');
    r.Text[17] = "";
    const Tokens t = tokens(r, allOn());
    const QString joined = xTrim(r.Text[16]) + " ";
    ASSERT_EQ(xCP949Length(joined), c.bytes);
    EXPECT_EQ(t[".TAD22_50"].isEmpty(), !c.split50) << c.bytes;
    EXPECT_EQ(t[".TAD21_48"].isEmpty(), !c.split48) << c.bytes;
    // The two pairs place an undivided address differently: the 48 pair puts it in its second
    // line, the 50 pair in its first.
    if (!c.split48) {
      EXPECT_EQ(t[".TAD22_48"], joined);
    }
    EXPECT_EQ(t[".TAD21_50"], joined);
  }
  // A Korean character across byte 48 goes whole to the second line.
  aSongRecord r = order();
  // 23 Korean characters end at byte 47 and the next would take bytes 48 and 49, so the first line
  // stops at 47 bytes.
  r.Text[16] = "a" + QString("가").repeated(24);  // 49 bytes
  r.Text[17] = "b";
  const Tokens t = tokens(r, allOn());
  EXPECT_EQ(t[".TAD21_48"], "a" + QString("가").repeated(23));
  EXPECT_EQ(t[".TAD22_48"], "가 b");
  // Sender: 50 bytes stay whole, 51 split at 50 with the character moved whole.
  TWaybillPrintSettings s = allOn();
  // The cut falls right after the joining blank, which therefore stays at the end of the first
  // line.
  s.FrAddr1 = "a" + QString("가").repeated(24);  // + " " + "b" = 51 bytes
  s.FrAddr2 = "b";
  Tokens u = tokens(order(), s);
  EXPECT_EQ(u[".FAD21_50"], "a" + QString("가").repeated(24) + " ");
  EXPECT_EQ(u[".FAD22_50"], "b");
  s.FrAddr1 = "aa" + QString("가").repeated(23);  // joined "aa가..가 b": 50 bytes
  u = tokens(order(), s);
  EXPECT_EQ(u[".FAD21_50"], s.FrAddr1 + " b");
  EXPECT_EQ(u[".FAD22_50"], "");
  // Here the first line ends at 49 bytes, because the 25th Korean character would need bytes 50
  // and 51.
  s.FrAddr1 = "a" + QString("가").repeated(25);  // 53 bytes joined: 가 across byte 50
  u = tokens(order(), s);
  EXPECT_EQ(u[".FAD21_50"], "a" + QString("가").repeated(24));
  EXPECT_EQ(u[".FAD22_50"], "가 b");
}

TEST(WaybillTokens, SenderOffEmptiesTheSenderButNotItsAddressLines) {
  TWaybillPrintSettings s = allOn();
  s.Addr = false;
  const Tokens t = tokens(order(), s, "RWPRT#D5");
  for (const char* k : {".FNAME", ".F11", ".F23", ".FADDR", ".FAD21", ".FAD22", ".31", ".4C", ".FTELE-1", ".FTELE-2"})
    EXPECT_EQ(t[k], "") << k;
  // The _50 and _48 tokens ignore the Addr switch. A short address again lands in the first line
  // of one pair and the second line of the other.
  EXPECT_EQ(t[".FAD21_50"], "서울 마포구 1층");
  EXPECT_EQ(t[".FAD22_48"], "서울 마포구 1층");
}

TEST(WaybillTokens, QuantityBoxes) {
  aSongRecord r = order();
  Tokens t = tokens(r, allOn());
  // A single digit is right-aligned over the two boxes, so the first holds a blank and not an
  // empty string.
  EXPECT_EQ(t[".E1"], " ");
  EXPECT_EQ(t[".E2"], "5");
  EXPECT_EQ(t[".GEA"], "   5");
  r.Quantity = 123;
  t = tokens(r, allOn());
  EXPECT_EQ(t[".GEA"], " 123");
  // Three digits do not fit two boxes. Both stay empty instead of showing part of the number, and
  // only the four-column .GEA carries it.
  EXPECT_EQ(t[".E1"], "");
  EXPECT_EQ(t[".E2"], "");
  TWaybillPrintSettings s = allOn();
  s.NoSu = true;
  EXPECT_EQ(tokens(r, s)[".GEA"], "");
}

TEST(WaybillTokens, FeeAndPayMarksByPayMode) {
  struct Case {
    const char* mode;
    int slot;
  } cases[] = {{"현불", 1}, {"착불", 2}, {"신용", 3}, {"특급", 3}};
  for (const Case& c : cases) {
    aSongRecord r = order();
    r.Text[6] = c.mode;
    TWaybillPrintSettings s = allOn();
    // A mark of blanks only is replaced by "○", which the loop below expects in the slot of the
    // pay mode.
    s.Mark = "  ";
    const Tokens t = tokens(r, s);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(t[QString(".COSTS%1").arg(i)], i == c.slot ? " 3,500" : "") << c.mode << i;
      EXPECT_EQ(t[QString(".P%1").arg(i)], i == c.slot ? "○" : "") << c.mode << i;
    }
    EXPECT_EQ(t[".COST1"], " 3,500");
  }
  // Without pay marks the fee goes to the first box; boxes of five digits.
  TWaybillPrintSettings s = allOn();
  // The order is 착불, which would otherwise use slot 2, so a fee in slot 1 shows that the pay mode
  // no longer decides.
  s.Pays = false;
  Tokens t = tokens(order(), s);
  EXPECT_EQ(t[".COSTS1"], " 3,500");
  EXPECT_EQ(t[".P2"], "");
  EXPECT_EQ(t[".S1"] + t[".S2"] + t[".S3"] + t[".S4"] + t[".S5"], " 3500");
  // A fee wider than the boxes leaves them empty; the mask widens.
  aSongRecord r = order();
  r.Text[4] = "120000";
  t = tokens(r, s);
  EXPECT_EQ(t[".S1"] + t[".S2"] + t[".S3"] + t[".S4"] + t[".S5"], "");
  EXPECT_EQ(t[".COST1"], "120,000");
}

TEST(WaybillTokens, TelephoneFormsOfLayouts) {
  // The area code takes three columns and the middle part is right-aligned in four, so 555 has one
  // more blank before it than 1234.
  const Tokens c = tokens(order(), allOn(), "RWPRT#DC");
  // Receiver from KVSONG35, then KVSONG34; sender with five and four blanks.
  EXPECT_EQ(c[".TTELE-1"], " 02     555     1234");
  EXPECT_EQ(c[".TTELE-2"], "010    1234     5678");
  EXPECT_EQ(c[".FTELE-1"], " 02      333     4444");
  // On this layout .T12 and .T13 hold whole numbers, the first and the second telephone, and not
  // parts of one.
  const Tokens d = tokens(order(), allOn(), "RWPRT#DD");
  EXPECT_EQ(d[".TTELE-1"], "010-1234-5678");
  EXPECT_EQ(d[".T12"], "010-1234- 5678");
  EXPECT_EQ(d[".T13"], " 02    555- 1234");
  EXPECT_EQ(d[".FTELE-1"], " 02- 333- 4444");
  EXPECT_EQ(d[".FTELE-2"], "010   9999- 8888");
  const Tokens seven = tokens(order(), allOn(), "RWPRT#D7");
  EXPECT_EQ(seven[".TTELE-1"], "010 -1234 -  5678");
  EXPECT_EQ(seven[".TTELE-2"], " 02   555 -  1234");
  EXPECT_EQ(seven[".FTELE-2"], "010  9999 -  8888");
  // Here the receiver's number is passed on as typed and the sender's stays empty, although the
  // sender is switched on: the layout code decides as well.
  const Tokens other = tokens(order(), allOn(), "RWPRT#DE");
  EXPECT_EQ(other[".TTELE-1"], "010-1234-5678");
  EXPECT_EQ(other[".FTELE-1"], "");
}

TEST(WaybillTokens, DatesCodesAndRemarks) {
  TWaybillPrintSettings s = allOn();
  Tokens t = tokens(order(), s);
  EXPECT_EQ(t[".CDATE02"], "25.03.08");
  EXPECT_EQ(t[".CDATES4"], "2025 03 08");
  EXPECT_EQ(t[".TCODE"], "201");
  // A code shorter than the four boxes is filled from the left: "12" leaves the last two blank.
  EXPECT_EQ(t[".J1"] + t[".J2"] + t[".J3"] + t[".J4"], "12  ");
  EXPECT_EQ(t[".BIGOA"], "취급주의 _");
  EXPECT_EQ(t[".TPOST"], "1   3   5        0   8   0");
  // The address is divided by kind of place and not by word count: with three words the third part
  // stays empty and 역삼동 goes to the fourth.
  EXPECT_EQ(t[".TAD41"] + "|" + t[".TAD42"] + "|" + t[".TAD43"] + "|" + t[".TAD44"], "서울|강남구||역삼동");
  s.Date = s.Code = s.JCodeOK = false;
  t = tokens(order(), s);
  // The joined text is empty only if each of the tokens is.
  EXPECT_EQ(t[".CDATE04"] + t[".YY4"] + t[".D2"] + t[".TCODE"] + t[".JCODE"] + t[".J1"], "");
}

}  // namespace
