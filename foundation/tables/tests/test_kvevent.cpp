// The change log: the writer, the range conditions of the export and the
// viewer's restore.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QAction>
#include <QTableView>
#include <QTest>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "tables/uKVEvent.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "widgets/xEdit.h"
#include "tables/xMark.h"
#include "widgets/xMessageSeam.h"
#include "session/xSession.h"
#include "settings/xSettings.h"
#include "tables/xTableModel.h"

namespace {

// Checks the change log from the writer to the viewer on a real KVEVENT.DBF made afresh for each
// test. Rows go in through WriteEvent under a fixed clock, and the filters of xEventRangeFilter
// are run against them by keysUnder. The viewer tests first write their rows, then close the
// fixture's data set and go on through form.events(), driving the form with keys and clicks. The
// last test takes the range dialog by itself.
class KVEvent : public ::testing::Test {
 protected:
  // The session is cleared first, so a user signed in by an earlier test cannot end up in the
  // rows; the table file must exist before OpenKVEVENT is called.
  void SetUp() override {
    xClearSession();
    root = xServerPath();
    QDir().mkpath(root);
    ASSERT_TRUE(xCreateTable(ev, root + "/KVEVENT.DBF", "KVEVENT"));
    OpenKVEVENT(root, ev, true);
  }
  void TearDown() override {
    ev.close();
    xClearSession();
  }
  // The clock is fixed only for this one write, so the caller's date, at 10:00, lands in the row.
  // The date must read yyyy.MM.dd to parse.
  void row(const char* date, const char* action, const char* key, const char* category = "DQM") {
    xFixedClock clock(QDateTime(QDate::fromString(date, "yyyy.MM.dd"), QTime(10, 0)));
    WriteEvent(category, action, key, QString(), ev);
  }
  // Walks the table under the filter and returns the keys in the order met, without their padding.
  // The filter is taken off again at the end, so the next call starts from the whole table.
  QStringList keysUnder(const QString& filter) {
    xSetFilter(ev, filter);
    QStringList keys;
    for (ev.table().goTop(); !ev.table().eof(); ev.table().skip(1)) keys << ev.fieldText("KVEVENT05").trimmed();
    xSetFilter(ev, QString());
    return keys;
  }

  QString root;
  xDataSet ev;
  // Collects the message texts shown during a test, so a refusal can be compared as text.
  ftest::RecordingMessages rec;
};

}  // namespace

TEST_F(KVEvent, WriterStampsClockUserAndFieldWidths) {
  xSessionInfo s;
  s.signedIn = true;
  s.userID = "MANAGER01";
  s.userName = "관리";
  xSetSession(s);
  {
    // Seconds are set to 59 to show that the time column drops them: 09:05:59 is stored as 09:05,
    // not rounded up.
    xFixedClock clock(QDateTime(QDate(2024, 3, 2), QTime(9, 5, 59)));
    WriteEvent("DQM", "삭제", "      1234", QString(), ev);
    WriteEvent("ALLX", "자동변경", "12345678901", "복구성공", ev);
    WriteEvent("DQM", "삭😀제", "😀12", QString(), ev);
  }
  xbase::Table& t = ev.table();
  ASSERT_EQ(t.recCount(), 3u);
  t.goTo(1);
  // Reads the stored bytes with their padding, so the comparisons below check the field widths
  // too: MANAGER01 comes back with five blanks, 14 bytes in all.
  auto raw = [&](const char* f) { return xFromCP949(QByteArray::fromStdString(t.rawField(t.fieldIndex(f)))); };
  EXPECT_EQ(raw("KVEVENT01"), "2024.03.02");
  EXPECT_EQ(raw("KVEVENT02"), "09:05");
  EXPECT_EQ(raw("KVEVENT03"), "DQM");
  EXPECT_EQ(raw("KVEVENT04"), "삭제");
  EXPECT_EQ(raw("KVEVENT05"), "      1234");
  EXPECT_EQ(raw("KVEVENT06"), "          ");
  EXPECT_EQ(raw("KVEVENT07"), "MANAGER01     ");
  // The writer must let go of the record it wrote.
  EXPECT_FALSE(t.isLocked(1));
  t.goTo(2);
  // Longer texts are cut to the field widths (3, 4, 10 bytes).
  EXPECT_EQ(raw("KVEVENT03"), "ALL");
  // A Hangul syllable takes two bytes in CP949, so four bytes hold the first two of the four
  // syllables, with none cut in half.
  EXPECT_EQ(raw("KVEVENT04"), "자동");
  EXPECT_EQ(raw("KVEVENT05"), "1234567890");
  EXPECT_EQ(raw("KVEVENT06"), "복구성공  ");
  t.goTo(3);
  // What CP949 cannot hold is left out; the rest of the text stays.
  EXPECT_EQ(raw("KVEVENT04"), "삭제");
  EXPECT_EQ(raw("KVEVENT05"), "12        ");
}

