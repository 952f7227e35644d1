/*
 * Checks how CallerLookup turns an incoming phone number into a customer or company record,
 * composes the info text, tests for a record number and stores memos. The look-up tests write a
 * small master through fillMaster and only then build the lookup over root(); the memo test needs
 * just prepareRoot. Results are compared as fields and, for the texts, as CP949 bytes. A lookup
 * with its open tables lives through a whole test, so the tests also check that a search leaves
 * neither a filter nor another tag order behind.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "CallDeskFixture.h"
#include "CallerLookup.h"
#include "platform/xbase/Filter.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "text/xCodePage.h"

using ftest::RecordingMessages;

using namespace cdtest;

namespace {

// Record numbers: 1 김서울, 2 박경기, 3 "01" trap, 4 and 5 share a number.
void fillMaster() {
  // Record numbers are right-aligned in ten characters, so 101 has seven blanks before it. KVM65
  // can hold several phone numbers in one field. KVM28 is empty on purpose: the info text must
  // keep its place.
  addCustomer({{{"KVM05", "       101"},
                {"KVM01", "김서울"},
                {"KVM65", "1234567 031-999"},
                {"KVM32", "서울시 중구 "},
                {"KVM33", "1번지"},
                {"DQM07", "정문 앞"},
                {"DQM10", "2층"},
                {"KVM34", "02-123-4567"},
                {"KVM12", "010-1111-2222"},
                {"KVM27", "031-1"},
                {"KVM28", ""},
                {"KVM35", "070-3"},
                {"DQM15", "2026.01.02"},
                {"DQM03", "1234567"}}});
  addCustomer(
      {{{"KVM05", "       102"}, {"KVM01", "박경기"}, {"KVM65", "7778888"}, {"KVM32", "수원시"}, {"KVM33", "2번지"}}});
  // The trap: 01099998888 cut by two digits gives 099998888, cut by three 99998888. Both stand
  // here, so wrongly stripping a number that starts with 01 would find this record.
  addCustomer({{{"KVM05", "       103"}, {"KVM01", "함정"}, {"KVM65", "099998888 99998888"}}});
  addCustomer({{{"KVM05", "       104"}, {"KVM01", "먼저"}, {"KVM65", "0507770000"}}});
  // The leading x means this field contains the number without starting with it.
  addCustomer({{{"KVM05", "       105"}, {"KVM01", "나중"}, {"KVM65", "x0507770000"}}});
  // KVM39 "2" makes KVM32 and KVM33 the address. C002 below has "1" and must answer with KVM22,
  // although its KVM32 is filled too.
  addCompany({{{"KVM05", "      C001"},
               {"KVM01", "한빛상사"},
               {"KVM65", "5556666"},
               {"KVM39", "2"},
               {"KVM22", "본사주소"},
               {"KVM23", "본사2"},
               {"KVM32", "지점주소"},
               {"KVM33", "지점2"},
               {"KVM27", "영업부"},
               {"KVM34", "031-555-6666"},
               {"KVM12", "010-5555-6666"}}});
  addCompany({{{"KVM05", "      C002"},
               {"KVM01", "다른상사"},
               {"KVM65", "4443333"},
               {"KVM39", "1"},
               {"KVM22", "본점"},
               {"KVM23", "1층"},
               {"KVM32", "안씀"}}});
}

TEST(CallerLookup, NumbersAreFoundByTheirRules) {
  fillMaster();
  CallerLookup lookup(root());
  // With ddd on, 021234567 also finds 1234567 and 0317778888 finds 7778888. The blank and
  // punctuation rows must end without a match: a number that matched everything, or that was read
  // as part of a filter expression, would return a record.
  struct Case {
    const char* name;
    const char* number;
    bool ddd, curGo;
    const char* addrMode;
    const char* custNo;  // trimmed; "" none
    const char* kind;
    const char* addr1;
  } cases[] = {
      {"02 stripped", "021234567", true, false, "N", "101", "P", "서울시 중구"},
      {"02 not stripped without DDDNO", "021234567", false, false, "N", "", "P", ""},
      {"full number contained", "1234567", true, false, "N", "101", "P", "서울시 중구"},
      {"three-digit area code", "0317778888", true, false, "N", "102", "P", "수원시"},
      {"01 kept", "01099998888", true, false, "N", "", "P", ""},
      {"company by short number, KVM39 2", "0315556666", true, false, "N", "C001", "C", "지점주소"},
      {"company address otherwise", "024443333", true, false, "N", "C002", "C", "본점"},
      {"company needs the short number", "0315556666", false, false, "N", "", "P", ""},
      {"first match", "0507770000", true, false, "N", "104", "P", ""},
      {"last match with CurGo", "0507770000", true, true, "N", "105", "P", ""},
      {"delivery places with ADDNO", "021234567", true, false, "Y", "101", "P", "정문 앞"},
      {"empty number", "", true, true, "N", "", "P", ""},
      {"blanks only", "   ", true, true, "N", "", "P", ""},
      {"hostile or", "1\".or.\"1", true, true, "N", "", "P", ""},
      {"lone quote", "\"", true, true, "N", "", "P", ""},
      {"brackets", "]+[", true, true, "N", "", "P", ""},
      {"apostrophe", "0'", true, true, "N", "", "P", ""},
  };
  // One lookup serves all rows, so a filter left by one row would spoil the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lookup.setOptions(c.ddd, c.curGo);
    // A new result for each row keeps Kind "C" of a company row from leaking into a row that finds
    // nothing, where "P" is expected.
    TCallerData d;
    ASSERT_NO_THROW(lookup.LookupCallerCustomer(QString::fromUtf8(c.number), c.addrMode, d));
    EXPECT_EQ(d.CustNo.trimmed(), QString::fromUtf8(c.custNo));
    EXPECT_EQ(d.Kind, QString::fromUtf8(c.kind));
    EXPECT_EQ(d.Addr1, QString::fromUtf8(c.addr1));
    // The info text is empty exactly when no record was found.
    EXPECT_EQ(d.Info.isEmpty(), *c.custNo == 0);
    // The look-up leaves no query: every customer is still there.
    EXPECT_EQ(xbase::visibleCount(lookup.customers().table()), 5u);
    EXPECT_EQ(xbase::visibleCount(lookup.companies().table()), 2u);
  }
}

TEST(CallerLookup, InfoTextsByteForByte) {
  fillMaster();
  CallerLookup lookup(root());
  lookup.setOptions(true, true);
  // The lines are joined by CR LF with none after the last. The empty KVM28 leaves two blanks
  // between the slashes, and 1234567 is shown as 1,234,567.
  const TCallerData p = lookup.lookup("021234567");
  // CP949 of the nine lines, written out by hand.
  const QByteArray expected =
      " \xb0\xfc\xb8\xae\xb9\xf8\xc8\xa3 : 101\r\n"                        // 관리번호
      " \xb0\xed\xb0\xb4\xbc\xba\xb8\xed : \xb1\xe8\xbc\xad\xbf\xef\r\n"   // 고객성명 : 김서울
      " \xb9\xe8\xb4\xde\xc0\xe5\xbc\xd2 : \xc1\xa4\xb9\xae \xbe\xd5\r\n"  // 배달장소 : 정문 앞
      " \xb9\xe8\xb4\xde\xc0\xe5\xbc\xd2 : 2\xc3\xfe\r\n"                  // 배달장소 : 2층
      " \xc0\xfc\xc8\xad\xb9\xf8\xc8\xa3 : 02-123-4567\r\n"                // 전화번호
      " \xc8\xde \xb4\xeb \xc6\xf9 : 010-1111-2222\r\n"                    // 휴 대 폰
      " \xb1\xd7\xbf\xdc\xc0\xfc\xc8\xad : 031-1 /  / 070-3\r\n"           // 그외전화
      " \xc3\xd6\xc1\xbe\xb9\xe6\xb9\xae : 2026.01.02\r\n"                 // 최종방문
      " \xb4\xa9\xc0\xfb\xb1\xdd\xbe\xd7 : 1,234,567";                     // 누적금액
  EXPECT_EQ(xToCP949(p.Info), expected);
  EXPECT_EQ(p.Name, "김서울");
  EXPECT_EQ(p.Addr2, "1번지");

  // Found by 5556666. A company gets five lines with labels of its own, and Addr2 follows the same
  // KVM39 choice as Addr1.
  const TCallerData c = lookup.lookup("0315556666");
  const QByteArray company =
      " \xb0\xfc\xb8\xae\xb9\xf8\xc8\xa3 : C001\r\n"                        // 관리번호
      " \xbe\xf7 \xc3\xbc \xb8\xed : \xc7\xd1\xba\xfb\xbb\xf3\xbb\xe7\r\n"  // 업 체 명 : 한빛상사
      " \xbb\xe7 \xbe\xf7 \xba\xce : \xbf\xb5\xbe\xf7\xba\xce\r\n"          // 사 업 부 : 영업부
      " \xba\xbb\xbb\xe7\xc0\xfc\xc8\xad : 031-555-6666\r\n"                // 본사전화
      " \xc8\xde \xb4\xeb \xc6\xf9 : 010-5555-6666";                        // 휴 대 폰
  EXPECT_EQ(xToCP949(c.Info), company);
  EXPECT_EQ(c.Addr2, "지점2");
}

TEST(CallerLookup, CustomerExistsSearchesTheWholeMasterAndKeepsTheTag) {
  fillMaster();
  CallerLookup lookup(root());
  // A tag chosen here, so that putting back some default order instead of the current one would be
  // noticed.
  lookup.customers().setOrderByName("KVM01");
  const int tag = lookup.customers().order();
  lookup.lookup("0507770000");  // a look-up in between changes nothing
  // The number is accepted padded or trimmed. The kind picks the table, so C001 does not exist as
  // "P" nor 101 as "C".
  EXPECT_TRUE(lookup.CustomerExists("       102", "P"));
  EXPECT_TRUE(lookup.CustomerExists("101", "P"));
  EXPECT_FALSE(lookup.CustomerExists("999", "P"));
  EXPECT_FALSE(lookup.CustomerExists("C001", "P"));
  EXPECT_EQ(lookup.customers().order(), tag);
  const int kvcTag = lookup.companies().order();
  EXPECT_EQ(lookup.companies().orderName().toUpper(), "KVM65");
  EXPECT_TRUE(lookup.CustomerExists("C001", "C"));
  EXPECT_FALSE(lookup.CustomerExists("101", "C"));
  EXPECT_EQ(lookup.companies().order(), kvcTag);
}

TEST(CallerLookup, MemoRoundTripAndRefusedNumbers) {
  prepareRoot();
  CallerLookup lookup(root());
  const QStringList lines{"똠양꿍 두 그릇", "", "햏 끝"};
  // The padded number is trimmed for the file name. Each line, the last included, ends in CR LF,
  // yet loading returns no extra empty line.
  ASSERT_TRUE(lookup.SaveCustomerMemo(lines, "       101", "P"));
  const QString path = root() + "/MEMO/DQM-101.TXT";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), xToCP949("똠양꿍 두 그릇\r\n\r\n햏 끝\r\n"));
  EXPECT_EQ(lookup.LoadCustomerMemo("101", "P"), lines);
  ASSERT_TRUE(lookup.SaveCustomerMemo({"업체"}, "C001", "C"));
  EXPECT_TRUE(QFileInfo::exists(root() + "/MEMO/KVC-C001.TXT"));
  EXPECT_EQ(lookup.LoadCustomerMemo("C001", "C"), QStringList{"업체"});
  EXPECT_TRUE(lookup.LoadCustomerMemo("777", "P").isEmpty());

  // Numbers with path characters, and blank ones, must not become file names. The ok flag tells
  // such a refusal from a memo that is merely empty.
  for (const char* bad : {"1/2", "..", "a\\b", "  "}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(lookup.SaveCustomerMemo(lines, bad, "P"));
    bool ok = true;
    EXPECT_TRUE(lookup.LoadCustomerMemo(bad, "P", &ok).isEmpty());
    EXPECT_FALSE(ok);
  }
  // "1/2" taken literally would have needed a folder DQM-1.
  EXPECT_FALSE(QFileInfo::exists(root() + "/MEMO/DQM-1"));
  // Text CP949 cannot hold is refused with a message; the old file stays.
  RecordingMessages messages;
  // The refusal must come before the file is overwritten, since the old lines are read back below.
  EXPECT_FALSE(lookup.SaveCustomerMemo({"😀"}, "101", "P"));
  EXPECT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(lookup.LoadCustomerMemo("101", "P"), lines);
}

}  // namespace
