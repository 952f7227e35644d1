// Renumbering: a run from the current record, its stops and change-log
// rows, the single change through its dialog, and the customer and company
// change events that carry a number into every dependent table and file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "tables/uKVEvent.h"
#include "tables/uLibDQ.h"
#include "tables/uLibProcChange.h"
#include "text/xCodePage.h"
#include "widgets/xEdit.h"
#include "widgets/xMessageSeam.h"
#include "widgets/xProgress.h"
#include "settings/xSettings.h"

namespace {

// The number as the key field stores it, right-aligned with leading blanks: "A-0100" fills ten
// characters as four blanks and six signs. Seeks and stored values need this form, while numbers()
// returns the trimmed one.
QString N(const char* n) { return xPadNumber(n); }

// Lays out the tables under the server path and keeps the customer table and the change log open
// as dqm and ev for the whole test. The messages raised on the way are collected in rec, where the
// tests compare their texts.
class ProcChange : public ::testing::Test {
 protected:
  void SetUp() override {
    root = xServerPath();
    // Only the tables a test touches (a whole data root takes long to lay out).
    for (const char* code : {"DQM", "KVEVENT", "DQH", "DQS", "KVMS", "EJDOC", "KVDOC", "DQA", "KVCIDT", "KVCID",
                             "KVLST", "KVCOM", "KVCMEM", "KVMODEL", "KVREL"}) {
      xDataSet t;
      ASSERT_TRUE(xCreateTable(t, root + "/" + code + ".DBF", code));
    }
    // QFile::open creates no folders, so MEMO must exist before a test puts a file there. Tests
    // that need IMAGE make it themselves.
    for (const char* dir : {"DATA", "MEMO"}) QDir().mkpath(root + "/" + dir);
    OpenDQMTable(root, dqm, true);
    OpenKVEVENT(root, ev, true);
  }
  void TearDown() override {
    dqm.close();
    ev.close();
  }
  // Rows are appended in argument order to an empty table, so the first number is record 1, the
  // second record 2; the goTo calls in the tests count on that.
  void customers(std::initializer_list<const char*> numbers) {
    for (const char* n : numbers) ftest::appendRow(dqm, {{"KVM05", N(n)}, {"KVM01", QString("cust") + n}});
  }
  // Goes by record number and not by the order, so deleted rows are listed too. It leaves dqm on
  // the last record, so a test that needs another one must go there again.
  QStringList numbers() {
    QStringList out;
    xbase::Table& t = dqm.table();
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      out << dqm.fieldText("KVM05").trimmed();
    }
    return out;
  }
  // One string for each log row, in the order the rows were written: scope, action, old number,
  // new number, as in "ONE/변경/2/A-0099". Leaves ev at the end of its table.
  QStringList events() {
    QStringList out;
    xbase::Table& t = ev.table();
    ev.setOrder(0);
    for (t.goTop(); !t.eof(); t.skip(1))
      out << ev.fieldText("KVEVENT03") + "/" + ev.fieldText("KVEVENT04") + "/" + ev.fieldText("KVEVENT05").trimmed() +
                 "/" + ev.fieldText("KVEVENT06").trimmed();
    return out;
  }
  // A field of every row of a dependent table, in record order.
  QStringList column(void (*opener)(const QString&, xDataSet&, bool, bool), const char* field) {
    xDataSet t;
    // Reads through a handle of its own, opened after the change, so the values come from the
    // table and not from the handle that appended the rows.
    opener(root, t, false, false);
    t.setOrder(0);
    return ftest::columnOf(t, field);
  }
  // Sets just what a run needs; the callbacks and SecondField are left to the test. The object
  // points into the fixture and so must not outlive it.
  TLibProcChange proc() {
    TLibProcChange p;
    p.Table = &dqm;
    p.EventTable = &ev;
    p.KeyField = "KVM05";
    return p;
  }

  ftest::RecordingMessages rec;
  QString root;
  xDataSet dqm, ev;
};

}  // namespace

