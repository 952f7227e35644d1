// The call-log views and upkeep: range delete, re-match, key repair, the
// yearly statistics and their print, the full log, and the rights that
// gate them.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "CallDeskFixture.h"
#include "CallLogViews.h"
#include "CallerKeys.h"
#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "print/xPageSetupSeam.h"
#include "session/xSession.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xCodePage.h"
#include "testsupport/ViewFonts.h"
#include "uKVCallerAll.h"
#include "uKVCallerComp.h"
#include "uKVCallerMain.h"
#include "uKVCallerSum.h"
#include "uKVPrt32.h"
#include "widgets/xEdit.h"
#include "widgets/xMessageSeam.h"
#include "widgets/xProgress.h"
#include "testsupport/TestPaths.h"
#include "widgets/xRowsApart.h"

using namespace cdtest;

namespace {

// Records every message and question, and answers each question with `yes`. It is installed from
// construction to destruction, so it must be a local declared before the action that may raise a
// message. When two are alive at once they must end in reverse order, or a handler already gone is
// put back.
struct Answers : TxMessageHandler {
  QStringList texts;
  bool yes = true;
  TxMessageHandler* before = xSetMessageHandler(this);
  ~Answers() override { xSetMessageHandler(before); }
  void message(const QString& t) override { texts << t; }
  bool messageYN(const QString& t) override {
    texts << t;
    return yes;
  }
};

// The pointers are not copied, so they must outlive the use; the tests pass string literals. `key`
// may be left out, and the row then gets a blank CIDSNUM.
struct Call {
  const char* date;
  const char* time;
  const char* tele;
  const char* key = "";
};

// `older` picks KVCID, otherwise KVCIDT is opened. It runs prepareRoot first, so a test that goes
// through it or through addCallRows needs no call of its own.
void openLog(bool older, xDataSet& ds) {
  prepareRoot();
  if (older)
    OpenKVCID(root(), ds, false);
  else
    OpenKVCIDT(root(), ds, false);
}

// Writes rows straight into the log, past the recorder, so nothing looks up a customer and CIDSERI
// and CIDNAME are not set. CIDDATA is CIDTELE without its hyphens: "02-100-0001" gives
// "021000001".
void addCallRows(bool older, const std::vector<Call>& calls) {
  xDataSet ds;
  openLog(older, ds);
  for (const Call& c : calls)
    addRecord(ds, {{{"CIDDATE", QString::fromUtf8(c.date)},
                    {"CIDTIME", QString::fromUtf8(c.time)},
                    {"CIDTELE", QString::fromUtf8(c.tele)},
                    {"CIDDATA", QString(QString::fromUtf8(c.tele)).remove(QLatin1Char('-'))},
                    {"CIDSNUM", QString::fromUtf8(c.key)},
                    {"CIDSTAT", QStringLiteral("T")}}});
}

// The dates of the visible rows of a log, in record order.
QStringList datesOf(bool older) {
  // A handle of its own for each reading, so the result comes from the table on disk and not from
  // what a window still shows.
  xDataSet ds;
  openLog(older, ds);
  QStringList out;
  xbase::Table& t = ds.table();
  for (t.goTop(); !t.eof(); t.skip(1)) out << ds.fieldText(QStringLiteral("CIDDATE"));
  return out;
}

// Six calls on five days, in date order. 3 January has two, so a delete of that one day must take
// two rows.
const std::vector<Call> kFiveDays = {{"2026.01.01", "09:00", "02-100-0001"}, {"2026.01.02", "09:00", "02-100-0002"},
                                     {"2026.01.03", "09:00", "02-100-0003"}, {"2026.01.03", "18:00", "02-100-0004"},
                                     {"2026.01.04", "09:00", "02-100-0005"}, {"2026.01.05", "09:00", "02-100-0006"}};

// Both logs get the same six rows in every case. A delete that reaches the wrong table therefore
// shows in the list of the log that should have stayed whole.
TEST(CallRangeDelete, PeriodsAndTables) {
  struct Case {
    const char* name;
    const char* choice;  // "T": the call-log window, "A": the full log
    const char* from;
    const char* to;
    QStringList olderLeft, currentLeft;
  };
  const QStringList all = {"2026.01.01", "2026.01.02", "2026.01.03", "2026.01.03", "2026.01.04", "2026.01.05"};
  // With 2026.01.02 to 2026.01.04 both ends are included: the rows of the 2nd, the 3rd (twice) and
  // the 4th go, and only the 1st and the 5th stay. A period that ends before it starts removes
  // nothing.
  const Case cases[] = {
      {"end before start", "T", "2026.01.04", "2026.01.02", all, all},
      {"both boundary days", "T", "2026.01.02", "2026.01.04", all, {"2026.01.01", "2026.01.05"}},
      {"full log: older table only",
       "A",
       "2026.01.03",
       "2026.01.03",
       {"2026.01.01", "2026.01.02", "2026.01.04", "2026.01.05"},
       all},
      {"start between rows",
       "T",
       "2026.01.02",
       "2026.01.02",
       all,
       {"2026.01.01", "2026.01.03", "2026.01.03", "2026.01.04", "2026.01.05"}},
      {"after the last row", "A", "2026.02.01", "2026.02.10", all, all},
  };
  for (const Case& c : cases) {
    // Table and index go together before each case. Otherwise the rows of the case before would
    // still be there, and the second case would start with more than its six rows. On a missing
    // file QFile::remove just returns false.
    for (const char* f : {"KVCID", "KVCIDT"}) {
      QFile::remove(root() + "/" + f + ".DBF");
      QFile::remove(root() + "/" + f + ".NSX");
    }
    addCallRows(true, kFiveDays);
    addCallRows(false, kFiveDays);
    TFormKVCallerComp comp;
    // Set before the window is shown and before F12 starts the delete, since it decides which of
    // the two logs loses rows.
    comp.TableChoice = QString::fromLatin1(c.choice);
    comp.show();
    comp.EditStart->setText(QString::fromLatin1(c.from));
    comp.EditEnd->setText(QString::fromLatin1(c.to));
    QTest::keyClick(&comp, Qt::Key_F12);
    // Accepted is expected even where no row falls into the period, as with the reversed dates and
    // with February.
    EXPECT_EQ(comp.result(), QDialog::Accepted) << c.name;
    EXPECT_EQ(datesOf(true), c.olderLeft) << c.name;
    EXPECT_EQ(datesOf(false), c.currentLeft) << c.name;
  }
}

// The copy happens when the focus goes from EditStart to EditEnd, and only while EditEnd holds no
// date. On the second pass it already holds 2026.03.04, so the new start 2026.03.01 does not
// replace it.
TEST(CallRangeDelete, StartIsCopiedIntoAnEmptyEnd) {
  TFormKVCallerComp comp;
  comp.show();
  // Qt moves the keyboard focus only within the active window, so without this the setFocus calls
  // below might not trigger the copy.
  QApplication::setActiveWindow(&comp);
  comp.EditStart->setFocus();
  // An edit without a date still returns its mask, blanks and dots, so a test for an empty string
  // would not recognise it.
  EXPECT_EQ(comp.EditEnd->text(), QStringLiteral("    .  .  "));
  comp.EditStart->setText(QStringLiteral("2026.03.04"));
  comp.EditEnd->setFocus();
  EXPECT_EQ(comp.EditEnd->text(), QStringLiteral("2026.03.04"));
  comp.EditStart->setFocus();
  comp.EditStart->setText(QStringLiteral("2026.03.01"));
  comp.EditEnd->setFocus();
  EXPECT_EQ(comp.EditEnd->text(), QStringLiteral("2026.03.04"));
}

TEST(CallYearCount, RunsBothLogsAndCancel) {
  // The older log: one number three times on 5 March and once on 6 March
  // (one run), a day "00", a month "13", another year.
  addCallRows(true, {{"2026.03.05", "10:00", "010-1111-2222"},
                     {"2026.03.05", "10:05", "010-1111-2222"},
                     {"2026.03.05", "11:00", "010-1111-2222"},
                     {"2026.03.06", "08:00", "010-1111-2222"},
                     {"2026.04.00", "09:00", "02-000-0000"},
                     {"2026.13.01", "09:00", "02-000-1313"},
                     {"2025.12.31", "09:00", "02-999-0000"},
                     {"2026.04.01", "09:00", "02-400-0001"},
                     {"2026.04.01", "10:00", "02-400-0001"}});
  // The current log: a call between the two older ones breaks their run;
  // a row only here counts.
  addCallRows(false, {{"2026.04.01", "09:30", "02-777-0000"}, {"2026.12.31", "23:59", "02-123-0000"}});
  // The counts are indexed from zero: [month - 1][day - 1], with slot 31 for the month's total.
  // Both logs are read as one sequence in time order, and consecutive calls from one number count
  // once, on the day the run began.
  CallYearCounts c;
  ASSERT_TRUE(xCountCallYear(root(), 2026, c));
  EXPECT_EQ(c.counts[2][4], 1);
  // The call of 6 March continues the run that began on the 5th, so its own day stays at zero.
  EXPECT_EQ(c.counts[2][5], 0);
  EXPECT_EQ(c.counts[2][31], 1);
  // 09:00 and 10:00 come from the same number, but the 09:30 call of the current log lies between
  // them, so all three count. The row with day "00" adds nothing to the month's total below.
  EXPECT_EQ(c.counts[3][0], 3);
  EXPECT_EQ(c.counts[3][31], 3);
  EXPECT_EQ(c.counts[11][30], 1);
  // One run in March, three calls in April and one in December.
  EXPECT_EQ(c.total(), 5);
  EXPECT_EQ(c.busiestDay(), std::make_pair(3, 0));

  // A cancel stops the count where it is.
  int seen = 0;
  CallYearCounts part;
  // Returning false from the callback ends the count, and the function then returns false. The
  // maximum of 9 is seven rows of the older log and two of the current one; the row with day "00"
  // is among them although it is never counted.
  EXPECT_FALSE(xCountCallYear(root(), 2026, part, [&](int position, int max) {
    EXPECT_EQ(max, 9);  // "2026.13.01" and 2025 lie outside the year
    seen = position;
    return position < 4;
  }));
  EXPECT_EQ(seen, 4);
  // The first four positions are the four March calls, which form one run.
  EXPECT_EQ(part.total(), 1);

  // The window: its progress cancel, the grid, the red maximum.
  xSetClock([] { return QDateTime(QDate(2026, 4, 20), QTime(12, 0)); });
  // Created after the clock was fixed at 20 April 2026: the window takes both its year and the day
  // it marks as today from that clock.
  TFormKVCallerSum sum;
  sum.show();
  // Grid rows are days and columns are months, with headings in row and column 0, so cell (1, 4)
  // shows counts[3][0]. Row 32 holds the month totals and its column 0 the total of the year.
  EXPECT_EQ(sum.Grid->item(1, 4)->text().trimmed(), QStringLiteral("3"));
  EXPECT_EQ(sum.Grid->item(1, 4)->foreground().color(), QColor(Qt::red));
  EXPECT_EQ(sum.Grid->item(20, 4)->foreground().color(), QColor(Qt::blue));  // today
  EXPECT_EQ(sum.Grid->item(32, 0)->text().trimmed(), QStringLiteral("5"));
  EXPECT_EQ(sum.Grid->item(0, 0)->text(), QStringLiteral("  2026年"));
  // The whole year shows, the totals row and December included.
  QCoreApplication::processEvents();
  const QRect corner = sum.Grid->visualItemRect(sum.Grid->item(32, 12));
  EXPECT_TRUE(sum.Grid->viewport()->rect().contains(corner))
      << corner.bottom() << " " << sum.Grid->viewport()->height();
  // frameGeometry includes the title bar and borders, so the whole window may be at most 738
  // pixels high.
  EXPECT_LE(sum.frameGeometry().height(), 768 - 30);
  sum.OnProgress = [](TFormProgressTerm& p, int position) {
    if (position == 2) p.Cancelled = true;
  };
  EXPECT_FALSE(sum.CountYear());
  // The hook has to go before the click below, because ButtonPrev counts again and would still run
  // through it.
  sum.OnProgress = {};
  sum.ButtonPrev->click();
  EXPECT_EQ(sum.Year, 2025);
  // 2025.12.31 is the only row of that year.
  EXPECT_EQ(sum.Counts.total(), 1);
  // Today lies in 2026, so no day of the 2025 grid may carry the blue mark.
  for (int r = 1; r <= 31; ++r)
    for (int m = 1; m <= 12; ++m) EXPECT_NE(sum.Grid->item(r, m)->foreground().color(), QColor(Qt::blue));
  // The clock is shared by the whole test program; a date left fixed here would reach the tests
  // that run later.
  xSetClock({});
}

TEST(CallYearPrint, FillsTheYearGridIntoOnePage) {
  prepareRoot();
  QDir().mkpath(root() + "/sys");
  // QFile::copy does not overwrite, so this also requires that the test root holds no template
  // yet.
  ASSERT_TRUE(QFile::copy(QString(ORDERDESK_TEMPLATES_DIR) + "/KVPRT#32.txt", root() + "/sys/KVPRT#32.txt"));
  {
    xDataSet older;
    OpenKVCID(root(), older, false);  // empty
  }
  TKVPrt32 prt;
  // The counts are set by hand, so the month totals in slot 31 have to be filled in as well. The
  // year's total printed later is 1234 + 56 = 1,290.
  prt.Counts.year = 2026;
  prt.Counts.counts[0][9] = 1234;  // 10 January
  prt.Counts.counts[0][31] = 1234;
  prt.Counts.counts[11][31] = 56;  // December
  prt.Counts.counts[11][0] = 56;
  const QString out = root() + "/year.txt";
  Answers answers;
  TxPageSetupChoice choice;
  choice.mode = QStringLiteral("TXT");
  choice.textFile = out;
  // The choice is queued before Print, which takes it instead of asking the user. The check for
  // zero choices left proves that Print used it.
  xPushPageSetupChoice(choice);
  ASSERT_TRUE(prt.Print(QStringLiteral("2026년도 통화량 집계")));
  EXPECT_EQ(xPageSetupChoicesLeft(), 0);
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The text file is written in CP949, so it is decoded before any Korean text is compared.
  const QString text = xFromCP949(f.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("2026년도 통화량 집계")));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // Day 10 row, January column; the month totals; the year's total.
  const QString day10 = lines.filter(QStringLiteral("10일")).value(0);
  // value(0) of an empty filter result is an empty string, so a missing line fails this check
  // instead of reading past the list.
  EXPECT_TRUE(day10.contains(QStringLiteral("1,234"))) << day10.toStdString();
  const QString totals = lines.filter(QStringLiteral("월계")).value(0);
  // December is the last column, so its 56 must end the line of totals.
  EXPECT_TRUE(totals.trimmed().endsWith(QStringLiteral("56"))) << totals.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("연간 합계 : 1,290")));
  // A token the fill list did not replace would still stand in the output under its CELL name.
  EXPECT_FALSE(text.contains(QStringLiteral("CELL")));
  // Tokens as the template names them.
  const TFillList fill = prt.FillList();
  auto value = [&](const QString& token) {
    for (const TFillItem& i : fill)
      if (i.token == token) return i.value;
    return QString();
  };
  // After CELL comes the month and then the day, both counting on with letters after 9. 1A is
  // month 1, day 10; CW is month 12 and slot 32, the month's total.
  EXPECT_EQ(value("CELL1A").trimmed(), QStringLiteral("1,234"));
  EXPECT_EQ(value("CELLCW").trimmed(), QStringLiteral("56"));
  EXPECT_EQ(value(".SUM"), QStringLiteral("1,290"));
}

