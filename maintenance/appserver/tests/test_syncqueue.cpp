// The send queue of the sync console without a window: counts, rows,
// search, and the send, resend and delete loops through the real client
// against a fake app server on 127.0.0.1.
#include "appserver/tests/SyncConsoleFixture.h"

using synccon::ConsoleTest;
using synccon::QueueRow;
using testsupport::HttpReply;

namespace {

// Takes the rows by value, so the vector the caller passes in keeps its own ticks and the changed
// copy comes back. With on = false it makes the "nothing ticked" case for a delete.
std::vector<SyncRow> ticked(std::vector<SyncRow> rows, bool on = true) {
  for (SyncRow& r : rows) r.checked = on;
  return rows;
}

}  // namespace

// The grid and the caption answer different questions. With 13500 waiting rows the fill stops at
// 13000, while the count still reports 13500, so the tab shows the real backlog.
TEST_F(ConsoleTest, CountsCapTheGridAt13000WhileTheCaptionCountsEveryWaitingRow) {
  {
    xDataSet ds;
    OpenKVSYNC(xServerPath(), ds, false);
    xbase::Table& t = ds.table();
    // 13500 is 500 past the cap. The letter goes by i % 3, which gives 4500 rows each of blank,
    // "N" and "x"; a count that took "N" alone would end at 4500.
    for (int i = 0; i < 13500; ++i) {
      t.appendBlank();
      ds.setFieldText("SYNC01", QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0')));
      // Blank, "N" and an unknown letter all still wait.
      ds.setFieldText("SYNC12", i % 3 == 0 ? QString() : i % 3 == 1 ? QStringLiteral("N") : QStringLiteral("x"));
      t.commit();
      t.unlockRecord(t.recNo());
    }
    // Two "Y" rows make the sent count. The third row carries "N" but is marked deleted, so it
    // must not raise the waiting count to 13501.
    ftest::appendRow(ds, {{"SYNC01", "S1"}, {"SYNC12", "Y"}});
    ftest::appendRow(ds, {{"SYNC01", "S2"}, {"SYNC12", "Y"}});
    ftest::appendRow(ds, {{"SYNC01", "GONE"}, {"SYNC12", "N"}}, true);  // marked deleted
    ds.close();
  }
  // Memo rows have their own state letters: "N" and "P" are counted as open and "Y" is not, so
  // three rows give 2.
  synccon::addMemoRows({{"K1", "2024.03.05", "10:00", "N", "a"},
                        {"K2", "2024.03.05", "10:01", "P", "b"},
                        {"K3", "2024.03.05", "10:02", "Y", "c"}});
  const SyncCounts c = console->ShowCounts();
  EXPECT_EQ(c.sent, 2);
  EXPECT_EQ(c.waiting, 13500);
  EXPECT_EQ(c.memos, 2);  // "P" waits for its upload
  EXPECT_EQ(xSyncPageCaption(SyncPage::Waiting, c.waiting), QStringLiteral(" 2.전송대기(13500) "));
  EXPECT_EQ(xSyncPageCaption(SyncPage::Sent, c.sent), QStringLiteral(" 1.전송완료(2) "));

  std::vector<SyncRow> rows;
  SyncCounts filled;
  // The optional third argument brings the counts back from the same call as the rows. They are
  // taken before the cap: 13500 next to 13000 rows.
  console->FillQueue(SyncPage::Waiting, rows, &filled);
  ASSERT_EQ(rows.size(), 13000u);
  EXPECT_EQ(filled.waiting, 13500);
  // Cell 9 holds the queue key and cell 0 the row number counted from 1. The first key is still
  // W000000 and the last number is 13000, so the cap cuts behind the rows already taken and not in
  // front of them.
  EXPECT_EQ(rows.front().cells[9], QStringLiteral("W000000"));
  EXPECT_EQ(rows.back().cells[0], QStringLiteral("13000"));
  // A waiting row arrives ticked and a sent row unticked. Resend and delete go by this tick, so on
  // the sent page nothing is chosen until the user chooses it.
  EXPECT_TRUE(rows.front().checked);
  console->FillQueue(SyncPage::Sent, rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows.front().checked);
  EXPECT_EQ(rows.front().cells[3], QStringLiteral("완료"));
}

// Shows how a queue record becomes cells. The customer number is stored right-aligned in ten
// characters, 7 as nine blanks and "7", and the grid keeps that padding.
TEST_F(ConsoleTest, QueueRowsShowTheirColumnsAndActionWords) {
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(7, 10), QStringLiteral("김철수"), "A", "N", "DQM-7"},
                         {"K2", QStringLiteral("%1").arg(8, 10), QStringLiteral("이영희"), "R", ""},
                         {"K3", QStringLiteral("%1").arg(9, 10), QStringLiteral("박"), "D", "N"},
                         {"K4", QStringLiteral("%1").arg(10, 10), QStringLiteral("최"), "Q", "N"}});
  const std::vector<SyncRow> rows = fill(SyncPage::Waiting);
  ASSERT_EQ(rows.size(), 4u);
  const SyncRow& r = rows[0];
  EXPECT_EQ(r.cells[0], QStringLiteral("    1"));
  EXPECT_EQ(r.cells[1], QStringLiteral("2024.03.05 14:30"));
  EXPECT_EQ(r.cells[3], QStringLiteral("대기"));
  EXPECT_EQ(r.cells[4], QStringLiteral("         7"));
  // Cell 5 joins the name and the customer's info with one blank. The test names just the name
  // here; the info and both phone numbers come from the defaults of addQueueRows.
  EXPECT_EQ(r.cells[5], QStringLiteral("김철수 단골"));
  EXPECT_EQ(r.cells[6], QStringLiteral("0212345678"));
  EXPECT_EQ(r.cells[7], QStringLiteral("01012345678"));
  EXPECT_EQ(r.cells[8], QStringLiteral("DQM-7"));
  EXPECT_EQ(r.cells[9], QStringLiteral("K1"));
  // The words stand in row order: A, R, D, and then "Q", a letter without a word of its own, which
  // falls to the "other" word instead of leaving the cell empty.
  const QString words[] = {QStringLiteral("추가"), QStringLiteral("변경"), QStringLiteral("삭제"),
                           QStringLiteral("기타")};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[size_t(i)].cells[2], words[i]) << i;
}

