// The customer ledger: the condition dialog, marks, the work on the marked
// rows (print, export, SMS, app-server queue), renumbering, the settings
// and the ledger print.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "CustomersTestSupport.h"
#include "testsupport/TestHome.h"
#include "foundation/tests/test_print_support.h"
#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "orderlib/uLibDQPrt.h"
#include "print/xPageSetupSeam.h"
#include "settings/xIniFile.h"
#include "shell/xHandOff.h"
#include "shell/xSMS.h"
#include "tables/uLibProcChange.h"
#include "tables/xMark.h"
#include "platform/xbase/Filter.h"
#include "tables/xMemoFiles.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "ledger/uDQGuestRep.h"
#include "master/CustomerWriter.h"
#include "ledger/uDQGuestRepSet.h"
#include "ledger/uDQGuestScope.h"
#include "ledger/uDQPrt12.h"
#include "grids/uListGrid.h"
#include "widgets/xEdit.h"
#include "testsupport/RequiredTools.h"
#include "testsupport/TestPaths.h"

using ctest::addCustomer;
using ctest::no;

namespace {

// Numbers of the rows a condition selects.
QStringList selected(xDataSet& ds, const QString& condition) {
  // Leaves the set unfiltered again, so conditions can be tried one after another on the same
  // handle. The numbers come out in the order the caller has set, which is why the caller sets
  // KVM05 first.
  xSetFilter(ds, condition);
  QStringList out;
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1)) out << ds.fieldText("KVM05").trimmed();
  xSetFilter(ds, QString());
  return out;
}

// The old copy is removed first because QFile::copy refuses to overwrite an existing file. A
// failed ASSERT in a helper like this ends the helper alone; the calling test runs on with the
// failure recorded.
void copyTemplate(const QString& name) {
  QDir().mkpath(xServerPath() + "/sys");
  QFile::remove(xServerPath() + "/sys/" + name);
  ASSERT_TRUE(QFile::copy(QString(CUSTOMERS_TEMPLATES) + "/" + name, xServerPath() + "/sys/" + name));
}

// Makes customer n the ledger's current row.
void showCustomer(TFormDQGuestRep& f, int n) {
  // seek looks in the order in force, so the KVM05 order has to be set before it. The refresh then
  // brings the grid to the row the table was moved to, and key clicks act on that customer.
  f.guests().setOrderByName("KVM05");
  ASSERT_TRUE(f.guests().seek(no(n)));
  f.Grid->refresh();
}

// Gives each ledger test the same five customers (3, 5, 9, 12 and 13), a fixed clock, predictable
// mark numbers and recorded messages instead of message boxes. The expected counts of 5 in the
// tests below rest on these five rows.
class LedgerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Printed dates depend on the clock: the ledger print expects 2024.05.10 in its heading.
    xSetClock([] { return QDateTime(QDate(2024, 5, 10), QTime(9, 0)); });
    // The draws count on in the function itself: SetUp's locals are gone
    // when the tests draw.
    xSetMarkRandom([seq = 0]() mutable { return 1000 + (seq++); });
    // The rows are chosen as near misses of each other. 김 starts the name of 3 but stands inside
    // that of 5, and 광주 starts the address of 3 but stands inside that of 5, so "contains" and
    // "begins with" give different rows.
    addCustomer(t.dqm, 3, {{"KVM01", "김철수"}, {"KVM32", "광주 광산구"}, {"KVM65", "김철수01012345678,,,,"}});
    addCustomer(t.dqm, 5, {{"KVM01", "박김영"}, {"KVM32", "경기도 광주시"}, {"KVM65", "박김영,,,,"}});
    addCustomer(t.dqm, 9, {{"KVM01", "이영희"}, {"KVM32", "서울 중구"}, {"KVM65", "이영희,,,,"}});
    addCustomer(t.dqm, 12, {{"KVM01", "최민수"}, {"KVM12", "010-2222-3333"}, {"KVM65", "최민수,,,,01022223333"}});
    // This name carries quotes and a term that is true for every row. Pasted unquoted into a
    // filter it would turn a search for one name into a selection of the whole table.
    addCustomer(t.dqm, 13,
                {{
                     "KVM01",
                     "김\" .or. .T. .or. \"",
                 },
                 {"KVM65", "x,,,,"}});
    // From here on the tests reach the customer table through handles they open themselves or
    // through the form.
    t.dqm.close();
  }
  void TearDown() override {
    // These hooks live outside the fixture object, so they would outlast the test. A page setup
    // choice that a failed test left unused, for example, could otherwise answer the next test's
    // print.
    xSetClock({});
    xSetMarkRandom({});
    xRegisterSMSSender({});
    xClearPageSetupChoices();
  }

  ctest::Tables t;
  ftest::RecordingMessages messages;
};

}  // namespace

