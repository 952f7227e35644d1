// The scheduled-order list: the test of one customer's slots, days left,
// the selection run, the scope dialog's settings, the selection view, the
// print marks and the reminder cards.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "ListsTestSupport.h"
#include "settings/xIniFile.h"
#include "tables/xMark.h"
#include "shell/xSMS.h"
#include "foundation/tests/test_print_support.h"
#include "text/xClock.h"
#include "analysis/uDQAuto.h"
#include "analysis/uDQListPrints.h"
#include "widgets/xEdit.h"
#include "widgets/xProgress.h"
#include "analysis/xDQAutoSelect.h"
#include "testsupport/TestPaths.h"

using namespace ltest;

namespace {

// Holds the program's clock at one moment for as long as the object lives. The destructor drops
// the override instead of restoring an earlier one, so two of these must not overlap.
struct Clock {
  explicit Clock(QDateTime at) {
    xSetClock([at] { return at; });
  }
  ~Clock() { xSetClock({}); }
};
// The day is the same throughout; tests vary the hour alone, because days left depend on the time
// of day.
QDateTime at(int h, int m = 0) { return QDateTime(QDate(2024, 5, 10), QTime(h, m)); }

// One slot as a test states it. The defaults give a cycle and a latest date, so a test for a slot
// lacking either sets it to 0 or "" itself.
struct Slot {
  QString name;
  QString due;
  int cycle = 30;
  QString last = QStringLiteral("2024.04.01");
};

// The table is created on first use. The data set that creates it goes out of scope before the
// table is opened for the caller.
void openDQA(xDataSet& dqa) {
  const QString path = xServerPath() + "/DQA.DBF";
  if (!QFileInfo::exists(path)) {
    xDataSet ds;
    xCreateTable(ds, path, "DQA");
  }
  OpenDQATable(xServerPath(), dqa, false);
}

// Field names are built from the slot, counted from 1, and a digit for the column: the due date of
// the second slot is DQA27. A second call for the same customer appends another row instead of
// changing the first, which the test of duplicate rows relies on.
void addSlots(xDataSet& dqa, int n, const std::vector<Slot>& given) {
  ftest::FieldTexts f = {{"DQA01", no(n)}};
  for (size_t i = 0; i < given.size(); ++i) {
    const QString p = QStringLiteral("DQA%1").arg(i + 1);
    f.push_back({p + "1", QStringLiteral("A%1").arg(i + 1)});
    f.push_back({p + "2", given[i].name});
    f.push_back({p + "3", QString::number(given[i].cycle)});
    f.push_back({p + "6", given[i].last});
    f.push_back({p + "7", given[i].due});
  }
  ftest::appendRow(dqa, f);
}

// A scope that restricts by date alone: post mode 0 lets every region through and GoodsOK N
// switches the product test off. Tests change single fields from there.
TDQAutoScope scope(const QString& repo, const QString& from, const QString& to) {
  TDQAutoScope s;
  s.Repo = repo;
  s.FDate = from;
  s.TDate = to;
  s.PostMode = "0";
  s.PostCode = "000";
  s.GoodsOK = "N";
  s.GoodsName = "_";
  return s;
}

// Stores a scope as the dialog would, so a window can be tested without filling the dialog in.
// Src_Ran98 is FILTER while the selection is shown; the window changes it to CLEAR when it goes
// back to the full list.
void writeScope(const QString& repo, const QString& from, const QString& to, const QString& postMode = "0",
                const QString& postCode = "000", const QString& goodsOK = "N", const QString& goods = "_") {
  xEnsureLogFolder();
  xIniFile ini(xScope01Path());
  ini.setValue("SET", "Src_Repo", repo);
  ini.setValue("SET", "Src_FDate", from);
  ini.setValue("SET", "Src_TDate", to);
  ini.setValue("SET", "Src_PostMode", postMode);
  ini.setValue("SET", "Src_PostCode", postCode);
  ini.setValue("SET", "Src_GoodsOK", goodsOK);
  ini.setValue("SET", "Src_GoodsName", goods);
  ini.setValue("SET", "Src_Ran98", "FILTER");
  ini.save();
}

// Gives one "KVM98/DQM19" text for each record, such as "S/-71" for a selected customer and "/0"
// for one that is not. Query and order are cleared first, so the entries follow the record numbers
// and unselected customers are included.
QStringList marks(xDataSet& dqm) {
  QStringList out;
  xbase::clearQuery(dqm.table());
  dqm.setOrder(0);
  for (dqm.table().goTop(); !dqm.table().eof(); dqm.table().skip(1))
    out << dqm.table().text("KVM98").c_str() + QStringLiteral("/") + QString::number(int(dqm.table().number("DQM19")));
  return out;
}

}  // namespace