// Two kinds of search share one edit field: a text with a leading slash is matched as a whole
// customer number, and a plain text is looked for inside the cells.
TEST_F(ConsoleTest, SearchTakesASlashAsANumberAndFindsNothingForAnEmptyText) {
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(1123, 10), QStringLiteral("이영희"), "R", "N"},
                         {"K2", QStringLiteral("%1").arg(123, 10), QStringLiteral("김철수"), "R", "N"},
                         {"K3", QStringLiteral("%1").arg(55, 10), QStringLiteral("김민수"), "R", "N"}});
  const std::vector<SyncRow> rows = fill(SyncPage::Waiting);
  // The blanks around the text and the slash go, and the number is padded to the stored width: "
  // /123 " becomes seven blanks and "123". Without the padding it could not equal the stored
  // number.
  EXPECT_EQ(SyncConsole::SeekText(QStringLiteral(" /123 ")), QStringLiteral("       123"));
  // The search starts at the row given in "from", that row included, and does not wrap round: the
  // name part found at 1 from row 0 is found at 2 from row 2, and from 3, past the last row, the
  // answer is -1. Empty and blank texts also give -1, since they would otherwise be contained in
  // the first row.
  const struct {
    QString text;
    int from, found;
  } cases[] = {
      {QStringLiteral("/123"), 0, 1},  // not the 1123 of the first row
      {QStringLiteral("123"), 0, 0},   // a plain text is contained anywhere
      {QStringLiteral("김"), 0, 1},    // by name
      {QStringLiteral("김"), 2, 2},    // the next one after the current row
      {QStringLiteral("김"), 3, -1},  {QStringLiteral("01012345678"), 0, 0}, {QString(), 0, -1},
      {QStringLiteral("   "), 0, -1}, {QStringLiteral("없는이름"), 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SyncConsole::Seek(rows, SyncPage::Waiting, c.text, c.from), c.found) << c.text.toStdString() << c.from;
}

