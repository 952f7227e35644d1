// The entry window through the order board's request, and the settings
// window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <deque>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "SongRow.h"
#include "calendar/uKVCalendar.h"
#include "WaybillTestSupport.h"
#include "print/xPageSetupSeam.h"
#include "shell/xDBSong.h"
#include "shell/xHandOff.h"
#include "tables/uLibDQ.h"
#include "tables/xFirstStart.h"
#include "foundation/tests/test_print_support.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "uKVSongScopeAll.h"
#include "uKVSongScopeOne.h"
#include "uKVSongSet.h"
#include "uRWPrt04.h"
#include "uWaybillScreens.h"
#include "settings/xSettings.h"
#include "widgets/xEdit.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"

namespace {

using wtest::root;

// Gives each test a data root with one customer and one order of the day. Both rows carry the same
// padded number, "         7", which ties the order to the name, telephone and address the windows
// show. The day table stays open for the whole test, since the requests read and write its current
// row.
class WaybillWindows : public ::testing::Test {
 protected:
  // The data root must be laid out before a table is opened in it. The customer table is closed
  // again once its row is in, while the day table is left on its first row, the order that the
  // requests work on.
  void SetUp() override {
    xFirstStartOptions o;
    o.templatesFolder = QString(WAYBILLS_TEMPLATES);
    xLayOutDataRoot(root(), o);
    xDataSet dqm;
    OpenDQMTable(root(), dqm, false);
    ftest::appendRow(dqm, {{"KVM05", "         7"},
                           {"KVM01", "홍길동"},
                           {"KVM12", "010-1234-5678"},
                           {"KVM31", "135-080"},
                           {"KVM32", "서울 강남구 역삼동"},
                           {"KVM33", "123-4"}});
    dqm.close();
    OpenDayTable(root(), day, false, "P250308");
    ftest::appendRow(day, {{"DQD01", "         7"}, {"DQD03", "커피 2잔"}, {"DQD1E", "문 앞에"}, {"DQD1Q", "1"}});
    day.table().goTop();
    RegisterWaybillScreens();
  }
  // The screen registry outlives the fixture object, so it is emptied here and filled again by the
  // next SetUp.
  void TearDown() override {
    day.close();
    xClearScreenRegistry();
  }
  // Runs the board's request; `work` gets the entry window once it is up.
  void request(std::function<void(TFormKVSongScopeOne&)> work) {
    // The poller has to exist before Execute, which returns only after the modal window has
    // closed. `work` runs while Execute is waiting, so it must end with a key that closes the
    // window, such as F8 or Esc, or the test hangs.
    ftest::ModalPoller<TFormKVSongScopeOne> poller([&](TFormKVSongScopeOne& f) { work(f); });
    TxDBSong song;
    song.Table = &day;
    song.FillRecord = [](xDataSet& d) { return FillSongRecord(d); };
    // Writes the waybill number back into the order row; the tests read it there as DQD1H.
    song.StoreWaybill = [](xDataSet& d, const QString& no, const QString& date) { return StoreWaybillNo(d, no, date); };
    ASSERT_TRUE(song.Execute(nullptr));
    EXPECT_EQ(poller.seen, 1);
  }

  // New waybill numbers are made from the date and time, so this clock always yields
  // 250308-14-05-09. A second new waybill in the same test would get the same number, which the
  // duplicate test relies on.
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(14, 5, 9))};
  ftest::RecordingMessages msgs;
  printtest::NoPrinters np;
  xDataSet day;
};

