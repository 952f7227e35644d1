// The delivery-list scope dialog (keys, stored check boxes, the picker) and
// the screenshots of it and of the landscape list's preview.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "ListsFixture.h"
#include "print/uPrtBoard.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "orders/delivery/uDQDayBDItem.h"
#include "daylists/uDQPrtWide.h"
#include "daylists/uDQScope31.h"
#include "widgets/xEdit.h"

using namespace rtest;

namespace {

QString shot(QWidget* w, const QString& name) {
  const QString path = QString::fromStdString(odtest::artefactDir()) + "/" + name;
  w->grab().save(path);
  return path;
}

}  // namespace

TEST(Scope31, OpensWithTheStoredBoxesF12ConfirmsAndEscCancelsButStillWrites) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  xWriteString("DQScope31", "SUMOK", "Y");
  xWriteString("DQScope31", "SPCOK", "N");
  // Both flags start as the opposite of what the stored Y and N should show, so the checks after
  // Execute fail if the modal callback never ran.
  bool sumShown = false, spcShown = true;
  // The callback has to be set up before Execute, which does not return until the dialog closes;
  // everything typed or clicked happens inside it.
  ftest::whenModal<TFormDQScope31>([&](TFormDQScope31* d) {
    sumShown = d->CheckBoxSumOK->isChecked();
    spcShown = d->CheckBoxSpcOK->isChecked();
    EXPECT_EQ(d->windowTitle(), " 범위설정");
    EXPECT_EQ(d->focusWidget(), d->xEditMan);
    d->xEditMan->insert("김");
    shot(d, "scope31.png");
    // F12 goes to a check box, not to the form, so the key has to confirm from a child control
    // too.
    QTest::keyClick(d->CheckBoxSpcOK, Qt::Key_F12);
  });
  TxDQScope31 s;
  ASSERT_TRUE(s.Execute());
  EXPECT_TRUE(sumShown);
  EXPECT_FALSE(spcShown);
  EXPECT_EQ(s.ManName, "김");
  EXPECT_TRUE(s.SumOK);
  EXPECT_FALSE(s.SpcOK);

  ftest::whenModal<TFormDQScope31>([](TFormDQScope31* d) {
    // The boxes are turned to the reverse of the confirmed Y and N, so the N and Y read back at
    // the end can only come from this cancelled dialog.
    d->CheckBoxSumOK->setChecked(false);
    d->CheckBoxSpcOK->setChecked(true);
    d->SpeedButtonCls->click();
    EXPECT_TRUE(d->xEditMan->text().isEmpty());
    QTest::keyClick(d, Qt::Key_Escape);
  });
  TxDQScope31 cancelled;
  cancelled.ManName = "그대로";
  EXPECT_FALSE(cancelled.Execute());
  EXPECT_EQ(cancelled.ManName, "그대로");
  EXPECT_EQ(xReadString("DQScope31", "SUMOK", "?"), "N");
  EXPECT_EQ(xReadString("DQScope31", "SPCOK", "?"), "Y");
  // Only the presence of a position is checked, as its value depends on where the window stood.
  EXPECT_FALSE(xIniRead(xLogFile("KVPOSITION.INI"), "DQScope31", "TOP", "").isEmpty());
}

TEST(Scope31, EnterOnABlankNameOpensThePickerAndTheChoiceComesBackTrimmed) {
  ftest::RecordingMessages msgs;
  ensureRoot();
  {
    // The inner block commits the record and destroys this data set before the dialog and its
    // picker open.
    xDataSet dqb;
    OpenDQBTable(xServerPath(), dqb, true);
    dqb.table().appendBlank();
    setFields(dqb, {{"DQB01", "박배달"}, {"DQB02", "010-3333-4444"}});
    dqb.table().commit();
  }
  ftest::ModalPoller<TFormDQDayBDItem> picker([](TFormDQDayBDItem& p) {
    p.Grid->setCurrentIndex(p.Grid->model()->index(0, 0));
    p.ButtonOK->click();
  });
  QWidget* focusAfter = nullptr;
  ftest::whenModal<TFormDQScope31>([&](TFormDQScope31* d) {
    // Return opens the picker as a nested modal, and keyClick comes back only after the poller has
    // closed it, so the next line already sees the chosen name.
    QTest::keyClick(d->xEditMan, Qt::Key_Return);
    EXPECT_EQ(d->xEditMan->text(), "박배달");
    focusAfter = d->focusWidget();
    EXPECT_EQ(focusAfter, d->BitBtnOK);
    d->BitBtnOK->click();
  });
  TxDQScope31 s;
  ASSERT_TRUE(s.Execute());
  EXPECT_EQ(picker.seen, 1);
  EXPECT_EQ(s.ManName, "박배달");
}

TEST(Scope31, TheLandscapeListsPreviewIsSavedForALook) {
  xFixedClock clock(QDateTime(kDay, QTime(13, 0)));
  ftest::RecordingMessages msgs;
  dayFixture();
  installTemplate("dqprt#C3.txt");
  Board b;
  TxPageSetupChoice c;
  c.mode = "SCR";
  c.showResult = true;
  xPushPageSetupChoice(c);
  QString text;
  ftest::ModalPoller<TFormPrtBoard> preview([&](TFormPrtBoard& board) {
    board.resize(1280, 720);
    // The text is taken while the preview is open and checked after Execute returns.
    text = board.PageText();
    shot(&board, "c3_preview.png");
    board.ButtonDone->click();
  });
  TDQPrtC3 p;
  p.DayTable = &b.day;
  p.GuestTable = &b.guests;
  p.AllMen = true;
  p.Execute("금일 배달내역서 ( 2025.03.08 )");
  EXPECT_EQ(preview.seen, 1);
  EXPECT_TRUE(text.contains("금일 배달내역서 ( 2025.03.08 )")) << text.toStdString();
  EXPECT_TRUE(text.contains("홍길동"));
}