TEST_F(KVEvent, UserIdWithoutSignInIsTheLocalDefault) {
  WriteEvent("DQM", "추가", "1", QString(), ev);
  EXPECT_EQ(ev.fieldText("KVEVENT07"), "TOLVEN");
}

TEST_F(KVEvent, RangeConditionsIncludeTheirEnds) {
  // The dates lie on and just outside the ends of the ranges: 01.31 and 03.01 surround February,
  // whose last day is 02.29 in 2024, and 04.01 follows the period's end.
  for (const char* d :
       {"2024.01.31", "2024.02.01", "2024.02.15", "2024.02.29", "2024.03.01", "2024.03.15", "2024.03.31", "2024.04.01"})
    row(d, "삭제", d + 5);  // key "MM.DD"
  EXPECT_EQ(keysUnder(xEventRangeFilter(kScopeDay, "2024.03.15")), QStringList{"03.15"});
  EXPECT_EQ(keysUnder(xEventRangeFilter(kScopeMonth, "2024.02")), (QStringList{"02.01", "02.15", "02.29"}));
  EXPECT_EQ(keysUnder(xEventRangeFilter(kScopePeriod, "2024.03.01", "2024.03.31")),
            (QStringList{"03.01", "03.15", "03.31"}));
  EXPECT_EQ(xEventRangeFilter(kScopeNone, "2024.03.01"), QString());
  // Typed text never becomes syntax.
  EXPECT_TRUE(keysUnder(xEventRangeFilter(kScopeDay, "\" .or. .T. .or. \"")).isEmpty());
}

TEST_F(KVEvent, ViewerRestoresOnlyDeletionsAndRefusesOtherEditions) {
  row("2024.03.01", "삭제", "111");
  row("2024.03.01", "변경", "222");
  row("2024.03.01", "삭제", "333", "CRD");
  row("2024.03.01", "삭제", "444");
  ev.close();

  QStringList calls;
  TFormKVEvent form;
  // Succeeds for key 111 alone, so the two restores below end differently and both result texts
  // can be checked.
  form.OnRestore = [&](const QString& key, const QString& category) {
    calls << category + ":" + key;
    return key == "111";
  };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  xDataSet& t = form.events();
  // Opens on the newest row.
  EXPECT_EQ(t.fieldText("KVEVENT05"), "444");
  EXPECT_TRUE(form.ButtonRestore->isEnabled());

  // Moving the table does not go through the grid, so the model and the buttons are brought up to
  // date by hand.
  auto go = [&](uint32_t recno) {
    t.table().goTo(recno);
    form.model()->syncCurrent();
    form.updateButtons();
  };
  go(2);  // "변경"
  EXPECT_FALSE(form.ButtonRestore->isEnabled());
  QTest::keyClick(&form, Qt::Key_F2);
  EXPECT_TRUE(calls.isEmpty());

  go(3);  // a row of the other edition: refused without the callback
  // The button looks at the action only; the category is checked when the restore is asked for.
  EXPECT_TRUE(form.ButtonRestore->isEnabled());
  QTest::keyClick(&form, Qt::Key_F2);
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_EQ(rec.texts, QStringList{"주차관리에서는 지원되지 않는 기능입니다"});

  go(1);
  QTest::mouseClick(form.ButtonRestore, Qt::LeftButton);
  go(4);
  QTest::keyClick(&form, Qt::Key_F2);
  EXPECT_EQ(calls, (QStringList{"DQM:111", "DQM:444"}));

  auto result = [&](uint32_t recno) {
    t.table().goTo(recno);
    return t.fieldText("KVEVENT06");
  };
  // The callback's answer is written into the row: true for 111, false for 444. Rows 2 and 3 never
  // reached it and stay blank.
  EXPECT_EQ(result(1), "복구성공");
  EXPECT_EQ(result(2), "");
  EXPECT_EQ(result(3), "");
  EXPECT_EQ(result(4), "복구실패");
  // Sorting by the key before.
  form.sortBy("KVEVENT05");
  EXPECT_EQ(t.orderName(), "KVEVENT05");
  QStringList keys;
  for (int r = 0; r < form.model()->rowCount(); ++r) keys << form.model()->index(r, 4).data().toString();
  EXPECT_EQ(keys, (QStringList{"111", "222", "333", "444"}));
  // The Excel export stays disabled until it is plugged in.
  EXPECT_FALSE(form.ActionExport->isEnabled());
  form.close();
}