TEST(CallRematch, MessagesKeepTheirTextAndShortNumbersStay) {
  // KVM65 holds both numbers in one text. "114" occurs inside 0211145678, so a plain search for it
  // finds this customer.
  addCustomer({{{"KVM05", "        41"},
                {"KVM01", "새고객"},
                {"KVM65", "0211145678 01098765432"},
                {"KVM32", "서울시"},
                {"KVM33", "중구 1"}}});
  xDataSet log;
  openLog(false, log);
  // The memo has the name label with nothing after it. The re-match must put the name there and
  // leave the order text below as it is.
  addRecord(log, {{{"CIDDATE", "2026.05.01"},
                   {"CIDTIME", "10:00"},
                   {"CIDDATA", "01098765432"},
                   {"CIDSTAT", "S"},
                   {"CIDMEMO", QStringLiteral(" 고 객 명: \r\n\r\n주문할게요\r\n두 개")}}});
  addRecord(log, {{{"CIDDATE", "2026.05.01"}, {"CIDTIME", "10:01"}, {"CIDDATA", "114"}, {"CIDSTAT", "T"}}});
  addRecord(log, {{{"CIDDATE", "2026.05.01"}, {"CIDTIME", "10:02"}, {"CIDDATA", "0211145678"}, {"CIDSTAT", "T"}}});
  addRecord(log, {{{"CIDDATE", "2026.05.01"}, {"CIDTIME", "10:03"}, {"CIDDATA", "0299990000"}, {"CIDSTAT", "T"}}});
  CallerLookup lookup(root());
  const CallerLookupFn fn = [&](const QString& n, const QString& mode, TCallerData& d) {
    lookup.LookupCallerCustomer(n, mode, d);
  };
  // "114" would match the customer's search text: it is no longer looked up.
  ASSERT_FALSE(lookup.lookup(QStringLiteral("114")).CustNo.isEmpty());
  int count = 0;
  // Records 1 and 3 are matched. Record 2 has too short a number and record 4 a number no customer
  // has, so neither adds to the count.
  for (uint32_t r = 1; r <= 4; ++r) count += xRematchCallRecord(log, r, fn, QStringLiteral("N"));
  EXPECT_EQ(count, 2);
  log.table().goTo(1);
  EXPECT_EQ(log.fieldText("CIDSERI").trimmed(), QStringLiteral("41"));
  EXPECT_EQ(log.fieldText("CIDMEMO"), QStringLiteral(" 고 객 명: 새고객\r\n\r\n주문할게요\r\n두 개"));
  log.table().goTo(2);
  EXPECT_TRUE(log.fieldText("CIDSERI").isEmpty());
  EXPECT_TRUE(log.fieldText("CIDNAME").isEmpty());
  log.table().goTo(3);
  EXPECT_EQ(log.fieldText("CIDSERI").trimmed(), QStringLiteral("41"));
  EXPECT_EQ(log.fieldText("CIDNAME"), QStringLiteral("새고객"));
  EXPECT_EQ(log.fieldText("CIDADDR"), QStringLiteral("서울시 중구 1"));
  EXPECT_EQ(log.fieldText("CIDMODE"), QStringLiteral("P"));
  EXPECT_TRUE(log.fieldText("CIDMEMO").contains(QStringLiteral("새고객")));
  // A row that has its customer already is left alone.
  EXPECT_FALSE(xRematchCallRecord(log, 3, fn, QStringLiteral("N")));
  EXPECT_EQ(xRematchDoneMessage(2), QStringLiteral("2건의 자료가 갱신되었습니다."));
}

