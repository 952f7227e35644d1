// The customer record for the app server, the look-up by key and the memo
// line from the app, on small fixture tables.
#include <QDir>
#include <QFileInfo>

#include "sync/tests/SyncTestSupport.h"
#include "text/xClock.h"
#include "settings/xSettings.h"
#include "sync/uSyncGuest.h"
#include "tables/uLibDQ.h"
#include "tables/xFirstStart.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"

using ftest::appendRow;
using synctest::AppServerTest;

namespace {

// Customer numbers are stored right-aligned in ten places: eight blanks and 42. Look-ups in the
// tables below rely on this padding.
const QString kNo = QStringLiteral("        42");

// Some values carry blanks at the ends or inside. They show which of them the record builder
// removes and which ones the look-up by key leaves in place.
void addCustomer(const QString& number = kNo, const QString& key = QStringLiteral("K0000000000042")) {
  xDataSet ds;
  OpenDQMTable(xServerPath(), ds, false);
  appendRow(ds, {{"KVM00", key},
                 {"KVM05", number},
                 {"KVM01", QStringLiteral("홍길동")},
                 {"DQM11", QStringLiteral(" 단골 손님 ")},
                 {"KVM34", QStringLiteral("02 1234 5678")},
                 {"KVM12", QStringLiteral("010 1234 5678")},
                 {"DQM07", QStringLiteral("서울 중구 1-2")},
                 {"DQM10", QStringLiteral("  회사  ")},
                 {"DQM15", QStringLiteral("2024.03.05")},
                 {"DQM03", QStringLiteral("12300")},
                 {"DQM02", QStringLiteral("7")},
                 {"DQM18", QStringLiteral("0")}});
}

// `count` lines of one order (positions 1..9, A..).
void addOrderLines(const QString& date, const QString& time, const QString& orderNo, int count,
                   const QString& number = kNo) {
  // There are 25 position characters, so count must not exceed 25; beyond that mid() returns an
  // empty position. Line i has the price 1000 * (i + 1), except the first with 18000 and a
  // quantity of 2, and the second carries the mark S.
  static const QString positions = QStringLiteral("123456789ABCDEFGHIJKLMNOP");
  xDataSet ds;
  OpenDQHTable(xServerPath(), ds, false);
  for (int i = 0; i < count; ++i)
    appendRow(ds, {{"DQH01", date},
                   {"DQH02", number},
                   {"DQH03", positions.mid(i, 1)},
                   {"DQH05", i == 0 ? QStringLiteral("후라이드치킨") : QStringLiteral("품목%1").arg(i + 1)},
                   {"DQH06", QString::number(i == 0 ? 2 : 1)},
                   {"DQH07", QString::number(i == 0 ? 18000 : 1000 * (i + 1))},
                   {"DQH08", time},
                   {"DQH09", i == 1 ? QStringLiteral("S") : QString()},
                   {"DQH1Q", orderNo}});
}

// The day table is named after the date of the order, and DQD1Q must equal the DQH1Q of the order
// lines: this number joins the two tables.
void addDayOrder(const QString& dayName, const QString& orderNo) {
  xDataSet ds;
  OpenDayTable(xServerPath(), ds, false, dayName);
  appendRow(ds, {{"DQD1Q", orderNo},
                 {"DQD04", QStringLiteral("18:05")},
                 {"DQD05", QStringLiteral("18:40")},
                 {"DQD07", QStringLiteral(" 김배달 ")},
                 {"DQD10", QStringLiteral("40000")},
                 {"DQD1E", QStringLiteral(" 문 앞에 두세요 ")}});
}

class SyncGuestTest : public ::testing::Test {
 protected:
  void SetUp() override { synctest::makeSyncTables(); }
  // Now is fixed at 09:15 on the day after the latest order in these tests, so SYNC09 and SYNC10
  // can be compared with constants.
  xFixedClock clock{QDateTime(QDate(2024, 3, 6), QTime(9, 15))};
};

}  // namespace

