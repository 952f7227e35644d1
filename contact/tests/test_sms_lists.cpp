// The recipient line, the group list over a customer table, and the
// dispatcher's hand-over to the configured gateway window.
#include <gtest/gtest.h>

#include <QDir>

#include "foundation/tests/FoundationTestSupport.h"
#include "RecordingGateway.h"
#include "SmsDispatcher.h"
#include "SmsRecipients.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

// DQM.DBF of the test's data root with the given (name, mobile, landline,
// exclusion) rows; KVM05 numbers the rows.
struct Guest {
  QString name, mobile, phone2, exclude;
};

// Gives each test an empty customer table in the data root, opened through one data set that add()
// fills and request() points to.
class SmsListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xCreateTable(ds, xServerPath() + "/DQM.DBF", "DQM"));
    ds.setDatabaseName(xServerPath());
    ds.setTableName("DQM.DBF");
    ds.open();
  }
  void add(const std::vector<Guest>& guests) {
    // Numbering goes on from the rows already there, so a second add() would not repeat a KVM05
    // key.
    int n = int(ds.table().recCount());
    for (const Guest& g : guests)
      ftest::appendRow(ds, {{"KVM05", QString::number(++n)},
                            {"KVM01", g.name},
                            {"KVM27", g.mobile},
                            {"KVM28", g.phone2},
                            {"KVM39", g.exclude}});
  }
  // In mode "A" Name, Phone and the others hold column names, not values. The walk reads those
  // columns from each row of Table.
  TxSMS request(bool phone2 = false) {
    TxSMS r;
    r.Mode = "A";
    r.Table = &ds;
    r.Name = "KVM01";
    r.Phone = "KVM27";
    r.KeyField = "KVM05";
    r.ExcludeField = "KVM39";
    // Without Phone2 there is no column to fall back on, so a row with an unusable first number is
    // skipped.
    if (phone2) r.Phone2 = "KVM28";
    return r;
  }
  xDataSet ds;
};

}  // namespace

TEST(SmsLine, LayoutAndNameFromCharacter26) {
  // The digits are passed without dashes here, so only the first 9 characters are compared: the
  // mark, a row number of five places, and ")" with two blanks.
  const QString line = xSmsRecipientLine(1, ' ', "01012345678", QStringLiteral("홍길동"));
  // The number is laid out before it reaches the line.
  EXPECT_EQ(xSmsRecipientLine(1, ' ', "010-1234-5678", QStringLiteral("홍길동")),
            QStringLiteral(" ") + "    1" + ")  " + "010-1234-5678" + "   " + QStringLiteral("홍길동"));
  // The 9 characters in front and a number field of 16 make 25, so the name starts at character
  // 26. That fixed place is what lets xSmsLineName find it again.
  EXPECT_EQ(xSmsLineName(xSmsRecipientLine(1, ' ', "010-1234-5678", QStringLiteral("홍길동"))),
            QStringLiteral("홍길동"));
  EXPECT_EQ(line.left(9), " " + QString("    1") + ")  ");
  // A number longer than 16 bytes is cut, and the name still starts at 26.
  EXPECT_EQ(xSmsLineName(xSmsRecipientLine(70000, '*', "010-1234-5678-99999", "Kim")), "Kim");
  EXPECT_TRUE(xSmsIsGroupText(xSmsGroupText(3)));
  EXPECT_FALSE(xSmsIsGroupText("010-1234-5678"));
}

TEST(SmsLine, StoredNumbersLaidOutAsTheTextRuleDoes) {
  // xSmsLaidOutNumber works on stored bytes and must agree with the text functions. The samples
  // run through short, exact and overlong digit counts for several prefixes, and through input
  // with blanks, brackets and control characters.
  for (const char* stored : {"",
                             "   ",
                             "tel",
                             "0",
                             "12345678",
                             "123456789",
                             "010123456",
                             "021234567",
                             "0212345678",
                             "02123456789",
                             "0101234567",
                             "01012345678",
                             "010123456789",
                             "0311234567",
                             "03112345678",
                             "031123456789",
                             "0505123456789",
                             " 010-1234-5678 ",
                             "(02)123-4567",
                             "\t0101234\n5678"}) {
    const QString text = QString::fromLatin1(stored);
    EXPECT_EQ(xSmsLaidOutNumber(QByteArray(stored)), xFormatTelNo(xDigitsOnly(xTrim(text)))) << stored;
  }
  // Two-byte text around the digits.
  const QByteArray korean = xToCP949(QStringLiteral("휴대 010-2222-3333"));
  EXPECT_EQ(xSmsLaidOutNumber(korean), "010-2222-3333");
}

