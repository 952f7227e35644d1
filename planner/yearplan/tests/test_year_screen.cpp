// " 일정계획관리" on the offscreen platform.
#include <QApplication>
#include <QDir>
#include <QMap>
#include <deque>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "settings/xSettings.h"
#include "tables/xScheduleLines.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "widgets/xEdit.h"
#include "yearplan/uYearMain.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"

namespace {

// Has no SetUp: a test first writes the rows or files it needs and then calls open(), as the
// screen reads the year table while opening. The fixed clock makes 2025.03.08 today.
class YearScreen : public ::testing::Test {
 protected:
  void open() {
    form = std::make_unique<TFormYearMain>();
    form->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The form is missing when a test stops before open().
    if (form) form->close();
  }
  // Reads the row the form's table stands on at that moment, so a test must place the table first.
  QString field(const char* name) { return form->Table.fieldText(QString::fromLatin1(name)); }
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(9, 0))};
  ftest::RecordingMessages msgs;
  std::unique_ptr<TFormYearMain> form;
};

TEST_F(YearScreen, OpensOnTodayOrTheNextLaterDate) {
  // There is no row for today, 03.08. The screen passes over the earlier 03.01 and stands on
  // 03.10, and having a row it also enables the slot boxes.
  xWriteScheduleLine(xServerPath(), "2025.03.01", "a", true);
  xWriteScheduleLine(xServerPath(), "2025.03.10", "b", true);
  open();
  EXPECT_EQ(field("DATE"), "2025.03.10");
  EXPECT_EQ(form->MemoYear->toPlainText(), "b");
  EXPECT_TRUE(form->xEditH[0]->isEnabled());
}

TEST_F(YearScreen, AYearNeverVisitedGetsAnEmptyTableAndTheSlotsWaitForARow) {
  open();
  // Six years on from 2025 gives 2031, whose table does not exist until the screen goes there.
  for (int i = 0; i < 6; ++i) QTest::mouseClick(form->ButtonNextYear, Qt::LeftButton);
  EXPECT_EQ(form->LabelYear->text(), "2031");
  ASSERT_TRUE(QFileInfo::exists(xServerPath() + "/TIME/KV2031.DBF"));
  const auto& fields = form->Table.table().fields();
  // Five leading fields and thirty pairs of time and text: 5 + 60 = 65, so H01 is at index 5 and
  // T30 at 64.
  ASSERT_EQ(fields.size(), 65u);
  EXPECT_EQ(fields[0].name, "DATE");
  EXPECT_EQ(fields[4].name, "MEMO1");
  EXPECT_EQ(fields[5].name, "H01");
  EXPECT_EQ(fields[64].name, "T30");
  // Days are looked up by date through this index, so a new table must come with it.
  EXPECT_EQ(form->Table.tagNames(), QStringList{"DATE"});
  // An empty year has no row that could take a slot, so the boxes stay disabled.
  EXPECT_FALSE(form->xEditH[0]->isEnabled());
  EXPECT_FALSE(form->xEditT[0]->isEnabled());
}

TEST_F(YearScreen, SlotsSortOnLeavingATimeBoxAndTheMemoSavesItsSummary) {
  xWriteScheduleLine(xServerPath(), "2025.03.08", "x", true);
  open();
  form->xEditH[0]->setText("14:00");
  form->xEditT[0]->setText("점심");
  form->xEditH[1]->setText("09:30");
  form->xEditT[1]->setText("회의");
  // The second time box is left with 09:30 in it, earlier than the 14:00 above. The pairs change
  // places and are stored; the text boxes follow, so 점심 is now in the second one.
  form->LeaveTime(1);
  form->Table.table().refresh();
  EXPECT_EQ(field("H01"), "09:30");
  EXPECT_EQ(field("T01"), "회의");
  EXPECT_EQ(field("H02"), "14:00");
  EXPECT_EQ(form->xEditT[1]->text(), "점심");

  form->SetMemoMode();
  EXPECT_TRUE(form->ButtonMemoSave->isEnabled());
  EXPECT_FALSE(form->ButtonAdd->isEnabled());
  // The edit box separates lines with a bare line feed, while the stored memo uses carriage return
  // and line feed, as the check below expects.
  form->MemoYear->setPlainText("가나다라마바사아자차카타파하\n가나다라마바사아자차카");
  QTest::mouseClick(form->ButtonMemoSave, Qt::LeftButton);
  form->Table.table().refresh();
  EXPECT_EQ(xFromCP949(QByteArray::fromStdString(form->Table.table().memo("MEMO1"))),
            "가나다라마바사아자차카타파하\r\n가나다라마바사아자차카");
  // The summary is stored along with the memo: the line break becomes a comma and the text stops
  // at 45 bytes, since one more syllable would pass 46.
  EXPECT_EQ(field("STR1"), "가나다라마바사아자차카타파하,가나다라마바사아");
  EXPECT_TRUE(form->ButtonAdd->isEnabled());
  form->grab().save(QString::fromStdString(odtest::artefactDir()) + "/year_main.png");
}

