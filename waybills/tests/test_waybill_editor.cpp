// The waybill of one order without a window: load, automatic number,
// save with the duplicate questions, rename, and a table held by another PC.
#include <gtest/gtest.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "SongRow.h"
#include "WaybillEditor.h"
#include "WaybillTestSupport.h"
#include "tables/uLibDQ.h"
#include "tables/xFirstStart.h"
#include "text/xClock.h"
#include "text/xText.h"

namespace {

using wtest::root;

class WaybillEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    xLayOutDataRoot(root());
    xDataSet dqm;
    OpenDQMTable(root(), dqm, false);
    ftest::appendRow(dqm, {{"KVM05", "         7"},
                           {"KVM01", "홍길동"},
                           {"DQM11", "행복상회"},
                           {"KVM12", "010-1234-5678"},
                           {"KVM34", "02-555-1234"},
                           {"KVM31", "135-080"},
                           {"KVM32", "서울 강남구 역삼동"},
                           {"KVM33", "123-4"}});
    dqm.close();
    OpenDayTable(root(), day, false, "P250308");
    ftest::appendRow(day,
                     {{"DQD01", "         7"}, {"DQD03", "커피 2잔"}, {"DQD1E", "문 앞에 놓아주세요"}, {"DQD1Q", "1"}});
    day.table().goTop();
    OpenKVSONG(root(), song, true);
    song.setOrderByName("KVSONG11");
  }
  void TearDown() override {
    song.close();
    day.close();
  }

  WaybillEditor editor() {
    WaybillEditor e;
    e.RecordProc = [](xDataSet& d) { return FillSongRecord(d); };
    e.WriteBackProc = [](xDataSet& d, const QString& no, const QString& date) { return StoreWaybillNo(d, no, date); };
    e.SourceTable = &day;
    e.SongTable = &song;
    e.LoadSettings();
    return e;
  }
  // The save as the window runs it: a question answered from `answers`
  // (no when none is left) while the clock moves on a second, and a yes
  // saves again with the new number agreed.
  WaybillEditor::SaveResult save(WaybillEditor& e) {
    WaybillEditor::SaveResult r = e.SaveWaybill();
    if (r != WaybillEditor::SaveResult::AskNewNumber) return r;
    questions << e.message();
    const bool yes = !answers.empty() && answers.front();
    if (!answers.empty()) answers.pop_front();
    clock.advanceMs(1000);
    return yes ? e.SaveWaybill(true) : r;
  }
  int songRows() { return ftest::columnOf(song, "KVSONG11").size(); }

  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(14, 5, 9))};
  ftest::RecordingMessages msgs;
  xDataSet day, song;
  QStringList questions;
  std::deque<bool> answers;
};

TEST_F(WaybillEdit, NewWaybillDefaultsAndSave) {
  WaybillEditor e = editor();
  EXPECT_EQ(e.GroupCaption(), " _ ");
  e.LoadRecord(false);
  EXPECT_EQ(e.Record.Text[2], "250308-14-05-09");
  EXPECT_EQ(e.Record.Text[4], "3500");
  EXPECT_EQ(xPayModeButton(e.Record.Text[6]), 3);  // "미정" ticks "특급"
  EXPECT_EQ(e.Record.Text[33], "_");
  EXPECT_EQ(e.Record.Text[34], "_");
  EXPECT_EQ(e.Record.Text[10], "홍길동");
  EXPECT_EQ(e.Record.Text[23], "커피 2잔");
  EXPECT_TRUE(e.CallerNo.isEmpty());
  e.Record.Text[6] = xPayModeText(1);
  e.Record.Text[4] = "4,000";
  ASSERT_EQ(save(e), WaybillEditor::SaveResult::Saved);
  EXPECT_EQ(day.fieldText("DQD1H"), "250308-14-05-09");
  ASSERT_EQ(songRows(), 1);
  song.close();
  const QStringList rows = wtest::readDbf(root() + "/KVSONG.DBF");
  ASSERT_EQ(rows.size(), 1);
  // Every field of the row (KVSONG01 .. KVSONG58 in table order).
  const QString want =
      "         7|||250308-14-05-09|4000|착불||||||135-080|서울 강남구 역삼동|123-4|010-1234-5678|"
      "02-555-1234|홍길동|행복상회||2025.03.08|커피 2잔||1|_|_||||||||";
  EXPECT_EQ(rows[0].toStdString(), want.toStdString());
}

