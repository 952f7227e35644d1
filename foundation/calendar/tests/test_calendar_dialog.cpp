// The calendar dialog driven by keys, spinners and clicks, and xCalendarSelect.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "calendar/uKVCalendar.h"
#include "text/xClock.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"

namespace {

// A calendar shown on screen with the clock fixed at 10:00 on the given day. The clock is declared
// before the form because members are built in that order: the form must find the fixed time when
// it is constructed, and must be destroyed first.
struct ShownCalendar {
  explicit ShownCalendar(const QDate& today) : clock(QDateTime(today, QTime(10, 0))) {
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  xFixedClock clock;
  TFormKVCalendar form;

  QString shown() const { return form.LabelDate->text(); }
  // Cells are counted from 1 in these tests, while the array starts at 0: cell(12) is
  // StaticText[11].
  TCalendarDayCell* cell(int n) const { return form.StaticText[static_cast<size_t>(n - 1)]; }
};

}  // namespace

TEST(CalendarDialog, OpensAtTodayWithItsLabels) {
  ShownCalendar c(QDate(2013, 4, 11));
  EXPECT_EQ(c.form.windowTitle(), " 달력");
  EXPECT_TRUE(c.form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(xIsFixedSize(&c.form));
  EXPECT_EQ(c.shown(), "2013.04.11");
  EXPECT_EQ(c.form.AdvSpinEditYYYY->text(), "2013");
  EXPECT_EQ(c.form.AdvSpinEditMM->text(), "04");
  // The year shown is the Gregorian one plus 2333: 2013 + 2333 = 4346.
  EXPECT_EQ(c.form.LabelUmDay->text(), "4346년 03월 02일 (평달)");
  EXPECT_EQ(c.form.LabelKanJi->text(), "계사(癸巳)년 / 뱀  ");
  EXPECT_EQ(c.form.AdvSmoothButtonOK->text(), "    선택[F12]");
  EXPECT_EQ(c.form.AdvSmoothButtonCancel->text(), "    취소[Esc]");
  // April 2013 starts on a Monday: 11 April is cell 12, yellow; the Sunday
  // column is red, the Saturday column blue.
  EXPECT_EQ(c.cell(2)->text(), "1");
  EXPECT_EQ(c.cell(12)->text(), "11");
  EXPECT_EQ(c.cell(12)->palette().color(QPalette::Window), QColor(Qt::yellow));
  EXPECT_EQ(c.cell(13)->palette().color(QPalette::Window), QColor(Qt::white));
  // In this month cell n holds day n - 1, so cell 8 is Sunday the 7th, cell 14 Saturday the 13th
  // and cell 10 Tuesday the 9th.
  EXPECT_EQ(c.cell(8)->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(c.cell(14)->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_EQ(c.cell(10)->palette().color(QPalette::WindowText), QColor(Qt::black));
  EXPECT_FALSE(c.cell(1)->isEnabled());  // 31 March
  // the default position, and the one written on closing: the client
  // area's corner, which brings the window back where it was left
  EXPECT_EQ(c.form.geometry().topLeft(), QPoint(12, 120));
  c.form.move(40, 150);
  // move() places the window frame, while the file stores the client area's corner. It is
  // therefore read back after the move and before the dialog closes.
  const QPoint client = c.form.geometry().topLeft();
  QTest::keyClick(&c.form, Qt::Key_Escape);
  xIniFile ini(xLogFile("KVPOSITION.INI"));
  EXPECT_EQ(ini.value("xCalendar", "TOP", ""), QString::number(client.y()));
  EXPECT_EQ(ini.value("xCalendar", "LEFT", ""), QString::number(client.x()));

  // A second dialog reads the position just written and must come up with its frame at the point
  // the first was moved to.
  ShownCalendar again(QDate(2013, 4, 11));
  const QString shot = QString::fromStdString(odtest::artefactDir()) + "/calendar-20130411.png";
  EXPECT_TRUE(again.form.grab().save(shot));
  EXPECT_EQ(again.form.pos(), QPoint(40, 150));
}

TEST(CalendarDialog, MonthSpinnerKeepsTheDayInTheMonthAndWrapsTheYear) {
  ShownCalendar c(QDate(2025, 3, 31));
  c.form.AdvSpinEditMM->stepUp();
  EXPECT_EQ(c.shown(), "2025.04.30");
  c.form.AdvSpinEditMM->stepDown();
  EXPECT_EQ(c.shown(), "2025.03.30");  // the day stays lowered

  // Stepping up from 12 has to carry into the year: 2025.12 becomes 2026.01, with both spinners
  // following. Stepping down from 01 takes the same way back, and the 15th fits both months, so
  // the day stays.
  ShownCalendar dec(QDate(2025, 12, 15));
  dec.form.AdvSpinEditMM->stepUp();
  EXPECT_EQ(dec.shown(), "2026.01.15");
  EXPECT_EQ(dec.form.AdvSpinEditYYYY->value(), 2026);
  EXPECT_EQ(dec.form.AdvSpinEditMM->text(), "01");
  dec.form.AdvSpinEditMM->stepDown();
  EXPECT_EQ(dec.shown(), "2025.12.15");
  EXPECT_EQ(dec.form.AdvSpinEditYYYY->value(), 2025);
  EXPECT_EQ(dec.form.AdvSpinEditMM->value(), 12);
}

// 2025 has no 29 February, so the day drops to the 28th; the month must not run over into March.
TEST(CalendarDialog, YearSpinnerLowersTheLeapDay) {
  ShownCalendar c(QDate(2024, 2, 29));
  c.form.AdvSpinEditYYYY->stepUp();
  EXPECT_EQ(c.shown(), "2025.02.28");
  EXPECT_EQ(c.form.AdvSpinEditMM->value(), 2);
}

// 1 September 2024 is a Sunday, yet it goes to cell 8 and not cell 1: the first row is filled with
// the week before. Day d is then in cell d + 7, so cell 9 is the 2nd.
TEST(CalendarDialog, MonthStartingOnASundayShowsTheLastWeekBeforeIt) {
  ShownCalendar c(QDate(2024, 9, 10));
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(c.cell(n)->text(), QString::number(24 + n)) << n;  // 25 .. 31 August
    EXPECT_FALSE(c.cell(n)->isEnabled()) << n;
  }
  EXPECT_EQ(c.cell(8)->text(), "1");
  EXPECT_TRUE(c.cell(8)->isEnabled());
  // a click on a disabled cell changes nothing
  QTest::mouseClick(c.cell(3), Qt::LeftButton);
  EXPECT_EQ(c.shown(), "2024.09.10");
  // a click on a day of the month makes it the current day
  QTest::mouseClick(c.cell(9), Qt::LeftButton);
  EXPECT_EQ(c.shown(), "2024.09.02");
  EXPECT_EQ(c.cell(9)->palette().color(QPalette::Window), QColor(Qt::yellow));
}

TEST(CalendarDialog, ArrowKeysMoveTheDayAndTheSpinners) {
  ShownCalendar c(QDate(2025, 3, 31));
  c.form.AdvSpinEditMM->setFocus();  // the spinner would take Up/Down itself
  struct Step {
    Qt::Key key;
    const char* want;
  };
  // Each step starts from the date the previous one left. Up and Down move by a week, Left and
  // Right by a day: 31 March plus 7 is 7 April, and the last Up goes from 31 to 24 March.
  const Step steps[] = {{Qt::Key_Down, "2025.04.07"},
                        {Qt::Key_Up, "2025.03.31"},
                        {Qt::Key_Right, "2025.04.01"},
                        {Qt::Key_Left, "2025.03.31"},
                        {Qt::Key_Up, "2025.03.24"}};
  for (const Step& s : steps) {
    // The key goes to the widget with the focus, as from a real keyboard, to prove that the
    // spinner doesn't keep it. The form is the fallback when no widget has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &c.form, s.key);
    EXPECT_EQ(c.shown(), s.want);
  }
  QTest::keyClick(&c.form, Qt::Key_Down);
  QTest::keyClick(&c.form, Qt::Key_Down);
  EXPECT_EQ(c.shown(), "2025.04.07");
  EXPECT_EQ(c.form.AdvSpinEditYYYY->value(), 2025);
  EXPECT_EQ(c.form.AdvSpinEditMM->value(), 4);
  // The array counts from 0 with Sunday first: Tuesday 1 April is index 2, so 7 April is index 2 +
  // 6 = 8.
  EXPECT_TRUE(c.form.shownMonth().cells[8].current);  // April 2025 starts on a Tuesday
}

// The labels still have text on 30 December 2100. Two days on, the date is 1 January 2101: the
// calendar itself goes on, and only the labels turn empty.
TEST(CalendarDialog, OutsideTheLunarRangeTheLabelsAreEmpty) {
  ShownCalendar c(QDate(2100, 12, 30));
  EXPECT_FALSE(c.form.LabelUmDay->text().isEmpty());
  QTest::keyClick(&c.form, Qt::Key_Right);
  QTest::keyClick(&c.form, Qt::Key_Right);
  EXPECT_EQ(c.shown(), "2101.01.01");
  EXPECT_EQ(c.form.AdvSpinEditYYYY->value(), 2101);
  EXPECT_EQ(c.form.LabelUmDay->text(), "");
  EXPECT_EQ(c.form.LabelKanJi->text(), "");
}

// The result tells whether the day was chosen, but the date is handed back either way: Right and
// then Escape returns false with 2025.04.01.
TEST(CalendarSelect, AnswersTheDayShown) {
  xFixedClock clock(QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
  struct Case {
    std::function<void(TFormKVCalendar*)> work;
    bool ok;
    const char* date;
  };
  // In the double-click case 1 March 2025 is a Saturday at index 6, so StaticText[9] is the 4th.
  const Case cases[] = {
      {[](TFormKVCalendar* d) {
         QTest::keyClick(d, Qt::Key_Right);
         QTest::keyClick(d, Qt::Key_Escape);
       },
       false, "2025.04.01"},
      {[](TFormKVCalendar* d) {
         QTest::keyClick(d, Qt::Key_Left);
         QTest::keyClick(d, Qt::Key_F12);
       },
       true, "2025.03.30"},
      {[](TFormKVCalendar* d) { QTest::keyClick(d, Qt::Key_Return); }, true, "2025.03.31"},
      {[](TFormKVCalendar* d) { QTest::mouseDClick(d->StaticText[9], Qt::LeftButton); }, true, "2025.03.04"},
      {[](TFormKVCalendar* d) { d->AdvSmoothButtonCancel->click(); }, false, "2025.03.31"},
  };
  for (const Case& c : cases) {
    // The work is handed over first because xCalendarSelect returns only once the dialog has
    // closed.
    ftest::whenModal<TFormKVCalendar>(c.work);
    // A start value far from each expected date shows that the text is overwritten, also on
    // cancel, and that the calendar opens at the clock's day.
    QString date = "1999.01.01";
    EXPECT_EQ(xCalendarSelect(date), c.ok) << c.date;
    EXPECT_EQ(date, c.date);
  }
}
