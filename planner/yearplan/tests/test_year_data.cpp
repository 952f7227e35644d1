// " 연중행사": the yearly rows of KVMS.DBF, their search and report.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <deque>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "print/xPageSetupSeam.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "widgets/xEdit.h"
#include "yearplan/uYearData.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"

namespace {

// Opens the real screen over a small KVMS.DBF. Members are destroyed in reverse order, so the form
// goes first, while the fixed clock and the recorded messages it may still use are alive.
class YearData : public ::testing::Test {
 protected:
  // The rows are committed before the form is shown, because its showEvent opens the table, counts
  // the rows and fills the list there and then. The last test also calls this by hand to start a
  // case afresh.
  void SetUp() override {
    xDataSet kvms;
    ASSERT_TRUE(xCreateTable(kvms, xServerPath() + "/KVMS.DBF", "KVMS"));
    OpenKVMS(xServerPath(), kvms, false);
    // Fields not named in a call stay blank in the new record. A failed assertion leaves just the
    // lambda, so SetUp itself goes on.
    auto add = [&](std::vector<std::pair<const char*, const char*>> fields) {
      kvms.table().appendBlank();
      for (const auto& [f, v] : fields) ASSERT_NO_THROW(kvms.setFieldText(f, QString::fromUtf8(v)));
      kvms.table().commit();
    };
    // A customer's row with the fields the screen does not show (KVMS01, KVMS02, KVMS07) filled
    // too, so a test can see whether a save disturbs them. The KVMS06 name is 15 syllables of two
    // CP949 bytes, 30 bytes in all.
    add({{"KVMS01", "M7"},
         {"KVMS02", "1980.05.20"},
         {"KVMS02M", "05.20"},
         {"KVMS03", "양"},
         {"KVMS04", "생일"},
         {"KVMS05", "Y"},
         {"KVMS06", "가나다라마바사아자차카타파하가"},
         {"KVMS07", "X"},
         {"KVMS08", "케이크"}});
    // The one row marked "N": it must be absent from the list, the count and the search.
    add({{"KVMS01", "M8"}, {"KVMS02M", "06.01"}, {"KVMS03", "양"}, {"KVMS04", "결혼기념"}, {"KVMS05", "N"}});
    // The note 떡국 is in KVMS08 here, while 고향 in the next row is in KVMS06, so the search test
    // reaches both fields.
    add({{"KVMS02M", "01.01"}, {"KVMS03", "음"}, {"KVMS04", "설날"}, {"KVMS05", "Y"}, {"KVMS08", "떡국"}});
    add({{"KVMS02M", "08.15"}, {"KVMS03", "  "}, {"KVMS04", "추석"}, {"KVMS05", "Y"}, {"KVMS06", "고향"}});
    form = std::make_unique<TFormYearData>();
    form->show();
    QApplication::processEvents();
  }
  void TearDown() override { form->close(); }
  // Reads the model instead of the table, so the screen's order and filter are part of what is
  // compared. Column 0 is KVMS02M.
  QStringList listed() {
    QStringList out;
    for (int r = 0; r < form->Model->rowCount(); ++r) out << form->Model->data(form->Model->index(r, 0)).toString();
    return out;
  }
  xFixedClock clock{QDateTime(QDate(2025, 3, 8), QTime(9, 0))};
  ftest::RecordingMessages msgs;
  std::unique_ptr<TFormYearData> form;
};

// The list takes the yearly mark as the planner and the customer's
// anniversaries do: every row but those marked "N", a blank mark included.
TEST(YearDataList, ShowsEveryRowNotMarkedOneTime) {
  xDataSet kvms;
  ASSERT_TRUE(xCreateTable(kvms, xServerPath() + "/KVMS.DBF", "KVMS"));
  OpenKVMS(xServerPath(), kvms, false);
  // "N" appears twice, between kept marks, so the filter has to skip rows in the middle as well as
  // at the end. The small "y" counts as yearly.
  const std::pair<const char*, const char*> rows[] = {{"대문자", "Y"}, {"일회", "N"},   {"빈칸", ""},
                                                      {"공백", " "},   {"소문자", "y"}, {"일회2", "N"}};
  for (const auto& [content, yearly] : rows)
    ftest::appendRow(kvms, {{"KVMS04", QString::fromUtf8(content)}, {"KVMS05", yearly}});
  xLimitToYearly(kvms);
  EXPECT_EQ(ftest::columnOf(kvms, "KVMS04"), (QStringList{"대문자", "빈칸", "공백", "소문자"}));
}

TEST_F(YearData, OnlyYearlyRowsShowAndANewEventIsYearly) {
  // The rows were added as 05.20, 06.01, 01.01, 08.15; the list puts them in KVMS02M order and
  // drops 06.01, which is marked "N".
  EXPECT_EQ(listed(), (QStringList{"01.01", "05.20", "08.15"}));
  EXPECT_EQ(form->StaticTextRec->text(), "3");
  QTest::keyClick(form.get(), Qt::Key_F2);
  EXPECT_EQ(form->Mode(), "신규입력");
  form->xEditKVMS02M->setText("03.01");
  form->xEditKVMS03->setText("양");
  form->xEditKVMS04->setText("삼일절");
  QTest::keyClick(form.get(), Qt::Key_F12);
  EXPECT_EQ(form->Mode(), "자료조회");
  // The new row was added last in the file but takes second place by date, because the return to
  // browse mode reloads the model.
  EXPECT_EQ(listed(), (QStringList{"01.01", "03.01", "05.20", "08.15"}));
  form->grab().save(QString::fromStdString(odtest::artefactDir()) + "/year_data.png");
  // KVMS05 has no box on the screen. xStoreYearEvent sets it to "Y" itself, and that mark is read
  // back here from the table.
  xbase::Table& t = form->Table.table();
  for (t.goTop(); !t.eof(); t.skip(1))
    if (form->Table.fieldText("KVMS04") == "삼일절") {
      EXPECT_EQ(form->Table.fieldText("KVMS05"), "Y");
    }
}

TEST_F(YearData, ChangingACustomersRowKeepsItsOtherFieldsAndTheWholeName) {
  // Row 1 counts from zero: after 01.01 comes 05.20, the customer's row.
  form->Model->setCurrentRow(1);
  ASSERT_EQ(form->Table.fieldText("KVMS02M"), "05.20");
  QTest::keyClick(form.get(), Qt::Key_F3);
  EXPECT_EQ(form->xEditKVMS06->text(), "가나다라마바사아자차카타파하가");
  form->xEditKVMS04->setText("생신");
  QTest::keyClick(form.get(), Qt::Key_F12);
  form->Table.table().refresh();
  EXPECT_EQ(form->Table.fieldText("KVMS04"), "생신");
  // KVMS01, KVMS02 and KVMS07 are not among the six fields xStoreYearEvent writes, so they must
  // come through the save as SetUp left them.
  EXPECT_EQ(form->Table.fieldText("KVMS01"), "M7");
  EXPECT_EQ(form->Table.fieldText("KVMS02"), "1980.05.20");
  EXPECT_EQ(form->Table.fieldText("KVMS07"), "X");
  EXPECT_EQ(form->Table.fieldText("KVMS06"), "가나다라마바사아자차카타파하가") << "30 bytes kept";
}

TEST_F(YearData, SearchFindsByRemarkAndByNote) {
  TFormYearFound f;
  // The search works on the screen's own table, so a hit moves the row the form stands on. That is
  // why the checks read form->Table.
  f.Table = &form->Table;
  f.EditFind->setText("고향");
  ASSERT_TRUE(f.FindNext());
  EXPECT_EQ(form->Table.fieldText("KVMS02M"), "08.15");
  EXPECT_EQ(f.LabelResult->text(), "08.15 (추석)");
  // The table now stands on 08.15, the last date, and 떡국 is on 01.01, the first. The search must
  // therefore reach rows before the current one too.
  f.EditFind->setText("떡국");
  ASSERT_TRUE(f.FindNext());
  EXPECT_EQ(form->Table.fieldText("KVMS02M"), "01.01");
  // 결혼 occurs just in the "N" row, which the form's filter hides from the search.
  f.EditFind->setText("결혼");
  EXPECT_FALSE(f.FindNext()) << "a row that is not yearly is not searched";
  EXPECT_EQ(msgs.messages.last(), "해당 자료를 찾을수가 없습니다.\r확인후 다시 작업바랍니다.");
}

TEST_F(YearData, ReportInTextMode) {
  // Print returns without output when its form file cannot be loaded, so the template has to be in
  // place first.
  QDir().mkpath(xServerPath() + "/sys");
  ASSERT_TRUE(QFile::copy(QString(PLANNER_TEMPLATES) + "/kvprt#31.txt", xServerPath() + "/sys/kvprt#31.txt"));
  const QString out = QString::fromStdString(odtest::home()) + "/p31.txt";
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  // The choice is queued before Print, so the report goes to the text file without anyone
  // answering the page setup.
  xPushPageSetupChoice(c);
  TKVPrt31 p;
  p.Table = &form->Table;
  p.Print("연중행사내역 ");
  const QByteArray actual = ftest::readFile(out);
  // Kept before the comparison, so the output can be looked at when the two files differ. The page
  // heading holds today's date, which is why the clock is fixed.
  ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/kvprt31.txt", actual);
  EXPECT_EQ(actual, ftest::readFile(QString(PLANNER_FIXTURES) + "/kvprt31.txt")) << xFromCP949(actual).toStdString();
}

}  // namespace

