// The dialog " 주소찾기" and TxZipCode driven by keys: when the dialog
// opens, what F12, Enter, Esc, F5 and the page change do, and what the caller
// gets back. Screenshots of both pages go to the build tree.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "address/tests/ZipFixtures.h"
#include "address/uZipSeek.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/xFirstStart.h"
#include "text/xText.h"
#include "widgets/xEdit.h"

using namespace zipfix;

namespace {

// The order of the rows matters, because tests compare record numbers: 135-984 is record 3 of the
// postal table and 봉담읍 record 3 of the road table.
void fillTables() {
  makeTables();
  xDataSet post;
  OpenPostCode(home(), post, false);
  addPost(post, "135-080", "서울", "강남구", "역삼동");
  addPost(post, "135-090", "서울", "강남구", "삼성동");
  addPost(post, "135-984", "서울", "강남구", "역삼동 AB강남파이낸스센터빌딩 관A");
  addPost(post, "612-020", "부산", "해운대구", "우동", "051");
  xDataSet road;
  OpenZipCode(home(), road, false);
  // The last argument sets the search text outright, bracket included, so this row can be found by
  // "역삼" although its road is 테헤란로.
  addRoad(road, {"135-080", "서울특별시", "강남구", "", "테헤란로", "강남파이낸스센터", "역삼동"},
          "강남구 테헤란로 (역삼동,강남파이낸스센터)");
  addRoad(road, {"135-081", "서울특별시", "강남구", "", "역삼로", "", "역삼동"});
  addRoad(road, {"445-893", "경기도", "화성시", "봉담읍", "동화길", "", "동화리", "031"});
}

void zipseekFormKey(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }

// Polls for the dialog, hands it over once and counts it.
using Poller = ftest::ModalPoller<TFormZipSeek>;

}  // namespace

TEST(ZipSeekDialog, SeekCodeOpensTheDialogOnlyForABlankCodeOrADash) {
  fillTables();
  int opened = 0;
  for (const char* code : {"", "  ", "-", " - "}) {
    // The dialog is modal, so SeekCode does not return until it closes. The poller has to exist
    // before the call and act from inside it; without the Esc the test would hang.
    Poller poller([&](TFormZipSeek& d) {
      EXPECT_TRUE(xTrim(d.xEditData->text()).isEmpty()) << "no keyword";
      zipseekFormKey(&d, Qt::Key_Escape);
    });
    TxZipCode z;
    EXPECT_FALSE(z.SeekCode(code, "1층", false));
    EXPECT_EQ(poller.seen, 1) << code;
    opened += poller.seen;
  }
  EXPECT_EQ(opened, 4);

  // Should the dialog open after all, this poller closes it, so the test fails on the count below
  // and does not hang.
  Poller never([](TFormZipSeek& d) { d.reject(); });
  TxZipCode z;
  // Set beforehand to show that SeekCode writes over an Extra left from an earlier use.
  z.Extra = "(old)";
  // The blanks around the code are cut off before it is looked up.
  ASSERT_TRUE(z.SeekCode(" 135-080 ", "1층", false));
  EXPECT_EQ(z.Kind, 0);
  EXPECT_EQ(z.PostCode, "135-080");
  EXPECT_EQ(z.Address, "서울 강남구 역삼동 ");
  EXPECT_EQ(z.AreaCode, "02");
  EXPECT_EQ(z.Extra, "1층") << "the caller's extra address";
  // The same code is in both tables; the last argument selects the road table, which shows in Kind
  // 1 and in the long province name.
  ASSERT_TRUE(z.SeekCode("135-080", "", true));
  EXPECT_EQ(z.Kind, 1);
  EXPECT_EQ(z.Address, "서울특별시 강남구 테헤란로 ");
  ftest::RecordingMessages messages;
  EXPECT_FALSE(z.SeekCode("999-999", "", false));
  EXPECT_EQ(never.seen, 0) << "seven characters never open the dialog";
  EXPECT_TRUE(messages.texts.isEmpty()) << "no message when not found";
}

TEST(ZipSeekDialog, RoadNamesOnAFreshFirstStartAskForTheTable) {
  // A freshly laid out data root takes the place of fillTables, so there is no road table to
  // search. Both calls must say so and return false before a dialog appears.
  xLayOutDataRoot(home() + "/root");
  ftest::RecordingMessages messages;
  Poller poller([](TFormZipSeek& d) { d.reject(); });
  TxZipCode z;
  EXPECT_FALSE(z.Seek("테헤란로", "", true));
  EXPECT_FALSE(z.SeekCode("135-080", "", true));
  EXPECT_EQ(poller.seen, 0);
  EXPECT_EQ(messages.messages, QStringList({xRoadTableMissingMessage(), xRoadTableMissingMessage()}));
  EXPECT_EQ(messages.messages[0], QString("자료실에서 전국도로명주소 우편번호를 다운받아 설치하셔야 합니다"));
}