// Tests the decision for one customer without a run or a window. The time is 9:00 on 2024.05.10,
// from which the days left in the cases are counted.
TEST(ScheduledOrders, TestDueSelectsBySlotDateModeRegionAndProduct) {
  Clock clock(at(9));
  ctest::Tables t;
  xDataSet dqa;
  openDQA(dqa);
  // Customer 1: 치킨 due 2024.05.12 (2 days left), 피자 due 2024.05.31 (21).
  addSlots(dqa, 1, {{"치킨", "2024.05.12"}, {"피자", "2024.05.31"}});
  // Customer 2: due 2024.02.29 (-71) and 2024.05.01 (-9).
  addSlots(dqa, 2, {{"치킨", "2024.02.29"}, {"콜라", "2024.05.01"}});
  // Customer 3: a slot in use without a latest date (0 days left) and one due 2024.06.01.
  addSlots(dqa, 3, {{"치킨", "2024.06.01"}, {"피자", "2024.05.20", 30, ""}});
  struct Case {
    const char* name;
    TDQAutoScope s;
    int customer;
    bool selected;
    int least;
  };
  // The product test is switched on while the name is still "_", the dialog's sign for an empty
  // field. As no slot has that name, this scope selects nobody.
  TDQAutoScope product = scope("3", "2024.05.01", "2024.05.31");
  product.GoodsOK = "Y";
  TDQAutoScope pizza = product;
  pizza.GoodsName = "피자";
  TDQAutoScope cola = product;
  cola.GoodsName = "콜라";
  // Repo is 1 for a day, 2 for a month, 3 for a period and 4 for everything up to a date; bounds
  // are included. The least days left are taken over all slots in use, not just the one that
  // matched: 2024.05.31 matches 피자 with 21 days, yet the result is the 2 of 치킨. A month may end on
  // 2024.02.31, as the bound need not be a real date.
  const Case cases[] = {
      {"day equal", scope("1", "2024.05.12", "2024.05.12"), 1, true, 2},
      {"day before", scope("1", "2024.05.11", "2024.05.11"), 1, false, 2},
      {"day after", scope("1", "2024.05.13", "2024.05.13"), 1, false, 2},
      {"month 2024.02 to .31", scope("2", "2024.02.01", "2024.02.31"), 2, true, -71},
      {"period start", scope("3", "2024.05.01", "2024.05.10"), 2, true, -71},
      {"period end", scope("3", "2024.04.01", "2024.05.12"), 1, true, 2},
      {"period outside", scope("3", "2024.05.13", "2024.05.30"), 1, false, 2},
      {"until with overdue", scope("4", "", "2024.03.01"), 2, true, -71},
      {"until before all", scope("4", "", "2024.02.28"), 2, false, -71},
      {"least from a slot not due", scope("1", "2024.05.31", "2024.05.31"), 1, true, 2},
      {"no latest date: 0", scope("1", "2024.06.01", "2024.06.01"), 3, true, 0},
      {"unknown mode", scope("7", "2024.05.12", "2024.05.12"), 1, false, 2},
      {"product '_' selects nobody", product, 1, false, 2},
      {"product flagged", pizza, 1, true, 2},
      {"product not held", cola, 1, false, 2},
      {"product due elsewhere", cola, 2, true, -71},
  };
  for (const Case& c : cases) {
    const TDueResult r = TestDue(ReadGuestAuto(dqa, no(c.customer)), c.s);
    EXPECT_EQ(r.selected, c.selected) << c.name;
    // The least value matters for selected customers alone, so in the other cases the table's
    // number is not compared.
    if (r.selected) {
      EXPECT_EQ(r.least, c.least) << c.name;
    }
  }
}