TEST_F(ProcChange, RunRenumbersFromTheCurrentRecordToTheEnd) {
  customers({"1", "2", "3", "4", "5"});
  // Record order, where a new number doesn't move its record. The last part of
  // RunStopsOnUserStopAndOnReturnToTheStart shows the walk in the number's own order.
  dqm.setOrder(0);
  dqm.table().goTo(2);
  TLibProcChange p = proc();
  QStringList calls;
  p.OnChange = [&](const QString& o, const QString& n) { calls << o + ">" + n; };
  EXPECT_EQ(p.ChangeAllFrom("A-0099"), TLibProcChange::RunEnd::EndOfTable);
  // Record 1 lies before the start and keeps its number. The count goes up in the digits and keeps
  // prefix and width: A-0099, A-0100, A-0101, A-0102.
  EXPECT_EQ(numbers(), (QStringList{"1", "A-0099", "A-0100", "A-0101", "A-0102"}));
  dqm.table().goTo(3);
  EXPECT_EQ(xFromCP949(QByteArray::fromStdString(dqm.table().rawField(dqm.table().fieldIndex("KVM05")))), "    A-0100");
  EXPECT_EQ(calls, (QStringList{N("2") + ">" + N("A-0099"), N("3") + ">" + N("A-0100"), N("4") + ">" + N("A-0101"),
                                N("5") + ">" + N("A-0102")}));
  // The run logs one ALL row with its first old and new number, then a ONE row for each record:
  // four changes, five rows.
  EXPECT_EQ(events(), (QStringList{"ALL/자동/2/A-0099", "ONE/변경/2/A-0099", "ONE/변경/3/A-0100", "ONE/변경/4/A-0101",
                                   "ONE/변경/5/A-0102"}));
  EXPECT_EQ(rec.messages, QStringList{"작업을 중단합니다.\r\r자료의 마지막에 도달하였습니다."});
}

// Record 1 already holds A-0101. Records 2 and 3 get A-0099 and A-0100, the third number clashes,
// and record 4 is left as it was.
TEST_F(ProcChange, RunStopsAtANumberThatExists) {
  customers({"A-0101", "2", "3", "4", "5"});
  dqm.setOrder(0);
  dqm.table().goTo(2);
  TLibProcChange p = proc();
  EXPECT_EQ(p.ChangeAllFrom("A-0099"), TLibProcChange::RunEnd::Clash);
  EXPECT_EQ(numbers(), (QStringList{"A-0101", "A-0099", "A-0100", "4", "5"}));
  EXPECT_EQ(rec.messages, QStringList{"작업을 중단합니다.\r\r동일한 관리번호가 발견되어 작업을 중단합니다.\r"
                                      "중단위치에서 관리번호를 다시 부여하여 작업을 진행하면 됩니다"});
  // One ALL row and two ONE rows; the refused change is not logged.
  EXPECT_EQ(events().size(), 3);
  // A number that only a deleted record carries is free; a filter hides nothing.
  dqm.table().goTo(1);
  dqm.table().lockRecord(1);
  dqm.table().deleteRecord();
  dqm.table().unlockRecord(1);
  dqm.table().goTo(4);
  EXPECT_TRUE(xNumberTaken(dqm, "KVM05", N("5")));
  EXPECT_FALSE(xNumberTaken(dqm, "KVM05", N("A-0101")));
}