TEST(ZipSeekDialog, F12OnAListedRowHandsItsValuesBack) {
  fillTables();
  Poller poller([](TFormZipSeek& d) {
    EXPECT_EQ(d.activePage(), xZipPage::Road);
    // The keyword reaches the box without its outer blanks, and the list is already filled, so the
    // search ran on opening with no key pressed.
    EXPECT_EQ(d.xEditData->text(), "역삼");
    ASSERT_EQ(d.AdvStringGridZip->rowCount(), 2);
    EXPECT_EQ(d.AdvStringGridZip->item(0, 2)->text(), "강남구 역삼로");
    EXPECT_EQ(d.AdvStringGridZip->currentRow(), 0);
    // Moves from the first listed row, 135-081, to 135-080, so the values checked afterwards show
    // that F12 takes the current row and not simply the first.
    QTest::keyClick(d.AdvStringGridZip, Qt::Key_Down);
    zipseekFormKey(&d, Qt::Key_F12);
  });
  TxZipCode z;
  ASSERT_TRUE(z.Seek("  역삼 ", "1층", true));
  EXPECT_EQ(poller.seen, 1);
  EXPECT_EQ(z.Kind, 1);
  EXPECT_EQ(z.PostCode, "135-080");
  EXPECT_EQ(z.Address, "서울특별시 강남구 테헤란로 ");
  // The bracket of the search text goes to Extra, with two blanks before it, and Address ends with
  // the road name.
  EXPECT_EQ(z.Extra, "  (역삼동,강남파이낸스센터)");
  EXPECT_EQ(z.AreaCode, "02");
}

TEST(ZipSeekDialog, EnterSearchesInTheBoxAndChoosesInTheGrid) {
  fillTables();
  Poller poller([](TFormZipSeek& d) {
    EXPECT_EQ(d.activePage(), xZipPage::Post);
    EXPECT_EQ(d.AdvStringGridPost->rowCount(), 1000) << "set up, nothing searched";
    d.xEditData->setFocus();
    QTest::keyClicks(d.xEditData, "135-9");
    zipseekFormKey(d.xEditData, Qt::Key_Return);
    // A postcode search starts at the first code not below "135-9" and runs on in code order, so
    // 612-020 is listed as well.
    ASSERT_EQ(d.AdvStringGridPost->rowCount(), 2) << "135-984 and the next postcode";
    EXPECT_EQ(d.AdvStringGridPost->item(0, 0)->text(), "   1");
    // This column has the record number in the table, 3, whereas the first column numbers the
    // listed rows.
    EXPECT_EQ(d.AdvStringGridPost->item(0, 3)->text(), "3");
    zipseekFormKey(d.AdvStringGridPost, Qt::Key_Return);
  });
  TxZipCode z;
  ASSERT_TRUE(z.Seek("", "AB강남파이낸스센터빌딩 관A 1층", false));
  EXPECT_EQ(z.PostCode, "135-984");
  // Address takes 39 bytes in CP949, and the next character would make it 41. It is not split: "딩"
  // moves whole to the front of Extra, followed by the caller's text.
  EXPECT_EQ(z.Address, "서울 강남구 역삼동 AB강남파이낸스센터빌");
  EXPECT_EQ(z.Extra, "딩 관A AB강남파이낸스센터빌딩 관A 1층") << "text in the middle is not taken off";
}