TEST_F(SmsListTest, QualifyingRowsNumbersAndExclusions) {
  add({{QStringLiteral("홍길동"), "01012345678", "", ""},
       {"landline", "02-123-4567", "010-5555-6666", ""},  // judged on the landline alone: skipped
       {"empty first", "", "010-7777-8888", ""},          // takes the second column
       {"short first", "123", "0109999 0000", ""},        // fewer than 10: the second column
       {"no digits", "tel", "", ""},                      // "0": skipped
       {"excluded", "010-1111-1111", "", "0"},
       {"blank flag", "010-2222-2222", "", " "},
       {"one flag", "010-3333-3333", "", "1"}});
  TxSMS r = request(true);
  const SmsGroupResult res = xSmsBuildGroupList(r);
  // Eight rows less the landline, the one without digits and the excluded one. Only "0" in KVM39
  // excludes, a blank or "1" does not.
  ASSERT_EQ(r.List.Count(), 5);
  QStringList phones, names, keys;
  for (int i = 1; i <= r.List.Count(); ++i) {
    phones << r.List.Item(i).Phone;
    names << r.List.Item(i).Name.trimmed();
    keys << r.List.Item(i).Key.trimmed();
  }
  EXPECT_EQ(phones, QStringList({"010-1234-5678", "010-7777-8888", "010-9999-0000", "010-2222-2222", "010-3333-3333"}));
  EXPECT_EQ(names, QStringList({QStringLiteral("홍길동"), "empty first", "short first", "blank flag", "one flag"}));
  // The keys are the KVM05 numbers, so the gaps at 2, 5 and 6 show which rows were left out.
  EXPECT_EQ(keys, QStringList({"1", "3", "4", "7", "8"}));
  // Fixed-width names keep their blanks; the line shows the name from 26.
  EXPECT_EQ(r.List.Item(1).Name.size(), 12 - 3);  // 12 bytes of KVM01, 홍길동 takes 6
  EXPECT_EQ(res.lines.first(), xSmsRecipientLine(1, ' ', "010-1234-5678", r.List.Item(1).Name));
  // Without Phone2 the empty and short first columns are skipped.
  TxSMS plain = request(false);
  xSmsBuildGroupList(plain);
  // The rows that remain are 1, 7 and 8.
  EXPECT_EQ(plain.List.Count(), 3);
  // The table stays on its last row.
  EXPECT_EQ(ds.table().recNo(), 8u);
}

TEST_F(SmsListTest, DuplicatesFollowTheFirstMatch) {
  add({{"a", "010-1234-5678", "", ""},
       {"b", "01012345678", "", ""},
       {"c", "010 1234 5678", "", ""},
       {"d", "010-9999-0000", "", ""},
       {"e", "0109999-0000", "", ""}});
  TxSMS r = request();
  const SmsGroupResult res = xSmsBuildGroupList(r);
  QString marks;
  for (int i = 1; i <= r.List.Count(); ++i) marks += r.List.Item(i).Mark;
  // Numbers are compared after layout, so the three spellings of a, b and c are one number. The
  // first of each stays unmarked and the later ones get '*', which makes 3 duplicates.
  EXPECT_EQ(marks, " ** *");
  EXPECT_EQ(r.List.DupCount, 3);
  // res.lines counts from 0, so index 1 is the line of recipient 2.
  EXPECT_TRUE(res.lines[1].startsWith("*    2)  "));
}

TEST_F(SmsListTest, FilteredTableGivesOnlyItsVisibleRows) {
  std::vector<Guest> ten;
  for (int i = 0; i < 10; ++i) ten.push_back({QString("g%1").arg(i), QString("0101234%1").arg(1000 + i), "", ""});
  add(ten);
  // The filter leaves records 3, 6 and 9. Names start at g0, so the first visible one is g2.
  ds.table().setFilter([](const xbase::RecordView& v) { return v.recno % 3 == 0; });
  TxSMS r = request();
  xSmsBuildGroupList(r);
  EXPECT_EQ(r.List.Count(), 3);
  EXPECT_EQ(r.List.Item(1).Name.trimmed(), "g2");
}