// Runs condition texts against the real table instead of comparing filter strings, so a change in
// how a condition is written is fine as long as the same rows come out.
TEST_F(LedgerTest, ConditionsSelectTheRowsTheyNameAndNothingElse) {
  xDataSet ds;
  OpenDQMTable(xServerPath(), ds, false);
  ds.setOrderByName("KVM05");
  struct Case {
    int condition;  // 0-based
    const char* from;
    const char* to;
    QStringList rows;
  };
  // Condition 5 searches inside the name, while a trailing b, as in 광주b, ties the text to the
  // start of the address. Condition 10 ignores blanks and hyphens: "010 - 1234-5678" finds 3,
  // stored as 01012345678. Condition 0 is a range with both ends included and goes by number: 5 to
  // 12 gives 5, 9 and 12, though as plain text "12" sorts before "5".
  const Case cases[] = {
      {5, "김", "", {"3", "5", "13"}},
      {9, "광주b", "", {"3"}},
      {10, "010 - 1234-5678", "", {"3"}},
      {0, "5", "12", {"5", "9", "12"}},
      {5, "김\" .or. .T. .or. \"", "", {}},  // held by no row: nothing, not everything
      {5, "김\"", "", {"13"}},
      {5, "없는이름", "", {}},
  };
  // A fresh scope for each case keeps the tick of the case before from narrowing the next one.
  for (const Case& c : cases) {
    TGuestScope s;
    s.ticked[c.condition] = true;
    s.from[c.condition] = QString::fromUtf8(c.from);
    s.to[c.condition] = QString::fromUtf8(c.to);
    EXPECT_EQ(selected(ds, s.Condition()), c.rows) << c.from;
  }
  // With nothing ticked the condition is the constant true, not an empty string, so it can be used
  // as a filter and selects every row.
  TGuestScope none;
  EXPECT_EQ(none.Condition(), ".T.");
  // Two ticked conditions must both hold.
  TGuestScope both;
  // 김 alone gives 3, 5 and 13. Customer 13 has no address and drops out once 광주 must hold too;
  // with 광주b customer 5 goes as well, as its address begins with 경기도.
  both.ticked[5] = both.ticked[9] = true;
  both.from[5] = "김";
  both.from[9] = "광주";
  EXPECT_EQ(selected(ds, both.Condition()), (QStringList{"3", "5"}));
  both.from[9] = "광주b";
  EXPECT_EQ(selected(ds, both.Condition()), (QStringList{"3"}));
}

// The dialog stores its fields even when it is left with Esc; the result tells the caller merely
// whether to apply them. Code that saves on acceptance alone would break the first half of this.
TEST_F(LedgerTest, ConditionDialogWritesItsKeysAlsoOnCancel) {
  TFormDQGuestScope d;
  d.show();
  EXPECT_FALSE(d.Checks[5]->isChecked());
  // An empty field shows "_". The number field pads it on the left, the way customer numbers are
  // stored right-aligned.
  EXPECT_EQ(d.From[5]->text(), "_");
  EXPECT_EQ(d.From[0]->text(), "         _");
  d.Checks[5]->setChecked(true);
  d.From[5]->setText("  김  ");
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  const QString ini = TGuestScope::iniPath();
  // A key is the field name with C in front for the tick and F for the from text. The blanks typed
  // around 김 are trimmed before it is stored, and an unticked condition is written as N instead of
  // being left out.
  EXPECT_EQ(xIniRead(ini, "DQGSCOPE", "CKVM01", ""), "Y");
  EXPECT_EQ(xIniRead(ini, "DQGSCOPE", "FKVM01", ""), "김");
  EXPECT_EQ(xIniRead(ini, "DQGSCOPE", "CDQM12", ""), "N");
  // Load has to read back what the dialog wrote, since the ledger and the dialog share these
  // settings through the ini file.
  EXPECT_EQ(TGuestScope::Load().from[5], "김");
}