TEST(ZipSeekDialog, BlankF5EmptyOkAndThePageChange) {
  fillTables();
  Poller poller([](TFormZipSeek& d) {
    zipseekFormKey(&d, Qt::Key_F5);
    EXPECT_EQ(d.LabelMsg->text(), TFormZipSeek::BlankMessage());
    zipseekFormKey(&d, Qt::Key_F12);
    EXPECT_TRUE(d.isVisible()) << "OK with no rows listed does nothing";
    d.xEditData->setText("해운대");
    zipseekFormKey(&d, Qt::Key_F5);
    // A search that finds something also clears the notice left by the blank one.
    EXPECT_EQ(d.LabelMsg->text(), TFormZipSeek::InitialMessage());
    ASSERT_EQ(d.listed(xZipPage::Post).size(), 1);
    // The first visit to a page sets up its empty grid of 1,000 rows. These do not count as
    // listed, so F12 does nothing there.
    d.PageControl1->setCurrentWidget(d.TabSheetZip);
    EXPECT_EQ(d.AdvStringGridZip->columnCount(), 11);
    EXPECT_EQ(d.AdvStringGridZip->rowCount(), 1000);
    EXPECT_TRUE(d.listed(xZipPage::Road).isEmpty()) << "a page change searches nothing";
    zipseekFormKey(&d, Qt::Key_F12);
    EXPECT_TRUE(d.isVisible());
    d.PageControl1->setCurrentWidget(d.TabSheetPost);
    EXPECT_EQ(d.AdvStringGridPost->rowCount(), 1) << "cells listed before stay";
    zipseekFormKey(&d, Qt::Key_F8);
    EXPECT_EQ(d.xEditData->selectedText(), "해운대");
    // The row found before the two page changes can still be chosen, which ends the dialog and
    // lets Seek return.
    zipseekFormKey(&d, Qt::Key_F12);
  });
  TxZipCode z;
  ASSERT_TRUE(z.Seek("", "", false));
  EXPECT_EQ(z.PostCode, "612-020");
  EXPECT_EQ(z.AreaCode, "051");
}

TEST(ZipSeekDialog, PickGivesTheRecordNumberOrZero) {
  fillTables();
  {
    Poller poller([](TFormZipSeek& d) {
      d.xEditData->setText("봉담");
      zipseekFormKey(&d, Qt::Key_F5);
      ASSERT_EQ(d.AdvStringGridZip->rowCount(), 1);
      // The mouse events go to the viewport, the child widget that receives them in a scroll area,
      // and the cell's rectangle is given in its coordinates too.
      const QPoint at = d.AdvStringGridZip->visualItemRect(d.AdvStringGridZip->item(0, 2)).center();
      QTest::mousePress(d.AdvStringGridZip->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseRelease(d.AdvStringGridZip->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(d.AdvStringGridZip->viewport(), Qt::LeftButton, {}, at);
      if (d.isVisible()) d.reject();  // the double-click did not choose: fail, never hang
    });
    TxZipCode z;
    // 봉담읍 is the third row that fillTables adds to the road table.
    EXPECT_EQ(z.Pick(true), 3);
  }
  {
    Poller poller([](TFormZipSeek& d) {
      d.xEditData->setText("역삼");
      zipseekFormKey(&d, Qt::Key_F5);
      zipseekFormKey(&d, Qt::Key_Escape);
    });
    TxZipCode z;
    // Rows were listed, but Esc chooses none of them, and 0 stands for no choice.
    EXPECT_EQ(z.Pick(false), 0);
  }
  // The place of the dialog is kept under "ZipSeek2".
  EXPECT_FALSE(xIniFile(xLogFile("KVPOSITION.INI")).value("ZipSeek2", "TOP", "").isEmpty());
}

TEST(ZipSeekDialog, ScreenshotsOfBothPages) {
  fillTables();
  {
    xDataSet post;
    OpenPostCode(home(), post, false);
    // Adds 역삼1동 to 역삼6동 under 135-510 to 135-515, so that the first picture has a well-filled
    // list.
    for (int i = 0; i < 6; ++i)
      addPost(post, QString("135-5%1").arg(10 + i), "서울", "강남구", QString("역삼%1동").arg(i + 1));
  }
  const QString dir = QString::fromStdString(odtest::artefactDir());
  // Shown without a modal loop, so no poller is needed and the test can take its pictures in plain
  // sequence. The keyword must be set before show, as the search runs on opening.
  TFormZipSeek d;
  d.Keyword = "역삼";
  d.ExtraIn = "1층";
  d.show();
  QApplication::processEvents();
  ASSERT_GE(d.AdvStringGridPost->rowCount(), 6);
  EXPECT_TRUE(d.grab().save(dir + "/zipseek-post.png"));
  d.PageControl1->setCurrentWidget(d.TabSheetZip);
  // Changing the page does not search, so without this call the second picture would show an empty
  // grid.
  d.SearchActivePage();
  ASSERT_EQ(d.AdvStringGridZip->rowCount(), 2);
  QApplication::processEvents();
  EXPECT_TRUE(d.grab().save(dir + "/zipseek-road.png"));
  d.reject();
}