// The due date counts from its midnight and the current time includes the hour, so the difference
// is a fraction that gets rounded.
TEST(ScheduledOrders, DaysLeftCountFromTheTimeOfDayAndHalvesGoToEven) {
  ctest::Tables t;
  xDataSet dqa;
  openDQA(dqa);
  addSlots(dqa, 1, {{"치킨", "2024.05.11"}});
  // Hour and expected days to midnight of 05.11: at 9:00 it is 15 hours or 0.625, rounded to 1; at
  // 15:00 it is 0.375, rounded to 0; at 12:00 it is exactly 0.5, which goes to the even number 0
  // and not up to 1.
  const std::pair<int, int> cases[] = {{9, 1}, {15, 0}, {12, 0}};
  for (const auto& [hour, left] : cases) {
    // The clock is set before the slots are read, because the days left are worked out while
    // reading. Slots count from 1 in DaysLeft.
    Clock clock(at(hour));
    EXPECT_EQ(ReadGuestAuto(dqa, no(1)).DaysLeft[1], left) << hour;
  }
}

// The region modes differ in how much of the code is entered, not in how it is compared.
TEST(ScheduledOrders, TheRegionTestComparesTheStartOfThePostcode) {
  struct Case {
    const char* mode;
    const char* code;
    const char* postcode;
    bool passes;
  };
  // The code must match from the first character on, so 1234 fails against 123-456 because the
  // hyphen stands in fourth place. A blank postcode fails in region mode 1. Mode 0 and an unknown
  // mode let customers through whatever the code is.
  const Case cases[] = {{"1", "123", "123-456", true},   {"1", "123", "124-456", false}, {"1", "123", "", false},
                        {"2", "1", "123-456", true},     {"2", "1", "223-456", false},   {"3", "12", "123-456", true},
                        {"3", "1234", "123-456", false}, {"0", "999", "123-456", true},  {"x", "999", "1", true}};
  for (const Case& c : cases) {
    TDQAutoScope s = scope("1", "", "");
    s.PostMode = c.mode;
    s.PostCode = c.code;
    EXPECT_EQ(xPassesRegion(c.postcode, s), c.passes) << c.mode << " " << c.code << " " << c.postcode;
  }
}

namespace {

// Four customers: 1 and 2 in region 123 with slots due in February 2024,
// 3 in region 124 due too, 4 in region 123 due in March.
void autoFixture(ctest::Tables& t, xDataSet& dqa) {
  // Customers start with S and 77 from an earlier selection. A run that just added marks and did
  // not clear the others would therefore show up at once. Seen from 2024.05.10 at 9:00, the due
  // dates are 71, 99, 90 and 70 days past.
  const char* zips[4] = {"123-456", "123-789", "124-000", "123-111"};
  for (int i = 0; i < 4; ++i)
    ctest::addCustomer(t.dqm, i + 1,
                       {{"KVM01", QStringLiteral("주문%1").arg(i + 1)},
                        {"KVM31", QLatin1String(zips[i])},
                        {"KVM98", "S"},
                        {"DQM19", "77"}});
  addSlots(dqa, 1, {{"치킨", "2024.02.29"}, {"피자", "2024.05.11"}});
  addSlots(dqa, 2, {{"치킨", "2024.02.01"}});
  addSlots(dqa, 3, {{"치킨", "2024.02.10"}});
  addSlots(dqa, 4, {{"치킨", "2024.03.01"}});
}

}  // namespace