namespace {

// An event being changed is deleted or changed by another PC before F12:
// told in Korean, naming the event; the entry keeps what was typed and
// KVMS.DBF is byte for byte as the other PC left it. A field the screen
// does not show (the customer master's) changed elsewhere asks nothing.
// Text CP949 cannot hold is told too, never dropped in silence.
TEST_F(YearData, AnEventDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  // The peer list is either the single word "delete" or a field name and its new value. A deleted
  // row takes one answer to turn down, a changed one takes two.
  const struct {
    const char* name;
    QStringList peer;  // empty: no other PC
    const char* typed;
    std::deque<bool> answers;
    const char* told;  // "" when nothing is said
    bool refused;
  } cases[] = {
      {"deleted", {"delete"}, "생신", {false}, "다른 컴퓨터에서 삭제된 연중행사 05.20 생일", true},
      {"content changed",
       {"KVMS04", "생일잔치"},
       "생신",
       {false, false},
       "다른 컴퓨터에서 바뀐 연중행사 05.20 생일입니다 (기념내용)",
       true},
      {"a field not shown changed", {"KVMS07", "Z"}, "생신", {}, "", false},
      {"text CP949 cannot hold", {}, "생신\U0001F382", {}, "'\U0001F382' 문자는", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The form is closed and dropped before the KVMS files are removed, so it no longer holds the
    // table open; SetUp then builds the same four rows again for the next case.
    TearDown();
    form.reset();
    for (const QString& f : QDir(xServerPath()).entryList({"KVMS.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    SetUp();
    form->Model->setCurrentRow(1);
    ASSERT_EQ(form->Table.fieldText("KVMS02M"), "05.20");
    // The other PC finds the row by its record number, so the number is taken while the form
    // stands on it.
    const uint32_t recNo = form->Table.table().recNo();
    QTest::keyClick(form.get(), Qt::Key_F3);
    ASSERT_EQ(form->Mode(), "자료수정");
    form->xEditKVMS04->setText(QString::fromUtf8(c.typed));
    if (!c.peer.isEmpty()) odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "KVMS.DBF", recNo, c.peer);
    // Read after the other PC's change and before F12, so a difference later can come just from
    // this screen's own save.
    const QByteArray before = ftest::readFile(xServerPath() + "/KVMS.DBF");
    msgs.texts.clear();
    msgs.answers = c.answers;
    QTest::keyClick(form.get(), Qt::Key_F12);
    if (*c.told) {
      ASSERT_FALSE(msgs.texts.isEmpty());
      EXPECT_TRUE(msgs.texts.first().startsWith(QString::fromUtf8(c.told))) << msgs.texts.first().toStdString();
    } else {
      EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join('|').toStdString();
    }
    if (c.refused) {
      EXPECT_EQ(form->Mode(), "자료수정");
      EXPECT_EQ(form->xEditKVMS04->text(), QString::fromUtf8(c.typed));
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVMS.DBF"), before);
    } else {
      EXPECT_EQ(form->Mode(), "자료조회");
      // Goes back by record number instead of trusting where the list stands after the save. Both
      // changes must be in the row: this screen wrote KVMS04, the other PC KVMS07.
      form->Table.table().goTo(recNo);
      EXPECT_EQ(form->Table.fieldText("KVMS04").trimmed(), "생신");
      EXPECT_EQ(form->Table.fieldText("KVMS07").trimmed(), "Z");
    }
  }
}

}  // namespace