TEST_F(WaybillWindows, EntryThroughTheBoardsRequest) {
  request([&](TFormKVSongScopeOne& f) {
    EXPECT_EQ(f.EditNumber->text(), "250308-14-05-09");
    // The field shows the fee with thousands separators, so it is compared as a number.
    EXPECT_EQ(xStrToInt(f.EditFee->text()), 3500);
    EXPECT_EQ(f.EditMsg1->text(), "_");
    EXPECT_EQ(f.EditMsg2->text(), "_");
    // The entry default for the pay mode is 미정, and the fourth button stands selected for it.
    // Saved unchanged, it is stored as 특급, as checked further down.
    EXPECT_TRUE(f.RadioPay[3]->isChecked());
    EXPECT_EQ(f.GroupBasic->title(), " _ ");
    EXPECT_EQ(f.EditName->text(), "홍길동");
    EXPECT_EQ(f.EditGoods->text(), "커피 2잔");
    f.EditSpec->setText("소");
    f.resize(1200, 640);
    QTest::qWait(30);
    f.grab().save(QString::fromStdString(odtest::artefactDir()) + "/waybills-entry.png");
    // "*배송일자" opens the calendar; its OK puts the date in.
    f.EditDate->setText("");
    // The calendar is modal too, inside the entry window. Its poller must be ready before the
    // click, because the click returns only when the calendar has closed.
    ftest::ModalPoller<TFormKVCalendar> calendar([](TFormKVCalendar& c) { c.AdvSmoothButtonOK->click(); });
    QTest::mouseClick(f.LabelDate, Qt::LeftButton);
    EXPECT_EQ(calendar.seen, 1);
    EXPECT_EQ(f.EditDate->text(), xDateToStr(xToday()));
    QTest::keyClick(&f, Qt::Key_F8);
  });
  EXPECT_EQ(day.fieldText("DQD1H"), "250308-14-05-09");
  // Opened anew, so that the checks read what was saved to the table and not what the window held.
  xDataSet song;
  OpenKVSONG(root(), song, false);
  ASSERT_TRUE(xSeekWaybill(song, "250308-14-05-09"));
  EXPECT_EQ(song.fieldText("KVSONG36"), "홍길동");
  EXPECT_EQ(song.fieldText("KVSONG43"), "소");
  EXPECT_EQ(song.table().number("KVSONG12"), 3500);
  EXPECT_EQ(song.fieldText("KVSONG13"), "특급");
  song.close();

  // Reopening shows the stored waybill; "다시 가져옵니다" the order's and the settings' values.
  request([&](TFormKVSongScopeOne& f) {
    EXPECT_EQ(f.EditSpec->text(), "소");
    f.EditFee->setText("9000");
    f.RadioPay[0]->setChecked(true);
    QTest::keyClick(&f, Qt::Key_F8);
  });
  request([&](TFormKVSongScopeOne& f) {
    EXPECT_EQ(xStrToInt(f.EditFee->text()), 9000);
    EXPECT_TRUE(f.RadioPay[0]->isChecked());
    // Reloading changes only the fields on screen: the fee goes from 9000 back to 3500 and the
    // typed specification is lost. The stored waybill keeps its values, because this request ends
    // with Esc.
    f.CheckReload->click();
    EXPECT_EQ(xStrToInt(f.EditFee->text()), 3500);
    EXPECT_TRUE(f.RadioPay[3]->isChecked());
    EXPECT_EQ(f.EditSpec->text(), "");
    // "직접 입력합니다" empties eleven fields and keeps the two information lines.
    f.EditDest[3]->setText("정보1");
    f.Editor.Record.Text[21] = "정보1";
    f.CheckDirect->click();
    EXPECT_EQ(f.EditName->text(), "");
    // An emptied postcode field still shows its dash, so it is not compared with an empty text.
    EXPECT_EQ(f.EditPost->text().trimmed(), "-");
    EXPECT_EQ(f.EditAddr1->text(), "");
    QTest::keyClick(&f, Qt::Key_Escape);
  });
}

