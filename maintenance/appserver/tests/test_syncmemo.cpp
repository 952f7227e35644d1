// The memo inbox of the sync console without a window: fetch and apply
// through the real client against a fake app server, the memo line's
// prefixes, unknown customers left on the server, a failed upload, a pack between fill and
// apply, and the account and option settings.
#include <sys/stat.h>

#include <QFileInfo>

#include "appserver/tests/SyncConsoleFixture.h"
#include "settings/xIniFile.h"

using synccon::ConsoleTest;
using synccon::MemoRow;
using testsupport::HttpReply;

namespace {

QString memoFolderFile(const QString& name) { return xJoinPath(xServerPath(), QStringLiteral("MEMO/") + name); }

}  // namespace

TEST_F(ConsoleTest, FetchAppliesKnownMemosLeavesUnknownOnesOnTheServerAndRetriesAFailedUpload) {
  synccon::addCustomer("K1", 11, QStringLiteral("홍길동"));
  synccon::addCustomer("K2", 12, QStringLiteral("김민수"));
  synctest::MemoStore store(*server, {{"K1", "a1", "2019-05-20 09:00", QStringLiteral("한줄메모")},
                                      {"K9", "a2", "2019-05-20 09:01", QStringLiteral("모르는 고객")},
                                      {"K2", "a3", "2019-05-20 09:02", QStringLiteral("올리기 실패")},
                                      {"K1", "a4", "2019-05-20 25:00", QStringLiteral("시각이 틀림")}});
  server->queue("/memoUpdaterUpdate", HttpReply::ok("OK"));
  server->queue("/memoUpdaterUpdate", HttpReply::withStatus(500, "down"));

  const SyncConsole::Outcome first = console->FetchMemos();
  EXPECT_TRUE(first.ran);
  // The memos not stored are counted apart; the failed upload is said once
  // in the answer; nothing is shown.
  EXPECT_EQ(first.message, QStringLiteral("2건을 수신하였습니다\r\r") + TSyncComm::NotReceivedText(2) +
                               QStringLiteral("\r\r사이트접속이 안됩니다"));
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
  // The server still holds the memo of the unknown customer and the one
  // with no real time, and nothing else.
  EXPECT_EQ(store.keys(), (std::vector<std::string>{"K9", "K1"}));
  EXPECT_EQ(synccon::memoFileLines(11), QStringList{QStringLiteral("2019.05.20앱 한줄메모")});
  EXPECT_EQ(synccon::memoFileLines(12), QStringList{QStringLiteral("2019.05.20앱 올리기 실패")});
  EXPECT_FALSE(QFileInfo::exists(memoFolderFile("DQM-.TXT")));
  const std::vector<MemoRow> rows = synccon::memoRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].state, QStringLiteral("Y"));
  EXPECT_EQ(rows[0].number, QStringLiteral("        11"));
  EXPECT_EQ(rows[1].state, QStringLiteral("P"));  // in the file, upload owed
  EXPECT_EQ(console->ShowCounts().memos, 1);
  // The server got the whole file of the first customer under its key.
  ASSERT_GE(formValues("/memoUpdaterUpdate", "seqNo").size(), 1u);
  EXPECT_EQ(formValues("/memoUpdaterUpdate", "seqNo")[0], "K1");
  EXPECT_EQ(formValues("/memoUpdaterUpdate", "memo")[0],
            xFormEncodeCP949(QStringLiteral("2019.05.20앱 한줄메모")).toStdString());

  // Once the customer is there, the next fetch takes its memo and posts
  // the pending file again, without a second line.
  synccon::addCustomer("K9", 19, QStringLiteral("이영희"));
  server->clearRequests();
  messages.messages.clear();
  EXPECT_EQ(console->FetchMemos().message, QStringLiteral("2건을 수신하였습니다\r\r") + TSyncComm::NotReceivedText(1));
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
  EXPECT_EQ(store.keys(), std::vector<std::string>{"K1"});
  EXPECT_EQ(formValues("/memoUpdaterUpdate", "seqNo"), (std::vector<std::string>{"K9", "K2"}));
  EXPECT_EQ(synccon::memoFileLines(12), QStringList{QStringLiteral("2019.05.20앱 올리기 실패")});
  EXPECT_EQ(synccon::memoFileLines(19), QStringList{QStringLiteral("2019.05.20앱 모르는 고객")});
}