TEST_F(YearScreen, LunarDatesAgainAndDatesThatDoNotExist) {
  xWriteScheduleLine(xServerPath(), "2025.01.29", "설", true);
  open();
  form->Table.table().goTop();
  // Puts a wrong lunar date into the row, so the right one below can come just from RecalcLunar:
  // 2025.01.29 is the first day of lunar 2025.
  xLockedWrite(form->Table.table(), [&] { form->Table.setFieldText("LUNAR", "1999.09.09"); });
  form->RecalcLunar();
  form->Table.table().goTop();
  EXPECT_EQ(field("LUNAR"), "2025.01.01");

  TFormDateAdd d;
  d.Year = 2025;
  d.xEditMM->setText("02");
  d.xEditDD->setText("29");
  // The day is tested against the year. 02.29 is refused with one message in 2025, and the same
  // entry passes once Year is 2024. Result holds the month and day without the year.
  EXPECT_FALSE(d.Confirm());
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_EQ(msgs.messages[0], "날짜가 올바르지 않습니다");
  d.Year = 2024;
  EXPECT_TRUE(d.Confirm());
  EXPECT_EQ(d.Result, "02.29");
}

}  // namespace

namespace {

TEST_F(YearScreen, ADamagedYearTableIsNamedAndOtherYearsStillOpen) {
  // Three bytes are less than a DBF header, so the table cannot be opened. The file has to be
  // there before the screen moves to 2024.
  ftest::writeFile(xServerPath() + "/TIME/KV2024.DBF", QByteArray("\x03\x7c\x01", 3));
  open();
  QTest::mouseClick(form->ButtonPriorYear, Qt::LeftButton);
  ASSERT_EQ(msgs.messages.size(), 1);
  EXPECT_TRUE(msgs.messages[0].contains("KV2024")) << msgs.messages[0].toStdString();
  // From the damaged year the screen must still go on to 2023, open that table and add no second
  // message.
  QTest::mouseClick(form->ButtonPriorYear, Qt::LeftButton);
  EXPECT_EQ(form->LabelYear->text(), "2023");
  EXPECT_TRUE(form->Table.active());
  EXPECT_EQ(msgs.messages.size(), 1);
}

}  // namespace

#include <QComboBox>

#include "excel/uDBF2Excel.h"
#include "foundation/excel/tests/xls_readback.h"