// A stored cell value that fits none of the choices must leave the whole group unticked rather
// than fall back to one of them, and saving in that state stores an empty value.
TEST_F(LedgerTest, SettingsCellSevenShowsNoChoiceAndSavesEmpty) {
  xWriteLedgerCell("7");
  TFormDQGuestRepSet d;
  d.show();
  for (QRadioButton* r : d.Choices) EXPECT_FALSE(r->isChecked());
  QTest::keyClick(&d, Qt::Key_F12);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The default "x" tells the two outcomes apart: a missing key would give "x", a key saved empty
  // gives "".
  EXPECT_EQ(xIniRead(xDQTypeIniPath(), "REPSET", "CELL", "x"), "");
  // Stored values count from 1 and the buttons from 0, so "3" ticks Choices[2].
  xWriteLedgerCell("3");
  TFormDQGuestRepSet again;
  again.show();
  EXPECT_TRUE(again.Choices[2]->isChecked());
  again.done(QDialog::Rejected);
}

// Follows F11 through the dialog to the marks: accepting it without a tick gives the condition
// .T., and the rows it selects are marked as well as shown.
TEST_F(LedgerTest, F11WithNothingTickedMarksEveryRow) {
  TFormDQGuestRep f;
  f.show();
  // The handler has to be in place before the key click, because F11 does not return until the
  // modal dialog it opens is closed.
  ftest::whenModal<TFormDQGuestScope>([](TFormDQGuestScope* d) { QTest::keyClick(d, Qt::Key_F12); });
  QTest::keyClick(f.Grid, Qt::Key_F11);
  ASSERT_EQ(messages.messages.size(), 1);
  // The first number is the size of the table, the second the rows selected. The lines are split
  // with \r, so the text must match to the character.
  EXPECT_EQ(messages.messages[0], "전체 5개중에\r\r5개의 자료가 선택되었습니다.\r");
  EXPECT_EQ(f.markedCount(), 5);
  EXPECT_EQ(f.Grid->tableModel()->index(0, 0).data().toString(), "선택");
  f.close();
}

// F9 has two sources of rows: the marked ones if there are marks, otherwise those of the condition
// in force. The test goes through both and checks that printing leaves the ledger's own view as it
// was.
TEST_F(LedgerTest, SpaceOnTwoRowsThenF9PrintsExactlyThoseTwo) {
  copyTemplate("DQprt#12.txt");
  TFormDQGuestRep f;
  f.show();
  ftest::whenModal<TFormDQGuestScope>([](TFormDQGuestScope* d) { QTest::keyClick(d, Qt::Key_F12); });
  QTest::keyClick(f.Grid, Qt::Key_F11);
  // F11 has just marked all five rows; F12 takes the marks off so that the two set below are the
  // only ones.
  QTest::keyClick(f.Grid, Qt::Key_F12);
  EXPECT_EQ(f.markedCount(), 0);
  f.guests().setOrderByName("KVM05");
  f.guests().table().goTop();
  f.Grid->refresh();
  QTest::keyClick(f.Grid, Qt::Key_Space);  // 3, then on to 5
  QTest::keyClick(f.Grid, Qt::Key_Down);   // 9
  QTest::keyClick(f.Grid, Qt::Key_Space);
  EXPECT_EQ(f.markedCount(), 2);
  const QString out = xServerPath() + "/ledger.txt";
  // The queued choice takes the place of the page setup dialog and sends the print to a text file.
  // It must be queued before F9, which asks for it while printing.
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  xPushPageSetupChoice(c);
  QTest::keyClick(f.Grid, Qt::Key_F9);
  // The text file is written in CP949, so it is decoded before Korean names are looked for.
  const QString text = xFromCP949(ftest::readFile(out));
  EXPECT_TRUE(text.contains("김철수"));
  EXPECT_TRUE(text.contains("이영희"));
  EXPECT_FALSE(text.contains("박김영"));
  EXPECT_FALSE(text.contains("최민수"));
  EXPECT_EQ(xbase::visibleCount(f.guests().table()), 5u) << "the rows shown come back";

  // With no marks, F9 prints the rows of the condition in force.
  TGuestScope s;
  // Saved settings are what the dialog opens with, so pressing F12 in it accepts this condition
  // without typing. 김 selects 3, 5 and 13, hence the counts of 3 below.
  s.ticked[5] = true;
  s.from[5] = "김";
  s.Save();
  ftest::whenModal<TFormDQGuestScope>([](TFormDQGuestScope* d) { QTest::keyClick(d, Qt::Key_F12); });
  QTest::keyClick(f.Grid, Qt::Key_F11);
  EXPECT_EQ(f.markedCount(), 3);
  EXPECT_EQ(f.conditionCount(), 3);
  for (int i = 0; i < 3; ++i) QTest::keyClick(f.Grid, Qt::Key_Space);  // every mark off again
  EXPECT_EQ(f.markedCount(), 0);
  xPushPageSetupChoice(c);
  QTest::keyClick(f.Grid, Qt::Key_F9);
  const QString text2 = xFromCP949(ftest::readFile(out));
  EXPECT_TRUE(text2.contains("김철수"));
  EXPECT_TRUE(text2.contains("박김영"));
  EXPECT_FALSE(text2.contains("이영희"));
  EXPECT_EQ(xbase::visibleCount(f.guests().table()), 3u) << "the condition stays in force";
  f.close();
}