// The row number belongs to the place in the grid and not to the record, so SortRows has to write
// cell 0 again after it has moved the rows.
TEST_F(ConsoleTest, SortingKeepsTheRowNumbersInOrder) {
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(3, 10), QStringLiteral("다"), "R", "N"},
                         {"K2", QStringLiteral("%1").arg(1, 10), QStringLiteral("가"), "R", "N"},
                         {"K3", QStringLiteral("%1").arg(2, 10), QStringLiteral("나"), "R", "N"}});
  std::vector<SyncRow> rows = fill(SyncPage::Waiting);
  // Ascending by name, the keys come out as K2, K3, K1. The later sort is descending by number, 3,
  // 2, 1, which gives K1, K3, K2.
  SyncConsole::SortRows(rows, 5, false);
  EXPECT_EQ(rows[0].cells[9], QStringLiteral("K2"));
  EXPECT_EQ(rows[2].cells[9], QStringLiteral("K1"));
  EXPECT_EQ(rows[0].cells[0], QStringLiteral("    1"));
  SyncConsole::SortRows(rows, 4, true);
  EXPECT_EQ(rows[0].cells[9], QStringLiteral("K1"));
  EXPECT_EQ(rows[2].cells[0], QStringLiteral("    3"));
}

// ---- send and resend ------------------------------------------------------------------

class ConsoleSendTest : public ConsoleTest {
 protected:
  // Five waiting rows cover the action letters: two R, one each of D and A, and an X that has no
  // request. The base SetUp must run first, since it provides the server and the tables used here.
  void SetUp() override {
    ConsoleTest::SetUp();
    synccon::addQueueRows({{"KR1", QStringLiteral("%1").arg(1, 10), QStringLiteral("일"), "R", "N"},
                           {"KD2", QStringLiteral("%1").arg(2, 10), QStringLiteral("이"), "D", "N"},
                           {"KA3", QStringLiteral("%1").arg(3, 10), QStringLiteral("삼"), "A", "N"},
                           {"KX4", QStringLiteral("%1").arg(4, 10), QStringLiteral("사"), "X", "N"},
                           {"KR5", QStringLiteral("%1").arg(5, 10), QStringLiteral("오"), "R", "N"}});
    // The queued replies are used up in request order for this path alone. The update requests are
    // KR1, KA3 and KR5, so the refusal meets KR5; KD2 goes to another path and KX4 sends nothing,
    // so neither takes a reply.
    server->queue("/customerUpdate", HttpReply::ok(synctest::statusOk()));
    server->queue("/customerUpdate", HttpReply::ok(synctest::statusOk()));
    server->queue("/customerUpdate", HttpReply::ok(status("500", "등록 거부")));
  }
};