// The fee field reads a fee whole even when the window is as small as its
// layout allows (which fits a 1366x768 screen), at the field's full width,
// negative too.
TEST_F(WaybillWindows, FeeFieldShowsEveryDigit) {
  request([&](TFormKVSongScopeOne& f) {
    EXPECT_LE(f.minimumSizeHint().width(), 1366);
    // The smallest size is the worst case for the fee field. The short wait lets the layout settle
    // before widths are measured.
    f.resize(f.minimumSizeHint());
    QTest::qWait(20);
    const auto digits = [](QString text) { return text.remove(QLatin1Char(',')).trimmed(); };
    // The last two are the widest cases: twelve characters each, one all digits and one with a
    // minus sign. With separators both grow to fifteen, as in 999,999,999,999.
    for (const char* fee : {"3500", "1234567", "999999999999", "-99999999999"}) {
      f.EditFee->setText(QString::fromLatin1(fee));
      const QString shown = f.EditFee->displayText().trimmed();
      EXPECT_EQ(digits(shown), QString::fromLatin1(fee)) << fee;
      // Measures the text with separators as it is drawn, plus 4 pixels to spare.
      EXPECT_GE(f.EditFee->width(), f.EditFee->fontMetrics().horizontalAdvance(shown) + 4) << fee;
    }
    // Replaces the last value of the loop, so that a known fee is saved. The separators belong to
    // the display only: the table gives back the number 1234567.
    f.EditFee->setText("1234567");
    EXPECT_EQ(f.EditFee->displayText().trimmed(), "1,234,567");
    QTest::keyClick(&f, Qt::Key_F8);
  });
  xDataSet song;
  OpenKVSONG(root(), song, false);
  ASSERT_TRUE(xSeekWaybill(song, "250308-14-05-09"));
  EXPECT_EQ(song.table().number("KVSONG12"), 1234567);
}

TEST_F(WaybillWindows, DeclinedDuplicateKeepsTheWindowOpen) {
  {
    xDataSet song;
    OpenKVSONG(root(), song, false);
    // The same number that the fixed clock will give the new waybill, so saving must run into it.
    ftest::appendRow(song, {{"KVSONG11", "250308-14-05-09"}, {"KVSONG32", "서울"}});
    song.close();
  }
  // Answers the question about the duplicate with no.
  msgs.answer = false;
  request([&](TFormKVSongScopeOne& f) {
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(msgs.questions.size(), 1);
    // A widget can have the focus only in an active window, and a test run may not get its window
    // activated, so an inactive window passes as well.
    EXPECT_TRUE(f.EditNumber->hasFocus() || !f.isActiveWindow());
    EXPECT_EQ(xPageSetupChoicesLeft(), 0);
    QTest::keyClick(&f, Qt::Key_Escape);
  });
  // The number reaches the order only with a save, so after the refusal and Esc the field is still
  // empty.
  EXPECT_EQ(day.fieldText("DQD1H"), "");
}

TEST_F(WaybillWindows, PrintAndSaveWritesTheTextOutput) {
  WaybillSettings s = WaybillSettings::Read(WaybillSettings::Reader::Printer);
  // Layout 03 is one of those printed from a template.
  s.set("SGS_SONGFORM", "03");
  ASSERT_TRUE(s.Write());
  const QString out = QString::fromStdString(odtest::home()) + "/waybill.txt";
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  c.loopMenu = false;
  // Queued before the request, because F12 prints at once and takes its page setup from this
  // queue. The mode TXT sends the waybill to a text file that the test can read back.
  xPushPageSetupChoice(c);
  request([&](TFormKVSongScopeOne& f) { QTest::keyClick(&f, Qt::Key_F12); });
  const QString text = xFromCP949(ftest::readFile(out));
  EXPECT_TRUE(text.contains("250308-14-05-09")) << text.toStdString();
  EXPECT_TRUE(text.contains("홍길동")) << text.toStdString();
}