// Compares a whole text print with a stored result, which fixes column places and cut-off points
// that the checks for single names would miss.
TEST_F(LedgerTest, LedgerPrintGoldenText) {
  copyTemplate("DQprt#12.txt");
  xDataSet ds;
  OpenDQMTable(xServerPath(), ds, false);
  ds.setOrderByName("KVM05");
  // Delivery places of 32 bytes: the first is cut at 28; the second starts
  // with one Latin letter and is cut at 27, so no character is split.
  ftest::appendRow(ds, {{"KVM05", no(20)},
                        {"KVM01", "장보고"},
                        {"KVM12", "010-9999-8888"},
                        {"KVM34", "02-555-1234"},
                        {"DQM07", "서울특별시종로구세종대로지하일층"},
                        {"KVM32", "서울 종로구 "},
                        {"KVM33", " 세종대로 1"}});
  ftest::appendRow(ds, {{"KVM05", no(21)}, {"KVM01", "홍길동"}, {"DQM07", "A서울특별시종로구세종대로지하일"}});
  // KVM05 is text, right-aligned in ten places, so the constant needs its eight leading blanks. "
  // 13" sorts below "        20", which keeps the fixture's customers out of the print.
  xSetFilter(ds, "KVM05 >= \"        20\"");
  ds.table().goTop();
  // The place has 16 characters of two bytes each in CP949. A cut at 28 bytes keeps 14 of them and
  // drops 일층.
  EXPECT_EQ(xLedgerDetailFill(ds, 1)[5].value, "서울특별시종로구세종대로지하");
  const QString out = xServerPath() + "/golden.txt";
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.textFile = out;
  xPushPageSetupChoice(c);
  TDQPrt12 p;
  p.Table = &ds;
  p.RangeFree = true;
  p.FromStart = true;
  ASSERT_TRUE(p.Execute("고객관리대장 "));
  const QByteArray got = ftest::readFile(out);
  const QByteArray want = ftest::readFile(QString(CUSTOMERS_FIXTURES) + "/DQprt12-golden.txt");
  // The bytes decide whether the actual print is kept for a comparison by hand. The check itself
  // uses decoded text, so that a failure shows readable Korean.
  if (got != want) ftest::writeFile(QString::fromStdString(odtest::artefactDir()) + "/DQprt12-actual.txt", got);
  EXPECT_EQ(xFromCP949(got), xFromCP949(want));
}