TEST_F(SyncGuestTest, CustomerWithoutHistory) {
  addCustomer();
  // The arguments reappear in the record: the mode as SendMode, the action as SYNC11, the number
  // as SYNC02, and the memo wish as SYNC14 with Y or N.
  const TSyncData d = xBuildGuestSyncData(QStringLiteral("B"), QStringLiteral("R"), kNo, true);
  EXPECT_EQ(d.SYNC01, QStringLiteral("K0000000000042"));
  EXPECT_EQ(d.SYNC02, kNo);
  EXPECT_EQ(d.SYNC03, QStringLiteral("홍길동"));
  EXPECT_EQ(d.SYNC04, QStringLiteral("단골 손님"));
  // Phone numbers lose their inner blanks, while the name, info and address texts are only trimmed
  // at the ends.
  EXPECT_EQ(d.SYNC05, QStringLiteral("0212345678"));
  EXPECT_EQ(d.SYNC06, QStringLiteral("01012345678"));
  EXPECT_EQ(d.SYNC07, QStringLiteral("서울 중구 1-2"));
  EXPECT_EQ(d.SYNC08, QStringLiteral("회사"));
  // This is the fixed clock's day, not the last visit; the last visit from DQM15 is in DATA[0].
  EXPECT_EQ(d.SYNC09, QStringLiteral("2024.03.06"));
  EXPECT_EQ(d.SYNC10, QStringLiteral("09:15"));
  EXPECT_EQ(d.SYNC11, QStringLiteral("R"));
  EXPECT_EQ(d.SYNC12, QStringLiteral("N"));
  // The memo name is built from the number without its padding, so it matches the file name the
  // client looks for.
  EXPECT_EQ(d.SYNC13, QStringLiteral("DQM-42"));
  EXPECT_EQ(d.SYNC14, QStringLiteral("Y"));
  EXPECT_EQ(d.SendMode, QStringLiteral("B"));
  const QStringList heads = {"최근방문일", "누적금액", "이용횟수", "미수금", "주문일자", "배달자명"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.HEAD[size_t(i)], heads[i]);
  // Slots 6 to 19 hold the order lines, with default headings numbered 1 to 14.
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(d.HEAD[size_t(5 + i)], QStringLiteral("주문내역%1").arg(i));
  EXPECT_EQ(d.DATA[0], QStringLiteral("2024.03.05"));
  // Amounts are right-aligned in ten places: 12300 becomes 12,300 with four blanks before it. For
  // DATA[3] only this width is checked.
  EXPECT_EQ(d.DATA[1], QStringLiteral("    12,300"));
  EXPECT_EQ(d.DATA[2], QStringLiteral("         7"));
  EXPECT_EQ(d.DATA[3].size(), 10);
  for (int i = 4; i < 20; ++i) EXPECT_TRUE(d.DATA[size_t(i)].isEmpty()) << i;
}

TEST_F(SyncGuestTest, UnknownCustomerLeavesItsMembersEmpty) {
  // No customer was added. The record is still built, with the headings and the caller's arguments
  // filled in, and amounts are left empty instead of being shown as zero.
  const TSyncData d = xBuildGuestSyncData(QStringLiteral("B"), QStringLiteral("D"), kNo, false);
  EXPECT_TRUE(d.SYNC01.isEmpty());
  EXPECT_TRUE(d.SYNC03.isEmpty());
  EXPECT_TRUE(d.DATA[1].isEmpty());
  EXPECT_EQ(d.SYNC11, QStringLiteral("D"));
  EXPECT_EQ(d.SYNC14, QStringLiteral("N"));
  EXPECT_EQ(d.HEAD[4], QStringLiteral("주문일자"));
}