// Running and stopping are tested on the same records, so the second run starts from the marks of
// the first.
TEST(ScheduledOrders, ARunMarksEveryCustomerAndACancelLeavesTheRest) {
  Clock clock(at(9));
  ctest::Tables t;
  xDataSet dqa;
  openDQA(dqa);
  autoFixture(t, dqa);
  TDQAutoScope s = scope("2", "2024.02.01", "2024.02.31");
  s.PostMode = "1";
  s.PostCode = "123";
  SelectDue run(t.dqm, dqa);
  // The return value is the number of records gone through, not the number selected, which is 2
  // here.
  EXPECT_EQ(run.Run(s), 4u);
  // 3 is outside the region, 4 due in March.
  EXPECT_EQ(marks(t.dqm), QStringList({"S/-71", "S/-99", "/0", "/0"}));

  // A run that stops before the fourth record leaves it as it was.
  ftest::appendRow(t.dqm, {{"KVM05", no(5)}, {"KVM98", "S"}, {"DQM19", "55"}});
  SelectDue stopped(t.dqm, dqa);
  // Step is asked before a record is handled, with its number; returning false ends the run there.
  // Records 1 to 3 are done and the result is 3.
  stopped.Step = [](uint32_t rec, uint32_t) { return rec <= 3; };
  // Without the region, customer 3 is selected too with -90. Record 5 proves the stop: it still
  // has S/55, where a completed run would have cleared it, as customer 5 has no slots.
  s.PostMode = "0";
  EXPECT_EQ(stopped.Run(s), 3u);
  EXPECT_EQ(marks(t.dqm), QStringList({"S/-71", "S/-99", "S/-90", "/0", "S/55"}));
}

namespace {

// Deletes the DQA row of record `rec`.
void deleteSlotRow(xDataSet& dqa, uint32_t rec) {
  // The record is locked for the deletion and the change is committed before the lock is released,
  // so another handle cannot get the lock and find the old state. The table is left standing on
  // the deleted record.
  xbase::Table& t = dqa.table();
  t.goTo(rec);
  t.lockRecord(rec);
  t.deleteRecord();
  t.commit();
  t.unlockRecord(rec);
}

}  // namespace