// Another PC writes the row while the re-match looks its number up (an
// order taken from that call matches it, or the row is deleted): the row
// keeps what that PC wrote and is not counted.
TEST(CallRematch, ARowAnotherPcMatchedOrDeletedDuringTheLookUpKeepsItsState) {
  addCustomer({{{"KVM05", "        41"}, {"KVM01", "새고객"}, {"KVM65", "01098765432"}}});
  xDataSet log;
  openLog(false, log);
  for (const char* time : {"10:00", "10:01"})
    addRecord(log, {{{"CIDDATE", "2026.05.01"}, {"CIDTIME", time}, {"CIDDATA", "01098765432"}, {"CIDSTAT", "T"}}});
  xDataSet other;  // the other PC's handle of the log
  OpenKVCIDT(root(), other, false);
  CallerLookup lookup(root());
  // The look-up function calls this, and calling an empty std::function throws, so each case has
  // to set it before the re-match runs.
  std::function<void()> meanwhile;
  // The look-up finds customer 41 first, and only then does the other handle write. The change
  // thus falls between the re-match's reading of the row and its own write.
  const CallerLookupFn fn = [&](const QString& n, const QString& mode, TCallerData& d) {
    lookup.LookupCallerCustomer(n, mode, d);
    meanwhile();
  };
  struct Case {
    const char* name;
    uint32_t recno;
    std::function<void(xbase::Table&)> write;
    bool deleted;
  } cases[] = {
      {"matched by an order", 1,
       [&](xbase::Table&) {
         other.setFieldText(QStringLiteral("CIDSERI"), QStringLiteral("77"));
         other.setFieldText(QStringLiteral("CIDNAME"), QStringLiteral("주문고객"));
       },
       false},
      {"deleted", 2, [](xbase::Table& t) { t.deleteRecord(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds the case by reference, so it is valid only within this pass of the loop, where the
    // re-match below calls it.
    meanwhile = [&] {
      xbase::Table& t = other.table();
      t.goTo(c.recno);
      xLockedWrite(t, [&] { c.write(t); });
    };
    EXPECT_FALSE(xRematchCallRecord(log, c.recno, fn, QStringLiteral("N")));
    log.table().goTo(c.recno);
    EXPECT_EQ(log.table().deleted(), c.deleted);
    // 77 is what the other handle wrote; 41 here would mean that the re-match had overwritten it.
    // The deleted row must stay without a customer.
    EXPECT_EQ(log.fieldText("CIDSERI").trimmed(), c.deleted ? QString() : QStringLiteral("77"));
    EXPECT_EQ(log.fieldText("CIDNAME"), c.deleted ? QString() : QStringLiteral("주문고객"));
  }
  // The deleted row is not deleted (nor counted) a second time.
  EXPECT_FALSE(xDeleteCallRecord(log, 2));
}

// Goes by record number and not by date, so element r - 1 belongs to record r. The table is
// refreshed first so that recCount is current.
std::vector<QString> keysOf(xDataSet& log) {
  std::vector<QString> out;
  xbase::Table& t = log.table();
  t.refresh();
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    out.push_back(log.fieldText("CIDSNUM"));
  }
  return out;
}

TEST(CallKeyRepair, DuplicatesWithRowsBetweenThemAreFound) {
  xDataSet log;
  openLog(false, log);
  // Date order: kA, kB, kA, kC, kB, kA (each key's rows apart).
  const char* rows[][3] = {{"2026.02.01", "09:00", "kA"}, {"2026.02.01", "09:05", "kB"}, {"2026.02.02", "10:00", "kA"},
                           {"2026.02.03", "08:00", "kC"}, {"2026.02.04", "07:00", "kB"}, {"2026.02.05", "12:00", "kA"}};
  for (auto& r : rows) addRecord(log, {{{"CIDDATE", r[0]}, {"CIDTIME", r[1]}, {"CIDSNUM", r[2]}}});
  CallerKeyMaker keys(11);
  // kA stands three times, kB twice and kC once, so two rows and one row need a new key.
  EXPECT_EQ(xRepairDuplicateCallKeys(log, keys), 3);
  const std::vector<QString> after = keysOf(log);
  EXPECT_EQ(after[0], QStringLiteral("kA")) << "the first row of a key keeps it";
  EXPECT_EQ(after[1], QStringLiteral("kB"));
  EXPECT_EQ(after[3], QStringLiteral("kC"));
  QSet<QString> distinct;
  for (const QString& k : after) distinct.insert(k.trimmed());
  EXPECT_EQ(distinct.size(), int(after.size()));
  // Every key finds its own row again, and a second run changes nothing.
  for (const QString& k : after) EXPECT_TRUE(xCallKeyInLog(log, k.trimmed())) << k.toStdString();
  EXPECT_EQ(xRepairDuplicateCallKeys(log, keys), 0);
}

TEST(CallKeyRepair, EveryKeyBecomesDistinctAndFits) {
  xDataSet log;
  openLog(false, log);
  const QString k = QStringLiteral("c260101-100000000-12345");  // 23 characters, as the recorder makes
  ASSERT_EQ(k.size(), 23);
  for (int i = 0; i < 3; ++i)
    addRecord(log, {{{"CIDDATE", "2026.01.01"}, {"CIDTIME", QStringLiteral("10:0%1").arg(i)}, {"CIDSNUM", "q77"}}});
  // Fourteen rows of one full-length key, and a row that holds key + "1".
  for (int i = 0; i < 14; ++i)
    addRecord(log, {{{"CIDDATE", "2026.01.02"},
                     {"CIDTIME", QStringLiteral("11:%1").arg(i, 2, 10, QLatin1Char('0'))},
                     {"CIDSNUM", k}}});
  // This key already fills the 24 bytes and takes the first one the repair could form for the long
  // key. One more character leaves nine other digits at most, too few for 13 rows, so the repair
  // must also form keys in another way.
  addRecord(log, {{{"CIDDATE", "2026.01.03"}, {"CIDTIME", "09:00"}, {"CIDSNUM", k + "1"}}});
  CallerKeyMaker keys(7);
  const int changed = xRepairDuplicateCallKeys(log, keys);
  // One row of each group keeps its key: two of the three q77 rows change, and 13 of the 14 long
  // ones.
  EXPECT_EQ(changed, 2 + 13);
  const std::vector<QString> after = keysOf(log);
  EXPECT_EQ(after[0], QStringLiteral("q77"));
  EXPECT_EQ(after[1], QStringLiteral("q771"));
  EXPECT_EQ(after[2], QStringLiteral("q772"));
  QSet<QString> distinct;
  for (const QString& key : after) {
    distinct.insert(key);
    // Measured in CP949 bytes, not in characters, because that is the space the key takes in the
    // record.
    EXPECT_LE(xCP949Length(key), 24) << key.toStdString();
  }
  EXPECT_EQ(distinct.size(), int(after.size()));
  EXPECT_EQ(after[3], k);
  EXPECT_EQ(after.back(), k + "1");  // untouched
  // Closed first, so that the separate checking program below reads a finished file. Its output is
  // dropped and only its exit status counts.
  log.close();
  const std::string cmd =
      std::string(XBTOOL_PATH) + " check '" + root().toStdString() + "/KVCIDT.DBF' > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// Rights on, with the session's rights as given.
void rightsOn(bool del, bool prt, bool sup) {
  prepareRoot();
  QDir().mkpath(root() + "/LOG");
  xIniWrite(root() + "/LOG/KVUSER.INI", "PASS", "PassNoUse", "N");
  xSessionInfo s;
  s.signedIn = true;
  // Adding and changing are allowed in every case, so the tests see only the effect of the three
  // rights passed in.
  s.canAdd = s.canRep = true;
  s.canDel = del;
  s.canPrt = prt;
  s.canSup = sup;
  xSetSession(s);
}

TEST(CallLogRights, ItemsAndKeysFollowTheRights) {
  struct Case {
    bool del, prt, sup;
  };
  // Three cases each take away one right and the last grants all, so an item tied to the wrong
  // right fails at least one of them.
  for (const Case c :
       {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}, Case{true, true, true}}) {
    rightsOn(c.del, c.prt, c.sup);
    TFormKVCallerMain w;
    w.ApplyLogRights();
    const QList<QAction*> items = w.PopupMenuGrid->actions();
    // The items are found by position, counted from zero, so inserting one into the menu shifts
    // the numbers here and in the tests that trigger items. Item 2 depends on none of these
    // rights.
    EXPECT_EQ(items.at(5)->isEnabled(), c.del);
    EXPECT_EQ(items.at(6)->isEnabled(), c.del);
    EXPECT_EQ(items.at(9)->isEnabled(), c.prt);
    EXPECT_EQ(items.at(10)->isEnabled(), c.sup);
    EXPECT_TRUE(items.at(2)->isEnabled());
    TFormKVCallerAll all;
    all.ApplyLogRights();
    EXPECT_EQ(all.ButtonDelete->isEnabled(), c.del);
    EXPECT_EQ(all.ButtonRange->isEnabled(), c.del);
    EXPECT_EQ(all.ButtonExcel->isEnabled(), c.prt);
    TFormKVCallerSum sum;
    sum.show();
    EXPECT_EQ(sum.ButtonPrint->isEnabled(), c.prt);
  }
  // The session is shared by the whole program, and its rights would otherwise apply to later
  // tests too.
  xClearSession();
}

// The call log, the full log and the yearly count draw their rows a line of
// their font apart, at their own font and at twice its size.
TEST(CallLogRows, EveryLogWindowKeepsItsRowsApartAtAnyFont) {
  TFormKVCallerMain log;
  TFormKVCallerAll all;
  TFormKVCallerSum sum;
  for (QWidget* w : {static_cast<QWidget*>(&log), static_cast<QWidget*>(&all), static_cast<QWidget*>(&sum)}) {
    SCOPED_TRACE(w->metaObject()->className());
    const QList<QAbstractItemView*> views = w->findChildren<QAbstractItemView*>();
    // Without this check a window that has no view at all could pass, since there would be no rows
    // to find fault with.
    EXPECT_FALSE(views.isEmpty());
    EXPECT_TRUE(xRowsApartFaults(w).isEmpty()) << xRowsApartFaults(w).join('\n').toStdString();
    odtest::doubleViewFonts(w);
    EXPECT_TRUE(xRowsApartFaults(w).isEmpty()) << xRowsApartFaults(w).join('\n').toStdString();
  }
}

TEST(CallLogWindow, DeleteRematchAndRepairFromTheMenu) {
  addCustomer({{{"KVM05", "        52"}, {"KVM01", "나중고객"}, {"KVM65", "0311112222"}}});
  addCallRows(false, {{"2026.06.01", "09:00", "031-111-2222", "kA"},
                      {"2026.06.01", "09:10", "02-555-0000", "kA"},
                      {"2026.06.01", "09:20", "02-555-0001", "kB"}});
  Answers answers;
  xDataSet log;
  openLog(false, log);
  TFormKVCallerMain w;
  CallerLookup lookup(root());
  w.OnLookupCaller = [&](const QString& n, const QString& m, TCallerData& d) { lookup.LookupCallerCustomer(n, m, d); };
  w.LogTable = &log;
  // The look-up and the table are set before this call, which loads the grid: the three rows are
  // there as soon as it returns.
  w.StartCallerSources(true);
  ASSERT_EQ(w.Grid->rowCount(), 3);

  // Re-match from the first row.
  w.AdvStringGrid1->setCurrentIndex(w.Grid->index(0, 1));
  w.PopupMenuGrid->actions().at(3)->trigger();
  // Only 031-111-2222 belongs to a customer; the two other numbers are unknown and are not
  // counted.
  EXPECT_EQ(answers.texts.last(), QStringLiteral("1건의 자료가 갱신되었습니다."));
  EXPECT_EQ(w.Grid->at(0).row.name, QStringLiteral("나중고객"));

  // The key repair.
  w.PopupMenuGrid->actions().at(10)->trigger();
  EXPECT_EQ(answers.texts.last(), QStringLiteral("작업을 완료하였습니다 1"));
  // The first kA keeps its key and the second becomes kA1. The grid shows it, so it was brought up
  // to date after the repair.
  EXPECT_EQ(w.Grid->at(1).row.key, QStringLiteral("kA1"));

  // Delete the current row: the question names the row; the grid reloads.
  w.AdvStringGrid1->setCurrentIndex(w.Grid->index(2, 1));
  w.PopupMenuGrid->actions().at(5)->trigger();
  EXPECT_TRUE(answers.texts.last().startsWith(QStringLiteral(
      "확실히 자료를 삭제하겠습니까 ?\r\n\r\n수신일자: 2026.06.01\r\n수신시간: 09:20\r\n전화번호: 02-555-0001")));
  EXPECT_EQ(w.Grid->rowCount(), 2);

  // Item a: the export window over the grid, to the day's file in DOC.
  xSetClock([] { return QDateTime(QDate(2026, 6, 2), QTime(8, 0)); });
  QString output, kind;
  // Queued before the menu item is triggered, because the export window is modal and the trigger
  // returns only once it closes. The function runs inside that window's event loop, notes its
  // settings and closes it.
  QTimer::singleShot(0, [&] {
    auto* f = qobject_cast<TFormDBF2Excel*>(QApplication::activeModalWidget());
    ASSERT_TRUE(f);
    output = f->OutputFile;
    kind = f->SourceKind;
    f->reject();
  });
  w.PopupMenuGrid->actions().at(9)->trigger();
  EXPECT_EQ(kind, QStringLiteral("ADV"));
  // The date in the name comes from the clock fixed above: 2 June 2026 gives 26-06-02.
  EXPECT_EQ(output, xProgramFolder() + QStringLiteral("DOC/TOLVEN-발신자-26-06-02.XLS"));
  xSetClock({});
}

TEST(FullLog, OlderTableFirstDeleteAndExport) {
  addCustomer({{{"KVM05", "        61"}, {"KVM01", "전체고객"}, {"KVM65", "0262626262"}}});
  addCallRows(true, {{"2025.01.01", "09:00", "02-111-0001"}, {"2025.01.02", "09:00", "02-111-0002"}});
  addCallRows(false, {{"2024.12.31", "09:00", "02-222-0001"}, {"2026.01.01", "09:00", "02-6262-6262", "kF"}});
  {
    // Gives record 2 of the current log its customer and the "B" mark before the full log opens
    // and reads it. The block ends this handle first.
    xDataSet log;
    openLog(false, log);
    log.table().goTo(2);
    xLockedWrite(log.table(), [&] {
      log.setFieldText("CIDSERI", "        61");
      log.setFieldText("CIDBUFF", "B");
    });
  }
  Answers answers;
  std::vector<QStringList> opened;
  TFormKVCallerAll all;
  all.OnOpenOrder = [&](const QString& d, const QString& n, const QString& c, const QString& k, const QString& l,
                        const QString& key) {
    opened.push_back({d, n, c, k, l, key});
    return 1;
  };
  all.show();
  FullLogModel* m = all.Model;
  ASSERT_EQ(m->rowCount(), 4);
  EXPECT_EQ(m->text(0, FullLogModel::ColTable), QStringLiteral("D"));
  EXPECT_EQ(m->text(1, FullLogModel::ColDateTime), QStringLiteral("2025.01.02 09:00"));
  // The whole older log comes first, whatever the dates: this row of 2024 follows those of 2025
  // because it is in the current log.
  EXPECT_EQ(m->text(2, FullLogModel::ColTable), QStringLiteral("T"));
  EXPECT_EQ(m->text(2, FullLogModel::ColDateTime), QStringLiteral("2024.12.31 09:00"));
  EXPECT_EQ(m->text(3, FullLogModel::ColNo), QStringLiteral("     4"));
  // The last row is current on opening, so F3 below acts on it without a selection.
  EXPECT_EQ(all.currentRow(), 3);
  // Colours: "B" rows yellow; odd and even rows of the number cell.
  EXPECT_EQ(m->data(m->index(3, FullLogModel::ColShown), Qt::BackgroundRole).value<QBrush>().color(),
            QColor(Qt::yellow));
  EXPECT_EQ(m->data(m->index(0, FullLogModel::ColShown), Qt::BackgroundRole).value<QBrush>().color(),
            QColor(Qt::white));
  EXPECT_EQ(m->data(m->index(1, FullLogModel::ColShown), Qt::BackgroundRole).value<QBrush>().color(),
            QColor(0xEB, 0xEB, 0xEB));

  // F3 on the registered row hands it off.
  QTest::keyClick(all.Grid, Qt::Key_F3);
  ASSERT_EQ(opened.size(), 1u);
  // The customer number is passed with its leading blanks, as the table stores it, and the call's
  // key comes last.
  EXPECT_EQ(opened[0], QStringList({"2026.01.01", "02-6262-6262", "        61", "", "", "kF"}));

  // F4 on the first row: red, kept in the grid, gone from KVCID.DBF.
  all.Grid->setCurrentIndex(m->index(0, 1));
  QTest::keyClick(all.Grid, Qt::Key_F4);
  EXPECT_TRUE(answers.texts.last().startsWith(QStringLiteral("확실히 자료를 삭제하겠습니까 ?")));
  // The deleted call stays as a red row, so from here on the grid holds one row more than the two
  // tables together.
  EXPECT_EQ(m->rowCount(), 4);
  EXPECT_EQ(m->data(m->index(0, FullLogModel::ColNo), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
  EXPECT_EQ(datesOf(true), QStringList({"2025.01.02"}));
  EXPECT_EQ(datesOf(false).size(), 2);

  // F7: the file read back holds the grid's rows.
  const QString file = root() + "/all.XLS";
  // Stands in for the file dialog. The proposed name has two hyphens before the year, one from
  // each part: CID--26-06-02.XLS on 2 June 2026.
  all.AskSaveFile = [&](const QString& proposed) {
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/DOC/CID-") + xNow().toString(QStringLiteral("-yy-MM-dd")) + ".XLS"));
    return file;
  };
  answers.yes = false;  // do not open it
  QTest::keyClick(all.Grid, Qt::Key_F7);
  EXPECT_TRUE(answers.texts.last().endsWith(QStringLiteral(" 엑셀파일을 지금 열어보겠습니끼 ?")));
  TxXlsReader reader;
  TxXlsRows rows;
  ASSERT_TRUE(reader.Read(file, rows)) << reader.Error().toStdString();
  // A heading and the four grid rows, the deleted one included, so grid row n is rows[n + 1].
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].value(2), QStringLiteral("전화번호"));
  EXPECT_EQ(rows[4].value(2), QStringLiteral("02-6262-6262"));
  EXPECT_EQ(rows[3].value(12), QStringLiteral("T"));
  // Overwriting asks first; "no" keeps the file.
  QTest::keyClick(all.Grid, Qt::Key_F7);
  // The overwrite question is the last one asked. After "no" the export stops, or the question
  // about opening the file would have followed.
  EXPECT_TRUE(answers.texts.last().contains(QStringLiteral("이미 존재합니다. 덮어쓰시겠습니까  ?")));
}

}  // namespace