TEST_F(WaybillWindows, SettingsWindow) {
  {
    TFormKVSongSet f;
    f.show();
    QTest::qWait(30);
    // The reader's default is "01", which is not in the layout table, so no button matches it and
    // none is selected.
    for (QRadioButton* r : f.RadioLayout) EXPECT_FALSE(r->isChecked());
    EXPECT_TRUE(f.RadioMode[2]->isChecked());
    EXPECT_EQ(f.Tabs->currentIndex(), 0);
    f.resize(900, 560);
    QTest::qWait(30);
    f.grab().save(QString::fromStdString(odtest::artefactDir()) + "/waybills-settings.png");
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(f.result(), QDialog::Accepted);
  }
  const QString ini = xFromCP949(ftest::readFile(WaybillSettings::IniPath()));
  // With no layout selected, both the layout and the courier name are written as empty values; the
  // keys themselves stay in the file.
  EXPECT_TRUE(ini.contains("\r\nSGS_SONGFORM=\r\nSGS_SONGNAME=\r\n")) << ini.toStdString();
  EXPECT_TRUE(ini.contains("SGS_SONGMODE=신용\r\n"));
  // Sender fields left untouched are saved with their placeholder text.
  EXPECT_TRUE(ini.contains("SGS_FRCOMP=(상호)\r\n"));
  // A stored 17 shows selected although its button is disabled, and is kept.
  WaybillSettings s = WaybillSettings::Read(WaybillSettings::Reader::SettingsWindow);
  // 17 has a code but kind None in the layout table.
  s.set("SGS_SONGFORM", "17");
  // Shows that opening and saving turns a lower-case y into N: the box comes up unchecked, and its
  // state is what gets written.
  s.set("SGS_SONGCORP", "y");
  ASSERT_TRUE(s.Write());
  {
    TFormKVSongSet f;
    f.show();
    QTest::qWait(30);
    EXPECT_TRUE(f.RadioLayout[13]->isChecked());
    EXPECT_FALSE(f.RadioLayout[13]->isEnabled());
    EXPECT_FALSE(f.Flags["SGS_SONGCORP"]->isChecked());
    QTest::keyClick(&f, Qt::Key_F12);
  }
  const WaybillSettings back = WaybillSettings::Read(WaybillSettings::Reader::Printer);
  EXPECT_EQ(back.value("SGS_SONGFORM"), "17");
  // The name was empty in the file before. Saving fills it in from the selected layout, even
  // though nobody clicked the button.
  EXPECT_EQ(WaybillSettings::Read(WaybillSettings::Reader::Entry).value("SGS_SONGNAME"), "대한통운");
  EXPECT_EQ(back.value("SGS_SONGCORP"), "N");
  // The entry window's caption follows the courier name.
  request([&](TFormKVSongScopeOne& f) {
    EXPECT_EQ(f.GroupBasic->title(), " 대한통운 ");
    QTest::keyClick(&f, Qt::Key_Escape);
  });
}

TEST_F(WaybillWindows, MissingWaybillTableClosesTheWindowAndLeavesTheOrder) {
  QFile::remove(root() + "/KVSONG.DBF");
  // Runs the request without a poller, because nobody should have to close the window. If it
  // stayed open, Execute would not return.
  TxDBSong song;
  song.Table = &day;
  song.FillRecord = [](xDataSet& d) { return FillSongRecord(d); };
  song.StoreWaybill = [](xDataSet& d, const QString& no, const QString& date) { return StoreWaybillNo(d, no, date); };
  ASSERT_TRUE(song.Execute(nullptr));  // returns once the window closed itself
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].contains("KVSONG.DBF", Qt::CaseInsensitive)) << msgs.messages[0].toStdString();
  // Opening failed before a waybill existed, so the order must not carry a number.
  EXPECT_EQ(day.fieldText("DQD1H"), "");
}