// The run reads DQA.DBF in one pass; every customer must still get what the
// test of the slots a seek of its number finds gives it.
TEST(ScheduledOrders, ARunGivesEachCustomerWhatTheTestOfItsSoughtSlotsGives) {
  // The customers below cover the ways in which a single pass could go wrong: deleted, doubled,
  // missing and ownerless slot rows, and slots that are partly filled.
  Clock clock(at(9));
  ctest::Tables t;
  xDataSet dqa;
  openDQA(dqa);
  const char* zips[9] = {"123-456", "123-789", "124-000", "123-111", "123-222", "999-000", "123-333", "123-444", ""};
  for (int i = 0; i < 9; ++i)
    ctest::addCustomer(t.dqm, i + 1, {{"KVM31", QLatin1String(zips[i])}, {"KVM98", "S"}, {"DQM19", "5"}});
  // A deleted customer with a due slot of its own. The run must pass over it, hence the 9 records
  // expected below although the table has 10.
  ctest::addCustomer(t.dqm, 10, {{"KVM98", "S"}, {"DQM19", "5"}}, true);  // deleted
  addSlots(dqa, 1, {{"치킨", "2024.02.29"}, {"피자", "2024.05.11"}});
  // 2: its first row is deleted; the live row after it is not due.
  addSlots(dqa, 2, {{"치킨", "2024.02.03"}});
  // recCount is the number of the row just appended, so this has to come before the next addSlots.
  // Otherwise a different row would be deleted.
  deleteSlotRow(dqa, dqa.table().recCount());
  addSlots(dqa, 2, {{"치킨", "2024.04.03"}});
  // 3: two live rows; the first one counts.
  addSlots(dqa, 3, {{"피자", "2024.04.20"}});
  addSlots(dqa, 3, {{"피자", "2024.02.20"}});
  // 4: a due slot without a name is not in use; the other has no cycle.
  addSlots(dqa, 4, {{" ", "2024.02.04"}, {"콜라", "2024.02.14", 0}});
  // 5: a slot without a latest date and one without a due date.
  addSlots(dqa, 5, {{"치킨", "2024.02.05", 30, ""}, {"피자", ""}});
  // 6: outside region 123; 7: no row; 8: slots in all five places.
  addSlots(dqa, 6, {{"치킨", "2024.02.06"}});
  addSlots(
      dqa, 8,
      {{"a", "2024.01.08"}, {"b", "2024.02.08"}, {"치킨", "2024.03.08"}, {"d", "2024.06.08"}, {"e", "2023.12.31"}});
  addSlots(dqa, 10, {{"치킨", "2024.02.10"}});
  addSlots(dqa, 11, {{"치킨", "2024.02.11"}});  // nobody's number

  // Under this month a mix-up of rows becomes visible: the deleted row of 2 and the second row of
  // 3 are due in February, while the rows that count for them are due in April.
  TDQAutoScope month = scope("2", "2024.02.01", "2024.02.31");
  TDQAutoScope region = month;
  region.PostMode = "1";
  region.PostCode = "123";
  // Customer 8 holds 치킨 in its third slot, so the product has to be looked for beyond the first
  // one.
  TDQAutoScope chicken = scope("4", "", "2024.03.31");
  chicken.GoodsOK = "Y";
  chicken.GoodsName = "치킨";
  TDQAutoScope day = scope("1", "2024.02.08", "2024.02.08");
  // Within the period 2024.02.14 to 2024.04.20, customer 4 matches on its first day with a slot
  // that has no cycle, which counts as 0 days left. Customer 8 matches by the slot of 2024.03.08
  // but gets -131 from the one of 2023.12.31.
  TDQAutoScope period = scope("3", "2024.02.14", "2024.04.20");
  period.PostMode = "3";
  period.PostCode = "123-";
  // For each scope the expected marks are worked out before the run, one customer at a time by
  // seek, and the run is then held against them. The marks of the previous scope are still in the
  // table, so each round also tests the clearing.
  for (const TDQAutoScope& s : {month, region, chicken, day, period}) {
    QStringList want;
    // The seek inside ReadGuestAuto needs the order by customer number. It is set again in each
    // round because the run before has used the same handle.
    dqa.setOrderByName(QStringLiteral("DQA01"));
    // No query and record order, the same walk that marks() makes, so the two lists can be
    // compared entry by entry.
    xbase::clearQuery(t.dqm.table());
    t.dqm.setOrder(0);
    for (t.dqm.table().goTop(); !t.dqm.table().eof(); t.dqm.table().skip(1)) {
      // Date and product are decided by TestDue and the region separately; a customer has to pass
      // both.
      const TDueResult r = TestDue(ReadGuestAuto(dqa, t.dqm.fieldText("KVM05")), s);
      const bool selected = r.selected && xPassesRegion(t.dqm.fieldText("KVM31"), s);
      want << (selected ? QStringLiteral("S/%1").arg(r.least) : QStringLiteral("/0"));
    }
    SelectDue run(t.dqm, dqa);
    EXPECT_EQ(run.Run(s), 9u);
    EXPECT_EQ(marks(t.dqm), want) << s.Repo.toStdString() << " " << s.PostMode.toStdString();
    // Another handle of the table sees the same.
    xDataSet other;
    OpenDQMTable(xServerPath(), other, false);
    EXPECT_EQ(marks(other), want);
  }
  // The last scope (the period within region "123-") selects 1, 2, 4 and 8.
  EXPECT_EQ(marks(t.dqm), QStringList({"S/-71", "S/-37", "/0", "S/0", "/0", "/0", "/0", "S/-131", "/0"}));
}