// Another PC gives the order a waybill, moves it to another customer,
// deletes or cancels it while this PC's waybill window is open: the save
// writes no waybill and leaves the order as that PC wrote it.
TEST_F(WaybillEdit, AnOrderAnotherPcChangedSinceTheWindowLoadedItIsRefused) {
  struct Case {
    const char* name;
    std::function<void(xDataSet&)> write;
    QString waybill;  // the order's waybill number afterwards
    QString message = WaybillEditor::CallerChangedMessage();
  } cases[] = {
      {"another waybill", [](xDataSet& d) { d.setFieldText("DQD1H", "111-222"); }, "111-222"},
      {"another customer", [](xDataSet& d) { d.setFieldText("DQD01", "         8"); }, ""},
      {"deleted", [](xDataSet& d) { d.table().deleteRecord(); }, ""},
      {"cancelled", [](xDataSet& d) { d.setFieldText("DQDK3", "D"); }, "", WaybillEditor::OrderCancelledMessage()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    day.table().goTo(day.table().recCount());  // the case's own order
    xDataSet other;                            // the other PC's handle of the day table
    OpenDayTable(root(), other, false, "P250308");
    other.table().setShowDeleted(true);
    other.table().goTo(day.table().recNo());
    WaybillEditor e = editor();
    e.LoadRecord(false);
    xLockedWrite(other.table(), [&] { c.write(other); });
    EXPECT_EQ(save(e), WaybillEditor::SaveResult::Refused);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_TRUE(msgs.texts.isEmpty()) << "the editor shows nothing";
    EXPECT_EQ(songRows(), 0);
    other.table().goTo(day.table().recNo());
    EXPECT_EQ(other.fieldText("DQD1H"), c.waybill);
    // The next case starts from a fresh order.
    ftest::appendRow(day, {{"DQD01", "         7"}, {"DQD03", "커피 2잔"}, {"DQD1Q", "2"}});
  }
}

TEST_F(WaybillEdit, ReopenShowsTheStoredWaybillAndReloadTakesTheOrders) {
  {
    WaybillEditor e = editor();
    e.LoadRecord(false);
    e.Record.Text[4] = "7000";
    e.Record.Text[6] = "현불";
    e.Record.Text[10] = "다른이름";
    ASSERT_EQ(save(e), WaybillEditor::SaveResult::Saved);
  }
  WaybillEditor e = editor();
  e.LoadRecord(false);
  EXPECT_EQ(e.CallerNo, "250308-14-05-09");
  EXPECT_EQ(e.Record.Text[4], "7000");
  EXPECT_EQ(e.Record.Text[6], "현불");
  EXPECT_EQ(e.Record.Text[10], "다른이름");
  e.LoadRecord(true);
  EXPECT_EQ(e.Record.Text[4], "3500");
  EXPECT_EQ(e.Record.Text[6], "미정");
  EXPECT_EQ(e.Record.Text[10], "홍길동");
}

TEST_F(WaybillEdit, DuplicateNumbers) {
  ftest::appendRow(song, {{"KVSONG11", "12345"}, {"KVSONG32", "서울"}});
  ftest::appendRow(song, {{"KVSONG11", "250308-14-05-09"}, {"KVSONG32", "서울"}});
  // A new waybill on a number in use: No keeps everything as it was.
  {
    WaybillEditor e = editor();
    e.LoadRecord(false);
    answers = {false};
    EXPECT_EQ(save(e), WaybillEditor::SaveResult::AskNewNumber);
    EXPECT_EQ(questions, QStringList{WaybillEditor::NewInUseQuestion()});
    EXPECT_TRUE(questions[0].startsWith("입력하신 송장번호가 이미 존재합니다.\r중복되어서는 안됩니다.!\r\r"));
    EXPECT_EQ(songRows(), 2);
    EXPECT_EQ(day.fieldText("DQD1H"), "");
  }
  // Yes: a new automatic number (the clock moved on).
  questions.clear();
  {
    WaybillEditor e = editor();
    e.LoadRecord(false);
    e.Record.Text[2] = "250308-14-05-09";
    answers = {true};
    EXPECT_EQ(save(e), WaybillEditor::SaveResult::Saved);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(day.fieldText("DQD1H"), WaybillEditor::NewWaybillNo());
    EXPECT_NE(day.fieldText("DQD1H"), "250308-14-05-09");
    EXPECT_EQ(songRows(), 3);
  }
  // Renaming a stored waybill: to "1234" (free while "12345" is stored) renames the row.
  questions.clear();
  {
    WaybillEditor e = editor();
    e.LoadRecord(false);
    e.Record.Text[2] = "1234";
    EXPECT_EQ(save(e), WaybillEditor::SaveResult::Saved);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(day.fieldText("DQD1H"), "1234");
    EXPECT_EQ(ftest::columnOf(song, "KVSONG11"), (QStringList{"1234", "12345", "250308-14-05-09"}));
  }
  // To a number in use: the second question; No writes nothing.
  {
    WaybillEditor e = editor();
    e.LoadRecord(false);
    e.Record.Text[2] = "12345";
    answers = {false};
    EXPECT_EQ(save(e), WaybillEditor::SaveResult::AskNewNumber);
    EXPECT_EQ(questions, QStringList{WaybillEditor::ChangedInUseQuestion()});
    EXPECT_EQ(day.fieldText("DQD1H"), "1234");
  }
}

TEST_F(WaybillEdit, BlankNumberOnSaveGetsAnAutomaticNumber) {
  WaybillEditor e = editor();
  e.LoadRecord(false);
  e.Record.Text[2] = "   ";
  ASSERT_EQ(save(e), WaybillEditor::SaveResult::Saved);
  EXPECT_EQ(day.fieldText("DQD1H"), "250308-14-05-09");
}

TEST_F(WaybillEdit, TableLockedByAnotherProcessLeavesTheOrderAlone) {
  auto holder = std::make_unique<ftest::TableHolder>(song.filePath(), true);
  song.table().setLockTimeoutMs(300);
  WaybillEditor e = editor();
  e.LoadRecord(false);
  EXPECT_THROW(e.SaveWaybill(), std::exception);
  holder.reset();
  EXPECT_TRUE(msgs.texts.isEmpty());
  EXPECT_EQ(day.fieldText("DQD1H"), "");
  EXPECT_EQ(songRows(), 0);
}

TEST_F(WaybillEdit, TwoProcessesSavingTheSameNumberEndWithTwoNumbers) {
  song.close();
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // Another PC: its own tables, its own clock a second later.
    xDataSet own;
    OpenKVSONG(root(), own, true);
    WaybillEditor e;
    e.SongTable = &own;
    xFixedClock later(QDateTime(QDate(2025, 3, 8), QTime(14, 5, 10)));
    e.Record.Text[2] = "250308-14-05-09";
    e.Record.Text[16] = "다른 PC";
    char c = 0;
    (void)!read(go[0], &c, 1);
    WaybillEditor::SaveResult r = e.SaveWaybill();
    if (r == WaybillEditor::SaveResult::AskNewNumber) r = e.SaveWaybill(true);  // the user's yes
    const bool ok = r == WaybillEditor::SaveResult::Saved;
    own.close();
    c = ok ? 'y' : 'n';
    (void)!write(done[1], &c, 1);
    _exit(0);
  }
  OpenKVSONG(root(), song, true);
  WaybillEditor e = editor();
  e.SourceTable = nullptr;
  e.Record.Text[2] = "250308-14-05-09";
  e.Record.Text[16] = "이 PC";
  answers = {true, true, true};
  char c = 'g';
  ASSERT_EQ(write(go[1], &c, 1), 1);
  EXPECT_EQ(save(e), WaybillEditor::SaveResult::Saved);
  ASSERT_EQ(read(done[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  int status = 0;
  waitpid(pid, &status, 0);
  song.table().refresh();
  const QStringList numbers = ftest::columnOf(song, "KVSONG11");
  ASSERT_EQ(numbers.size(), 2);
  EXPECT_NE(numbers[0], numbers[1]);
  EXPECT_TRUE(numbers.contains("250308-14-05-09"));
}

}  // namespace

namespace {

// A typed number that is taken while the automatic number of this second is
// taken too: one question, then the next free automatic number, whatever
// the clock does.
TEST_F(WaybillEdit, TakenTypedAndAutomaticNumbersAskOnceAndTakeTheNextFree) {
  for (const char* n : {"777", "250308-14-05-09", "250308-14-05-10", "250308-14-05-11"})
    ftest::appendRow(song, {{"KVSONG11", n}, {"KVSONG32", "서울"}});
  WaybillEditor e = editor();
  e.LoadRecord(false);
  e.Record.Text[2] = "777";
  ASSERT_EQ(e.SaveWaybill(), WaybillEditor::SaveResult::AskNewNumber);
  questions << e.message();
  ASSERT_EQ(e.SaveWaybill(true), WaybillEditor::SaveResult::Saved);  // the clock stands still
  EXPECT_EQ(questions, QStringList{WaybillEditor::NewInUseQuestion()});
  EXPECT_EQ(day.fieldText("DQD1H"), "250308-14-05-12");
  EXPECT_EQ(songRows(), 5);
}

TEST(WaybillNumbers, NextNumberIsOneSecondOn) {
  EXPECT_EQ(WaybillEditor::NextWaybillNo("250308-14-05-09"), "250308-14-05-10");
  EXPECT_EQ(WaybillEditor::NextWaybillNo("241231-23-59-59"), "250101-00-00-00");
  EXPECT_EQ(WaybillEditor::NextWaybillNo("000228-23-59-59"), "000229-00-00-00");
}

}  // namespace