namespace {

// "엑셀저장": the year table under its 64 titles in the order of its fields.
TEST_F(YearScreen, ExcelSaveWritesTheYearUnderItsSixtyFourTitles) {
  xWriteScheduleLine(xServerPath(), "2025.03.10", "회의", true);
  open();
  const QString out = QString::fromStdString(odtest::home()) + "/year.xls";
  QStringList titles;
  QString name;
  // Must exist before the click: the click opens a modal dialog and does not return until this
  // callback has filled it in and closed it.
  ftest::ModalPoller<TFormDBF2Excel> excel([&](TFormDBF2Excel& d) {
    name = d.ExportName;
    for (const TxExcelField& f : d.FieldList) titles << f.field + "=" + f.title;
    // Picks the first four titles and then the last one, leaving out those between, so the file
    // must follow the chosen columns and not the table's full order.
    for (int i = 0; i < 4; ++i) d.ComboBoxF[i]->setCurrentText(d.FieldList[i].title);
    d.ComboBoxF[4]->setCurrentText("일정30");
    d.OutputFile = out;
    d.Save();
    d.close();
  });
  msgs.answers = {false};
  QTest::mouseClick(form->ButtonExcel, Qt::LeftButton);
  ASSERT_EQ(excel.seen, 1);
  EXPECT_EQ(name, "YearMain");
  // One fewer than the table's 65 fields: date, lunar date, summary and memo, then the thirty
  // pairs of time and text.
  ASSERT_EQ(titles.size(), 64);
  EXPECT_EQ(titles.mid(0, 6), (QStringList{"DATE=양력일자", "LUNAR=음력일자", "STR1=중요행사", "MEMO1=메모내용",
                                           "H01=시간01", "T01=일정01"}));
  EXPECT_EQ(titles.last(), "T30=일정30");
  QString error;
  const TxXlsRows back = xlstest::trimmed(xlstest::readFreeXL(out, &error));
  // Stops here when the heading or the data row is missing, as the lines below index both.
  ASSERT_GE(back.size(), 2) << error.toStdString();
  EXPECT_EQ(back[0], (QStringList{"양력일자", "음력일자", "중요행사", "메모내용", "일정30"}));
  EXPECT_EQ(back[1][0], "2025.03.10");
  EXPECT_EQ(back[1][3], "회의");
}

// Every file of the year tables, for "nothing written".
QMap<QString, QByteArray> yearFiles() {
  // Keyed by file name, so a file added or removed counts as a difference just as changed bytes
  // do. The whole folder is read because a memo's text is stored apart from the DBF file.
  QMap<QString, QByteArray> files;
  const QDir dir(xServerPath() + "/TIME");
  for (const QString& f : dir.entryList(QDir::Files)) files.insert(f, ftest::readFile(dir.filePath(f)));
  return files;
}

// The day shown is deleted or changed by another PC before its memo is
// saved or a slot box is left: told in Korean, naming the day; a refusal
// keeps what was typed (the memo mode stays) and leaves the year table
// byte for byte as the other PC left it. A day gone can be added again
// with the typing; a change can be written over. The memo and the slots
// are each their own: another PC's change to one never stops the other.
TEST_F(YearScreen, ADayDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // The three ways the screen saves: the memo's save button, leaving a time box and leaving a text
  // box.
  enum Write { Memo, Time, Text };
  const struct {
    const char* name;
    Write write;
    QStringList peer;
    std::deque<bool> answers;
    const char* asked;  // the first question's start; "" when nothing is asked
    bool refused;
  } cases[] = {
      {"memo, day deleted, kept", Memo, {"delete"}, {false}, "다른 컴퓨터에서 삭제된 일정 2025.03.08입니다.", true},
      {"memo, day deleted, added again",
       Memo,
       {"delete"},
       {true},
       "다른 컴퓨터에서 삭제된 일정 2025.03.08입니다.",
       false},
      {"memo, memo changed, kept",
       Memo,
       {"MEMO1", "딴메모"},
       {false, false},
       "다른 컴퓨터에서 바뀐 일정 2025.03.08입니다 (메모).",
       true},
      {"memo, a slot changed", Memo, {"T05", "딴일"}, {}, "", false},
      {"time, a slot changed, kept",
       Time,
       {"T01", "딴일"},
       {false, false},
       "다른 컴퓨터에서 바뀐 일정 2025.03.08입니다 (일정01).",
       true},
      {"time, day deleted, kept", Time, {"delete"}, {false}, "다른 컴퓨터에서 삭제된 일정 2025.03.08입니다.", true},
      {"time, the memo changed", Time, {"MEMO1", "딴메모"}, {}, "", false},
      {"text, a slot changed, written over",
       Text,
       {"T01", "딴일"},
       {true},
       "다른 컴퓨터에서 바뀐 일정 2025.03.08입니다 (일정01).",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh year. The form is closed and dropped before its folder is
    // removed, then one row for today is written and the screen opened on it.
    if (form) form->close();
    form.reset();
    QDir(xServerPath() + "/TIME").removeRecursively();
    xWriteScheduleLine(xServerPath(), "2025.03.08", "x", true);
    open();
    ASSERT_EQ(field("DATE"), "2025.03.08");
    const uint32_t recNo = form->Table.table().recNo();
    // The typing comes before the other PC's change, so the screen still holds the row as it was
    // when loaded and has something to compare with.
    if (c.write == Memo) {
      form->SetMemoMode();
      form->MemoYear->setPlainText("적은메모");
    } else {
      form->xEditH[0]->setText("10:00");
      form->xEditT[0]->setText("적은일");
    }
    odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "TIME/KV2025.DBF", recNo, c.peer);
    // Taken after the other PC's write and before the save, so that equal files later mean this
    // screen wrote nothing.
    const QMap<QString, QByteArray> before = yearFiles();
    msgs.restart(c.answers);
    if (c.write == Memo)
      QTest::mouseClick(form->ButtonMemoSave, Qt::LeftButton);
    else if (c.write == Time)
      form->LeaveTime(0);
    else
      form->LeaveText();
    // Where no question is expected the text is empty, and firstShown is asked about that too.
    EXPECT_TRUE(msgs.firstShown(QString::fromUtf8(c.asked)));
    if (c.refused) {
      EXPECT_EQ(yearFiles(), before);
      if (c.write == Memo) {
        EXPECT_TRUE(form->ButtonMemoSave->isEnabled());
        EXPECT_EQ(form->MemoYear->toPlainText(), "적은메모");
      } else {
        EXPECT_EQ(form->xEditT[0]->text(), "적은일");
      }
      continue;
    }
    // Written: the day's live row holds the typing, and what the other PC
    // wrote into the other part stays.
    xDataSet year;
    // Opens the year table a second time instead of reading through the form, so the check sees
    // what was stored. The day is sought by date, since a day added again need not have its old
    // record number.
    OpenTimeTable(xServerPath(), year, false, 2025);
    year.setOrderByName("DATE");
    ASSERT_TRUE(year.seek("2025.03.08"));
    ASSERT_FALSE(year.table().deleted());
    const QString memo = xFromCP949(QByteArray::fromStdString(year.table().memo("MEMO1")));
    if (c.write == Memo) {
      EXPECT_EQ(memo, "적은메모");
      EXPECT_FALSE(form->ButtonMemoSave->isEnabled());
      // The other PC changed a slot while this screen saved the memo, so both must be in the row.
      if (c.peer.first() == "T05") {
        EXPECT_EQ(year.fieldText("T05").trimmed(), "딴일");
      }
    } else {
      EXPECT_EQ(year.fieldText("T01").trimmed(), "적은일");
      // The reverse case: saving the slots must leave the other PC's memo in place.
      if (c.peer.first() == "MEMO1") {
        EXPECT_EQ(memo, "딴메모");
      }
    }
  }
}

}  // namespace
