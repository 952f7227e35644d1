// The company's other details: captions shared by every PC, the one row
// per company, the preset columns and their shifts (also from two
// processes at once), and the screens.
#include <QDir>
#include <deque>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "side/ComDetails.h"
#include "LedgerTestSupport.h"
#include "testsupport/TestHome.h"
#include "side/uKVCom.h"
#include "grids/uSearchGrid.h"
#include "widgets/xEdit.h"
#include "testsupport/TestPaths.h"

namespace {

// A company key here is a number from corptest::no followed by "C". The peer process and the
// screens are given keys of the same shape.
const QString kOwner = corptest::no(7) + "C";

class DetailsTest : public ::testing::Test {
 protected:
  // KVCOM and KVCOMT are created only when their files are missing. Tests that loop over cases
  // delete one table's files and call SetUp again to get an empty table back, and the other table
  // is left as it is.
  void SetUp() override {
    ledgertest::createLedgerTables();
    for (const char* name : {"KVCOM", "KVCOMT"}) {
      const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
      if (!QFileInfo::exists(path)) {
        xDataSet ds;
        xCreateTable(ds, path, name);
      }
    }
  }
  // Appends one row per value. Filling any column but KVCOMT02 also puts "other" into KVCOMT02 of
  // the same row, so a shift that moved whole rows instead of one column would show up there.
  void fillColumn(const QStringList& values, const QString& column = "KVCOMT03") {
    xDataSet t;
    xOpenPresetTable(t);
    for (const QString& v : values)
      ftest::appendRow(t, column == "KVCOMT02" ? ftest::FieldTexts{{column, v}}
                                               : ftest::FieldTexts{{column, v}, {"KVCOMT02", "other"}});
  }
  // Opens the table anew on each call, so the values come from what was stored and not from a
  // form's own data set.
  QStringList column(const QString& name = "KVCOMT03") {
    xDataSet t;
    xOpenPresetTable(t);
    return PresetColumn(t, name).Values();
  }
  ftest::RecordingMessages messages;
};

// With nothing saved, the twenty captions are defaults, and the ETC numbers are padded to two
// places: "ETC( 1)" up to "ETC(10)".
TEST_F(DetailsTest, CaptionsHaveDefaultsAndAreSharedThroughTheDataRoot) {
  const QStringList c = LoadComCaptions();
  ASSERT_EQ(c.size(), 20);
  EXPECT_EQ(c[0], "Computer");
  EXPECT_EQ(c[5], "I/O Card");
  EXPECT_EQ(c[10], "ETC( 1)");
  EXPECT_EQ(c[19], "ETC(10)");
  QStringList changed = c;
  changed[0] = "본체사양입니다길게";  // 18 bytes: cut at 12
  ASSERT_TRUE(SaveComCaptions(changed));
  EXPECT_TRUE(QFile::exists(xServerPath() + "/LOG/KVCOM.INI"));
  // Each Hangul syllable takes two bytes, so the 12-byte limit leaves six whole syllables.
  EXPECT_EQ(LoadComCaptions()[0], "본체사양입니");
  // This four-byte UTF-8 character has no place in the two-byte Korean set. The save returns false
  // and caption 1 still reads back as its default.
  changed[1] = QString::fromUtf8("\xF0\x9F\x98\x80");
  EXPECT_FALSE(SaveComCaptions(changed));
  EXPECT_EQ(LoadComCaptions()[1], "MainBoard");
}

TEST_F(DetailsTest, ACompanyWithoutARowShowsBlanksAndTheFirstSaveMakesOne) {
  xDataSet kvcom;
  OpenKVCOM(xServerPath(), kvcom, false);
  // A company without a row loads as twenty blanks, not as an empty list, so callers can index
  // every field. A null QString compares equal to an empty one.
  EXPECT_EQ(LoadComDetails(kvcom, kOwner), QStringList(20, QString()));
  QStringList values(20, QString());
  values[0] = "펜티엄";
  values[19] = "마지막";
  ASSERT_TRUE(SaveComDetails(kvcom, kOwner, values));
  // The second save must find the row the first one made and update it, so the count below stays
  // at 1.
  values[0] = "i7";
  ASSERT_TRUE(SaveComDetails(kvcom, kOwner, values));
  EXPECT_EQ(kvcom.table().recCount(), 1u);
  const QStringList back = LoadComDetails(kvcom, kOwner);
  EXPECT_EQ(back[0], "i7");
  EXPECT_EQ(back[19], "마지막");
  // On refusal the out parameter receives the offending value itself, and the stored field 2 stays
  // blank.
  QString refused;
  values[2] = QString::fromUtf8("\xF0\x9F\x98\x80");
  EXPECT_FALSE(SaveComDetails(kvcom, kOwner, values, &refused));
  EXPECT_EQ(refused, values[2]);
  EXPECT_EQ(LoadComDetails(kvcom, kOwner)[2], "");
}

TEST_F(DetailsTest, TwoProcessesSavingTheFirstDetailsLeaveOneRow) {
  {
    xDataSet kvcom;  // the index is built once, as on a shop's data root
    OpenKVCOM(xServerPath(), kvcom, false);
  }
  // Each round uses a new company, because the race is only about the first save, when neither
  // process finds a row. Five rounds must leave five rows; one more would mean that both processes
  // had appended.
  for (int round = 0; round < 5; ++round) {
    const QString owner = corptest::no(100 + round) + "C";
    QProcess a, b;
    // The peers' error output goes to the test's own, so a failure inside a peer can be read in
    // the log.
    for (QProcess* p : {&a, &b}) p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    a.start(QString(CORPORATE_SIDE_PEER), {"details", owner, "A"});
    b.start(QString(CORPORATE_SIDE_PEER), {"details", owner, "B"});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
  }
  xDataSet kvcom;
  OpenKVCOM(xServerPath(), kvcom, false);
  EXPECT_EQ(kvcom.table().recCount(), 5u);
}

// Rows count from 1, and row 0 stands for an empty table. Deleting row 2 of A, B, C pulls C up and
// leaves a blank in row 3, so the table doesn't shrink. Inserting at row 2 puts the blank below
// it, in row 3, and C moves to a new row 4.
TEST_F(DetailsTest, PresetDeleteAndInsertShiftOneColumn) {
  struct Case {
    QStringList before;
    int action;  // 0 delete, 1 insert
    uint32_t row;
    QStringList after;
    uint32_t current;
  };
  const std::vector<Case> cases = {
      {{"A", "B", "C"}, 0, 2, {"A", "C", ""}, 2},
      {{"A", "B", "C"}, 1, 2, {"A", "B", "", "C"}, 3},
      {{"A", "B", "C"}, 0, 3, {"A", "B", ""}, 3},
      {{"A", "B", "C"}, 1, 3, {"A", "B", "C", ""}, 4},
      {{}, 1, 0, {""}, 1},
  };
  for (const Case& c : cases) {
    QFile::remove(xServerPath() + "/KVCOMT.DBF");
    {
      xDataSet ds;
      xCreateTable(ds, xServerPath() + "/KVCOMT.DBF", "KVCOMT");
    }
    fillColumn(c.before);
    xDataSet t;
    xOpenPresetTable(t);
    PresetColumn col(t, "KVCOMT03");
    if (c.action == 0)
      ASSERT_TRUE(col.DeletePresetValue(c.row));
    else
      EXPECT_EQ(col.InsertPresetBlank(c.row), c.current);
    // The table must be left standing on the slot concerned: the same row after a delete, the new
    // blank after an insert.
    EXPECT_EQ(t.table().recNo(), c.current);
    EXPECT_EQ(col.Values(), c.after) << c.before.join(",").toStdString() << " action " << c.action;
    // The other column keeps its rows.
    QStringList other = PresetColumn(t, "KVCOMT02").Values();
    // An insert may add a row to the table, but that row brings no further "other", so the count
    // still equals the number of starting values.
    EXPECT_EQ(other.count("other"), c.before.size());
  }
}

// After row 1 is deleted, V2 to V1200 fill rows 1 to 1199 and row 1200 is blank. Inserting at row
// 1199 makes a new blank row 1200 and pushes the old one to 1201, which is why the expected list
// gains its entry at index 1199.
TEST_F(DetailsTest, AColumnOfTwelveHundredRowsShiftsWhole) {
  QStringList values;
  for (int i = 1; i <= 1200; ++i) values << QString("V%1").arg(i);
  fillColumn(values);
  xDataSet t;
  xOpenPresetTable(t);
  PresetColumn col(t, "KVCOMT03");
  ASSERT_TRUE(col.DeletePresetValue(1));
  QStringList want = values.mid(1);
  want << "";
  EXPECT_EQ(col.Values(), want);
  EXPECT_EQ(col.InsertPresetBlank(1199), 1200u);
  want.insert(1199, "");
  EXPECT_EQ(col.Values(), want);
  EXPECT_EQ(t.table().recCount(), 1201u);
}

// Each peer inserts 20 blanks, so 5 values become 45 rows with 40 blanks. If the two shifts
// interleaved, a letter could be lost, doubled or put out of order. A stays first because a blank
// goes in below the row it is asked for.
TEST_F(DetailsTest, TwoProcessesInsertingBlanksKeepEveryValueInOrder) {
  fillColumn({"A", "B", "C", "D", "E"});
  QProcess a, b;
  a.start(QString(CORPORATE_SIDE_PEER), {"preset", "20", "KVCOMT03"});
  b.start(QString(CORPORATE_SIDE_PEER), {"preset", "20", "KVCOMT03"});
  ASSERT_TRUE(a.waitForFinished(120000));
  ASSERT_TRUE(b.waitForFinished(120000));
  EXPECT_EQ(a.exitCode(), 0);
  EXPECT_EQ(b.exitCode(), 0);
  const QStringList after = column();
  ASSERT_EQ(after.size(), 45);
  EXPECT_EQ(after.count(""), 40);
  QStringList kept = after;
  kept.removeAll("");
  EXPECT_EQ(kept, (QStringList{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(after.first(), "A");
}

TEST_F(DetailsTest, TheDetailScreenShowsRenamedCaptionsAndSavesOnce) {
  QStringList captions = LoadComCaptions();
  captions[0] = "본체";
  captions[13] = "보증기간";
  ASSERT_TRUE(SaveComCaptions(captions));
  // KVCOMT02 holds the presets for field 0, as KVCOMT03 does for field 1, MainBoard.
  fillColumn({"펜티엄", "", "셀러론"}, "KVCOMT02");
  {
    TFormKVCom f;
    f.OwnerKey = kOwner;
    f.CompanyName = "가나상사 ";
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.windowTitle(), " 기타내역 ( 가나상사 )");
    // The star marks captions 0 and 1, while caption 13 gets a space in its place.
    EXPECT_EQ(f.Labels[0]->text(), "*본체");
    EXPECT_EQ(f.Labels[1]->text(), "*MainBoard");
    EXPECT_EQ(f.Labels[13]->text(), " 보증기간");
    EXPECT_TRUE(f.Edits[0]->text().isEmpty());
    // The poller has to exist before Pick is called, since Pick opens the menu modally and doesn't
    // return until a choice is made. Row 3 is the value after the blank one.
    ftest::ModalPoller<TFormKVComMenu> picker([](TFormKVComMenu& m) {
      m.table().table().goTo(3);
      m.Choose();
    });
    f.Pick(0);
    EXPECT_EQ(picker.seen, 1);
    EXPECT_EQ(f.Edits[0]->text(), "셀러론");
    f.Edits[13]->setText("2년");
    const QString dir = QString::fromStdString(odtest::artefactDir());
    QDir().mkpath(dir);
    f.grab().save(dir + "/corporate-details.png");
    // F12 saves and closes the screen. The block then destroys the form, so the checks below read
    // the stored row through a new data set.
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_FALSE(f.isVisible());
  }
  xDataSet kvcom;
  OpenKVCOM(xServerPath(), kvcom, false);
  const QStringList back = LoadComDetails(kvcom, kOwner);
  EXPECT_EQ(back[0], "셀러론");
  EXPECT_EQ(back[13], "2년");
  EXPECT_EQ(kvcom.table().recCount(), 1u);
}

// In the editor F5 inserts a blank below the current row and opens it for typing, F12 stores it,
// and F4 deletes after a question.
TEST_F(DetailsTest, ThePresetEditorInsertsOpensTheSlotAndDeletesWithTheQuestion) {
  fillColumn({"A", "B", "C"});
  TFormKVComTable f("KVCOMT03", "MainBoard");
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(f.modeCaption(), "자료조회");
  EXPECT_TRUE(f.EditValue->isReadOnly());
  EXPECT_FALSE(f.BitBtnSave->isEnabled());
  EXPECT_TRUE(f.BitBtnExit->isEnabled());
  f.table().table().goTo(2);
  // The table was moved directly, so the grid is brought to the same row before the key acts on
  // it.
  f.DBGrid1->model().syncCurrent();
  QTest::keyClick(&f, Qt::Key_F5);
  EXPECT_EQ(f.modeCaption(), "자료수정");
  // The slot is typed into; the list and its buttons wait for save or cancel.
  EXPECT_FALSE(f.EditValue->isReadOnly());
  EXPECT_FALSE(f.DBGrid1->isEnabled());
  for (QPushButton* b : {f.BitBtnNew, f.BitBtnRep, f.BitBtnDel, f.BitBtnInsert, f.BitBtnExit})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(f.BitBtnSave->isEnabled());
  EXPECT_TRUE(f.BitBtnCancel->isEnabled());
  // Inserting at row 2 leaves the editor on the new slot, row 3.
  EXPECT_EQ(f.table().table().recNo(), 3u);
  f.EditValue->setText("NEW");
  const QString dir = QString::fromStdString(odtest::artefactDir());
  QDir().mkpath(dir);
  f.grab().save(dir + "/corporate-preset-editor.png");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(column(), (QStringList{"A", "B", "NEW", "C"}));
  f.table().table().goTo(1);
  f.DBGrid1->model().syncCurrent();
  // The answer is queued first because the question comes up while the key press is being handled.
  messages.answers = {true};
  QTest::keyClick(&f, Qt::Key_F4);
  ASSERT_FALSE(messages.questions.isEmpty());
  EXPECT_EQ(messages.questions.last(), "A\r\r확실히 삭제하겠습니까 ?");
  // The delete shifts the other three values up and keeps all four rows, the last one blank.
  EXPECT_EQ(column(), (QStringList{"B", "NEW", "C", ""}));
  f.close();
}

// A slot being changed is moved or changed by another PC before F12: a
// blank inserted above it or its value changed is asked about (the column
// stays as the other PC left it unless the clerk writes over it); another
// column of the same row changed asks nothing.
TEST_F(DetailsTest, APresetSlotChangedElsewhereIsNeverWrittenUnasked) {
  // A first answer of true writes the typed text over the slot. Two answers of false leave the
  // column alone and the editor open, and an empty queue goes with a case that must ask nothing.
  const struct {
    const char* name;
    std::function<void()> elsewhere;
    std::deque<bool> answers;
    bool asked;
    QStringList after;
  } cases[] = {
      {"a blank inserted above",
       [] {
         QProcess peer;
         // The peer's one blank goes in below row 1, so B moves to row 3 and the slot opened as
         // row 2 no longer holds what the clerk saw.
         peer.start(CORPORATE_SIDE_PEER, {"preset", "1", "KVCOMT03"});
         ASSERT_TRUE(peer.waitForFinished(60000));
         ASSERT_EQ(peer.exitCode(), 0);
       },
       {false, false},
       true,
       {"A", "", "B", "C"}},
      {"the value changed, written over",
       [] {
         corptest::rowElsewhere("KVCOMT.DBF", 2, {"KVCOMT03", "Y"});
       },
       {true},
       true,
       {"A", "X", "C"}},
      {"another column changed",
       [] {
         corptest::rowElsewhere("KVCOMT.DBF", 2, {"KVCOMT02", "딴것"});
       },
       {},
       false,
       {"A", "X", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pattern takes every file named KVCOMT, whatever its extension, so that nothing from the
    // last case stays beside the new table.
    for (const QString& f : QDir(xServerPath()).entryList({"KVCOMT.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    SetUp();
    fillColumn({"A", "B", "C"});
    TFormKVComTable f("KVCOMT03", "MainBoard");
    f.show();
    QApplication::processEvents();
    f.table().table().goTo(2);
    f.DBGrid1->model().syncCurrent();
    QTest::keyClick(&f, Qt::Key_F3);
    ASSERT_EQ(f.modeCaption(), "자료수정");
    f.EditValue->setText("X");
    c.elsewhere();
    // The snapshot is taken after the other PC's change and before F12, so equal bytes later prove
    // that the refused save wrote nothing.
    const QByteArray before = ftest::readFile(xServerPath() + "/KVCOMT.DBF");
    messages.texts.clear();
    messages.answers = c.answers;
    QTest::keyClick(&f, Qt::Key_F12);
    if (c.asked) {
      ASSERT_FALSE(messages.texts.isEmpty());
      EXPECT_TRUE(messages.texts.first().startsWith("다른 컴퓨터에서 바뀐 MainBoard 목록의 2번 칸입니다 (내용)"))
          << messages.texts.first().toStdString();
    } else {
      EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    }
    // Only the case that keeps the other PC's column has two answers. The typed X must still be
    // there and the editor still in change mode.
    if (c.answers.size() == 2) {
      EXPECT_EQ(f.modeCaption(), "자료수정");
      EXPECT_EQ(f.EditValue->text(), "X");
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVCOMT.DBF"), before);
    } else {
      EXPECT_EQ(f.modeCaption(), "자료조회");
    }
    EXPECT_EQ(column(), c.after);
    f.close();
  }
}

// The details screen holds a company's row while another PC deletes it or
// changes it before F12: a row gone is refused (it goes only with its
// company) with the typing kept; a change is asked about, kept, loaded
// again or written over, and a renumbering written over keeps the row's new
// number. After a refusal KVCOM.DBF is byte for byte as the other PC left it.
TEST_F(DetailsTest, ADetailsRowDeletedOrChangedElsewhereIsNeverWrittenUnasked) {
  const auto cases = corptest::ownerRowCases("기타내역 ( 가나상사 )", "KVCOM01", kOwner, corptest::no(8) + "C",
                                             "KVCOM02", "Computer", "셀러론", "i7");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The dot in the pattern keeps KVCOMT out of the match, so only the details table is removed.
    for (const QString& f : QDir(xServerPath()).entryList({"KVCOM.*"}, QDir::Files))
      QFile::remove(xServerPath() + "/" + f);
    SetUp();
    {
      xDataSet kvcom;
      OpenKVCOM(xServerPath(), kvcom, false);
      QStringList values(20, QString());
      values[0] = "펜티엄";
      // The clerk never touches field 5. It shows that neither a load nor a write over disturbs
      // the fields beside the one changed.
      values[5] = "랜카드";
      ASSERT_TRUE(SaveComDetails(kvcom, kOwner, values));
    }
    TFormKVCom f;
    f.OwnerKey = kOwner;
    f.CompanyName = "가나상사";
    f.show();
    QApplication::processEvents();
    ASSERT_EQ(f.Edits[0]->text(), "펜티엄");
    f.Edits[0]->setText("i7");
    corptest::f12AfterRowElsewhere(f, messages, "KVCOM.DBF", c.elsewhere, c.answers, c.shown, c.closed);
    EXPECT_EQ(f.Edits[0]->text(), c.screen);
    EXPECT_EQ(f.Edits[5]->text(), "랜카드");
    f.close();
    xDataSet kvcom;
    OpenKVCOM(xServerPath(), kvcom, false);
    // One record in every case: not even a save against a deleted row may append a second one.
    EXPECT_EQ(kvcom.table().recCount(), 1u);
    // The row is looked up under the key it should have afterwards, which differs from kOwner when
    // the other PC renumbered it.
    const QStringList row = LoadComDetails(kvcom, c.owner);
    EXPECT_EQ(row[0], c.stored);
    // A blank expected value stands for no row under that key, so there is no field 5 to compare.
    if (!c.stored.isEmpty()) {
      EXPECT_EQ(row[5], "랜카드");
    }
  }
}

}  // namespace

namespace {

// Two PCs open the other details of a company that has none; the other PC
// (corporate_side_peer) saves first. This PC's F12 never wipes what it
// saved: it is asked about, naming the field the other PC filled in, and
// kept (KVCOM.DBF byte for byte as the other PC left it), loaded again, or
// written over; the company keeps one row.
TEST_F(DetailsTest, ADetailsRowMadeElsewhereForACompanyFoundEmptyIsAskedAbout) {
  // The first answer decides on writing over. If it is false, the second decides on loading the
  // other PC's row, and false again keeps the typing on the screen.
  const struct {
    const char* name;
    std::deque<bool> answers;
    bool closed;
    const char* screen;  // the first field on the screen afterwards
    const char* stored;  // and in the company's one row
  } cases[] = {
      {"kept", {false, false}, false, "i7", "셀러론"},
      {"loaded again", {false, true}, false, "셀러론", "셀러론"},
      {"written over", {true}, true, "i7", "i7"},
  };
  // The table isn't emptied between cases, so each takes a new company, 61 to 63, that has no row
  // yet when the screen opens.
  int owner = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString ownerKey = corptest::no(++owner) + "C";
    TFormKVCom f;
    f.OwnerKey = ownerKey;
    f.CompanyName = "가나상사";
    f.show();
    QApplication::processEvents();
    ASSERT_TRUE(f.Edits[0]->text().isEmpty());
    f.Edits[0]->setText("i7");
    // The peer saves its value in the first field, so the message must name that field's caption,
    // Computer.
    odtest::f12AfterRowMadeElsewhere(f, &f, messages, CORPORATE_SIDE_PEER, {"details", ownerKey, "셀러론"},
                                     xServerPath() + "/KVCOM.DBF", c.answers,
                                     "다른 컴퓨터에서 만든 기타내역 ( 가나상사 )입니다 (Computer).", c.closed);
    EXPECT_EQ(f.Edits[0]->text(), c.screen);
    f.close();
    xDataSet kvcom;
    OpenKVCOM(xServerPath(), kvcom, false);
    // Rows of the earlier cases are still in the table, so only undeleted rows with this company's
    // key are counted.
    int rows = 0;
    for (uint32_t r = 1; r <= kvcom.table().recCount(); ++r) {
      kvcom.table().goTo(r);
      if (!kvcom.table().deleted() && kvcom.fieldText("KVCOM01") == ownerKey) ++rows;
    }
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(LoadComDetails(kvcom, ownerKey)[0], c.stored);
  }
}

}  // namespace