TEST_F(ConsoleSendTest, SendPostsUpdatesForRAndADeletesForDAndNothingForOtherLetters) {
  const SyncConsole::Outcome o = console->Send(fill(SyncPage::Waiting), false);
  EXPECT_TRUE(o.ran);
  EXPECT_EQ(progressTitle, QStringLiteral("앱서버 연동작업 전송"));
  // The progress runs over the five rows and not over the requests, so the row that sends nothing
  // counts as a step too.
  EXPECT_EQ(progressMax, 5);
  // One login serves the whole run, and after it come four requests for five rows, in grid order.
  // An "A" row goes to the update path like an "R" row.
  EXPECT_EQ(server->paths(), (std::vector<std::string>{"/CSlogin", "/customerUpdate", "/customerDelete",
                                                       "/customerUpdate", "/customerUpdate"}));
  EXPECT_EQ(formValues("/customerUpdate", "seqNo"), (std::vector<std::string>{"KR1", "KA3", "KR5"}));
  EXPECT_EQ(formValues("/customerDelete", "seqNo"), (std::vector<std::string>{"KD2"}));
  // The first number counts the rows handled, failures included, and the second the failures among
  // them: 5 handled, of which KX4 (no request for its letter) and KR5 (refused) failed. The three
  // good ones are not named as a number.
  EXPECT_EQ(o.message, QStringLiteral("5건을 재전송하였습니다\r2건이 실패하였습니다"));
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
  EXPECT_EQ(synccon::queueState("KR1"), QStringLiteral("Y"));
  EXPECT_EQ(synccon::queueState("KD2"), QStringLiteral("Y"));
  EXPECT_EQ(synccon::queueState("KA3"), QStringLiteral("Y"));
  // A row that was not sent keeps its old letter. Setting "Y" here would move it to the sent page
  // although the server had never heard of it.
  EXPECT_EQ(synccon::queueState("KX4"), QStringLiteral("N"));
  EXPECT_EQ(synccon::queueState("KR5"), QStringLiteral("N"));  // refused: as it was
  // At the refill the sent rows have moved to the sent page.
  std::vector<SyncRow> waiting = fill(SyncPage::Waiting), sent = fill(SyncPage::Sent);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].cells[9], QStringLiteral("KX4"));
  EXPECT_EQ(waiting[1].cells[9], QStringLiteral("KR5"));
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(ConsoleSendTest, ResendSendsOnlyTickedRowsWithTheSameClosingWords) {
  std::vector<SyncRow> rows = fill(SyncPage::Waiting);
  // Four of the five ticks are taken away, so the resend handles one row. The totals are then 1
  // and 0, not 5 and 4: unticked rows are passed over and do not count as failures.
  for (SyncRow& r : rows) r.checked = r.cells[9] == QLatin1String("KR1");
  EXPECT_EQ(console->Send(rows, true).message, QStringLiteral("1건을 재전송하였습니다\r0건이 실패하였습니다"));
  EXPECT_EQ(progressTitle, QStringLiteral("앱서버 연동작업 재전송"));
  EXPECT_EQ(server->paths(), (std::vector<std::string>{"/CSlogin", "/customerUpdate"}));
}

TEST_F(ConsoleSendTest, ACancelAfterTheSecondRowCountsOnlyWhatWasDone) {
  // The scripted progress reports the cancel at step 3, before that row is sent. KR1 and KD2 are
  // done by then and stay done; KA3 causes no request and keeps "N".
  cancelAt = 3;
  EXPECT_EQ(console->Send(fill(SyncPage::Waiting), false).message,
            QStringLiteral("2건을 재전송하였습니다\r0건이 실패하였습니다"));
  EXPECT_EQ(server->paths(), (std::vector<std::string>{"/CSlogin", "/customerUpdate", "/customerDelete"}));
  EXPECT_EQ(synccon::queueState("KA3"), QStringLiteral("N"));
}

TEST_F(ConsoleSendTest, AFailedLoginEndsTheActionWithTheClientsMessage) {
  // The login comes before the first row, so its refusal ends the action with nothing changed, and
  // ran = false tells the caller that no row was tried.
  server->answer("/CSlogin", HttpReply::ok(status("500", "아이디가 없습니다")));
  const SyncConsole::Outcome o = console->Send(fill(SyncPage::Waiting), false);
  EXPECT_FALSE(o.ran);
  EXPECT_EQ(server->paths(), std::vector<std::string>{"/CSlogin"});
  // The client hands on the server's text with its blank taken out, so the expected words differ
  // from the reply above.
  EXPECT_EQ(o.message, QStringLiteral("아이디가없습니다"));
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
  EXPECT_EQ(synccon::queueState("KR1"), QStringLiteral("N"));
}

// Success needs a good HTTP status and a body that is a status object with a good result. The
// "server error" case has a body that says 200 under HTTP status 500 and still counts as failed.
TEST_F(ConsoleTest, AnAnswerThatIsNoStatusObjectCountsAsFailedAndTheRowStays) {
  const struct {
    const char* name;
    HttpReply reply;
  } cases[] = {
      {"html page", HttpReply::ok("<html><body>점검중입니다</body></html>")},
      {"refusal", HttpReply::ok(status("500", "거부"))},
      {"server error", HttpReply::withStatus(500, "{\"result\":\"200\"}")},
      {"silence", HttpReply::silence()},
  };
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(1, 10), QStringLiteral("일"), "R", "N"}});
  // The one row serves all the cases because each of them fails: it stays "N" and the next fill
  // finds it again. If a reply were taken for success, the next turn would start with an empty
  // grid.
  for (const auto& c : cases) {
    server->queue("/customerUpdate", c.reply);
    EXPECT_EQ(console->Send(fill(SyncPage::Waiting), false).message,
              QStringLiteral("1건을 재전송하였습니다\r1건이 실패하였습니다"))
        << c.name;
    EXPECT_EQ(synccon::queueState("K1"), QStringLiteral("N")) << c.name;
  }
}