// The restore button follows the grid's current row however it moves: the
// arrow keys, a mouse click on a row, and back again.
TEST_F(KVEvent, RestoreButtonFollowsKeysAndMouseOnTheGrid) {
  row("2024.03.01", "삭제", "111");
  row("2024.03.01", "변경", "222");
  row("2024.03.01", "추가", "333");
  row("2024.03.01", "삭제", "444");
  row("2024.03.01", "수정", "555");
  ev.close();

  QStringList calls;
  TFormKVEvent form;
  form.OnRestore = [&](const QString& key, const QString& category) {
    calls << category + ":" + key;
    return true;
  };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTableView* grid = form.Grid;
  // Matches the five rows written above, in order; change both together.
  const bool deletion[] = {true, false, false, true, false};

  // Keys: from the top down to the last row.
  QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
  for (int r = 0; r < 5; ++r) {
    if (r > 0) QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(grid->currentIndex().row(), r);
    EXPECT_EQ(form.ButtonRestore->isEnabled(), deletion[r]) << "row " << r << " by key";
  }
  // Mouse: click every row, in a jumbled order.
  for (int r : {3, 1, 0, 4, 2, 3}) {
    // visualRect gives viewport coordinates, so the click goes to the viewport. The list ends on
    // index 3, which leaves key 444 current for the F2 below.
    const QRect cell = grid->visualRect(form.model()->index(r, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(grid->currentIndex().row(), r);
    EXPECT_EQ(form.ButtonRestore->isEnabled(), deletion[r]) << "row " << r << " by mouse";
  }
  // On row 4 (key 444) F2 restores it; on a "변경" row F2 does nothing.
  QTest::keyClick(grid, Qt::Key_F2);
  EXPECT_EQ(calls, QStringList{"DQM:444"});
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(form.model()->index(1, 1)).center());
  QTest::keyClick(grid, Qt::Key_F2);
  EXPECT_EQ(calls, QStringList{"DQM:444"});
  xDataSet& t = form.events();
  // Record numbers count from 1, so record 4 is grid row 3.
  t.table().goTo(4);
  EXPECT_EQ(t.fieldText("KVEVENT06"), "복구성공");
  form.close();
}

TEST_F(KVEvent, ExportRunsOnTheRangeAndRestoresTheView) {
  for (const char* d : {"2024.02.28", "2024.03.01", "2024.03.02"}) row(d, "삭제", d + 5);
  ev.close();
  TFormKVEvent form;
  QStringList exported;
  // The loop does not go to the top itself: it relies on exportRange handing over the data set on
  // the first row of the range.
  form.OnExport = [&](xDataSet& ds) {
    for (; !ds.table().eof(); ds.table().skip(1)) exported << ds.fieldText("KVEVENT05");
  };
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.events().table().goTo(2);
  form.exportRange(kScopeMonth, "2024.03");
  EXPECT_EQ(exported, (QStringList{"03.01", "03.02"}));
  // The export moved through the rows under a filter; afterwards the current record is 2 again and
  // all three rows show.
  EXPECT_EQ(form.events().table().recNo(), 2u);
  EXPECT_EQ(form.model()->rowCount(), 3);
  form.close();
}

TEST_F(KVEvent, RangeDialogStoresTheChosenKind) {
  // Must stand before the dialogs are made, since their starting dates come from it: 15 March
  // gives that day, its month and the first of the month.
  xFixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
  {
    TFormKVScope92 d;
    d.show();
    EXPECT_EQ(d.EditDay->text(), "2024.03.15");
    EXPECT_EQ(d.EditMonth->text(), "2024.03");
    EXPECT_EQ(d.EditFirst->text(), "2024.03.01");
    EXPECT_TRUE(d.EditDay->isVisible());
    EXPECT_FALSE(d.EditMonth->isVisible());
    d.RadioPeriod->setChecked(true);
    EXPECT_TRUE(d.EditFirst->isVisible());
    EXPECT_FALSE(d.EditDay->isVisible());
    QTest::keyClick(&d, Qt::Key_F12);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Kind, kScopePeriod);
    EXPECT_EQ(d.Text1, "2024.03.01");
    // The period's end was never typed; it starts as today.
    EXPECT_EQ(d.Text2, "2024.03.15");
  }
  {
    TFormKVScope92 d;
    d.show();
    // Enter in the day edit moves to the OK button and stores nothing.
    d.EditDay->setFocus();
    QTest::keyClick(d.EditDay, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    // Kind is set only on acceptance, so it still says none here and after the cancel below.
    EXPECT_EQ(d.Kind, kScopeNone);
    QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
    EXPECT_EQ(d.Kind, kScopeNone);
  }
}
