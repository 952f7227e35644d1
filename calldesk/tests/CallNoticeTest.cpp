/*
 * Checks how one call row and the window settings become a notice: its text, the pane it goes to
 * and the options to carry out. The tests build rows with call(), hand them to xBuildCallNotice
 * and read the fields of the result. In PanesAndOptions one settings object is changed midway, so
 * the later checks hold only with the values set before them.
 */
#include <gtest/gtest.h>

#include "CallNotice.h"
#include "CallerSettings.h"

namespace {

// number also fills shown, so a test that needs the grouped form there must set shown itself. The
// 12:30 in the expected texts comes from the dateTime given here.
CallRow call(const char* number, const char* info = "", const char* stat = "T") {
  CallRow r;
  r.number = QString::fromUtf8(number);
  r.info = QString::fromUtf8(info);
  r.stat = stat;
  r.dateTime = "2026.12.13 12:30";
  r.shown = r.number;
  return r;
}

TEST(CallNotice, TextsAndHeadlines) {
  const CallerSettings s = CallerSettings::load(CallerReader::CallLog);
  // The row holds bare digits and the builder groups them: 021234567 becomes 02, two blanks that
  // fill the area code to four places, then -123-4567.
  EXPECT_EQ(xBuildCallNotice("C", call("021234567"), s).text,
            " 수신번호 : 02  -123-4567  ( 12:30 )\r\n\r\n 등록 안된 곳에서 전화가 걸려왔습니다.");
  EXPECT_EQ(xBuildCallNotice("C", call("01012345678", "", "S"), s).text,
            " 문자수신 : 010-1234-5678  ( 12:30 )\r\n\r\n 등록 안된 곳에서 문자가 왔습니다.");
  // An empty number, a question mark and the label itself must give the same headline. The info
  // given replaces the sentence about an unregistered caller.
  for (const char* withheld : {"", "?", "발신자표시제한"})
    EXPECT_EQ(xBuildCallNotice("C", call(withheld, " 관리번호 : 1"), s).text,
              " 발신자표시제한 : ---------  ( 12:30 )\r\n\r\n 관리번호 : 1")
        << withheld;
}

TEST(CallNotice, PanesAndOptions) {
  CallerSettings s = CallerSettings::load(CallerReader::CallLog);
  // Defaults of the call-log window: SCRON, COLON and TOPON on.
  CallRow registered = call("0311234567", " 관리번호 : 7");
  registered.custNo = "         7";
  registered.name = "단골";
  registered.shown = "031 -123-4567";
  CallNotice n = xBuildCallNotice("C", registered, s);
  EXPECT_EQ(n.currentPane, NoticePane::Right);
  EXPECT_TRUE(n.moveCurrentToOther);
  EXPECT_FALSE(n.blackFont);
  EXPECT_TRUE(n.restoreWindow && n.alternateColour && n.topButton);
  EXPECT_FALSE(n.autoClose || n.bigDisplay || n.awaySms || n.copyToClipboard);
  EXPECT_EQ(n.topCaption, "031 -123-4567\r\n단골");

  s.set("SCRIS", "2");
  s.set("AUTGO", "Y");
  s.set("BIGON", "Y");
  s.set("OKCALL", "Y");
  s.set("MYCALL", "010-9999-0000");
  s.set("CLPON", "Y");
  n = xBuildCallNotice("C", registered, s);
  EXPECT_EQ(n.currentPane, NoticePane::Left);
  EXPECT_EQ(n.otherPane, NoticePane::Right);
  EXPECT_TRUE(n.autoClose && n.bigDisplay && n.awaySms && n.copyToClipboard);
  // The clipboard gets the bare digits of number, while bigNumber and smsFrom carry the grouped
  // text of shown.
  EXPECT_EQ(n.clipboardText, "0311234567");
  EXPECT_EQ(n.bigNumber, "031 -123-4567");
  EXPECT_EQ(n.smsTo, "010-9999-0000");
  EXPECT_EQ(n.smsName, "알림이");
  EXPECT_EQ(n.smsText, " 관리번호 : 7");
  EXPECT_EQ(n.smsFrom, "031 -123-4567");

  // A spam-marked short number has an Info but no customer: no auto-close.
  n = xBuildCallNotice("C", call("1234567", "스팸"), s);
  EXPECT_FALSE(n.autoClose);
  n = xBuildCallNotice("C", call("0311234567"), s);
  EXPECT_FALSE(n.autoClose);
  EXPECT_EQ(n.smsText, "등록 안된 곳에서 전화가 걸려왔습니다 [알림이]");

  // Only showing a row: black font, nothing carried out; a message or a
  // missed call neither.
  n = xBuildCallNotice("D", registered, s);
  EXPECT_TRUE(n.blackFont);
  EXPECT_FALSE(n.moveCurrentToOther || n.restoreWindow || n.autoClose || n.awaySms);
  CallRow missed = registered;
  missed.buff = "B";
  n = xBuildCallNotice("C", missed, s);
  EXPECT_TRUE(n.moveCurrentToOther);
  EXPECT_FALSE(n.restoreWindow || n.alternateColour || n.autoClose || n.bigDisplay || n.awaySms || n.topButton);
  n = xBuildCallNotice("C", call("0311234567", "x", "S"), s);
  EXPECT_FALSE(n.restoreWindow || n.autoClose || n.awaySms);
}

}  // namespace