TEST_F(ConsoleTest, TheMemoLineFollowsTheTwoOptions) {
  const struct {
    bool a1, a2;
    QByteArray before;  // the memo file before (empty: none)
    QStringList after;
  } cases[] = {
      {true, true, {}, {QStringLiteral("2019.05.20앱 한줄메모")}},
      {false, false, {}, {QStringLiteral("한줄메모")}},
      {true, false, "\r\nold\r\n", {QStringLiteral("2019.05.20 한줄메모"), QStringLiteral("old")}},
      {false, true, "old\r\n", {QStringLiteral("앱 한줄메모"), QStringLiteral("old")}},
  };
  int number = 20;
  for (const auto& c : cases) {
    ++number;
    const QString key = QStringLiteral("K%1").arg(number);
    synccon::addCustomer(key, number, QStringLiteral("고객"));
    if (!c.before.isEmpty()) ftest::writeFile(memoFolderFile(QStringLiteral("DQM-%1.TXT").arg(number)), c.before);
    synccon::addMemoRows({{key, "2019.05.20", "09:00", "N", QStringLiteral(" 한줄메모 "), QString()}});
    ASSERT_TRUE(console->SaveOptions(c.a1, c.a2).ran);
    std::vector<SyncRow> rows = fill(SyncPage::Memo);
    for (SyncRow& r : rows) r.checked = r.key == key;
    EXPECT_EQ(console->ApplyTicked(rows).message, QStringLiteral("1건을 반영하였습니다")) << number;
    EXPECT_EQ(synccon::memoFileLines(number), c.after) << number;
  }
  EXPECT_EQ(xIniRead(xVelotaIniPath(), "SET", "A1", ""), QStringLiteral("N"));
  EXPECT_EQ(xIniRead(xVelotaIniPath(), "SET", "A2", ""), QStringLiteral("Y"));
  EXPECT_EQ(progressTitle, QStringLiteral("메모수신 반영하기"));
}

TEST_F(ConsoleTest, AfterAPackBetweenFillAndApplyTheTickedMemoIsTheOneApplied) {
  synccon::addCustomer("K1", 31, QStringLiteral("고객"));
  synccon::addMemoRows({{"K1", "2024.03.01", "09:00", "Y", QStringLiteral("첫째"), QString()},
                        {"K1", "2024.03.02", "09:00", "N", QStringLiteral("둘째"), QString()},
                        {"K1", "2024.03.03", "09:00", "N", QStringLiteral("셋째"), QString()}});
  std::vector<SyncRow> rows = fill(SyncPage::Memo);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].cells[9], QStringLiteral("3"));
  for (SyncRow& r : rows) r.checked = r.text == QStringLiteral("셋째");
  // Another PC's system check: the first memo deleted, the table packed.
  {
    xDataSet ds;
    OpenKVSYME(xServerPath(), ds, false);
    ds.table().goTo(1);
    xLockedWrite(ds.table(), [&] { ds.table().deleteRecord(); });
    ds.close();
    ds.setExclusive(true);
    ds.open();
    ds.table().pack();
    ds.close();
  }
  EXPECT_EQ(console->ApplyTicked(rows).message, QStringLiteral("1건을 반영하였습니다"));
  EXPECT_EQ(synccon::memoFileLines(31), QStringList{QStringLiteral("2024.03.03앱 셋째")});
  const std::vector<MemoRow> after = synccon::memoRows();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].state, QStringLiteral("N"));  // 둘째, now at record 2's old place
  EXPECT_EQ(after[1].state, QStringLiteral("Y"));

  // A ticked memo that is no longer there at all is skipped, not counted.
  {
    xDataSet ds;
    OpenKVSYME(xServerPath(), ds, false);
    ds.table().goTo(2);
    xLockedWrite(ds.table(), [&] { ds.table().deleteRecord(); });
  }
  EXPECT_EQ(console->ApplyTicked(rows).message, QStringLiteral("0건을 반영하였습니다"));
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
  EXPECT_EQ(synccon::memoFileLines(31).size(), 1);
}

