// The best-customer, dormant-customer and receivables lists driven by their
// keys: the rows they keep, the range dialog's settings, clearing the range,
// the totals, the SMS hand-off, the customer jump and the prints in text mode.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include "ListsTestSupport.h"
#include "settings/xIniFile.h"
#include "shell/xGuestJump.h"
#include "shell/xHandOff.h"
#include "shell/xListHandOffs.h"
#include "shell/xSMS.h"
#include "foundation/tests/test_print_support.h"
#include "text/xClock.h"
#include "analysis/uDQListPrints.h"
#include "analysis/uDqMisuLst.h"
#include "analysis/uDqWoosu.h"
#include "widgets/xEdit.h"
#include "analysis/xDQScope37.h"

using namespace ltest;

namespace {

// Expected in LabelTitle while no range is set: before the first F11, after a cancelled dialog and
// after F12. The print test looks for the same text behind the report name.
const QString kHint = QStringLiteral("[ 범위설정:F11 ]을 눌러 범위설정을 하셔야 합니다.");

// Both the writing helper and the tests that read settings back take the path from here, so they
// mean the same file.
QString scopeIni() { return xLogFile(QStringLiteral("DQSCOPE.INI")); }

// Presets the range dialog through its settings file, so a test chooses mode and class without
// touching the controls. Call it before F11, as the dialog has to find the values when it opens.
// The period is fixed to May 2024, which the expected title and figures depend on.
void storeScope(const QString& codeS, const QString& codeM, const QString& cnt1 = "0", const QString& cnt2 = "0") {
  xEnsureLogFolder();
  xIniFile ini(scopeIni());
  ini.setValue("DQS37", "FDATE", "2024.05.01");
  ini.setValue("DQS37", "TDATE", "2024.05.31");
  ini.setValue("DQS37", "codeS", codeS);
  ini.setValue("DQS37", "codeM", codeM);
  ini.setValue("DQS37", "CNT1", cnt1);
  ini.setValue("DQS37", "CNT2", cnt2);
  ini.save();
}

// The trimmed numbers the grid lists.
QStringList gridNumbers(TFormDQListBase& list) {
  xTableModel* m = list.model();
  // Has to come before rowCount(): a model that loads on demand counts just the rows it has loaded
  // so far.
  m->fetchAll();
  // The column is looked up by field name, so the tests don't depend on the order of the columns.
  // The result is -1 if no column shows KVM05.
  const int col = [&] {
    for (int i = 0; i < m->columns().size(); ++i)
      if (m->columns()[i].field == "KVM05") return i;
    return -1;
  }();
  QStringList out;
  for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, col)).toString().trimmed();
  return out;
}

// F11 on the best list with the dialog's OK.
void rangeWithOk(TFormDqWooSu& w) {
  // The handler is set up before the key is sent, because a modal dialog keeps keyClick() from
  // returning until it is closed.
  ftest::whenModal<TFormDQScope37>([](TFormDQScope37* d) { d->BitBtnOk->click(); });
  QTest::keyClick(&w, Qt::Key_F11);
}

// Holds the program's clock still for the lifetime of the object. A print whose template contains
// .DATE would otherwise differ from its golden text from day to day.
struct FixedClock {
  FixedClock() {
    xSetClock([] { return QDateTime(QDate(2024, 6, 1), QTime(10, 0)); });
  }
  // The empty function takes the fixed clock out again, so that later tests don't run on 1 June
  // 2024.
  ~FixedClock() { xSetClock({}); }
};

// The customer screen, open from the menu.
class BusyGuestScreen : public QWidget, public IxGotoGuest {
 public:
  void GotoGuest(QObject*, const QString& no) override { jumps << no; }
  // False stands for a screen the user opened from the menu, which is the case in which a jump
  // must be refused.
  bool OpenedByJump() const override { return false; }
  QStringList jumps;
};

// The receivables window of one customer: sets the customer's balance.
class BalanceLedger : public QDialog, public IxMisuOne {
 public:
  // Static because the window is created by the registered factory during F7: the test has no
  // object to set it on and must assign it beforehand.
  static inline double newBalance = 0;
  // Searches row by row for the customer and writes the new balance at once, before exec() runs.
  // The record lock is held across replace and commit. The table is left standing on the changed
  // record.
  void setCustomer(xDataSet* guests, const QString& no, const QString&) override {
    xbase::Table& t = guests->table();
    for (t.goTop(); !t.eof(); t.skip(1))
      if (guests->fieldText("KVM05") == no) break;
    t.lockRecord(t.recNo());
    t.replace("DQM18", newBalance);
    t.commit();
    t.unlockRecord(t.recNo());
  }
  // Returns without showing a window or starting an event loop, so F7 runs straight through.
  int exec() override { return QDialog::Accepted; }
};

}  // namespace