// ---- delete --------------------------------------------------------------------------------

TEST_F(ConsoleTest, DeletingSentRowsRemovesThemOnlyWhenTheServerAgrees) {
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(1, 10), QStringLiteral("일"), "R", "Y"},
                         {"K2", QStringLiteral("%1").arg(2, 10), QStringLiteral("이"), "R", "Y"},
                         {"K3", QStringLiteral("%1").arg(3, 10), QStringLiteral("삼"), "R", "Y"}});
  // The two replies meet the two ticked rows in order: K1 is accepted and K2 refused.
  server->queue("/customerDelete", HttpReply::ok(synctest::statusOk()));
  server->queue("/customerDelete", HttpReply::ok(status("500", "없는 고객")));
  std::vector<SyncRow> rows = fill(SyncPage::Sent);
  rows[0].checked = rows[1].checked = true;  // the third stays unticked
  // First the question alone: nothing is sent or deleted, not even a login.
  const SyncConsole::Outcome asked = console->Delete(rows, SyncPage::Sent);
  // Deleting takes two calls. Without the third argument the console only hands back the question,
  // and the caller asks the user and calls again with true. The console opens no box of its own,
  // which is why the recorded questions stay empty below.
  EXPECT_FALSE(asked.ran);
  EXPECT_EQ(asked.question,
            QStringLiteral("선택된 자료를 앱서버와 화면에서 동시에 삭제합니다\r확실히 삭제하겠습니까 ?"));
  EXPECT_TRUE(asked.message.isEmpty());
  EXPECT_TRUE(server->paths().empty());
  EXPECT_EQ(synccon::queueState("K1"), QStringLiteral("Y"));

  const SyncConsole::Outcome o = console->Delete(rows, SyncPage::Sent, true);
  EXPECT_TRUE(o.ran);
  EXPECT_TRUE(o.question.isEmpty());
  EXPECT_EQ(progressTitle, QStringLiteral("자료삭제하기"));
  EXPECT_TRUE(messages.questions.isEmpty());
  EXPECT_EQ(formValues("/customerDelete", "seqNo"), (std::vector<std::string>{"K1", "K2"}));
  // Unlike the send, the first number here counts just the successes, so two ticked rows give 1
  // deleted and 1 failed.
  EXPECT_EQ(o.message, QStringLiteral("1건을 삭제하였습니다\r1건이 실패하였습니다"));
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
  EXPECT_EQ(synccon::queueState("K1"), QStringLiteral("<none>"));
  EXPECT_EQ(synccon::queueState("K2"), QStringLiteral("Y"));
  EXPECT_EQ(synccon::queueState("K3"), QStringLiteral("Y"));
  EXPECT_EQ(fill(SyncPage::Sent).size(), 2u);
}