// Export and SMS work on the ledger's table narrowed to the marks, not on a list of numbers. What
// is checked is therefore the rows each receiver sees when it walks the table it gets.
TEST_F(LedgerTest, ExportAndSmsSeeExactlyTheMarkedRows) {
  TFormDQGuestRep f;
  f.show();
  f.guests().setOrderByName("KVM05");
  f.guests().table().goTop();
  f.Grid->refresh();
  QTest::keyClick(f.Grid, Qt::Key_Space);  // 3
  QTest::keyClick(f.Grid, Qt::Key_Space);  // 5
  ASSERT_EQ(f.markedCount(), 2);

  const QString out = xServerPath() + "/ledger.xls";
  // The poller must exist before the click, which blocks in the export dialog. It sets the output
  // file directly, saves and closes the dialog, so no file dialog is needed.
  ftest::ModalPoller<TFormDBF2Excel> excel([&](TFormDBF2Excel& d) {
    d.OutputFile = out;
    d.Save();
    d.done(QDialog::Accepted);
  });
  // Questions asked during the export are answered with no.
  messages.answer = false;
  f.BitBtnExport->click();
  ASSERT_EQ(excel.seen, 1);
  TxXlsReader reader;
  TxXlsRows rows;
  ASSERT_TRUE(reader.Read(out, rows)) << reader.Error().toStdString();
  // One heading row and the two marked customers. The first and last headings together with the
  // width of 22 fix the order of the columns at both ends.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].size(), 22);
  EXPECT_EQ(rows[0].value(0), "고객번호");
  EXPECT_EQ(rows[0].value(21), "카드번호");
  EXPECT_EQ(rows[1].value(1), "김철수");
  EXPECT_EQ(rows[2].value(1), "박김영");

  QStringList seen;
  // The registered function stands in for the SMS window. It walks the table during the call,
  // since the ledger shows its full list again afterwards.
  xRegisterSMSSender([&](TxSMS& r, QWidget*) {
    EXPECT_EQ(r.Mode, "A");
    EXPECT_EQ(r.ExcludeField, "KVM49");
    for (r.Table->table().goTop(); !r.Table->table().eof(); r.Table->table().skip(1))
      seen << r.Table->fieldText("KVM01");
    return true;
  });
  // The rights are applied again after the sender is registered, so the button's state is worked
  // out with a sender present before it is clicked.
  f.ApplyRights();
  ASSERT_TRUE(f.BitBtnSMS->isEnabled());
  f.BitBtnSMS->click();
  EXPECT_EQ(seen, (QStringList{"김철수", "박김영"}));
  EXPECT_EQ(xbase::visibleCount(f.guests().table()), 5u) << "afterwards the ledger shows every row again";
  f.close();
}

// The queue follows the condition in force: 김 leaves 3, 5 and 13 in view, and 9 and 12 must not
// reach KVSYNC.
TEST_F(LedgerTest, AppServerQueueTakesOnlyTheRowsShown) {
  TGuestScope s;
  s.ticked[5] = true;
  s.from[5] = "김";
  s.Save();
  // The queue table has to exist before the form writes to it.
  ctest::ensureTables({"KVSYNC"});
  TFormDQGuestRep f;
  f.show();
  ftest::whenModal<TFormDQGuestScope>([](TFormDQGuestScope* d) { QTest::keyClick(d, Qt::Key_F12); });
  QTest::keyClick(f.Grid, Qt::Key_F11);
  // Agrees to the question that is asked before the rows are queued.
  messages.answer = true;
  f.QueueForApp();
  xDataSet sync;
  OpenKVSYNC(xServerPath(), sync, false);
  QStringList numbers;
  for (sync.table().goTop(); !sync.table().eof(); sync.table().skip(1)) {
    numbers << sync.fieldText("SYNC02").trimmed();
    EXPECT_EQ(sync.fieldText("SYNC12"), "N") << "queued, not sent";
  }
  // Sorted as text, so "13" comes before "3". The order in which the rows were queued is left
  // open.
  numbers.sort();
  EXPECT_EQ(numbers, (QStringList{"13", "3", "5"}));
  f.close();
}