TEST_F(SmsListTest, CancelKeepsWhatWasGathered) {
  add({{"a", "010-1111-1111", "", ""}, {"b", "010-2222-2222", "", ""}, {"c", "010-3333-3333", "", ""}});
  TxSMS r = request();
  // The callback is asked before a row is taken: false at row 3 leaves two recipients. The list
  // gathered so far stays in the request, and only the cancelled flag tells that it is incomplete.
  const SmsGroupResult res = xSmsBuildGroupList(r, [](int row, int max) {
    EXPECT_EQ(max, 3);
    return row < 3;
  });
  EXPECT_TRUE(res.cancelled);
  EXPECT_EQ(r.List.Count(), 2);
}

TEST_F(SmsListTest, WalkStopsPastTheCapacityAndTellsTheUser) {
  xbase::Table& t = ds.table();
  const int rows = 70010;
  for (int i = 0; i < rows; ++i) {
    t.appendBlank();
    // Each number is different and has 11 digits, so every row qualifies and the capacity is the
    // only thing that can stop the walk.
    t.replace("KVM27", QString("010%1").arg(10000000 + i).toStdString());
    t.replace("KVM01", "n");
    t.commit();
    t.unlockRecord(t.recNo());
  }
  // Taken after the last write, so the same value at the end proves that building the list changed
  // nothing in the table.
  const uint32_t counter = t.changeCounter();
  RecordingGateway gw;
  ftest::RecordingMessages messages;
  TxSMS r = request();
  SmsDispatcher::BuildGroupList(gw, "5", r, nullptr);
  EXPECT_EQ(gw.List.Count(), 69999);
  EXPECT_EQ(gw.Lines.size(), 69999);
  EXPECT_EQ(gw.Recipient, QStringLiteral("단체발송(69999)"));
  // The message comes once, although more than one row was left over.
  EXPECT_EQ(messages.messages, QStringList({xSmsListFullText()}));
  EXPECT_EQ(t.recCount(), uint32_t(rows));
  EXPECT_EQ(t.changeCounter(), counter);
}

// ---- the dispatcher ------------------------------------------------------------

namespace {

// Registers five recording windows as gateways and sends real requests through the dispatcher. The
// ini decides which window should get each request.
class SmsDispatchTest : public SmsListTest {
 protected:
  void SetUp() override {
    // The base class has to run first, because it creates and opens the table that request()
    // refers to.
    SmsListTest::SetUp();
    xEnsureLogFolder();
    for (const char* n : {"1", "2", "3", "4", "5"}) {
      // Gateways "1" and "2" share window 0, the others use their number less one, so "3" is
      // window 2. Window 1 is never registered.
      RecordingGateway* gw = (QString(n) == "2") ? &windows[0] : &windows[QString(n).toInt() - 1];
      // The callback keeps a pointer into this fixture, so TearDown must clear the registry before
      // the windows are gone.
      xRegisterSmsGateway(n, [gw](QWidget*) { return gw; });
    }
    SmsDispatcher::Register();
  }
  void TearDown() override {
    xClearSmsGateways();
    xClearScreenRegistry();
  }
  void setIni(const QString& key, const QString& value) {
    ASSERT_TRUE(xIniWrite(xLogFile("KVUSER.INI"), "SMS", key, value));
  }
  // Which window got a request: its index, -1 for none.
  int sendTo(TxSMS& r) {
    // Old calls are cleared first, so the index returned belongs to this request. Send() has to
    // return true even when no window gets it.
    for (auto& w : windows) w.Calls.clear();
    EXPECT_TRUE(r.Send());
    for (int i = 0; i < 5; ++i)
      if (!windows[i].Calls.isEmpty()) return i;
    return -1;
  }
  RecordingGateway windows[5];  // Surem ("1" and "2"), -, Namoo, MSoft, Mesora
};

}  // namespace