TEST_F(ConsoleTest, ApplyLooksTheCustomerUpAgainAndRespectsWhatAnotherPcDid) {
  // The customer was renumbered since the fetch: the memo goes to its number now.
  synccon::addCustomer("K1", 41, QStringLiteral("고객"));
  synccon::addMemoRows({{"K1", "2024.03.01", "09:00", "N", QStringLiteral("번호변경"), QStringLiteral("        99")},
                        {"K1", "2024.03.02", "09:00", "Y", QStringLiteral("이미반영"), QStringLiteral("        41")},
                        {"K1", "2024.03.03", "09:00", "N", QStringLiteral("다른PC"), QStringLiteral("        41")}});
  std::vector<SyncRow> rows = fill(SyncPage::Memo);
  for (SyncRow& r : rows) r.checked = true;
  // Another PC applies the third memo after the fill.
  {
    xDataSet ds;
    OpenKVSYME(xServerPath(), ds, false);
    ds.table().goTo(3);
    xLockedWrite(ds.table(), [&] { ds.setFieldText("SYME12", "Y"); });
  }
  const SyncConsole::Outcome applied = console->ApplyTicked(rows);
  // Bottom up: the applied row ticked again gets its line once more; the
  // one the other PC applied is left alone.
  EXPECT_EQ(synccon::memoFileLines(41),
            (QStringList{QStringLiteral("2024.03.01앱 번호변경"), QStringLiteral("2024.03.02앱 이미반영")}));
  EXPECT_FALSE(QFileInfo::exists(memoFolderFile("DQM-99.TXT")));
  EXPECT_EQ(synccon::memoRows()[0].number, QStringLiteral("        41"));
  EXPECT_EQ(applied.message, QStringLiteral("2건을 반영하였습니다\r1건은 다른 곳에서 먼저 변경되어 그대로 두었습니다"));
}

// ---- settings -----------------------------------------------------------------------------

TEST_F(ConsoleTest, TheAccountIsSavedReadableByItsOwnerOnlyAndTheSharedCopyIsOnlyRead) {
  SyncSettings s = console->Settings;
  EXPECT_EQ(s.A1, QStringLiteral("Y"));
  EXPECT_EQ(s.A2, QStringLiteral("Y"));
  s.ST = "B";
  s.BZ = "222-33-44444";
  s.ID = "SHOP2";
  s.PW = "pw-2";
  ASSERT_TRUE(console->SaveAccount(s).ran);
  EXPECT_EQ(console->Settings.ID, QStringLiteral("SHOP2"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(xVelotaIniPath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A data root on another PC's folder, without a copy, then with one.
  const QString root = xJoinPath(xProgramFolder(), QStringLiteral("server"));
  QDir().mkpath(root);
  SyncConsole other(comm, root);
  other.Settings = console->Settings;
  EXPECT_FALSE(other.LoadSyncSet(true));
  EXPECT_EQ(other.Settings.ID, QStringLiteral("SHOP2"));
  ftest::writeFile(xJoinPath(root, QStringLiteral("LOG/KVVELOTA.INI")), "[SET]\r\nST=R\r\nID=FROMSERVER\r\n");
  ASSERT_TRUE(other.LoadSyncSet(true));
  EXPECT_EQ(other.Settings.ST, QStringLiteral("R"));
  EXPECT_EQ(other.Settings.ID, QStringLiteral("FROMSERVER"));
  EXPECT_EQ(other.Settings.BZ, QStringLiteral("000-00-00000"));                     // missing keys: the defaults
  EXPECT_EQ(xIniRead(xVelotaIniPath(), "SET", "ID", ""), QStringLiteral("SHOP2"));  // nothing saved

  ftest::signIn({.add = true, .rep = true, .del = true, .sup = false});
  s.ID = "NOPE";
  for (const SyncConsole::Outcome& refused : {console->SaveAccount(s), console->SaveOptions(false, false)}) {
    EXPECT_FALSE(refused.ran);
    EXPECT_EQ(refused.message, xNoAdminMessageText());
  }
  EXPECT_EQ(xIniRead(xVelotaIniPath(), "SET", "ID", ""), QStringLiteral("SHOP2"));
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();

  // A settings file that cannot be written: said, and the account not taken as saved.
  ftest::signIn({.add = true, .rep = true, .del = true, .sup = true});
  QFile::remove(xVelotaIniPath());
  ASSERT_TRUE(QDir().mkpath(xVelotaIniPath()));  // a folder where the file belongs
  const SyncConsole::Outcome unwritten = console->SaveOptions(true, true);
  EXPECT_FALSE(unwritten.ran);
  EXPECT_EQ(unwritten.message, QStringLiteral("설정을 저장할 수 없습니다.\r\r") + xVelotaIniPath());
  EXPECT_FALSE(console->SaveAccount(s).ran);
}