TEST_F(SyncGuestTest, LastOrderOfThreeLines) {
  addCustomer();
  addOrderLines(QStringLiteral("2024.03.01"), QStringLiteral("12:00"), QStringLiteral("24030100001"), 2);
  addOrderLines(QStringLiteral("2024.03.05"), QStringLiteral("18:05"), QStringLiteral("24030500007"), 3);
  // This order is the latest of all but belongs to customer 43. It would be picked if the search
  // went by time without looking at the number.
  addOrderLines(QStringLiteral("2024.03.05"), QStringLiteral("19:00"), QStringLiteral("24030500009"), 1,
                QStringLiteral("        43"));
  addDayOrder(QStringLiteral("P240305"), QStringLiteral("24030500007"));
  const TSyncData d = xBuildGuestSyncData(QStringLiteral("B"), QStringLiteral("R"), kNo, true);
  EXPECT_EQ(d.HEAD[4], QStringLiteral("2024.03.05"));
  EXPECT_EQ(d.HEAD[5], QStringLiteral("김배달"));
  // Slots 4 and 5 come from the day table: the time DQD04 with the total DQD10, then the time
  // DQD05 with the trimmed note DQD1E.
  EXPECT_EQ(d.DATA[4], QStringLiteral("18:05 40,000"));
  EXPECT_EQ(d.DATA[5], QStringLiteral("18:40 문 앞에 두세요"));
  for (int i = 6; i <= 8; ++i) EXPECT_EQ(d.HEAD[size_t(i)], QStringLiteral("2024.03.05")) << i;
  EXPECT_EQ(d.DATA[6], QStringLiteral("후라이드치킨 18,000 (2)    "));
  // After the quantity follow four places for marks. The S of the second line takes the first of
  // them, which leaves three blanks.
  EXPECT_EQ(d.DATA[7], QStringLiteral("품목2 2,000 (1)S   "));
  EXPECT_EQ(d.DATA[8], QStringLiteral("품목3 3,000 (1)    "));
  for (int i = 9; i < 20; ++i) {
    // Unused slots keep their default heading: slot 9 is the fourth line slot, so its number is 9
    // - 5 = 4.
    EXPECT_EQ(d.HEAD[size_t(i)], QStringLiteral("주문내역%1").arg(i - 5)) << i;
    EXPECT_TRUE(d.DATA[size_t(i)].isEmpty()) << i;
  }
}

TEST_F(SyncGuestTest, TwentyLinesSendFourteen) {
  addCustomer();
  addOrderLines(QStringLiteral("2024.03.05"), QStringLiteral("18:05"), QStringLiteral("24030500007"), 20);
  addDayOrder(QStringLiteral("P240305"), QStringLiteral("24030500007"));
  const TSyncData d = xBuildGuestSyncData(QStringLiteral("B"), QStringLiteral("R"), kNo, true);
  for (int i = 6; i < 20; ++i) EXPECT_FALSE(d.DATA[size_t(i)].isEmpty()) << i;
  EXPECT_EQ(d.DATA[19], QStringLiteral("품목14 14,000 (1)    "));
}

TEST_F(SyncGuestTest, DeletedDayTableSendsTheLinesAndLeavesAnEmptyDayTable) {
  addCustomer();
  addOrderLines(QStringLiteral("2024.03.05"), QStringLiteral("18:05"), QStringLiteral("24030500007"), 2);
  // Makes sure that the day table found at the end was created by the call and not by the set-up.
  ASSERT_FALSE(QFileInfo::exists(xServerPath() + "/DATA/P240305.DBF"));
  const TSyncData d = xBuildGuestSyncData(QStringLiteral("B"), QStringLiteral("R"), kNo, true);
  // Without a row in the day table, slots 4 and 5 keep their default headings and stay empty. The
  // order lines come from another table and are sent all the same, with their date as heading.
  EXPECT_EQ(d.HEAD[4], QStringLiteral("주문일자"));
  EXPECT_EQ(d.HEAD[5], QStringLiteral("배달자명"));
  EXPECT_TRUE(d.DATA[4].isEmpty());
  EXPECT_EQ(d.DATA[6], QStringLiteral("후라이드치킨 18,000 (2)    "));
  EXPECT_EQ(d.HEAD[7], QStringLiteral("2024.03.05"));
  ASSERT_TRUE(QFileInfo::exists(xServerPath() + "/DATA/P240305.DBF"));
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, QStringLiteral("P240305"));
  // Building the record opens the day table, and this creates it when it is missing. A reader
  // therefore changes the data folder, but adds no rows.
  EXPECT_EQ(day.table().recCount(), 0u);
}