// Of the rows added here, 3 and 5 get the numbers B3 and B5; rows 2 and 4 and the order from SetUp
// have none.
TEST_F(WaybillWindows, SelectionForm) {
  // Five orders, two of them with a waybill number.
  for (int i = 2; i <= 5; ++i)
    ftest::appendRow(
        day,
        {{"DQD01", "         7"}, {"DQD1Q", QString::number(i)}, {"DQD1H", i % 2 ? "B" + QString::number(i) : ""}});
  WaybillSettings s = WaybillSettings::Read(WaybillSettings::Reader::Printer);
  s.set("SGS_SONGFORM", "09");
  ASSERT_TRUE(s.Write());
  // Layout 09 prints from this template. It is cut down to one line with the waybill number, so
  // each printed waybill gives exactly one line to compare.
  ftest::writeFile(root() + "/sys/RWPRT#DE.TXT", xToCP949("번호 .SERI\r\n.EOF\r\n"));
  int delivered = 0, exported = 0;
  // Like request(), but with Selected set, which opens the selection window instead of the entry
  // window. Delivered and Export only count their calls.
  const auto run = [&](std::function<void(TFormKVSongScopeAll&)> work) {
    ftest::ModalPoller<TFormKVSongScopeAll> poller([&](TFormKVSongScopeAll& f) { work(f); });
    TxDBSong song;
    song.Table = &day;
    song.Selected = true;
    song.FillRecord = [](xDataSet& d) { return FillSongRecord(d); };
    song.Delivered = [&](xDataSet&) { ++delivered; };
    song.Export = [&](xDataSet&) { ++exported; };
    ASSERT_TRUE(song.Execute(nullptr));
    EXPECT_EQ(poller.seen, 1);
  };
  const QString out = QString::fromStdString(odtest::home()) + "/sel.txt";
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  c.loopMenu = false;
  xPushPageSetupChoice(c);
  run([&](TFormKVSongScopeAll& f) {
    EXPECT_TRUE(f.RadioMode[0]->isChecked());
    // The second mode prints only orders that already have a waybill number, hence B3 and B5
    // below.
    f.RadioMode[1]->setChecked(true);
    f.CheckDelivered->setChecked(true);
    f.CheckExcel->setChecked(true);
    QTest::keyClick(&f, Qt::Key_F12);
  });
  QStringList printed;
  // Lines may be padded on the right, so they are trimmed before the comparison.
  for (const QString& l : xFromCP949(ftest::readFile(out)).split("\r\n", Qt::SkipEmptyParts)) printed << xTrimRight(l);
  EXPECT_EQ(printed, (QStringList{"번호 B3", "번호 B5"}));
  // Both boxes were checked, yet F12 only prints: neither procedure has run so far.
  EXPECT_EQ(delivered + exported, 0);
  // The choices are there at the next opening; Esc calls both procedures.
  run([&](TFormKVSongScopeAll& f) {
    EXPECT_TRUE(f.RadioMode[1]->isChecked());
    EXPECT_TRUE(f.CheckDelivered->isChecked());
    EXPECT_TRUE(f.CheckExcel->isChecked());
    QTest::keyClick(&f, Qt::Key_Escape);
  });
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(exported, 1);
  // A stored mode outside the range selects the third button and is saved again as "3" on closing.
  // The stored value is the button's index plus one.
  xWriteString("DBSongScopeAll", "SongPrnt", "7");
  run([&](TFormKVSongScopeAll& f) {
    EXPECT_TRUE(f.RadioMode[2]->isChecked());
    f.close();  // the close box calls neither procedure
  });
  // Still 1, although the box was remembered as checked: the way the window is closed decides.
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(xReadString("DBSongScopeAll", "SongPrnt", "1"), "3");
}

TEST_F(WaybillWindows, BoldTemplatesPrintInTheBoldCodingFont) {
  WaybillSettings s = WaybillSettings::Read(WaybillSettings::Reader::Printer);
  s.set("SGS_SONGFORM", "03");
  s.set("SGS_SONGBOLD", "Y");
  ASSERT_TRUE(s.Write());
  // Stands in for the printer and records what is drawn with which font. Declared before the
  // printing object, it also outlives it.
  TxRecordingCanvas canvas;
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.canvas = &canvas;
  c.loopMenu = false;
  xPushPageSetupChoice(c);
  // Prints without a window: the form takes the record procedure and the day table directly and
  // reads the order the table stands on.
  TRWPrt04 p;
  p.RecordProc = [](xDataSet& d) { return FillSongRecord(d); };
  p.SourceTable = &day;
  p.Print("택배운송장");
  // Must hold before the first item is read below.
  ASSERT_FALSE(canvas.items().isEmpty());
  EXPECT_TRUE(canvas.items()[0].font.bold);
  // Compared through xFontFamily, because the family in use may differ from the requested name.
  EXPECT_EQ(canvas.items()[0].font.family, xFontFamily("굴림체"));
}

