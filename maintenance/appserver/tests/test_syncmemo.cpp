// The memo inbox of the sync console without a window: fetch and apply
// through the real client against a fake app server, the memo line's
// prefixes, unknown customers left on the server, a failed upload, a pack between fill and
// apply, and the account and option settings.
#include <sys/stat.h>

#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "appserver/tests/SyncConsoleFixture.h"
#include "excel/xSheetCheck.h"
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
  EXPECT_EQ(first.message, QStringLiteral("2건을 수신하였습니다\r\r") +
                               xNamedRowsNote(TSyncComm::NotReceivedText(2), comm.NotReceived()) +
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
  const SyncConsole::Outcome second = console->FetchMemos();
  EXPECT_EQ(second.message, QStringLiteral("2건을 수신하였습니다\r\r") +
                                xNamedRowsNote(TSyncComm::NotReceivedText(1), comm.NotReceived()));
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

// ---- the fetch against answers cut or framed in each way ------------------------------

namespace {

// SYME07 and the memo text of the rows of a customer key, in table order.
std::vector<std::pair<QString, QString>> storedMemos(const QString& key) {
  xDataSet ds;
  OpenKVSYME(xServerPath(), ds, false);
  ds.setOrder(0);
  std::vector<std::pair<QString, QString>> out;
  xbase::Table& t = ds.table();
  for (t.goTop(); !t.eof(); t.skip())
    if (ds.fieldText("SYME01") == key)
      out.emplace_back(ds.fieldText("SYME07"), xFromCP949(QByteArray::fromStdString(t.memo("SYME16"))));
  return out;
}

}  // namespace

TEST_F(ConsoleTest, MemoInboxNeverDeletesUnstored) {
  using Framing = HttpReply::Framing;
  using Memo = synctest::MemoStore::Memo;
  const QString longMemo = QStringLiteral("닫힘 둘째 ") + QString(52, QChar(0xB77C));  // 58 characters
  const QString cutText = QStringLiteral("cut");
  const QString noEnd =
      QStringLiteral("앱서버의 응답이 끝까지 왔는지 알 수 없습니다 (길이 표시 없이 연결이 닫혔습니다)");
  const QString broken = QStringLiteral("앱서버의 응답이 도중에 끊겼습니다");
  const struct Case {
    const char* name;
    std::vector<Memo> memos;
    Framing framing;
    bool cut;                        // the answer stops in the middle of the last memo's text
    std::string tail;                // bytes after the list
    int stored;                      // memos that come now
    QString message;                 // the clerk's message (empty: checked by `said`)
    QStringList said;                // pieces of the message
    size_t deletesTaken = SIZE_MAX;  // "/memoDelete" answers 503 from this deletion on
  } cases[] = {
      {"no length, cut",
       {{"A1", "1", "2024-03-05 14:30", QStringLiteral("첫째")}, {"A1", "2", "2024-03-05 14:31", longMemo}},
       Framing::ConnectionClose,
       true,
       "",
       0,
       TSyncComm::MemoFetchFailedText(noEnd, 0),
       {}},
      {"a length, cut",
       {{"B1", "1", "2024-03-05 14:30", QStringLiteral("첫째")}, {"B1", "2", "2024-03-05 14:31", longMemo}},
       Framing::Length,
       true,
       "",
       0,
       TSyncComm::MemoFetchFailedText(broken, 0),
       {}},
      {"chunked, cut",
       {{"C1", "1", "2024-03-05 14:30", QStringLiteral("첫째")}, {"C1", "2", "2024-03-05 14:31", longMemo}},
       Framing::Chunked,
       true,
       "",
       0,
       TSyncComm::MemoFetchFailedText(broken, 0),
       {}},
      {"chunked, whole",
       {{"D1", "1", "2024-03-05 14:30", QStringLiteral("첫째")}, {"D1", "2", "2024-03-05 14:31", longMemo}},
       Framing::Chunked,
       false,
       "",
       2,
       QStringLiteral("2건을 수신하였습니다"),
       {}},
      {"no length, ending with the separator",
       {{"E1", "1", "2024-03-05 14:30", longMemo}},
       Framing::ConnectionClose,
       false,
       "||",
       1,
       QStringLiteral("1건을 수신하였습니다"),
       {}},
      {"two equal memos",
       {{"F1", "7", "2024-03-05 14:30", QStringLiteral("문앞에 두세요")},
        {"F1", "8", "2024-03-05 14:30", QStringLiteral("문앞에 두세요")}},
       Framing::Length,
       false,
       "",
       2,
       QStringLiteral("2건을 수신하였습니다"),
       {}},
      {"a memo holding the separator",
       {{"G1", "1", "2024-03-05 14:30", QStringLiteral("앞부분||뒷부분")},
        {"G1", "2", "2024-03-05 14:31", QStringLiteral("보통 메모")}},
       Framing::Length,
       false,
       "",
       1,
       QString(),
       {QStringLiteral("1건을 수신하였습니다\r\r") + TSyncComm::NotReceivedText(1),
        QStringLiteral("고객고유번호 G1, 메모번호 1, 작성일시 2024-03-05 14:30: 메모에 구분 기호 '||'가 들어 있어")}},
      {"the server refuses the second deletion",
       {{"H1", "1", "2024-03-05 14:30", QStringLiteral("첫째")}, {"H1", "2", "2024-03-05 14:31", longMemo}},
       Framing::Length,
       false,
       "",
       2,
       QString(),
       {QStringLiteral("2건을 수신하였습니다\r\r앱서버에서 받은 메모를 지우지 못하였습니다: "),
        QStringLiteral("이번에 2건을 저장하였습니다. 앱서버에 남은 메모는 다음 수신 때 다시 오지만 두 번 저장되지는 "
                       "않습니다.")},
       1},
  };
  int number = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString key = QString::fromStdString(c.memos.front().key);
    synccon::addCustomer(key, ++number, QStringLiteral("고객"));
    synctest::MemoStore store(*server, c.memos);
    store.setTail(c.tail);
    store.refuseDeletesFrom(c.deletesTaken);
    const std::string list = store.listBytes();
    const size_t cutAt = list.size() - 20;  // inside the long memo's text
    store.shapeAnswers([&](HttpReply& r) {
      r.framing = c.framing;
      if (c.cut) r.cutAfter = cutAt;
    });
    const SyncConsole::Outcome fetched = console->FetchMemos();
    EXPECT_TRUE(fetched.ran);
    if (!c.message.isEmpty()) {
      EXPECT_EQ(fetched.message, c.message);
    }
    for (const QString& piece : c.said) EXPECT_TRUE(fetched.message.contains(piece)) << fetched.message.toStdString();

    // The server's log: every memo it dropped is stored here whole, under
    // its number; those it holds still are the ones not stored, and those
    // whose deletion it refused.
    const auto stored = storedMemos(key);
    EXPECT_EQ(int(stored.size()), c.stored);
    const std::vector<Memo> deleted = store.deleted();
    EXPECT_EQ(int(deleted.size()), std::min<int>(c.stored, int(std::min<size_t>(c.deletesTaken, INT_MAX))));
    for (const Memo& d : deleted)
      EXPECT_NE(std::find(stored.begin(), stored.end(), std::make_pair(QString::fromStdString(d.number), d.text)),
                stored.end())
          << d.number;
    int heldAndStored = 0;
    for (const Memo& h : store.held())
      if (std::find_if(stored.begin(), stored.end(),
                       [&](const auto& s) { return s.first == QString::fromStdString(h.number); }) != stored.end())
        ++heldAndStored;
    EXPECT_EQ(heldAndStored, c.stored - int(deleted.size()));

    // Once the answer comes whole, what was left comes, whole, and nothing twice.
    store.shapeAnswers({});
    store.refuseDeletesFrom(SIZE_MAX);
    console->FetchMemos();
    std::vector<std::pair<QString, QString>> whole;
    size_t withSeparator = 0;
    for (const Memo& m : c.memos) {
      if (m.text.contains(QStringLiteral("||")))
        ++withSeparator;
      else
        whole.emplace_back(QString::fromStdString(m.number), m.text);
    }
    auto after = storedMemos(key);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, whole);
    EXPECT_EQ(store.held().size(), withSeparator);
  }
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("|").toStdString();
}