TEST_F(SmsDispatchTest, GatewayTable) {
  add({{"a", "010-1111-1111", "", ""}, {"b", "010-2222-2222", "", ""}});
  TxSMS one;
  one.Mode = "N";
  EXPECT_EQ(sendTo(one), 4);  // no SMS key: "5"
  struct Case {
    const char* number;
    int window;
    int width;
    // "1" and "2" open the same window, and only the account tells them apart. A width of 0 means
    // that the window kept its own.
    const char* account;
  } cases[] = {{"1", 0, 0, "1"}, {"2", 0, 0, "2"}, {"3", 2, 563, ""}, {"4", 3, 558, ""},
               {"5", 4, 0, ""},  {"0", -1, 0, ""}, {"7", -1, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    for (auto& w : windows) w.reset();
    setIni("SMS", c.number);
    TxSMS r = request();
    EXPECT_EQ(sendTo(r), c.window);
    // For -1 there is no window to look at, and using it as an index would read outside the array.
    if (c.window < 0) continue;
    EXPECT_EQ(windows[c.window].Width, c.width);
    EXPECT_EQ(windows[c.window].Account, QString(c.account));
    EXPECT_EQ(windows[c.window].GroupFlag, QString(c.number) == "3");
    EXPECT_EQ(windows[c.window].Recipient, QStringLiteral("단체발송(2)"));
  }
  // No LOG folder: nothing is shown, and Send is still true.
  QDir(xLogFolder()).removeRecursively();
  TxSMS r;
  r.Mode = "N";
  EXPECT_EQ(sendTo(r), -1);
}

TEST_F(SmsDispatchTest, UnregisteredWindowShowsNothing) {
  // An empty callback takes the place of the one from SetUp, so number "4" is configured but leads
  // to no window.
  xRegisterSmsGateway("4", {});
  setIni("SMS", "4");
  TxSMS r;
  r.Mode = "N";
  EXPECT_EQ(sendTo(r), -1);
}

TEST_F(SmsDispatchTest, DefaultSender) {
  setIni("SMS", "5");
  RecordingGateway& gw = windows[4];
  TxSMS r;
  r.Mode = "N";
  setIni("OKTele", "Y");
  r.Send();
  // With OKTele on and no UserTele stored, the sender falls back to "0".
  EXPECT_EQ(gw.Sender, "0");
  setIni("UserTele", "02-123-4567");
  r.Send();
  // The same request is sent again and now picks up the stored number, so the earlier default was
  // not written back into r.Sender.
  EXPECT_EQ(gw.Sender, "02-123-4567");
  r.Sender = "031-555-6666";
  r.Send();
  EXPECT_EQ(gw.Sender, "031-555-6666");
  // A blank sender counts as none. With OKTele off there is no default either, so the window's
  // field ends up empty.
  r.Sender = " ";
  setIni("OKTele", "N");
  r.Send();
  EXPECT_EQ(gw.Sender, "");
}

TEST_F(SmsDispatchTest, ModesAndAutoSend) {
  add({{"a", "010-1111-1111", "", ""}, {"b", "010-2222-2222", "", ""}, {"c", "010-3333-3333", "", ""}});
  RecordingGateway& gw = windows[4];
  // A list the window holds from before.
  gw.List.Add({"k", "010-0000-0000", "old", "", ' '});
  gw.Lines = QStringList({"old line"});
  TxSMS p;
  // In mode "P" the fields hold the values themselves, for one person, and no table is read.
  p.Mode = "P";
  p.Name = QStringLiteral("홍길동");
  p.Phone = " 010-1234-5678 ";
  p.Message = "hello";
  p.AutoSend = true;
  EXPECT_EQ(sendTo(p), 4);
  // The window is shown before the automatic send starts.
  EXPECT_EQ(gw.Calls, QStringList({"show", "auto"}));
  EXPECT_EQ(gw.Recipient, "010-1234-5678");
  EXPECT_EQ(gw.Message, "hello");
  ASSERT_EQ(gw.Lines.size(), 1);
  EXPECT_EQ(xSmsLineName(gw.Lines[0]), QStringLiteral("홍길동"));
  ASSERT_EQ(gw.List.Count(), 1);  // mode "P" leaves the window's own list
  EXPECT_EQ(gw.List.Item(1).Name, "old");

  // Mode "A" replaces the old entry, and the group text and lines now match the new list of 3.
  TxSMS a = request();
  EXPECT_EQ(sendTo(a), 4);
  EXPECT_EQ(gw.Calls, QStringList({"show"}));
  EXPECT_EQ(gw.Recipient, QStringLiteral("단체발송(3)"));
  EXPECT_EQ(gw.List.Count(), 3);
  EXPECT_EQ(gw.Lines.size(), 3);

  // Mode "N" empties the recipient and the visible lines but leaves the list behind them, as the
  // count of 3 shows.
  TxSMS n;
  n.Mode = "N";
  sendTo(n);
  EXPECT_EQ(gw.Recipient, "");
  EXPECT_TRUE(gw.Lines.isEmpty());
  EXPECT_EQ(gw.List.Count(), 3);
  // ShowGatewayForm shows the window as it is.
  gw.Calls.clear();
  // Shows the window without a request, so the list from the mode "A" send is still there.
  EXPECT_TRUE(TxSMS::ShowGatewayForm());
  EXPECT_EQ(gw.Calls, QStringList({"show"}));
  EXPECT_EQ(gw.List.Count(), 3);
}