// Unlike the ledger's condition dialog, this one must leave its file untouched on Esc. The first
// half stores a scope with F12, the second reopens it, changes something and cancels.
TEST(ScheduledOrders, TheScopeDialogWritesItsKeysOnF12AndNothingOnEsc) {
  ctest::Tables t;
  {
    TFormDQScope01 d;
    d.show();
    // Nothing stored: day mode, day field empty, all regions.
    EXPECT_TRUE(d.RadioMode[0]->isChecked());
    EXPECT_TRUE(xIsBlank(d.EditDay->text()));
    EXPECT_TRUE(d.RadioRegion[0]->isChecked());
    EXPECT_TRUE(d.EditDay->isVisible());
    EXPECT_FALSE(d.EditMonth->isVisible());
    // Switching the mode swaps the date fields, so that just the one belonging to the mode can be
    // seen.
    d.RadioMode[1]->setChecked(true);
    EXPECT_TRUE(d.EditMonth->isVisible());
    EXPECT_FALSE(d.EditDay->isVisible());
    d.EditMonth->setText("2024.02");
    d.RadioRegion[1]->setChecked(true);
    d.EditRegion[1]->setText("123");
    d.CheckGoods->setChecked(false);
    QTest::keyClick(&d, Qt::Key_F12);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  xIniFile ini(xScope01Path());
  EXPECT_EQ(ini.value("SET", "Src_Repo", "?"), "2");
  // A month is stored as a range from .01 to .31, whatever its length. February therefore ends on
  // 2024.02.31, and code reading the value must not treat it as a real date.
  EXPECT_EQ(ini.value("SET", "Src_FDate", "?"), "2024.02.01");
  EXPECT_EQ(ini.value("SET", "Src_TDate", "?"), "2024.02.31");
  EXPECT_EQ(ini.value("SET", "Src_PostMode", "?"), "1");
  EXPECT_EQ(ini.value("SET", "Src_PostCode", "?"), "123");
  EXPECT_EQ(ini.value("SET", "Src_GoodsOK", "?"), "N");
  EXPECT_EQ(ini.value("SET", "Src_Ran98", "?"), "FILTER");
  // The file is kept byte by byte, so that even a rewrite with equal values in another layout
  // would be noticed.
  const QByteArray before = ftest::readFile(xScope01Path());
  {
    TFormDQScope01 d;
    d.show();
    EXPECT_TRUE(d.RadioMode[1]->isChecked());
    EXPECT_EQ(d.EditMonth->text(), "2024.02");
    EXPECT_EQ(d.EditRegion[1]->text(), "123");
    // A real change before Esc; without it the file could stay the same even if the dialog did
    // save.
    d.RadioMode[2]->setChecked(true);
    QTest::keyClick(&d, Qt::Key_Escape);
  }
  EXPECT_EQ(ftest::readFile(xScope01Path()), before);
}

// Stored modes outside the known ones fall back to the first choices. The stored date is not taken
// over either, as it belonged to a mode the dialog cannot show.
TEST(ScheduledOrders, UnknownStoredModesOpenTheDialogOnAnEmptyDayAndAllRegions) {
  ctest::Tables t;
  writeScope("9", "2024.05.01", "2024.05.31", "7", "123");
  TFormDQScope01 d;
  d.show();
  EXPECT_TRUE(d.RadioMode[0]->isChecked());
  EXPECT_TRUE(xIsBlank(d.EditDay->text()));
  EXPECT_TRUE(d.RadioRegion[0]->isChecked());
  d.reject();
}

namespace {

// The model loads its rows in portions, so without fetchAll the row count could stop short of the
// full list. Column 1 holds the customer number.
QStringList numbers(TFormDQAuto& w) {
  xTableModel* m = w.model();
  m->fetchAll();
  QStringList out;
  for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, 1)).toString().trimmed();
  return out;
}

}  // namespace

// The selection lives in the customer table and the scope in the ini file. A reopened window needs
// both: the marks for its rows and the scope for its title.
TEST(ScheduledOrders, F11RunsTheSelectionAndReopeningShowsItWithoutANewRun) {
  Clock clock(at(9));
  ctest::Tables t;
  xDataSet dqa;
  openDQA(dqa);
  autoFixture(t, dqa);
  writeScope("2", "2024.02.01", "2024.02.31", "1", "123");
  {
    TFormDQAuto w;
    w.show();
    // F11 blocks while its dialog is open, so the handler that presses F12 is set up first. The
    // dialog opens with the scope stored above.
    ftest::whenModal<TFormDQScope01>([](TFormDQScope01* d) { QTest::keyClick(d, Qt::Key_F12); });
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_EQ(w.LabelTitle->text(), " ( 월별: 2024.02.01 / 지역코드: 123 )");
    // 3 is due in February but lies in region 124; 4 is in region 123 but due in March.
    EXPECT_EQ(numbers(w), QStringList({"1", "2"}));
    w.reject();
  }
  // Another PC's slots change; the stored marks stay until a new run.
  {
    xDataSet other;
    OpenDQATable(xServerPath(), other, false);
    addSlots(other, 4, {{"치킨", "2024.02.02"}});
  }
  {
    TFormDQAuto w;
    w.show();
    EXPECT_EQ(w.LabelTitle->text(), " ( 월별: 2024.02.01 / 지역코드: 123 )");
    EXPECT_EQ(numbers(w), QStringList({"1", "2"}));
    // F12 in the window returns to the full list and records this as CLEAR.
    QTest::keyClick(&w, Qt::Key_F12);
    EXPECT_EQ(w.LabelTitle->text(), "( 전체자료 )");
    EXPECT_EQ(numbers(w).size(), 4);
    EXPECT_EQ(xIniRead(xScope01Path(), "SET", "Src_Ran98", "?"), "CLEAR");
    w.reject();
  }
}