// Another PC deletes the record the run comes to next: the run stops there
// and writes nothing into it; what it changed before stays.
TEST_F(ProcChange, RunStopsAtARecordAnotherPcDeleted) {
  customers({"1", "2", "3", "4"});
  dqm.setOrder(0);
  dqm.table().goTo(2);
  xDataSet other;  // the other PC's handle
  OpenDQMTable(root, other, false);
  TLibProcChange p = proc();
  QStringList calls;
  // OnChange serves as the moment between two records: while the run handles record 2, the other
  // handle deletes record 3, which comes next. The guard on the old number keeps this to the first
  // change.
  p.OnChange = [&](const QString& o, const QString& n) {
    calls << o + ">" + n;
    if (o != N("2")) return;
    xbase::Table& t = other.table();
    t.goTo(3);
    xLockedWrite(t, [&] { t.deleteRecord(); });
  };
  EXPECT_EQ(p.ChangeAllFrom("50"), TLibProcChange::RunEnd::Changed);
  // The deleted record 3 is still listed, because numbers() reads deleted rows too, and it shows
  // its old number.
  EXPECT_EQ(numbers(), (QStringList{"1", "50", "3", "4"}));
  EXPECT_EQ(calls, QStringList{N("2") + ">" + N("50")});
  EXPECT_EQ(rec.messages, QStringList{"작업을 중단합니다.\r\r" + xRenumberChangedMessage()});
  EXPECT_EQ(events(), (QStringList{"ALL/자동/2/50", "ONE/변경/2/50"}));
}

TEST_F(ProcChange, RunStopsOnUserStopAndOnReturnToTheStart) {
  customers({"1", "2", "3", "4"});
  dqm.setOrder(0);
  dqm.table().goTo(1);
  TLibProcChange p = proc();
  int n = 0;
  p.OnChange = [&](const QString&, const QString&) {
    // Cancel is clicked during the second change. That change is still completed, so 10 and 11 are
    // written, and the run stops before record 3.
    if (++n == 2) p.progress()->BitBtnCancel->click();
  };
  EXPECT_EQ(p.ChangeAllFrom("10"), TLibProcChange::RunEnd::UserStop);
  EXPECT_EQ(numbers(), (QStringList{"10", "11", "3", "4"}));
  EXPECT_EQ(rec.messages.last(), "사용자가 작업을 중단시켰습니다.");

  // In the number's own order the renumbered records move behind the others,
  // so the walk comes back to where it started.
  ASSERT_NO_THROW(dqm.setOrderByName("KVM05"));
  // Blank padding sorts the numbers as 3, 4, 10, 11. Record 3 becomes 50 and moves to the end,
  // then 4 becomes 51, 10 becomes 52 and 11 becomes 53, after which the next record is 50, the
  // start. The run has to settle the following record before it writes: stepping on from 50 in its
  // new place would end it after one change.
  ASSERT_TRUE(dqm.seek(N("3")));
  TLibProcChange q = proc();
  EXPECT_EQ(q.ChangeAllFrom("50"), TLibProcChange::RunEnd::BackAtStart);
  EXPECT_EQ(numbers(), (QStringList{"52", "53", "50", "51"}));
  // Just the start of the message is compared; the text after it is left open.
  EXPECT_TRUE(rec.messages.last().startsWith("작업을 완료하였습니다.\r\r"));
}