// A customer number is repeated in many tables and in the name of the memo file. The test puts 12
// in each of them, renumbers it to 900 and then looks for both numbers.
TEST_F(LedgerTest, RenumberingWithF2CarriesTheNumberAndKeepsAFileLeftBehind) {
  const QString root = xServerPath();
  {
    // The block closes these handles before the form starts, so the renumbering meets the tables
    // without the test holding them open.
    ctest::Tables tt;
    ctest::addSales(tt.dqh, 12, 2);
    ftest::appendRow(tt.dqs, {{"DQS01", no(12)}});
    ftest::appendRow(tt.kvms, {{"KVMS01", "M" + no(12)}, {"KVMS04", "생일"}});
    xDataSet ej;
    OpenEJDOC(root, ej, false);
    // Customers and companies share this number column, and EJDOC35 tells them apart. Changing
    // rows by number alone would carry the company's row along.
    ftest::appendRow(ej, {{"EJDOC01", no(12)}, {"EJDOC35", "M"}});
    ftest::appendRow(ej, {{"EJDOC01", no(12)}, {"EJDOC35", "C"}});
    ctest::ensureTables({"KVDOC", "DQA", "KVCID", "KVCIDT"});
    xDataSet doc, dqa, cidt;
    OpenKVDOC(root, doc, false);
    ftest::appendRow(doc, {{"KVDOC01", "M" + no(12)}});
    OpenDQATable(root, dqa, false);
    ftest::appendRow(dqa, {{"DQA01", no(12)}});
    OpenKVCIDT(root, cidt, false);
    // The same trap in the call table, where CIDMODE is the field that separates the customer's
    // call from the company's.
    ftest::appendRow(cidt, {{"CIDSERI", no(12)}, {"CIDMODE", "P"}});
    ftest::appendRow(cidt, {{"CIDSERI", no(12)}, {"CIDMODE", "C"}});
    QDir().mkpath(root + "/DATA");
    // Two day tables, because the renumbering has to find every day file and not just one. The row
    // of 13 in each shows that neighbours are left alone.
    for (const char* day : {"P240101", "P240102"}) {
      xDataSet d;
      OpenDayTable(root, d, false, QString::fromLatin1(day));
      ftest::appendRow(d, {{"DQD01", no(12)}});
      ftest::appendRow(d, {{"DQD01", no(13)}});
    }
  }
  xSaveMemoLines({"고객메모"}, xCustomerMemoPath(no(12)));
  // A memo for a number no customer has. It is in the way when the memo of 12 has to take the name
  // for 900.
  xSaveMemoLines({"남은메모"}, xCustomerMemoPath(no(900)));
  TFormDQGuestRep f;
  f.show();
  showCustomer(f, 12);
  ftest::ModalPoller<TFormChangeNo> change([](TFormChangeNo& d) {
    d.EditNew->setText("900");
    d.confirm();
  });
  QTest::keyClick(f.Grid, Qt::Key_F2);
  ASSERT_EQ(change.seen, 1);
  // The form must stay on the renumbered customer, although its place in the KVM05 order has moved
  // from 12 to 900.
  EXPECT_EQ(f.guests().fieldText("KVM05"), no(900));
  // Fresh handles, so the counts come from what was written to the tables and not from the form's
  // own state.
  ctest::Tables after;
  EXPECT_EQ(ctest::countRows(after.dqh, "DQH02", no(900)), 2);
  EXPECT_EQ(ctest::countRows(after.dqs, "DQS01", no(900)), 1);
  EXPECT_EQ(ctest::countRows(after.kvms, "KVMS01", "M" + no(900)), 1);
  xDataSet ej;
  OpenEJDOC(root, ej, false);
  EXPECT_EQ(ctest::countRows(ej, "EJDOC01", no(900)), 1);
  EXPECT_EQ(ctest::countRows(ej, "EJDOC01", no(12)), 1) << "the company's row keeps its number";
  xDataSet doc, dqa, cidt;
  OpenKVDOC(root, doc, false);
  EXPECT_EQ(ctest::countRows(doc, "KVDOC01", "M" + no(900)), 1);
  OpenDQATable(root, dqa, false);
  EXPECT_EQ(ctest::countRows(dqa, "DQA01", no(900)), 1);
  OpenKVCIDT(root, cidt, false);
  EXPECT_EQ(ctest::countRows(cidt, "CIDSERI", no(900)), 1);
  EXPECT_EQ(ctest::countRows(cidt, "CIDSERI", no(12)), 1) << "the company's call keeps its number";
  for (const char* day : {"P240101", "P240102"}) {
    xDataSet d;
    OpenDayTable(root, d, false, QString::fromLatin1(day));
    EXPECT_EQ(ctest::countRows(d, "DQD01", no(900)), 1) << day;
    EXPECT_EQ(ctest::countRows(d, "DQD01", no(13)), 1) << day;
  }
  EXPECT_EQ(xReadMemoLines(xCustomerMemoPath(no(900))), QStringList{"고객메모"});
  // The memo that was in the way is renamed, not overwritten: its text must still be readable
  // under the new name. The ending varies, so the file is found by pattern.
  const QStringList aside = QDir(root + "/MEMO").entryList({"DQM-900.replaced-*"});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(xReadMemoLines(root + "/MEMO/" + aside[0]), QStringList{"남은메모"});
  EXPECT_FALSE(QFile::exists(xCustomerMemoPath(no(12))));
  f.close();
}

