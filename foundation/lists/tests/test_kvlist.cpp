// The pick lists on a fixture KVWITH.DBF: insert, delete and import of one
// list (the other lists untouched), long lists, rights, two processes
// inserting at once, and the three dialogs driven by their keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <deque>
#include <functional>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "tests/FoundationTestSupport.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/QtWait.h"
#include "testsupport/TestHome.h"
#include "excel/uDBF2Excel.h"
#include "excel/uExcel2DBF.h"
#include "excel/xSheetCheck.h"
#include "excel/xXlsWriter.h"
#include "lists/uKVTableData.h"
#include "lists/xKVList.h"
#include "lists/xTable.h"
#include "settings/xSettings.h"
#include "widgets/xEdit.h"

namespace {

QString kvlistHome() { return QString::fromStdString(odtest::home()); }

// KVWITH.DBF in the data root with `rows` records: KVM04 "분류i", KVM26
// "직책i", KVB0211 "적요i" with KVB0212 "Ci" (4 wide).
void makeLists(int rows) {
  QDir().mkpath(xServerPath());
  const QString path = xServerPath() + "/KVWITH.DBF";
  // An old file goes first, so a test can call this again with another row count and start from
  // fresh records.
  QFile::remove(path);
  xDataSet ds;
  ASSERT_TRUE(xCreateTable(ds, path, "KVWITH"));
  xOpenKVWith(ds);
  ds.table().setCommitLevel(xbase::CommitLevel::Normal);
  for (int i = 1; i <= rows; ++i)
    ftest::appendRow(ds, {{"KVM04", QStringLiteral("분류%1").arg(i)},
                          {"KVM26", QStringLiteral("직책%1").arg(i)},
                          {"KVB0211", QStringLiteral("적요%1").arg(i)},
                          {"KVB0212", QStringLiteral("C%1").arg(i)}});
  ds.close();
}

// Every record's value of a column, in record order.
QStringList column(const QString& field) {
  // Opens a data set of its own, so the values come from the table file and not from the state of
  // the data set under test.
  xDataSet ds;
  xOpenKVWith(ds);
  return ftest::columnOf(ds, field);
}

// "prefix1" .. "prefixN" with blanks where `blanks` (1-based) say.
QStringList kvlistNumbered(const QString& prefix, const QList<int>& order) {
  QStringList out;
  // A 0 in the order stands for a blank entry: {1, 0, 2} gives "prefix1", "", "prefix2".
  for (int i : order) out << (i == 0 ? QString() : prefix + QString::number(i));
  return out;
}

// Gives each test ten fresh records, an empty session and no shared settings file. Rights signed
// in by one test, or a search setting it stored, therefore do not reach the next one.
class KVList : public ::testing::Test {
 protected:
  void SetUp() override {
    xSetSession(xSessionInfo{});
    QFile::remove(xSharedUserIniPath());
    makeLists(10);
  }
  void TearDown() override { QFile::remove(xSharedUserIniPath()); }
  // Collects the messages and questions the code under test raises and answers the questions from
  // a prepared list, so no message box waits for a user.
  ftest::RecordingMessages msgs;
};

}  // namespace