TEST_F(ProcChange, SingleChangeThroughItsDialog) {
  customers({"1", "2", "3"});
  // Record 4 gets 77 and is then deleted, so that the number exists on a deleted record alone.
  ftest::appendRow(dqm, {{"KVM05", N("77")}});
  dqm.table().goTo(4);
  dqm.table().lockRecord(4);
  dqm.table().deleteRecord();
  dqm.table().unlockRecord(4);
  dqm.setOrder(0);
  dqm.table().goTo(2);
  // Stores the state of the move-on box, which the dialog reads when it opens.
  xWriteFound("xChangeNo", 1);

  TLibProcChange p = proc();
  QStringList calls;
  p.OnChange = [&](const QString& o, const QString& n) { calls << o + ">" + n; };
  QStringList labels;
  // Set up before ChangeOne, which doesn't return until the dialog closes. The refused attempts
  // leave the dialog open, so all three are made in the same one.
  ftest::whenModal<TFormChangeNo>([&](TFormChangeNo* d) {
    EXPECT_EQ(d->EditOld->text(), N("2"));
    EXPECT_TRUE(d->CheckMoveNext->isChecked());
    QTest::keyClick(d, Qt::Key_F12);  // blank
    // Copied at once, since the next attempt overwrites the label.
    labels << d->LabelResult->text();
    d->EditNew->setText("3");  // taken
    QTest::keyClick(d, Qt::Key_F12);
    labels << d->LabelResult->text();
    // The blanks around the number are dropped before it is checked and padded; the record ends up
    // with N("77").
    d->EditNew->setText(" 77 ");  // only a deleted record has it
    QTest::keyClick(d, Qt::Key_F12);
  });
  EXPECT_TRUE(p.ChangeOne());
  EXPECT_EQ(labels, (QStringList{"변경후 고유번호가 공백이므로 작업이 불가능합니다.",
                                 "변경후 고유번호가 이미 존재하므로 작업이 불가능합니다."}));
  EXPECT_EQ(calls, QStringList{N("2") + ">" + N("77")});
  EXPECT_EQ(dqm.table().recNo(), 3u);  // moved to the record that followed
  // A single change writes its ONE row without the ALL row that heads a run.
  EXPECT_EQ(events(), QStringList{"ONE/변경/2/77"});
  dqm.table().goTo(2);
  EXPECT_EQ(dqm.fieldText("KVM05"), N("77"));

  // Cancelled: nothing changes, and the box's state is remembered.
  ftest::whenModal<TFormChangeNo>([&](TFormChangeNo* d) {
    // The box is cleared before Escape, so the 0 read back below shows that its state is stored on
    // cancel too.
    d->CheckMoveNext->setChecked(false);
    d->EditNew->setText("99");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(p.ChangeOne());
  EXPECT_EQ(xReadFound("xChangeNo"), 0);
  EXPECT_EQ(calls.size(), 1);
}

TEST_F(ProcChange, SingleChangeWithASecondField) {
  ftest::appendRow(dqm, {{"KVM05", N("1")}, {"KVM01", "홍길동"}});
  dqm.setOrder(0);
  dqm.table().goTo(1);
  TLibProcChange p = proc();
  p.SecondField = "KVM01";
  QStringList calls;
  // With SecondField set, OnChangeEx is called in place of OnChange; "plain" in the list would
  // show that both ran.
  p.OnChange = [&](const QString&, const QString&) { calls << "plain"; };
  p.OnChangeEx = [&](const QString& o, const QString& os, const QString& f, const QString& ns, const QString& n) {
    // The arguments run from old number and old second value through the field name to new second
    // value and new number. The old value is trimmed here because it may carry field padding; the
    // new one is not, so the test sees that the dialog's blanks were removed.
    calls << QStringList{o, os.trimmed(), f, ns, n}.join('|');
  };
  ftest::whenModal<TFormChangeNo>([&](TFormChangeNo* d) {
    EXPECT_TRUE(d->EditNewSecond->isVisible());
    EXPECT_EQ(d->EditNewSecond->text(), "홍길동");
    d->EditNew->setText("2");
    d->EditNewSecond->setText(" 김철수 ");
    QTest::keyClick(d, Qt::Key_F12);
  });
  EXPECT_TRUE(p.ChangeOne());
  EXPECT_EQ(calls, QStringList{N("1") + "|홍길동|KVM01|김철수|" + N("2")});
  dqm.table().goTo(1);
  EXPECT_EQ(dqm.fieldText("KVM01"), "김철수");
}

// ChangeAll takes the first number from its dialog and then ends like ChangeAllFrom; with a single
// record it reaches the end of the table after one change.
TEST_F(ProcChange, RunDialogRefusesABlankNumber) {
  customers({"1"});
  dqm.setOrder(0);
  dqm.table().goTo(1);
  TLibProcChange p = proc();
  QString label;
  ftest::whenModal<TFormChangeNoAuto>([&](TFormChangeNoAuto* d) {
    QTest::keyClick(d, Qt::Key_F12);
    label = d->LabelResult->text();
    d->EditNew->setText("B7");
    QTest::keyClick(d, Qt::Key_F12);
  });
  EXPECT_EQ(p.ChangeAll(), TLibProcChange::RunEnd::EndOfTable);
  EXPECT_EQ(label, "변경후 고유번호가 공백이므로 작업이 불가능합니다.");
  EXPECT_EQ(numbers(), QStringList{"B7"});
}

TEST_F(ProcChange, CustomerNumberFollowsIntoEveryDependentTableAndFile) {
  // 12 becomes 900. Rows with 13 are mixed in to show that other customers keep their number.
  const QString o = N("12"), n = N("900"), other = N("13");
  {
    xDataSet t;
    OpenDQHTable(root, t, true);
    ftest::appendRow(t, {{"DQH02", o}});
    ftest::appendRow(t, {{"DQH02", other}});
    ftest::appendRow(t, {{"DQH02", o}});
  }
  {
    xDataSet t;
    OpenDQSTable(root, t, true);
    ftest::appendRow(t, {{"DQS01", o}});
    ftest::appendRow(t, {{"DQS01", o}});
  }
  {
    xDataSet t;
    OpenKVMS(root, t, true);
    // This key has a letter before the number, M for a customer and C for a company. Both rows
    // hold 12, but just the M row may follow.
    ftest::appendRow(t, {{"KVMS01", "M" + o}});
    ftest::appendRow(t, {{"KVMS01", "C" + o}});
  }
  {
    xDataSet t;
    OpenEJDOC(root, t, true);
    // Here the letter has a field of its own and the number stands bare, so the number alone
    // doesn't tell whose row it is: the C row must stay.
    ftest::appendRow(t, {{"EJDOC01", o}, {"EJDOC35", "C"}});
    ftest::appendRow(t, {{"EJDOC01", o}, {"EJDOC35", "M"}});
  }
  {
    xDataSet t;
    OpenKVDOC(root, t, true);
    ftest::appendRow(t, {{"KVDOC01", "M" + o}});
  }
  {
    xDataSet t;
    OpenDQATable(root, t, true);
    ftest::appendRow(t, {{"DQA01", o}});
  }
  {
    xDataSet t;
    OpenKVCIDT(root, t, true);
    ftest::appendRow(t, {{"CIDSERI", o}, {"CIDMODE", "P"}});
    ftest::appendRow(t, {{"CIDSERI", o}, {"CIDMODE", "C"}});  // a company's call
    OpenKVCID(root, t, true);
    ftest::appendRow(t, {{"CIDSERI", o}, {"CIDMODE", "P"}});
  }
  {
    xDataSet t;
    OpenDayTable(root, t, true, "P240301");
    ftest::appendRow(t, {{"DQD01", o}});
    ftest::appendRow(t, {{"DQD01", other}});
  }
  // A file in DATA that is no day table is passed over.
  xbase::Table::create((root + "/DATA/OTHER.DBF").toStdString(), {{"X", 'C', 10}});
  {
    // A plain text file with a table's extension; the run must get past it and still reach the day
    // table in the same folder.
    QFile bad(root + "/DATA/BAD.DBF");  // damaged: passed over as well
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a table at all, just some bytes");
  }
  QDir().mkpath(root + "/IMAGE");
  // Empty files will do, because just their names are checked. The names carry the number without
  // its padding.
  QFile(root + "/IMAGE/M12.OLE").open(QIODevice::WriteOnly);
  QFile(root + "/MEMO/DQM-12.TXT").open(QIODevice::WriteOnly);

  customers({"12"});
  dqm.setOrder(0);
  dqm.table().goTo(1);
  {
    // Declared before p, so it outlives the callback that refers to it, and the block ends it
    // before the tables are read again.
    xCustomerRenumbering carry(root);
    TLibProcChange p = proc();
    p.OnChange = [&](const QString& a, const QString& b) { carry(a, b); };
    EXPECT_EQ(p.ChangeAllFrom("900"), TLibProcChange::RunEnd::EndOfTable);
  }

  EXPECT_EQ(column(&OpenDQHTable, "DQH02"), (QStringList{n, other, n}));
  EXPECT_EQ(column(&OpenDQSTable, "DQS01"), (QStringList{n, n}));
  EXPECT_EQ(column(&OpenKVMS, "KVMS01"), (QStringList{"M" + n, "C" + o}));
  // The rows come in the order they were appended: the company's first, unchanged, then the
  // customer's.
  EXPECT_EQ(column(&OpenEJDOC, "EJDOC01"), (QStringList{o, n}));
  EXPECT_EQ(column(&OpenKVDOC, "KVDOC01"), QStringList{"M" + n});
  EXPECT_EQ(column(&OpenDQATable, "DQA01"), QStringList{n});
  EXPECT_EQ(column(&OpenKVCIDT, "CIDSERI"), (QStringList{n, o}));
  EXPECT_EQ(column(&OpenKVCID, "CIDSERI"), QStringList{n});
  {
    xDataSet t;
    // Opened by hand because this opener takes the day's file name as its last argument and
    // doesn't fit the function type column() expects.
    OpenDayTable(root, t, false, "P240301");
    t.setOrder(0);
    EXPECT_EQ(ftest::columnOf(t, "DQD01"), (QStringList{n, other}));
  }
  EXPECT_TRUE(QFile::exists(root + "/IMAGE/M900.OLE"));
  EXPECT_FALSE(QFile::exists(root + "/IMAGE/M12.OLE"));
  EXPECT_TRUE(QFile::exists(root + "/MEMO/DQM-900.TXT"));
}

TEST_F(ProcChange, CompanyNumberFollowsIntoItsDependentTables) {
  const QString o = N("5"), n = N("6");
  {
    xDataSet a, b, c;
    OpenKVLST(root, a, true);
    // In this table the letter follows the number; in KVDOC01 below it comes first, and KVCMEM06
    // holds the number alone.
    ftest::appendRow(a, {{"KVLST01", o + "C"}});
    OpenKVCMEM(root, b, true);
    ftest::appendRow(b, {{"KVCMEM06", o}});
    OpenKVDOC(root, c, true);
    ftest::appendRow(c, {{"KVDOC01", "C" + o}});
    // A customer with the same number 5; its row must not follow the company's change.
    ftest::appendRow(c, {{"KVDOC01", "M" + o}});
  }
  QDir().mkpath(root + "/IMAGE");
  // A picture left at the new number by a deleted company is kept aside.
  ftest::writeFile(root + "/IMAGE/MC6.OLE", "left behind");
  ftest::writeFile(root + "/IMAGE/MC5.OLE", "own picture");
  {
    xCorpRenumbering carry(root);
    // Called directly with the padded numbers, without a run. The file names use the bare number,
    // so MC5.OLE becomes MC6.OLE.
    carry(o, n);
  }
  EXPECT_EQ(column(&OpenKVLST, "KVLST01"), QStringList{n + "C"});
  EXPECT_EQ(column(&OpenKVCMEM, "KVCMEM06"), QStringList{n});
  EXPECT_EQ(column(&OpenKVDOC, "KVDOC01"), (QStringList{"C" + n, "M" + o}));
  EXPECT_FALSE(QFile::exists(root + "/IMAGE/MC5.OLE"));
  EXPECT_EQ(ftest::readFile(root + "/IMAGE/MC6.OLE"), "own picture");
  // The pattern leaves the part after "replaced-" open; the test depends on the beginning and the
  // extension alone.
  const QStringList aside = QDir(root + "/IMAGE").entryList({"MC6.replaced-*.OLE"});
  // Asserted, because aside[0] below needs an entry.
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(ftest::readFile(root + "/IMAGE/" + aside[0]), "left behind");
}
