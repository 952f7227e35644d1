// The rules of the telephone-service sources that need no service.
#include <gtest/gtest.h>

#include "TelephonyRules.h"

namespace {

// Login codes map to fixed texts, and 406 and 0 share one. For a call result, "200" and "201"
// leave the mark empty, while "404" gives "B".
TEST(TelephonyRules, LoginCodesAndCaptions) {
  const std::pair<int, const char*> cases[] = {
      {200, "서버요청성공"},   {301, "다른위치사용"}, {401, "미등록아이디"}, {402, "비번오류5회"},
      {403, "임시비번로그인"}, {404, "임시비번설정"}, {405, "비밀번호오류"}, {407, "접속IP오류"},
      {408, "미등록PC"},       {500, "기타http실패"}, {502, "협정만료일"},   {503, "인증키유효기간"},
      {504, "인증키비활성"},   {505, "인증키타입"},   {406, "기타요청실패"}, {0, "기타요청실패"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(xQnLoginText(code), QString::fromUtf8(text)) << code;
  EXPECT_EQ(xQnLoginCaption(500), QStringLiteral(" CID 수신내역 : ☏ QN OPEN API: 기타http실패"));
  EXPECT_EQ(xTelecomCallBuff("200"), QString());
  EXPECT_EQ(xTelecomCallBuff("201"), QString());
  EXPECT_EQ(xTelecomCallBuff("404"), QStringLiteral("B"));
  EXPECT_EQ(xTelecomKey("77"), QStringLiteral("q77"));
}

TEST(TelephonyRules, RingEvents) {
  struct Case {
    QString text;
    bool incoming;
    QString number;
  };
  // Nineteen items, each closed by "|", so whatever is appended becomes item 20. In the table,
  // mid(9) cuts "ITEM1|" and "ITE" and leaves 18 items; with ISDIAL in front there are 19 again,
  // and the CALLERID behind them is past the limit and gives no number.
  QString twenty;
  for (int i = 1; i < 20; ++i) twenty += QStringLiteral("ITEM%1|").arg(i);
  const Case cases[] = {
      {"ISDIAL:0|CALLERID:01012345678", true, "01012345678"},
      {"CALLERID:0311112222|ISDIAL:0|", true, "0311112222"},
      {"ISDIAL:1|CALLERID:01012345678", false, "01012345678"},
      {"CALLERID:01012345678", false, "01012345678"},
      {"ISDIAL:0|" + twenty.mid(9) + "CALLERID:0101", true, ""},  // item 20
      {"ISDIAL:0|CALLERID:0202|   ", true, "0202"},               // trailing blanks make no item
      {"", false, ""},
  };
  for (const Case& c : cases) {
    const TRingEvent e = xParseRingEvent(c.text);
    EXPECT_EQ(e.incoming(), c.incoming) << c.text.toStdString();
    EXPECT_EQ(e.number, c.number) << c.text.toStdString();
  }
  EXPECT_EQ(xSplitLineEvent(twenty + "LAST|MORE").size(), 19);
}

TEST(TelephonyRules, MissedEntryDates) {
  const QDateTime now(QDate(2026, 12, 14), QTime(9, 41));
  EXPECT_EQ(xMissedEntryDateTime("2026-12-13 18:05:33", now), QStringLiteral("2026.12.13 18:05"));
  EXPECT_EQ(xMissedEntryDateTime("2026/01/02T07:00", now), QStringLiteral("2026.01.02 07:00"));
  // One bad part discards the whole entry: "2026-12-13" names a valid day but no time, and the
  // result is the 14th at 09:41 from now, not the 13th.
  for (const char* bad : {"garbage", "", "2026-13-01 10:00", "2026-02-30 10:00", "2026-12-13 25:00", "2026-12-13"})
    EXPECT_EQ(xMissedEntryDateTime(QString::fromLatin1(bad), now), QStringLiteral("2026.12.14 09:41")) << bad;
}

TEST(TelephonyRules, ReportForms) {
  // Korean text goes out in its two-byte code, not as UTF-8: 한 becomes c7 d1. A space turns into
  // "+", and the hex digits are lower case.
  EXPECT_EQ(xReportEncode(QStringLiteral("a b&한")), QStringLiteral("a+b%26%c7%d1"));
  EXPECT_EQ(xReportEncode(QStringLiteral("Az09!$'()*-.@_~=")), QStringLiteral("Az09!$'()*-.@_%7e%3d"));
  EXPECT_EQ(xUsageReportBody(false, "7", true, QDate(2026, 12, 14), QStringLiteral("a b&한")),
            QByteArray("MODE=GUEST&PCIDIS=7&QNOAIS=H&QNOALM=2026.12.14&QNOAID=a+b%26%c7%d1"));
  EXPECT_EQ(xUsageReportBody(true, "7", false, QDate(2026, 1, 2), QStringLiteral("_")),
            QByteArray("MODE=GUEST&PCIDIS=X&QNOAIS=X&QNOALM=2026.01.02&QNOAID=_"));
  // The names are joined with commas before encoding, so the separator arrives as %2c. An & inside
  // a name becomes %26 and cannot start a new field.
  EXPECT_EQ(xControlListBody({QStringLiteral("가게&1"), QStringLiteral("b")}),
            QByteArray("MODE=GUEST&QNOATL=%b0%a1%b0%d4%261%2cb"));
  EXPECT_TRUE(xReportUserAgent().startsWith(QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0;")));
}

TEST(TelephonyRules, OutgoingLineAndAccounts) {
  // The argument counts from 0 and the line from 1; 9 and -1 lie outside 0 to 8 and give 0.
  EXPECT_EQ(xOutgoingLine(0), 1);
  EXPECT_EQ(xOutgoingLine(2), 3);
  EXPECT_EQ(xOutgoingLine(8), 9);
  EXPECT_EQ(xOutgoingLine(9), 0);
  EXPECT_EQ(xOutgoingLine(-1), 0);
  EXPECT_EQ(xDialNumber(QStringLiteral("02  -1234-5678")), QStringLiteral("0212345678"));
  for (const QString& plain : {QStringLiteral("user01"), QStringLiteral("P@ss w0rd~!"), QStringLiteral("한글id"),
                               QStringLiteral("~~~~~~~~"), QString()}) {
    const QString stored = xScrambleAccount(plain);
    EXPECT_EQ(xUnscrambleAccount(stored), plain) << plain.toStdString();
    // Only texts of more than three characters must differ from their stored form; the empty one
    // has nothing to change.
    if (plain.size() > 3) {
      EXPECT_NE(stored, plain) << plain.toStdString();
    }
  }
}

}  // namespace