// A stored waybill being changed is deleted or changed by another PC before
// the save: told in Korean, naming the waybill; refused, the window stays
// with what was typed and KVSONG.DBF is byte for byte as the other PC left
// it; agreed, the typed waybill is saved as a new row or written over the
// change.
TEST_F(WaybillWindows, AStoredWaybillDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // `peer` is what the other process does to the row: delete it, or set one field to a value.
  // `answers` are given to the questions in turn; `told` is how the first message must begin. For
  // a changed row it also names the field in brackets. The peer changes KVSONG37 while the window
  // changes the fee, so a change to another field of the row counts as a conflict too.
  const struct {
    const char* name;
    QStringList peer;
    std::deque<bool> answers;
    const char* told;
    bool refused;
  } cases[] = {
      {"deleted, kept", {"delete"}, {false}, "다른 컴퓨터에서 삭제된 운송장 250308-14-05-09", true},
      {"deleted, saved as new", {"delete"}, {true}, "다른 컴퓨터에서 삭제된 운송장 250308-14-05-09", false},
      {"changed, kept",
       {"KVSONG37", "딴정보"},
       {false, false},
       "다른 컴퓨터에서 바뀐 운송장 250308-14-05-09입니다 (정보)",
       true},
      {"changed, written over",
       {"KVSONG37", "딴정보"},
       {true},
       "다른 컴퓨터에서 바뀐 운송장 250308-14-05-09입니다 (정보)",
       false},
  };
  const QString path = root() + "/KVSONG.DBF";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Each case starts from an order without a waybill.
      xDataSet song;
      OpenKVSONG(root(), song, false);
      xbase::Table& t = song.table();
      // Record numbers start at 1. Deleting only marks a row, so the count includes rows marked in
      // earlier cases, and those are skipped.
      for (uint32_t r = 1; r <= t.recCount(); ++r) {
        t.goTo(r);
        if (!t.deleted()) xLockedWrite(t, [&] { t.deleteRecord(); });
      }
    }
    // With its number cleared, the order counts as having no waybill, and the next request creates
    // one.
    xLockedWrite(day.table(), [&] { day.setFieldText("DQD1H", ""); });
    request([&](TFormKVSongScopeOne& f) { QTest::keyClick(&f, Qt::Key_F8); });
    ASSERT_EQ(day.fieldText("DQD1H"), "250308-14-05-09");
    uint32_t recNo = 0;
    {
      xDataSet song;
      OpenKVSONG(root(), song, false);
      ASSERT_TRUE(xSeekWaybill(song, "250308-14-05-09"));
      // The peer finds the row by its record number, so this is noted before the window opens it.
      recNo = song.table().recNo();
    }
    request([&](TFormKVSongScopeOne& f) {
      f.EditFee->setText("9000");
      // The order matters: the window has already loaded the row and F8 has not been pressed, so
      // the change falls between reading and saving.
      odtest::rowElsewhere(ORDERS_PEER, root(), "KVSONG.DBF", recNo, c.peer);
      // Taken after the peer has written, so any later difference would come from this window.
      const QByteArray before = ftest::readFile(path);
      // Drops messages from the first save and the opening, so that first() below belongs to this
      // save.
      msgs.texts.clear();
      msgs.answers = c.answers;
      QTest::keyClick(&f, Qt::Key_F8);
      ASSERT_FALSE(msgs.texts.isEmpty());
      EXPECT_TRUE(msgs.texts.first().startsWith(QString::fromUtf8(c.told))) << msgs.texts.first().toStdString();
      if (c.refused) {
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(xStrToInt(f.EditFee->text()), 9000);
        EXPECT_EQ(ftest::readFile(path), before);
        // A refused save leaves the window open, so it has to be closed here for the request to
        // return; an agreed one closes by itself.
        QTest::keyClick(&f, Qt::Key_Escape);
      }
    });
    xDataSet song;
    OpenKVSONG(root(), song, false);
    // The refused cases were already checked byte by byte inside the request.
    if (c.refused) continue;
    ASSERT_TRUE(xSeekWaybill(song, "250308-14-05-09"));
    EXPECT_EQ(song.table().number("KVSONG12"), 9000);
    // Exactly one row carries the number, whether it was saved as new or written over.
    EXPECT_EQ(ftest::columnOf(song, "KVSONG11").size(), 1);
  }
}

}  // namespace