TEST(BestList, TheRangeDialogComputesAndFiltersByModeAndClass) {
  ctest::Tables t;
  filterFixture(t);
  storeScope("3", "A");  // visits 0 to 0: the customers without a sale
  TFormDqWooSu w;
  w.show();
  EXPECT_EQ(w.LabelTitle->text(), kHint);
  EXPECT_EQ(gridNumbers(w).size(), 6);
  rangeWithOk(w);
  EXPECT_EQ(w.LabelTitle->text(), " ( 2024.05.01 ~ 2024.05.31 )");
  // Customers 2, 3 and 4 have a computed visit count of 0, so they alone fall within 0 to 0.
  EXPECT_EQ(gridNumbers(w), QStringList({"2", "3", "4"}));
  EXPECT_EQ(w.StaticTextRec->text(), "3");

  storeScope("2", "A");
  rangeWithOk(w);
  // Customer 6 drops out here. Its computed amount for this period is -500, while customers 2 to 5
  // stand at 0 and are kept.
  EXPECT_EQ(gridNumbers(w), QStringList({"1", "2", "3", "4", "5"}));
  const QString shot = QString::fromStdString(odtest::artefactDir()) + "/best-customer-list.png";
  // Saving a picture does not create missing folders, so the path is made first.
  QDir().mkpath(QFileInfo(shot).path());
  w.resize(1100, 420);
  EXPECT_TRUE(w.grab().save(shot));

  storeScope("1", "0");
  rangeWithOk(w);
  EXPECT_EQ(gridNumbers(w), QStringList({"2", "3"}));
  w.reject();
}