TEST_F(ConsoleTest, DeletingWaitingRowsIsLocalAndCountsKeysThatLeftTheQueue) {
  // K3 has a blank state, which also waits, and so arrives ticked like the others. It is unticked
  // below to show that it is left alone.
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(1, 10), QStringLiteral("일"), "R", "N"},
                         {"K2", QStringLiteral("%1").arg(2, 10), QStringLiteral("이"), "R", "N"},
                         {"K3", QStringLiteral("%1").arg(3, 10), QStringLiteral("삼"), "R", ""}});
  std::vector<SyncRow> rows = fill(SyncPage::Waiting);
  rows[2].checked = false;
  EXPECT_EQ(console->Delete(rows, SyncPage::Waiting, true).message,
            QStringLiteral("2건을 삭제하였습니다\r0건이 실패하였습니다"));
  // The server is logged in to but gets no delete request: a waiting row has not reached it yet,
  // so taking it out of the local queue is enough.
  EXPECT_EQ(server->paths(), std::vector<std::string>{"/CSlogin"});
  EXPECT_EQ(synccon::queueState("K1"), QStringLiteral("<none>"));
  EXPECT_EQ(synccon::queueState("K3"), QString());

  // The same two ticked rows again: their keys have left the queue.
  EXPECT_EQ(console->Delete(rows, SyncPage::Waiting, true).message,
            QStringLiteral("2건을 삭제하였습니다\r0건이 실패하였습니다"));
  // A ticked key that is no longer in the queue counts as deleted, since the wanted end is already
  // there; that gives 2 and 0 a second time. A key whose row still exists but was changed
  // elsewhere is a failure instead.
  EXPECT_EQ(synccon::queueState("K3"), QString());

  // Nothing ticked; and the question alone changes nothing.
  EXPECT_EQ(console->Delete(ticked(fill(SyncPage::Waiting), false), SyncPage::Waiting, true).message,
            QStringLiteral("삭제대상이 없습니다"));
  // K3 is ticked this time, yet without the confirmation the call stops at the question and the
  // row keeps its blank state.
  EXPECT_FALSE(console->Delete(ticked(fill(SyncPage::Waiting)), SyncPage::Waiting).ran);
  EXPECT_EQ(synccon::queueState("K3"), QString());
}

TEST_F(ConsoleTest, WithRightsOnTheActionsNeedDelAndRep) {
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(1, 10), QStringLiteral("일"), "R", "N"}});
  // The sup right is on while rep and del are off, so the refusals below also show that sup does
  // not stand in for either of them.
  ftest::signIn({.add = true, .rep = false, .del = false, .sup = true});
  const std::vector<SyncRow> rows = fill(SyncPage::Waiting);
  // Both kinds of send and applying memos need rep; delete needs del. The first Delete call shows
  // that the right is checked before the question, so a user without it is not asked to confirm
  // something that would then be refused.
  const SyncConsole::Outcome refused[] = {console->Send(rows, false), console->Send(rows, true),
                                          console->Delete(rows, SyncPage::Waiting),
                                          console->Delete(rows, SyncPage::Waiting, true), console->ApplyTicked(rows)};
  const QString expected[] = {xNoRepMessageText(), xNoRepMessageText(), xNoDelMessageText(), xNoDelMessageText(),
                              xNoRepMessageText()};
  for (size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_FALSE(refused[i].ran) << i;
    EXPECT_EQ(refused[i].message, expected[i]) << i;
  }
  // No request at all, not even a login: the rights are checked before the client is used.
  EXPECT_EQ(server->requestCount(), 0u);
  EXPECT_EQ(synccon::queueState("K1"), QStringLiteral("N"));
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

TEST_F(ConsoleTest, AFillOrCountOverADamagedTableAnswersWithTheErrorAndShowsNothing) {
  synccon::addQueueRows({{"K1", QStringLiteral("%1").arg(1, 10), QStringLiteral("일"), "R", "N"}});
  // A good fill comes first, so the error seen later can come only from the overwritten table
  // file.
  ASSERT_EQ(fill(SyncPage::Waiting).size(), 1u);
  EXPECT_TRUE(console->FillError().isEmpty());
  // Another program leaves the queue table as no table at all.
  ftest::writeFile(xJoinPath(xServerPath(), QStringLiteral("KVSYNC.DBF")), QByteArray(40, 'x'));
  std::vector<SyncRow> rows;
  console->FillQueue(SyncPage::Waiting, rows);
  // A failed fill leaves no rows and reports through FillError instead of a message box, so a
  // caller has to ask for the error after filling.
  EXPECT_TRUE(rows.empty());
  const QString error = console->FillError();
  EXPECT_FALSE(error.isEmpty());
  console->ShowCounts();
  // ShowCounts meets the same broken table and leaves the same error text in place.
  EXPECT_EQ(console->FillError(), error);
  // The memo inbox is whole: its fill runs through and forgets the error.
  console->FillMemos(rows);
  // The error belongs to the last fill and is not kept for good. FillMemos reads another table,
  // succeeds and clears it.
  EXPECT_TRUE(console->FillError().isEmpty());
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}