TEST_F(KVList, InsertOnRow3MovesThisListDownOnly) {
  xDataSet ds;
  xOpenKVWith(ds);
  TxKVList list(ds, {"KVM04"});
  // Insert(n) puts the blank after record n, so the new entry is record 4 and the old entries 4 to
  // 10 become 5 to 11.
  ASSERT_TRUE(list.Insert(3));
  // The table is left on the new blank, which is what the editor relies on when it starts editing
  // straight after an insert.
  EXPECT_EQ(ds.table().recNo(), 4u);
  ds.close();
  EXPECT_EQ(column("KVM04"), kvlistNumbered("분류", {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10}));
  // The table had to grow by one record for KVM04; the other lists keep their places and just gain
  // a blank at the end.
  EXPECT_EQ(column("KVM26"), kvlistNumbered("직책", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
  EXPECT_EQ(column("KVB0212"), kvlistNumbered("C", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));

  // Delete on row 3 of that list: the rows below move up, row 11 blank.
  xOpenKVWith(ds);
  TxKVList again(ds, {"KVM04"});
  // Delete shifts the column's later entries up and keeps the record itself, since other lists
  // have entries in it. That is why the count stays 11.
  ASSERT_TRUE(again.Delete(3));
  EXPECT_EQ(ds.table().recNo(), 3u);
  EXPECT_EQ(ds.table().recCount(), 11u);
  ds.close();
  // Entry 3 is gone and the blank inserted earlier has moved from row 4 to row 3.
  EXPECT_EQ(column("KVM04"), kvlistNumbered("분류", {1, 2, 0, 4, 5, 6, 7, 8, 9, 10, 0}));
  EXPECT_EQ(column("KVM26"), kvlistNumbered("직책", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
  EXPECT_TRUE(msgs.texts.isEmpty());
}

TEST_F(KVList, InsertAtTheTopAndAtTheEndAndIntoTheTwoColumnList) {
  xDataSet ds;
  xOpenKVWith(ds);
  TxKVList two(ds, xKVListColumns("KVB021"));
  // 0 means before the first entry. Both columns of this list have to move together, or a text
  // would end up beside another entry's code.
  ASSERT_TRUE(two.Insert(0));
  EXPECT_EQ(ds.table().recNo(), 1u);
  TxKVList one(ds, {"KVM26"});
  // The insert above already made the table 11 records long, so this one appends a 12th.
  ASSERT_TRUE(one.Insert(11));  // below the last row
  EXPECT_EQ(ds.table().recNo(), 12u);
  ds.close();
  EXPECT_EQ(column("KVB0211"), kvlistNumbered("적요", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
  EXPECT_EQ(column("KVB0212"), kvlistNumbered("C", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
  // Two blanks at the end: record 11 came from the other list's insert, record 12 from this list's
  // own.
  EXPECT_EQ(column("KVM26"), kvlistNumbered("직책", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0}));
}

TEST_F(KVList, ImportReplacesTheFirstRowsOnlyAndAppendsPastTheEnd) {
  xDataSet ds;
  xOpenKVWith(ds);
  TxKVList list(ds, {"KVM04"});
  // The list has one column, so the second cell "x" is not used. The empty third row is stored as
  // a blank entry and not skipped.
  ASSERT_TRUE(list.Import({{"새1", "x"}, {"새2"}, {""}, {"새4"}, {"새5"}}));
  EXPECT_EQ(ftest::columnOf(ds, "KVM04"),
            (QStringList{"새1", "새2", "", "새4", "새5", "분류6", "분류7", "분류8", "분류9", "분류10"}));
  EXPECT_EQ(ftest::columnOf(ds, "KVM26"), kvlistNumbered("직책", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  // Two columns; a value longer than its column refuses the sheet, named
  // by its row and column, and nothing is written.
  TxKVList two(ds, xKVListColumns("KVB021"));
  const QStringList before = ftest::columnOf(ds, "KVB0211");
  TxXlsRows rows;
  // Twelve rows for ten records, so a successful import has to append two. "가나다라12" takes 10 bytes
  // and fits the 12 of KVB0211.
  for (int i = 1; i <= 12; ++i) rows << QStringList{QStringLiteral("가나다라%1").arg(i), "수입"};
  rows[2][0] = QStringLiteral("가나다라마바사");  // 14 bytes in 12
  // Two Hangul syllables of 2 bytes each and five digits make 9 bytes, too long for the 4 of
  // KVB0212.
  rows[4][1] = QStringLiteral("코드12345");
  ASSERT_FALSE(two.Import(rows));
  // The two valid rows ahead of the first bad one are not stored either, so the whole sheet is
  // checked before the first write.
  EXPECT_EQ(ftest::columnOf(ds, "KVB0211"), before);
  // Both bad cells are named in one message, with rows counted from 1: rows[2] is row 3 and
  // rows[4] is row 5.
  EXPECT_EQ(msgs.texts.last(), xSheetRefusalText({{3, QStringLiteral("A열: 12바이트를 넘습니다 (가나다라마바사)")},
                                                  {5, QStringLiteral("B열: 4바이트를 넘습니다 (코드12345)")}}));
  // Six syllables fill the 12 bytes exactly; the two blanks after them are dropped before the
  // length counts.
  rows[2][0] = QStringLiteral("가나다라마바  ");  // trailing blanks fit
  rows[4][1] = QStringLiteral("지출");
  ASSERT_TRUE(two.Import(rows));
  EXPECT_EQ(ds.table().recCount(), 12u);
  EXPECT_EQ(ftest::columnOf(ds, "KVB0211")[2], "가나다라마바");
  EXPECT_EQ(ftest::columnOf(ds, "KVB0212")[4], "지출");
  // Record 12 was appended for the two-column list, so KVM04 is blank there.
  EXPECT_EQ(ftest::columnOf(ds, "KVM04")[11], "");

  // A cell CP949 cannot hold: nothing written.
  ASSERT_FALSE(list.Import({{"바뀜"}, {"😀"}}));
  // The first row would have fitted, but the refusal of the second keeps it out as well.
  EXPECT_EQ(ftest::columnOf(ds, "KVM04")[0], "새1");
  EXPECT_TRUE(msgs.texts.last().startsWith("2번째 줄: ")) << msgs.texts.last().toStdString();
}

TEST_F(KVList, ImportWritesAtMost3000Rows) {
  xDataSet ds;
  xOpenKVWith(ds);
  TxKVList list(ds, {"KVM26"});
  TxXlsRows rows;
  // Five rows more than an import takes; the last five are left out without failing the import.
  for (int i = 1; i <= 3005; ++i) rows << QStringList{QString::number(i)};
  int lastProgress = 0;
  // The callback gets the row number reached, so its last value shows how far the import went.
  list.Progress = [&](int n) { lastProgress = n; };
  ASSERT_TRUE(list.Import(rows));
  EXPECT_EQ(ds.table().recCount(), 3000u);
  EXPECT_EQ(lastProgress, 3000);
  EXPECT_EQ(list.Value(3000), "3000");
  EXPECT_EQ(list.Value(11, 0), "11");
  TxKVList other(ds, {"KVM04"});
  EXPECT_EQ(other.Value(10), "분류10");
  // Records 11 to 3000 were added for KVM26, so KVM04 still ends at its tenth entry and reads
  // blank after it.
  EXPECT_EQ(other.Value(11), "");
}

TEST_F(KVList, LongListsHaveNoBufferLimit) {
  makeLists(2500);
  xDataSet ds;
  xOpenKVWith(ds);
  TxKVList list(ds, {"KVM04"});
  // The blank becomes record 2401 and the hundred entries behind it move down one, the last of
  // them to record 2501.
  ASSERT_TRUE(list.Insert(2400));
  EXPECT_EQ(ds.table().recCount(), 2501u);
  EXPECT_EQ(list.Value(2400), "분류2400");
  EXPECT_EQ(list.Value(2401), "");
  EXPECT_EQ(list.Value(2402), "분류2401");
  EXPECT_EQ(list.Value(2501), "분류2500");
  // Nearly the whole list moves up here. "분류2500" goes from record 2501 to 2500 and leaves the
  // last record blank.
  ASSERT_TRUE(list.Delete(2));
  EXPECT_EQ(list.Value(2), "분류3");
  EXPECT_EQ(list.Value(2501), "");
}

TEST_F(KVList, FindAnywhereOrAtTheBeginning) {
  xDataSet ds;
  xOpenKVWith(ds);
  TxKVList list(ds, {"KVM04"});
  // Arguments are the text, the record to start from and whether the entry has to begin with the
  // text. The result is a record number, 0 for no match.
  EXPECT_EQ(list.Find("류1", 1, false), 1u);
  // Starting at 2 passes over "분류1", so the next entry containing the text is "분류10".
  EXPECT_EQ(list.Find("류1", 2, false), 10u);
  EXPECT_EQ(list.Find("류1", 1, true), 0u);
  // Blanks around the searched text do not count, even when matching at the beginning.
  EXPECT_EQ(list.Find(" 분류3 ", 1, true), 3u);
  // The one match is record 3. The search does not wrap round to it from record 4.
  EXPECT_EQ(list.Find("분류3", 4, true), 0u);
}

TEST_F(KVList, RightsRefuseInsertChangeImportAndDelete) {
  struct Case {
    ftest::Rights rights;
    QString refused;  // the message, or "" when every operation passes
  };
  // The first case lacks the right to change entries, the second the right to delete them; each
  // has the other right.
  for (const Case& c :
       {Case{{true, false, true, true}, xNoRepMessageText()}, Case{{true, true, false, true}, xNoDelMessageText()}}) {
    // A fresh table for each case, because the operations the rights allow do change it.
    makeLists(10);
    ftest::signIn(c.rights);
    msgs.texts.clear();
    xDataSet ds;
    xOpenKVWith(ds);
    TxKVList list(ds, {"KVM04"});
    const bool rep = c.rights.rep, del = c.rights.del;
    EXPECT_EQ(list.Insert(3), rep);
    EXPECT_EQ(list.Change(1, {"바뀜"}), rep);
    EXPECT_EQ(list.Import({{"가져옴"}}), rep);
    EXPECT_EQ(list.Delete(5), del);
    // Without rep, Insert, Change and Import each give one message, three in all; without del,
    // Delete gives one.
    EXPECT_EQ(msgs.texts, (QStringList(rep ? 1 : 3, c.refused)));
    ds.close();
    if (!rep) {
      // Just the Delete(5) went through: entry 5 is missing and the tenth record is blank.
      EXPECT_EQ(column("KVM04"), kvlistNumbered("분류", {1, 2, 3, 4, 6, 7, 8, 9, 10, 0}));
    }
    if (!del) {
      // Insert left a blank in row 4, Import then replaced what Change had put in row 1, and the
      // refused Delete leaves all 11 rows.
      EXPECT_EQ(column("KVM04"), (QStringList{"가져옴", "분류2", "분류3", "", "분류4", "분류5", "분류6", "분류7",
                                              "분류8", "분류9", "분류10"}));
    }
  }
}

// Both inserts shift overlapping parts of the same column. If one process worked from entries it
// had read before the other's shift, entries would be lost or doubled. A pipe serves as the
// starting gate, so that the two inserts run as close together as possible.
TEST_F(KVList, TwoProcessesInsertingAtOnceLoseNothing) {
  makeLists(40);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t kids[2];
  const uint32_t at[2] = {5, 30};
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    if (kids[k] == 0) {
      // The child gives up its copy of the writing end; otherwise its own copy would keep read
      // from seeing the end of the pipe if the parent stopped early.
      close(go[1]);
      int code = 1;
      try {
        xDataSet ds;
        xOpenKVWith(ds);
        TxKVList list(ds, {"KVM04"});
        char c;
        // Each child takes one byte, so the two bytes the parent writes release both.
        if (read(go[0], &c, 1) == 1 && list.Insert(at[k])) code = 0;
      } catch (...) {
      }
      // _exit ends the child here, without the exit handlers and test teardown it inherited from
      // the parent. The catch above serves the same end: no exception may unwind into the test
      // runner's copy.
      _exit(code);
    }
  }
  close(go[0]);
  QTest::qWait(100);  // both have the table open and wait
  const char both[2] = {'g', 'g'};
  ASSERT_EQ(write(go[1], both, 2), 2);
  close(go[1]);
  for (pid_t p : kids) {
    int status = -1;
    waitpid(p, &status, 0);
    // A child exits with 0 just when its Insert reported success, so an exception or a refusal
    // shows up here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const QStringList after = column("KVM04");
  // Forty entries and one blank from each process.
  ASSERT_EQ(after.size(), 42);
  EXPECT_EQ(after.count(QString()), 2);
  QStringList kept = after;
  kept.removeAll(QString());
  // With the blanks taken out, the old entries have to be there once each and in their old order.
  // Where the blanks stand depends on who came first, so that is not checked.
  EXPECT_EQ(kept, kvlistNumbered("분류", [] {
              QList<int> all;
              for (int i = 1; i <= 40; ++i) all << i;
              return all;
            }()));
}

// ---- the dialogs ---------------------------------------------------------------

TEST_F(KVList, PickDialogSearchesByNumberPrefixOrAnywhere) {
  // Stored before the dialog is made, so that it opens with the box unchecked and searches
  // anywhere in an entry.
  xWriteString("KVTable", "NOSEEK", "N");
  TFormKVTable f("KVM04");
  EXPECT_EQ(f.windowTitle(), " 분류");
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.EditSeek->text(), " ");
  EXPECT_EQ(f.LabelHelp->text(), TFormKVTable::HelpText());
  EXPECT_FALSE(f.CheckNoSeek->isChecked());
  auto search = [&](const QString& text) {
    f.EditSeek->setFocus();
    f.EditSeek->setText(text);
    QTest::keyClick(f.EditSeek, Qt::Key_Return);
  };
  // A slash and a number go to that record; the grid counts from 0, so record 5 is row 4.
  search("/5");
  EXPECT_EQ(f.Table().table().recNo(), 5u);
  EXPECT_EQ(f.Grid->currentIndex().row(), 4);
  // A slash without a number keeps the record and just hands the focus to the grid.
  search("/");
  EXPECT_EQ(f.Table().table().recNo(), 5u);
  EXPECT_TRUE(f.Grid->hasFocus());
  // The search starts at the top, not at the current record 5, so it finds record 1.
  search("류1");
  EXPECT_EQ(f.Table().table().recNo(), 1u);
  f.ButtonNext->click();  // "▷": from the record after the current one
  EXPECT_EQ(f.Table().table().recNo(), 10u);
  // A failed search leaves the table at its end instead of on the previous hit.
  search("없는말");
  EXPECT_TRUE(f.Table().table().eof());
  // With the box checked an entry has to begin with the text, so "류1" now fails although two
  // entries contain it.
  f.CheckNoSeek->setChecked(true);
  search("류1");
  EXPECT_TRUE(f.Table().table().eof());
  search("분류7");
  EXPECT_EQ(f.Table().table().recNo(), 7u);
  // F8 back to the search field; Enter with a blank text confirms the row.
  QTest::keyClick(&f, Qt::Key_F8);
  EXPECT_TRUE(f.EditSeek->hasFocus());
  f.EditSeek->setText(" ");
  QTest::keyClick(f.EditSeek, Qt::Key_Return);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(f.LabelHelp->text(), "분류7");
  // The box checked above has replaced the "N" stored at the start, so the next dialog would open
  // with it.
  EXPECT_EQ(xReadString("KVTable", "NOSEEK", "N"), "Y");
}

TEST_F(KVList, SelectValueReturnsTheValueAndForKVB021TheCode) {
  struct Case {
    QString name, value, value2;
  };
  for (const Case& c : {Case{"KVB021", "적요3", "C3"}, Case{"KVM26", "직책3", ""}}) {
    // SelectValue does not return until its dialog closes, so the keys have to come from a poller
    // set up beforehand. The first Return jumps to record 3, the second, in the grid, picks it.
    ftest::ModalPoller<TFormKVTable> pick([](TFormKVTable& d) {
      d.EditSeek->setText("/3");
      QTest::keyClick(d.EditSeek, Qt::Key_Return);
      QTest::keyClick(d.Grid, Qt::Key_Return);
    });
    TxTable t;
    EXPECT_TRUE(t.SelectValue(c.name));
    EXPECT_EQ(pick.seen, 1);
    EXPECT_EQ(t.Value, c.value);
    // Just the two-column list has a code to hand back; for the other one Value2 is empty.
    EXPECT_EQ(t.Value2, c.value2);
  }
  ftest::ModalPoller<TFormKVTable> cancel([](TFormKVTable& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  TxTable t;
  EXPECT_FALSE(t.SelectValue("KVM04"));
  // A missing table: the engine's error, no dialog.
  QFile::remove(xServerPath() + "/KVWITH.DBF");
  EXPECT_FALSE(t.SelectValue("KVM04"));
  // The one message is from the missing table. The picks and the cancelled dialog before it raised
  // none.
  EXPECT_EQ(msgs.texts.size(), 1);
}

TEST_F(KVList, EditorInsertsChangesAndDeletesByKeys) {
  TFormKVTableData f("KVM04", false);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  EXPECT_EQ(f.GroupData->title(), "자료조회");
  EXPECT_FALSE(f.EditValue2->isVisible());
  EXPECT_FALSE(f.ButtonSave->isEnabled());
  // goTo moves just the table; syncCurrent carries the new position to the grid and the entry
  // field.
  f.Table().table().goTo(3);
  f.Model->syncCurrent();
  EXPECT_EQ(f.EditValue->text(), "분류3");
  QTest::keyClick(&f, Qt::Key_F2);
  EXPECT_EQ(f.GroupData->title(), "신규입력");
  EXPECT_TRUE(f.ButtonSave->isEnabled());
  EXPECT_FALSE(f.Grid->isEnabled());
  // The blank goes below the current record 3, and the editor is already on it with the keyboard
  // in its field.
  EXPECT_EQ(f.Table().table().recNo(), 4u);
  EXPECT_TRUE(f.EditValue->hasFocus());
  f.EditValue->setText("새분류");
  QTest::keyClick(&f, Qt::Key_F12);
  EXPECT_EQ(f.GroupData->title(), "자료조회");
  EXPECT_EQ(f.Table().table().recNo(), 5u);  // on to the next row
  // "분류4" was pushed from record 4 to 5 by the insert, so it is the entry after the one just
  // saved.
  EXPECT_EQ(f.EditValue->text(), "분류4");
  // F3 and Esc: nothing changes.
  QTest::keyClick(&f, Qt::Key_F3);
  EXPECT_EQ(f.GroupData->title(), "자료수정");
  f.EditValue->setText("버림");
  QTest::keyClick(&f, Qt::Key_Escape);
  EXPECT_EQ(f.GroupData->title(), "자료조회");
  // Leaving edit mode reads the entry from the table again, which drops the typed text.
  EXPECT_EQ(f.EditValue->text(), "분류4");
  // F4 asks; "no" keeps the row.
  msgs.answers = {false, true};
  QTest::keyClick(&f, Qt::Key_F4);
  EXPECT_EQ(f.List().Value(5), "분류4");
  QTest::keyClick(&f, Qt::Key_F4);
  EXPECT_EQ(msgs.questions, (QStringList(2, "확실히 삭제하겠습니까 ?")));
  // The second question is answered yes; "분류5" moves up into the record of the deleted entry.
  EXPECT_EQ(f.List().Value(5), "분류5");
  QTest::keyClick(&f, Qt::Key_Escape);  // view mode: closes
  EXPECT_FALSE(f.isVisible());
  // "새분류" stands in the inserted row, "분류4" is gone, and the eleventh record stays as a blank.
  EXPECT_EQ(column("KVM04"), (QStringList{"분류1", "분류2", "분류3", "새분류", "분류5", "분류6", "분류7", "분류8",
                                          "분류9", "분류10", ""}));
}

TEST_F(KVList, EditorOnAnEmptyTableAndWithoutRights) {
  makeLists(0);
  {
    TFormKVTableData f("KVM04", false);
    f.show();
    QTest::keyClick(&f, Qt::Key_F4);
    // The fixture's session is still in force here; the empty list is reported before any right is
    // looked at.
    EXPECT_EQ(msgs.texts, QStringList{"삭제할 자료가 없습니다.\r\r확인 후 다시 작업바랍니다."});
    f.close();
  }
  makeLists(3);
  ftest::signIn({true, false, false, true});
  msgs.texts.clear();
  TFormKVTableData f("KVB0211", true);
  f.show();
  EXPECT_TRUE(f.EditValue2->isVisible());
  // F2, F3 and F4 each run into a refusal, and so does the paste button below, before it opens a
  // file chooser. The expected texts follow that order.
  for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) QTest::keyClick(&f, k);
  f.ButtonPaste->click();
  EXPECT_EQ(msgs.texts,
            (QStringList{xNoRepMessageText(), xNoRepMessageText(), xNoDelMessageText(), xNoRepMessageText()}));
  EXPECT_EQ(f.GroupData->title(), "자료조회");
  EXPECT_EQ(f.Table().table().recCount(), 3u);
  f.close();
}

TEST_F(KVList, ImportDialogFromTheEditor) {
  TxXlsWriter w;
  ASSERT_TRUE(w.Write(kvlistHome() + "/LIST.XLS", {{"첫줄"}, {"둘째"}, {"셋째"}}));
  // The name ends in .xls but the content is plain text, so the failure comes from reading the
  // file and not from choosing it.
  ftest::writeFile(kvlistHome() + "/BROKEN.xls", "not a workbook");
  TFormKVTableData f("KVM26", false);
  f.show();
  // A broken file: the import dialog's own message, and it closes.
  {
    ftest::ModalPoller<QFileDialog> file([&](QFileDialog& d) {
      d.selectFile(kvlistHome() + "/BROKEN.xls");
      // accept is protected in QFileDialog and public in QDialog, hence the cast.
      static_cast<QDialog&>(d).accept();
    });
    f.ButtonPaste->click();
    // The poller answers the file chooser while click waits, so by this line the import dialog has
    // opened, failed and closed.
    EXPECT_EQ(msgs.texts, QStringList{xExcelOpenFailedMessage(kvlistHome() + "/BROKEN.xls",
                                                              "Excel 97-2003 통합 문서(.xls)가 아닙니다")});
    EXPECT_EQ(f.List().Value(1), "직책1");
  }
  // A good one: the first sheet row too, later records keep theirs.
  {
    ftest::ModalPoller<QFileDialog> file([&](QFileDialog& d) {
      d.selectFile(kvlistHome() + "/LIST.XLS");
      static_cast<QDialog&>(d).accept();
    });
    ftest::ModalPoller<TFormKVTableImport> save([](TFormKVTableImport& d) {
      // A failed wait still goes on to close the dialog, so the test fails rather than hangs.
      [&] { OD_WAIT_TRUE(d.ButtonSave->isEnabled()); }();
      // Three rows for three cells: the first row is counted as an entry, not taken as a heading.
      EXPECT_EQ(d.GridModel->rowCount(), 3);
      QTest::keyClick(&d, Qt::Key_F12);
    });
    f.ButtonPaste->click();
    EXPECT_EQ(save.seen, 1);
  }
  EXPECT_EQ(f.GroupData->title(), "자료조회");
  // The editor has gone back to record 1, where it stood before the import, and shows the new
  // text.
  EXPECT_EQ(f.EditValue->text(), "첫줄") << f.EditValue->text().toStdString() << msgs.texts.join("/").toStdString();
  EXPECT_EQ(f.List().Value(3), "셋째");
  // The sheet has three rows, so record 4 is the first one left as it was.
  EXPECT_EQ(f.List().Value(4), "직책4");
  f.close();
}

TEST_F(KVList, EditorExportsTheListAsTableData) {
  TFormKVTableData f("KVB0211", true);
  f.show();
  QVector<TxExcelField> fields;
  QString name;
  // Takes note of what the editor handed to the export dialog and rejects it, so no export is run.
  ftest::ModalPoller<TFormDBF2Excel> dialog([&](TFormDBF2Excel& d) {
    fields = d.FieldList;
    name = d.ExportName;
    d.reject();
  });
  f.ButtonExport->click();
  EXPECT_EQ(dialog.seen, 1);
  EXPECT_EQ(name, "TableData");
  ASSERT_EQ(fields.size(), 2);
  EXPECT_EQ(fields[0].field, "KVB0211");
  EXPECT_EQ(fields[1].field, "KVB0212");
  EXPECT_EQ(fields[1].title, "");
  f.close();
}

// The entry being edited in the list editor is moved or changed by another
// program before F12 (a forked process writing the list as another PC
// would): told in Korean, naming the list's entry; a refusal keeps the
// typed entry and leaves KVWITH.DBF byte for byte as the other one left
// it. A change can be written over or loaded again; another list's column
// changed in the same record asks nothing.
TEST_F(KVList, AnEntryMovedOrChangedElsewhereIsNeverWrittenUnasked) {
  // In the first case Insert(0) pushes "분류2" into record 3, so an unasked save would replace the
  // wrong entry. Answers are used in turn: the first is for writing over the other program's
  // entry, the second for loading it again. {false, true} therefore shows "딴분류", while {false,
  // false} keeps the typed text.
  const struct {
    const char* name;
    std::function<bool(TxKVList& list)> elsewhere;  // on KVM04, or KVM26 with `otherList`
    bool otherList;
    std::deque<bool> answers;
    const char* asked;  // the first question's start; "" when nothing is asked
    bool refused;
    const char* shown;   // EditValue afterwards
    const char* stored;  // KVM04 of record 3 afterwards
  } cases[] = {
      {"a blank inserted above, kept",
       [](TxKVList& l) { return l.Insert(0); },
       false,
       {false, false},
       "다른 컴퓨터에서 바뀐 분류 목록의 3번 칸입니다 (내용).",
       true,
       "바뀐분류",
       "분류2"},
      {"changed, loaded again",
       [](TxKVList& l) { return l.Change(3, {"딴분류"}); },
       false,
       {false, true},
       "다른 컴퓨터에서 바뀐 분류 목록의 3번 칸입니다 (내용).",
       true,
       "딴분류",
       "딴분류"},
      {"changed, written over",
       [](TxKVList& l) { return l.Change(3, {"딴분류"}); },
       false,
       {true},
       "다른 컴퓨터에서 바뀐 분류 목록의 3번 칸입니다 (내용).",
       false,
       "",
       "바뀐분류"},
      {"another list changed",
       [](TxKVList& l) { return l.Change(3, {"딴직책"}); },
       true,
       {},
       "",
       false,
       "",
       "바뀐분류"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeLists(10);
    TFormKVTableData f("KVM04", false);
    f.show();
    f.Table().table().goTo(3);
    f.Model->syncCurrent();
    // F3 has to come before the other process writes, because the entry as it stands now is what
    // the save compares with.
    QTest::keyClick(&f, Qt::Key_F3);
    ASSERT_EQ(f.GroupData->title(), "자료수정");
    f.EditValue->setText("바뀐분류");
    {
      // A separate process opens the table itself, so its change does not pass through the
      // editor's data set.
      odtest::ForkedChild other([&](int ready) {
        bool done = false;
        {
          xDataSet ds;
          xOpenKVWith(ds);
          TxKVList list(ds, {c.otherList ? "KVM26" : "KVM04"});
          done = c.elsewhere(list);
        }  // closed before the test goes on
        odtest::ForkedChild::say(ready, done ? "y" : "n");
        return 0;
      });
      // Waits until the other program has written and closed the table; without this F12 could
      // come first and meet no change.
      ASSERT_EQ(other.read(1), "y");
    }
    // Taken after the other program's write, so any difference later would come from the refused
    // save.
    const QByteArray before = ftest::readFile(xServerPath() + "/KVWITH.DBF");
    msgs.restart(c.answers);
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_TRUE(msgs.firstShown(QString::fromUtf8(c.asked)));
    EXPECT_EQ(f.List().Value(3), QString::fromUtf8(c.stored));
    if (c.refused) {
      EXPECT_EQ(f.GroupData->title(), "자료수정");
      // After a refusal the editor stays in edit mode, with either the typed text or the newly
      // loaded entry.
      EXPECT_EQ(f.EditValue->text(), QString::fromUtf8(c.shown));
      EXPECT_EQ(ftest::readFile(xServerPath() + "/KVWITH.DBF"), before);
    } else {
      EXPECT_EQ(f.GroupData->title(), "자료조회");
    }
    f.close();
  }
}