TEST_F(SyncGuestTest, BatchModeQueuesTheRecord) {
  addCustomer();
  // This fixture records no messages itself, so the recorder has to be in place before the call.
  ftest::RecordingMessages messages;
  SyncGuestToApp(QStringLiteral("B"), QStringLiteral("R"), kNo, true);
  xDataSet ds;
  OpenKVSYNC(xServerPath(), ds, false);
  ASSERT_EQ(ds.table().recCount(), 1u);
  ds.table().goTop();
  EXPECT_EQ(ds.fieldText(QStringLiteral("SYNC01")), QStringLiteral("K0000000000042"));
  EXPECT_EQ(ds.fieldText(QStringLiteral("SYNC12")), QStringLiteral("N"));
  // The columns count from 1 and the arrays from 0: DATA[1] is stored in DATA02 and HEAD[19] in
  // HEAD20.
  EXPECT_EQ(ds.fieldText(QStringLiteral("DATA02")), QStringLiteral("    12,300"));
  EXPECT_EQ(ds.fieldText(QStringLiteral("HEAD20")), QStringLiteral("주문내역14"));
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(SyncGuestTest, FindGuestBySeqNo) {
  addCustomer();
  // The outputs start with a marker, which shows that a failed look-up leaves the caller's number
  // as it was.
  QString number = "x", name = "x", info = "x", tel = "x", mobile = "x";
  EXPECT_FALSE(FindGuestBySeqNo(QStringLiteral("K0000000000099"), number, name, info, tel, mobile));
  // This key is the beginning of the stored one. A search that accepts partial matches would
  // return the wrong customer here.
  EXPECT_FALSE(FindGuestBySeqNo(QStringLiteral("K00000000000"), number, name, info, tel, mobile));
  EXPECT_FALSE(FindGuestBySeqNo(QStringLiteral(" "), number, name, info, tel, mobile));
  EXPECT_EQ(number, QStringLiteral("x"));
  EXPECT_TRUE(FindGuestBySeqNo(QStringLiteral("K0000000000042"), number, name, info, tel, mobile));
  EXPECT_EQ(number, kNo);
  EXPECT_EQ(name, QStringLiteral("홍길동"));
  // Only trailing blanks are gone; the leading blank and the blanks within the phone numbers stay,
  // unlike in the record built for the server.
  EXPECT_EQ(info, QStringLiteral(" 단골 손님"));
  EXPECT_EQ(tel, QStringLiteral("02 1234 5678"));
  EXPECT_EQ(mobile, QStringLiteral("010 1234 5678"));
}

TEST_F(SyncGuestTest, AddGuestMemoLineTable) {
  addCustomer();
  const QString path = xCustomerMemoPath(QStringLiteral("42"));
  // The new line is p1, p2, a blank and the trimmed text; with both prefixes empty the blank is
  // left out too. It goes to the top of the file, and an existing first line made up of blanks is
  // overwritten instead of being pushed down.
  const struct {
    const char* name;
    QByteArray before;  // empty: no file
    QString p1, p2;
    QByteArray after;
  } cases[] = {
      {"no prefixes", "", "", "", "call back\r\n"},
      {"date prefix only", "", "2024.03.05", "", "2024.03.05 call back\r\n"},
      {"both prefixes", "", "2024.03.05", "앱", xToCP949(QStringLiteral("2024.03.05앱 call back\r\n"))},
      {"blank first line replaced", "   \r\nold\r\n", "", "", "call back\r\nold\r\n"},
      {"text first line pushed down", "old\r\nolder\r\n", "", "", "call back\r\nold\r\nolder\r\n"},
  };
  for (const auto& c : cases) {
    // Each case starts without the file of the one before, otherwise its lines would pile up.
    QFile::remove(path);
    if (!c.before.isEmpty()) ftest::writeFile(path, c.before);
    QString file;
    EXPECT_TRUE(AddGuestMemoLine(QStringLiteral("42"), c.p1, c.p2, QStringLiteral("  call back "), file)) << c.name;
    EXPECT_EQ(file, path) << c.name;
    EXPECT_EQ(ftest::readFile(path), c.after) << c.name;
  }
  // The number as stored finds the same customer.
  QString file;
  EXPECT_TRUE(AddGuestMemoLine(kNo, QString(), QString(), QStringLiteral("again"), file));
  EXPECT_EQ(file, path);
}

TEST_F(SyncGuestTest, AddGuestMemoLineRefusesBlankOrUnknownNumbers) {
  addCustomer();
  // Two blank inputs, a number without a customer, and a text that is no stored number. Each is
  // refused, and the output path stays as the caller set it.
  for (const QString& no : {QString(), QStringLiteral("   "), QStringLiteral("43"), QStringLiteral("../42")}) {
    QString file = QStringLiteral("unchanged");
    EXPECT_FALSE(AddGuestMemoLine(no, QString(), QString(), QStringLiteral("memo"), file)) << no.toStdString();
    EXPECT_EQ(file, QStringLiteral("unchanged"));
  }
  // Not even the folder may appear, so the number has to be checked before anything is created on
  // disk.
  EXPECT_FALSE(QFileInfo::exists(xServerPath() + "/MEMO")) << "no memo file written";
}

// The demo shop of a first start, without the empty tables of the fixture.
class SyncGuestEndToEnd : public AppServerTest {
 protected:
  void SetUp() override {
    // The demo tables are filled before the fixture's own set-up runs. If the fill reports
    // nothing, the fatal check returns from here and the rest of the set-up is skipped.
    ASSERT_GT(xFillDemoData(xServerPath()), 0);
    AppServerTest::SetUp();
  }
};

TEST_F(SyncGuestEndToEnd, RealTimeSendPostsTheMemoAndMarksTheRowSent) {
  // Nine blanks and 1, the stored form; the memo path, the look-up and the customerID with its
  // nine underscores depend on it.
  const QString no = QStringLiteral("         1");  // the first demo customer
  ftest::writeFile(xCustomerMemoPath(no), xToCP949(QStringLiteral("현관 비밀번호 1234\r\n매운맛\r\n")));
  SyncGuestToApp(QStringLiteral("R"), QStringLiteral("R"), no, true);
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(" | ").toStdString();
  const auto reqs = server->requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].path, "/CSlogin");
  EXPECT_EQ(reqs[1].path, "/customerUpdate");
  // Each line is encoded on its own with a literal %0d%0a between them, so the expected line break
  // does not come from the encoder. The break at the end of the file is not sent.
  EXPECT_EQ(reqs[1].formValue("memo"), xFormEncodeCP949(QStringLiteral("현관 비밀번호 1234")).toStdString() + "%0d%0a" +
                                           xFormEncodeCP949(QStringLiteral("매운맛")).toStdString());
  EXPECT_EQ(reqs[1].formValue("customerID"), "_________1");
  EXPECT_EQ(reqs[1].formValue("customerName"), xFormEncodeCP949(QStringLiteral("홍길동")).toStdString());
  xDataSet ds;
  OpenKVSYNC(xServerPath(), ds, false);
  ASSERT_EQ(ds.table().recCount(), 1u);
  ds.table().goTop();
  // The whole path ran in one call: build the record, queue it, log in, post, and mark the same
  // row as sent.
  EXPECT_EQ(ds.fieldText(QStringLiteral("SYNC12")), QStringLiteral("Y"));
}