// Goes through the detail panel for customer 1, whose two slots lie on both sides of today.
TEST(ScheduledOrders, TheSlotPanelShowsTheSlotsWithSoonDaysLeftInYellow) {
  Clock clock(at(9));
  ctest::Tables t;
  xDataSet dqa;
  openDQA(dqa);
  autoFixture(t, dqa);
  TFormDQAuto w;
  w.show();
  w.guests().setOrderByName("KVM05");
  w.guests().table().goTop();  // customer 1: 치킨 overdue, 피자 in 1 day
  // Moving the table does not move the view by itself: syncCurrent makes the model follow, and
  // ShowDetail then fills the panel for that customer.
  w.model()->syncCurrent();
  w.ShowDetail();
  EXPECT_EQ(w.Panel[0]->text(), "주문1");
  EXPECT_EQ(w.GridSlots->item(0, 1)->text(), "치킨");
  EXPECT_EQ(w.GridSlots->item(1, 6)->text(), "2024.05.11");
  // 2024.05.11 is 15 hours away at 9:00 and rounds to 1. The number is padded to four places, so
  // the blanks belong to the expected text.
  EXPECT_EQ(w.GridSlots->item(1, 7)->text(), "   1");
  EXPECT_EQ(w.GridSlots->item(1, 7)->background().color(), QColor(Qt::yellow));
  EXPECT_EQ(w.GridSlots->item(2, 7)->background().color(), QColor(235, 235, 235));  // not in use
  const QString shot = QString::fromStdString(odtest::artefactDir()) + "/scheduled-orders.png";
  // Saving a picture does not create folders, so the target folder is made first.
  QDir().mkpath(QFileInfo(shot).path());
  w.resize(1200, 700);
  EXPECT_TRUE(w.grab().save(shot));
  w.reject();
}