TEST(BestList, CancellingTheRangeDialogStoresItsFieldsAndChangesNothing) {
  ctest::Tables t;
  filterFixture(t);
  TFormDqWooSu w;
  w.show();
  // The choices are made inside the open dialog and then left with Escape. Position 2 is stored as
  // "3" for the mode but as "1" for the class, so the class codes do not simply follow the button
  // positions.
  ftest::whenModal<TFormDQScope37>([](TFormDQScope37* d) {
    d->RadioMode[2]->setChecked(true);
    d->RadioClass[2]->setChecked(true);
    d->EditCnt2->setText("7");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  QTest::keyClick(&w, Qt::Key_F11);
  // Opened after the key click has returned, so that it reads what the dialog has written. The
  // fallback "?" makes a missing key fail the comparison.
  xIniFile ini(scopeIni());
  EXPECT_EQ(ini.value("DQS37", "codeS", "?"), "3");
  EXPECT_EQ(ini.value("DQS37", "codeM", "?"), "1");
  EXPECT_EQ(ini.value("DQS37", "CNT2", "?"), "7");
  // With no period stored, the dialog proposes the first of the current month up to today.
  EXPECT_EQ(ini.value("DQS37", "FDATE", "?"), xToday().toString("yyyy.MM.01"));
  EXPECT_EQ(ini.value("DQS37", "TDATE", "?"), xToday().toString("yyyy.MM.dd"));
  EXPECT_EQ(w.LabelTitle->text(), kHint);
  EXPECT_EQ(gridNumbers(w).size(), 6);
  EXPECT_EQ(w.FilterCount, 0);
  // Nothing was computed: the stored figures stay.
  EXPECT_EQ(trimmed(ftest::columnOf(t.dqm, "DQM13")), QStringList(6, "9"));
  w.reject();
}

TEST(BestList, ClearingTheRangeKeepsTheComputedFiguresAndStandsOnTheLastRecord) {
  ctest::Tables t;
  filterFixture(t);
  storeScope("2", "A");
  TFormDqWooSu w;
  w.show();
  rangeWithOk(w);
  ASSERT_EQ(gridNumbers(w).size(), 5);
  // On the list F12 clears the range, whereas in the period and settings dialogs it confirms.
  QTest::keyClick(&w, Qt::Key_F12);
  EXPECT_EQ(w.LabelTitle->text(), kHint);
  EXPECT_EQ(w.FilterCount, 0);
  EXPECT_EQ(gridNumbers(w).size(), 6);
  // Lifting the filter must leave the table on a real record and not behind the last one.
  EXPECT_TRUE(w.guests().table().eof() == false);
  EXPECT_EQ(w.guests().fieldText("KVM05").trimmed(), "6");  // last in the stored order (number)
  // These are the sums computed by F11, not the stored "9" of the fixture: clearing removes the
  // filter but does not restore the old figures.
  EXPECT_EQ(trimmed(ftest::columnOf(t.dqm, "DQM14")), QStringList({"15000", "0", "0", "0", "0", "-500"}));
  EXPECT_EQ(trimmed(ftest::columnOf(t.dqm, "DQM13")), QStringList({"2", "0", "0", "0", "1", "1"}));
  w.reject();
}

TEST(BestList, TheSmsSenderGetsExactlyTheListedCustomers) {
  ctest::Tables t;
  filterFixture(t);
  QStringList seen;
  QString mode;
  // Runs inside the F7 key click and walks the list's own table, so it sees the rows through the
  // active filter. It captures local variables by reference and may not outlive this test.
  xRegisterSMSSender([&](TxSMS& r, QWidget*) {
    mode = r.Mode;
    xbase::Table& table = r.Table->table();
    for (table.goTop(); !table.eof(); table.skip(1)) seen << r.Table->fieldText(r.KeyField).trimmed();
    EXPECT_EQ(r.ExcludeField, "KVM49");
    EXPECT_EQ(r.Name, "KVM01");
    EXPECT_EQ(r.Phone, "KVM12");
    return true;
  });
  storeScope("3", "A");
  TFormDqWooSu w;
  w.show();
  rangeWithOk(w);
  QTest::keyClick(&w, Qt::Key_F7);
  // Removes the handler before the variables it refers to go out of scope.
  xRegisterSMSSender({});
  EXPECT_EQ(mode, "A");
  EXPECT_EQ(seen, QStringList({"2", "3", "4"}));
  w.reject();
}

TEST(BestList, TheCustomerJumpIsRefusedWhileTheScreenIsOpenFromTheMenu) {
  ctest::Tables t;
  filterFixture(t);
  BusyGuestScreen guest;
  guest.show();
  xSetScreenInstance("FormDQGuest", &guest);
  ftest::RecordingMessages msgs;
  TFormDqWooSu w;
  w.show();
  QTest::keyClick(&w, Qt::Key_F3);
  EXPECT_EQ(msgs.messages, QStringList({xGuestJumpRefusedText()}));
  EXPECT_TRUE(guest.jumps.isEmpty());
  // A hidden screen no longer counts as open. The jump now reaches it, although OpenedByJump()
  // still returns false.
  guest.hide();
  QTest::keyClick(&w, Qt::Key_F3);
  EXPECT_EQ(guest.jumps, QStringList({no(1)}));
  xSetScreenInstance("FormDQGuest", nullptr);
  w.reject();
}

TEST(BestList, PrintingBeforeAnyPeriodCarriesTheHintInItsTitle) {
  ctest::Tables t;
  filterFixture(t);
  // The title is on the template's second line, so it is expected in lines[1].
  printtest::writeTemplate("dqprt#W0.txt", {"", ".TITLE", "", QString(80, '='), "", "", "-", ".SEQ .KVM01", "=", ""});
  TextRun out;
  TFormDqWooSu w;
  w.show();
  QTest::keyClick(&w, Qt::Key_F9);
  const QStringList lines = out.lines();
  // Stops the test here if the print is too short, since the next check reads the second line.
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[1].trimmed(), "우수고객명단 " + kHint);
  w.reject();
}

TEST(BestList, TheW0PrintMatchesItsGoldenText) {
  FixedClock clock;
  ctest::Tables t;
  // Counts run through 0 to 6 and amounts from 12,345 to 555,525, so the golden text covers
  // numbers of different widths.
  for (int i = 1; i <= 45; ++i)
    ctest::addCustomer(t.dqm, i,
                       {{"KVM01", QStringLiteral("고객%1").arg(i)},
                        {"KVM12", QStringLiteral("010-2000-%1").arg(1000 + i)},
                        {"DQM13", QString::number(i % 7)},
                        {"DQM14", QString::number(i * 12345)}});
  // Every line of the template says which line it is.
  printtest::writeTemplate("dqprt#W0.txt",
                           {"01", "02 .TITLE", "03 .DATE .PG", "04 " + QString(60, '='), "05", "06", "07 ---",
                            "08 .SEQ .M14       .M13 .KVM05     .KVM01", "09 ===", "10", "11 never", "12 never"});
  // The print follows the table's current order, so the order is set before it starts.
  t.dqm.setOrderByName("KVM05");
  // The print object is used without the list window. It needs its table before Execute() is
  // called.
  TDQPrtW0 print;
  print.Table = &t.dqm.table();
  TextRun out;
  print.Execute("우수고객명단 ( 2024.05.01 ~ 2024.05.31 )");
  const QStringList lines = out.lines();
  expectGolden(lines, "best-w0.txt");
  // The last two template lines lie beyond the part the layout uses and must not reach the output.
  EXPECT_FALSE(lines.join("\n").contains("never"));
}

TEST(DormantList, ThePeriodDialogComputesAndListsTheDormantCustomers) {
  ctest::Tables t;
  filterFixture(t);
  TFormDqHuMan w;
  w.show();
  // Here F12 is the dialog's confirmation, and both dates are filled in before it is pressed.
  ftest::whenModal<TFormDQPeriod>([](TFormDQPeriod* d) {
    d->EditFrom->setText("2024.05.01");
    d->EditTo->setText("2024.05.31");
    QTest::keyClick(d, Qt::Key_F12);
  });
  QTest::keyClick(&w, Qt::Key_F11);
  // The period is kept in static members, so it outlives the window.
  EXPECT_EQ(TFormDqHuMan::PeriodFrom, "2024.05.01");
  EXPECT_EQ(TFormDqHuMan::PeriodTo, "2024.05.31");
  EXPECT_EQ(gridNumbers(w), QStringList({"2", "4", "5"}));
  // The same month gives the same sums as in the best-customer list.
  EXPECT_EQ(trimmed(ftest::columnOf(t.dqm, "DQM14")), QStringList({"15000", "0", "0", "0", "0", "-500"}));
  w.reject();
}

// ---- receivables -----------------------------------------------------------------------------------

TEST(ReceivablesList, ListsThePositiveBalancesAndTheirTotal) {
  struct Case {
    std::vector<const char*> balances;
    int rows;
    const char* label;
  };
  // The total is right-aligned in eleven places after a space, and a longer one is not cut:
  // 3,000,000,000 takes thirteen. That sum also exceeds a signed 32-bit integer. A balance of
  // -5000 is neither listed nor deducted, so the second case totals 0.
  const Case cases[] = {
      {{"1000000", "234567", "0"}, 2, "미수총액:   1,234,567"},
      {{"0", "-5000"}, 0, "미수총액:           0"},
      {{"1000000000", "1000000000", "1000000000"}, 3, "미수총액: 3,000,000,000"},
  };
  for (const Case& c : cases) {
    ctest::Tables t;
    ASSERT_TRUE(t.dqm.table().isOpen());
    // The rows of the case before are deleted.
    xbase::Table& table = t.dqm.table();
    // Goes by record number rather than by skipping, so a row that vanishes from view cannot
    // disturb the walk.
    for (uint32_t r = 1; r <= table.recCount(); ++r) {
      table.goTo(r);
      table.lockRecord(r);
      table.deleteRecord();
      table.commit();
      table.unlockRecord(r);
    }
    // Customer numbers start at 1 again for each case.
    int n = 0;
    for (const char* b : c.balances) ctest::addCustomer(t.dqm, ++n, {{"DQM18", b}});
    TFormDqMisuLst w;
    w.show();
    EXPECT_EQ(gridNumbers(w).size(), c.rows);
    EXPECT_EQ(w.LabelMisu->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(w.StaticTextRec->text(), QString::number(c.rows));
    w.reject();
  }
}

TEST(ReceivablesList, TheLabelFollowsABalanceChangedInTheLedger) {
  ctest::Tables t;
  ctest::addCustomer(t.dqm, 1, {{"DQM18", "1000000"}});
  ctest::addCustomer(t.dqm, 2, {{"DQM18", "234567"}});
  xRegisterScreen("TFormDqMisuOne", [](QWidget* o) {
    auto* d = new BalanceLedger;
    // The window flag is passed along because setParent() without it would turn the dialog into an
    // embedded child. The owner also takes over deleting it.
    d->setParent(o, Qt::Dialog);
    return d;
  });
  TFormDqMisuLst w;
  w.show();
  ASSERT_TRUE(w.button(Qt::Key_F7)->isEnabled());
  // 4,000 + 234,567 gives the 238,567 expected below.
  BalanceLedger::newBalance = 4000;  // the first customer pays most of it
  QTest::keyClick(&w, Qt::Key_F7);
  EXPECT_EQ(w.LabelMisu->text(), "미수총액:     238,567");
  BalanceLedger::newBalance = 0;  // ... and the rest: the customer leaves the list
  // Puts the list back on customer 1, so that the second F7 opens the ledger for the same
  // customer.
  w.guests().table().goTop();
  QTest::keyClick(&w, Qt::Key_F7);
  EXPECT_EQ(w.LabelMisu->text(), "미수총액:     234,567");
  EXPECT_EQ(gridNumbers(w), QStringList({"2"}));
  xRegisterScreen("TFormDqMisuOne", {});
  w.reject();
}

TEST(ReceivablesList, ThePrintCarriesTheRunningTotalOnEveryPageAndTheGrandTotalOnTheLast) {
  ctest::Tables t;
  // 90 times 1,000 plus 2,999,910,000 makes exactly 3,000,000,000. The 91 entries fill two pages
  // of 39 and leave 13 for the third.
  for (int i = 1; i <= 90; ++i) ctest::addCustomer(t.dqm, i, {{"DQM18", "1000"}});
  ctest::addCustomer(t.dqm, 91, {{"DQM18", "2999910000"}});
  // Each template line begins with its own number, which lets the loop below tell footers, grand
  // total and closing line apart in the output.
  printtest::writeTemplate("dqprt#51.txt",
                           {"01", "02 .TITLE", "03", "04 " + QString(40, '='), "05", "06", "07 -", "08 .SEQ .DQM18",
                            "09 grand .TOT18", "10 end", "11 page .TOT18", "12 page end", "13 never"});
  TFormDqMisuLst w;
  w.show();
  EXPECT_EQ(w.LabelMisu->text(), "미수총액: 3,000,000,000");
  TextRun out;
  QTest::keyClick(&w, Qt::Key_F9);
  const QStringList lines = out.lines();
  QStringList pageTotals, grand;
  int ends = 0;
  for (const QString& l : lines) {
    // mid(8) skips the seven characters of the prefix and the blank after it; the grand total's
    // prefix is one longer.
    if (l.startsWith("11 page")) pageTotals << l.mid(8).trimmed();
    if (l.startsWith("09 grand")) grand << l.mid(9).trimmed();
    if (l.startsWith("10 end")) ++ends;
  }
  // 39 entries a page: 39,000 and 78,000 at the foot of pages 1 and 2.
  EXPECT_EQ(pageTotals, QStringList({"39,000", "78,000", "3,000,000,000"}));
  EXPECT_EQ(grand, QStringList({"3,000,000,000"}));
  EXPECT_EQ(ends, 1);
  // Lines 9 and 10 come before the last page's footer.
  EXPECT_LT(lines.indexOf(QRegularExpression("^10 end.*")), lines.lastIndexOf(QRegularExpression("^11 page.*")));
  EXPECT_FALSE(lines.join("\n").contains("never"));
  w.reject();
}

TEST(ReportLayout, TheDialogKeepsTheChosenLayoutAndThePrintFollowsIt) {
  ctest::Tables t;
  {
    // Each dialog lives in its own block, so the next one is built anew and has to take its choice
    // from the stored value.
    TFormDQWoosuSet d;
    d.show();
    EXPECT_EQ(d.ComboForm->currentIndex(), 0);  // nothing stored: "0"
    d.ComboForm->setCurrentIndex(2);
    QTest::keyClick(&d, Qt::Key_F12);
  }
  EXPECT_EQ(xReadReportForm("DQWoosu"), "2");
  {
    TFormDQWoosuSet d;
    d.show();
    EXPECT_EQ(d.ComboForm->currentIndex(), 2);
    d.ComboForm->setCurrentIndex(1);
    // Escape drops the choice of 1, so the stored "2" must survive.
    QTest::keyClick(&d, Qt::Key_Escape);
  }
  EXPECT_EQ(xReadReportForm("DQWoosu"), "2");
  {
    TFormDQHumanSet d;
    d.show();
    d.ComboForm->setCurrentIndex(1);
    d.BitBtnSave->click();
  }
  // The dormant list's layout is stored under a name of its own, apart from that of the
  // best-customer list.
  EXPECT_EQ(xReadReportForm("DQHuman"), "1");
  // The stored value picks the layout; anything unknown is the last one.
  EXPECT_NE(dynamic_cast<TDQPrtW0*>(xWoosuPrint("0").get()), nullptr);
  // The print object is a temporary that lives to the end of the statement, so the pointer is
  // compared there and not kept.
  EXPECT_NE(dynamic_cast<TDQPrtW1*>(xWoosuPrint("1").get()), nullptr);
  EXPECT_NE(dynamic_cast<TDQPrtW2*>(xWoosuPrint("x").get()), nullptr);
  EXPECT_NE(dynamic_cast<TDQPrt63*>(xHumanPrint("1").get()), nullptr);
  EXPECT_EQ(dynamic_cast<TDQPrt63*>(xHumanPrint("0").get()), nullptr);
}