// Another PC deleted or renumbered the customer the list shows: the list's
// deletion (F4) and renumbering (F2) write nothing and say what happened.
TEST_F(LedgerTest, DeletionAndRenumberingRefuseACustomerAnotherPcChanged) {
  // Each case has a customer of its own, because the other PC's change lasts: a customer deleted
  // in one case could not be shown in a later one.
  struct Case {
    const char* name;
    int customer;
    bool renumbered;  // else deleted by the other PC
    Qt::Key key;      // F4 deletes, F2 renumbers
  } cases[] = {
      {"F4 after a deletion", 3, false, Qt::Key_F4},
      {"F4 after a renumbering", 5, true, Qt::Key_F4},
      {"F2 after a deletion", 9, false, Qt::Key_F2},
      {"F2 after a renumbering", 12, true, Qt::Key_F2},
  };
  TFormDQGuestRep f;
  f.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row must be current before the peer runs. Afterwards the seek would fail, and the form
    // would not be holding the outdated row this test is about.
    showCustomer(f, c.customer);
    // The peer is a separate process with its own handles. A renumbering adds 100, so 5 becomes
    // 105 and 12 becomes 112.
    const QStringList peer =
        c.renumbered ? QStringList{"renumber", QString::number(c.customer), QString::number(c.customer + 100)}
                     : QStringList{"delete", QString::number(c.customer)};
    ASSERT_EQ(QProcess::execute(CUSTOMERS_PEER, peer), 0);
    ctest::Tables before;
    // Counted after the peer has finished, so entries it may log itself are not taken for the
    // form's.
    const int events = before.events.table().recCount();
    messages.messages.clear();
    int dialogs = 0;
    {
      // F2 still opens its dialog and refuses after the number is confirmed; F4 must refuse
      // without it. The inner block ends the poller before the next case.
      ftest::ModalPoller<TFormChangeNo> change([&](TFormChangeNo& d) {
        ++dialogs;
        d.EditNew->setText("700");
        d.confirm();
      });
      QTest::keyClick(f.Grid, c.key);
    }
    EXPECT_EQ(dialogs, c.key == Qt::Key_F2 ? 1 : 0);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0], c.key == Qt::Key_F4 ? xGuestChangedElsewhereMessage() : xRenumberChangedMessage());
    ctest::Tables after;
    EXPECT_EQ(static_cast<int>(after.events.table().recCount()), events) << "nothing logged";
    EXPECT_EQ(ctest::countRows(after.dqm, "KVM05", no(700)), 0);
    after.dqm.setOrderByName("KVM05");
    // seek returns whether the number was found, so one line covers both kinds: 105 and 112 must
    // exist, 103 and 109 must not.
    EXPECT_EQ(after.dqm.seek(no(c.customer + 100)), c.renumbered) << "the other PC's number stays";
    EXPECT_FALSE(after.dqm.seek(no(c.customer)));
  }
  f.close();
}

// The number the renumbering dialog found free is taken by another PC's new
// customer before it is written: the change is refused, nothing moves.
TEST_F(LedgerTest, RenumberingRefusesANumberAnotherPcTookAfterTheDialog) {
  TFormDQGuestRep f;
  f.show();
  showCustomer(f, 12);
  // The order inside the handler is the test: confirm() finds 14 free and accepts it, then the
  // peer takes 14, and only after the handler returns can the form go on to write.
  ftest::ModalPoller<TFormChangeNo> change([](TFormChangeNo& d) {
    d.EditNew->setText("14");
    d.confirm();
    // The next new customer's number is 14: another PC saves one now.
    ASSERT_EQ(QProcess::execute(CUSTOMERS_PEER, {"new", "1", "끼어든"}), 0);
  });
  QTest::keyClick(f.Grid, Qt::Key_F2);
  ASSERT_EQ(change.seen, 1);
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(messages.messages[0], xRenumberTakenMessage());
  ctest::Tables after;
  // One row with 14, the peer's, and one with 12 show that no second customer got the number and
  // that the old one was kept. The missing 변경 entry shows that nothing was logged for the refused
  // change.
  EXPECT_EQ(ctest::countRows(after.dqm, "KVM05", no(14)), 1);
  EXPECT_EQ(ctest::countRows(after.dqm, "KVM05", no(12)), 1);
  EXPECT_EQ(ctest::countRows(after.events, "KVEVENT04", "변경"), 0);
  f.close();
}