// F9 prints the marked customers if there are marks and the list as shown otherwise. Both ways are
// tested on one window to see that the first print does not upset the second.
TEST(ScheduledOrders, ReminderCardsPrintTheMarkedCustomersOrTheListAsShown) {
  Clock clock(at(9));
  ctest::Tables t;
  xDataSet dqa;
  openDQA(dqa);
  autoFixture(t, dqa);
  writeScope("2", "2024.02.01", "2024.02.31", "0", "000");
  printtest::writeTemplate("DQPRT#F0.txt", {"01",
                                            "02 .TITLE",
                                            "03",
                                            "04 " + QString(50, '='),
                                            "05",
                                            "06",
                                            "07",
                                            "08",
                                            "09",
                                            "10",
                                            "11 ---",
                                            "12 .SEQ .KVM01",
                                            "13 .PM1 .CD1 .RD1",
                                            "14 .PM2 .CD2 .RD2",
                                            "15",
                                            "16",
                                            "17 ===",
                                            "18",
                                            "19 never",
                                            "20 never"});
  TFormDQAuto w;
  w.show();
  ftest::whenModal<TFormDQScope01>([](TFormDQScope01* d) { QTest::keyClick(d, Qt::Key_F12); });
  QTest::keyClick(&w, Qt::Key_F11);
  // With all regions allowed customer 3 joins 1 and 2; customer 4 stays out because its slot is
  // due in March.
  ASSERT_EQ(numbers(w), QStringList({"1", "2", "3"}));

  // No marks: the list as shown, from the current row (the range is the user's).
  {
    // TextRun has to be in place before F9, as it supplies the range choice and catches the
    // printed text.
    TextRun out(QStringLiteral("처음부터"));
    QTest::keyClick(&w, Qt::Key_F9);
    expectGolden(out.lines(), "cards-all.txt");
  }
  // Customers 3 and 1 marked (Space moves down): exactly those, from the first.
  w.guests().table().goTop();
  w.model()->syncCurrent();
  QTest::keyClick(w.DBGrid1, Qt::Key_Space);  // 1 marked, now on 2
  QTest::keyClick(w.DBGrid1, Qt::Key_Down);
  // Goes straight to customer 3, the last row of the selection. The model must be synchronised
  // before the key click, or Space would act on the row the grid was on before.
  w.guests().table().goBottom();
  w.model()->syncCurrent();
  QTest::keyClick(w.DBGrid1, Qt::Key_Space);  // 3 marked
  EXPECT_EQ(w.MarkedCount, 2);
  {
    TextRun out(QStringLiteral("처음부터"));
    QTest::keyClick(&w, Qt::Key_F9);
    const QString text = out.lines().join("\n");
    // The running number counts printed cards: customer 3 gets 2, because the unmarked customer 2
    // takes up no number.
    EXPECT_TRUE(text.contains("12    1 주문1")) << text.toStdString();
    EXPECT_TRUE(text.contains("12    2 주문3")) << text.toStdString();
    EXPECT_FALSE(text.contains("주문2"));
    EXPECT_FALSE(text.contains("never"));
  }
  // The list is as it was: the selection, three rows.
  EXPECT_EQ(numbers(w), QStringList({"1", "2", "3"}));
  w.reject();
}

// Another PC deleted the customer the list shows: Space marks nothing,
// counts nothing and says so; the next customer is marked as usual.
TEST(ScheduledOrders, SpaceOnACustomerAnotherPcDeletedMarksNothing) {
  ftest::RecordingMessages messages;
  {
    // The block closes the fixture's handles before the window opens and the other process changes
    // the table.
    ctest::Tables t;
    xDataSet dqa;
    openDQA(dqa);
    autoFixture(t, dqa);
  }
  TFormDQAuto w;
  w.show();
  w.guests().setOrderByName("KVM05");
  // The window must stand on customer 2 while the row still exists, so that Space then meets a row
  // that was deleted behind its back.
  ASSERT_TRUE(w.guests().seek(ctest::no(2)));
  w.model()->syncCurrent();
  ASSERT_EQ(QProcess::execute(CUSTOMERS_PEER, {"delete", "2"}), 0);
  // Drops earlier messages, so the list compared below holds just what Space causes.
  messages.messages.clear();
  QTest::keyClick(w.DBGrid1, Qt::Key_Space);
  EXPECT_EQ(messages.messages, QStringList{xMarkGoneMessage()});
  EXPECT_EQ(w.MarkedCount, 0);
  ctest::Tables after;
  // Deleted records are normally skipped. They are made visible and the index order is dropped, so
  // that record 2, where the fixture put customer 2, can be reached.
  after.dqm.table().setShowDeleted(true);
  after.dqm.setOrder(0);
  after.dqm.table().goTo(2);
  ASSERT_TRUE(after.dqm.table().deleted());
  // Marking writes the window's own mark into KVM99. A different value there shows that the
  // deleted record was not written to.
  EXPECT_NE(after.dqm.fieldText("KVM99"), w.Mark);
  w.guests().setOrderByName("KVM05");
  // The refusal must not leave the window stuck: the next customer can be marked, and the count
  // begins at 1.
  ASSERT_TRUE(w.guests().seek(ctest::no(3)));
  w.model()->syncCurrent();
  QTest::keyClick(w.DBGrid1, Qt::Key_Space);
  EXPECT_EQ(w.MarkedCount, 1);
  w.reject();
}