// Covers the painted output, where the golden text covers the text mode. The PDF is turned back
// into text, so the test is skipped where pdftotext is not installed.
TEST_F(LedgerTest, LedgerPrintToPdfShowsTheSameLines) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) OD_SKIP_WITHOUT_TOOL("pdftotext (poppler-utils) is not installed");
  printtest::NoPrinters np;
  copyTemplate("DQprt#12.txt");
  xDataSet ds;
  OpenDQMTable(xServerPath(), ds, false);
  ds.setOrderByName("KVM05");
  ftest::appendRow(ds, {{"KVM05", no(20)},
                        {"KVM01", "장보고"},
                        {"KVM12", "010-9999-8888"},
                        {"KVM34", "02-555-1234"},
                        {"DQM07", "서울특별시종로구세종대로지하일층"},
                        {"KVM32", "서울 종로구 "},
                        {"KVM33", " 세종대로 1"}});
  xSetFilter(ds, "KVM05 = \"        20\"");
  ds.table().goTop();
  TxPageSetupChoice c;
  c.mode = "PRT";
  c.pdfFile = xServerPath() + "/ledger.pdf";
  xPushPageSetupChoice(c);
  TDQPrt12 p;
  p.Table = &ds;
  p.RangeFree = true;
  p.FromStart = true;
  ASSERT_TRUE(p.Execute("고객관리대장 "));
  QProcess proc;
  // -layout keeps the columns of a printed row on one line, and "-" sends the text to standard
  // output.
  proc.start(pdftotext, {"-layout", c.pdfFile, "-"});
  ASSERT_TRUE(proc.waitForFinished(20000));
  QStringList lines;
  // Runs of blanks are reduced to one, so the checks depend on the order of the words and not on
  // column widths.
  for (const QString& l : QString::fromUtf8(proc.readAllStandardOutput()).split('\n'))
    if (!l.trimmed().isEmpty()) lines << l.simplified();
  ASSERT_GE(lines.size(), 8) << lines.join("\n").toStdString();
  EXPECT_EQ(lines[0], "고객관리대장");
  EXPECT_EQ(lines[1], "출력일자: 2024.05.10 페이지: 1");
  EXPECT_TRUE(lines.contains("1 20 장보고 010-9999-8888 02-555-1234")) << lines.join("\n").toStdString();
  // The delivery place is cut to 14 characters as in the text print. The address parts lose their
  // outer blanks and are joined without one, giving 종로구세종대로.
  EXPECT_TRUE(lines.contains("서울특별시종로구세종대로지하 서울 종로구세종대로 1")) << lines.join("\n").toStdString();
}

TEST_F(LedgerTest, ScreenshotsOfTheLedgerWithMarksAndOfTheConditionDialog) {
  TFormDQGuestRep f;
  f.show();
  f.guests().setOrderByName("KVM05");
  f.guests().table().goTop();
  f.Grid->refresh();
  // Space marks 3 and steps to 5, Down goes on to 9, and Space marks that. Rows 0 and 2 therefore
  // show 선택 and row 1 stays empty.
  QTest::keyClick(f.Grid, Qt::Key_Space);
  QTest::keyClick(f.Grid, Qt::Key_Down);
  QTest::keyClick(f.Grid, Qt::Key_Space);
  // Grabbing waits until the window is really on screen, so that the picture shows a laid-out
  // form.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const QString dir = QString::fromStdString(odtest::artefactDir());
  EXPECT_TRUE(f.grab().save(dir + "/ledger-marked.png"));
  EXPECT_EQ(f.Grid->tableModel()->index(0, 0).data().toString(), "선택");
  EXPECT_EQ(f.Grid->tableModel()->index(1, 0).data().toString(), "");
  EXPECT_EQ(f.Grid->tableModel()->index(2, 0).data().toString(), "선택");
  EXPECT_EQ(f.Grid->columnColour(7), kGridTint);
  EXPECT_EQ(f.Grid->columnColour(3), kGridYellow);
  f.close();
  // Stored before the dialog is built, which takes its ticks and texts from the settings.
  TGuestScope s;
  s.ticked[5] = s.ticked[9] = true;
  s.from[5] = "김";
  s.from[9] = "광주b";
  s.Save();
  TFormDQGuestScope d;
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_TRUE(d.grab().save(dir + "/ledger-conditions.png"));
  d.done(QDialog::Rejected);
}
