// Saving an order: the rows it writes, a change, the numbers of several
// PCs saving at once, and a save that fails half-way and is repeated.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <map>
#include <set>

#include "EntryTestSupport.h"
#include "PeerTestSupport.h"
#include "OrderSaver.h"
#include "platform/xbase/RedoLog.h"
#include "testsupport/PtyDevice.h"
#include "delivery/uDQDayPrint.h"
#include "testsupport/TestHome.h"
#include "tables/xActionJournal.h"
#include "tables/xFirstStart.h"
#include "text/xClock.h"
#include "testsupport/TestPaths.h"

using namespace btest;
using namespace etest;
using ptest::Holder;
using ptest::ShortLocks;

namespace {

const QDateTime kAt(QDate(2025, 3, 8), QTime(9, 5, 3, 123));

// Every row of a table as text: deletion mark and every field, as stored.
QStringList dump(const QString& opener, const QString& key = QString()) {
  xDataSet ds;
  xCallOpener(opener, xServerPath(), ds, false, false, key);
  xbase::Table& t = ds.table();
  t.setShowDeleted(true);
  QStringList rows;
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    QStringList f{t.deleted() ? "*" : " "};
    for (const xbase::Field& field : t.fields())
      if (field.type != 'M') f << ds.fieldText(QString::fromStdString(field.name));
    rows << f.join("|");
  }
  return rows;
}

QStringList dumpAll() {
  QStringList all;
  for (const char* o : {"OpenDQMTable", "OpenDQHTable", "OpenDQATable", "OpenKVMS", "OpenKVEVENT", "OpenKVCIDT"})
    all << QString::fromLatin1(o) << dump(QString::fromLatin1(o));
  all << "day" << dump("OpenDayTable", dayName());
  return all;
}

using Row = otest::TableRow;

void addCaller(const QString& key) {
  ensureRoot();
  xDataSet c;
  OpenKVCIDT(xServerPath(), c, false);
  ftest::appendRow(c, {{"CIDSNUM", key}, {"CIDTELE", "01012345678"}, {"CIDDATE", "2025.03.08"}});
}

// The golden order: a new customer with three lines, one "실적" line and
// a line of quantity 0 between the two others.
std::unique_ptr<OrderDraft> goldenDraft(const QString& callerKey = "CID-1") {
  TOrderWindowArgs a = newCustomerArgs();
  a.CallerKey = callerKey;
  a.CallerLine = "LINE1";
  TDQSet set = LoadDQSet();
  set.PTMODE = "2";
  set.PT2 = "1000";
  auto d = loadDraft(a, set);
  d->Fields["KVM01"] = "홍길동";
  d->Fields["KVM12"] = "010-1234-5678";
  d->Fields["DQM07"] = "행복아파트 101동";
  d->Fields["DQM05"] = "1990.05.05";
  d->Fields["DQM06"] = "양";
  d->Fields["DQM04"] = "    .  .  ";
  for (int i = 1; i <= 14; ++i) d->Lines.Quantities[i] = 0;
  d->Lines.Codes[1] = "A1  ";
  d->Lines.Names[1] = "짜장면";
  d->Lines.Kinds[1] = "    ";
  d->Lines.Prices[1] = 6000;
  d->Lines.Quantities[1] = 2;
  d->Lines.Codes[2] = "B2  ";
  d->Lines.Names[2] = "탕수육";
  d->Lines.Kinds[2] = "    ";
  d->Lines.Prices[2] = 15000;
  d->Lines.Codes[3] = "R1  ";
  d->Lines.Names[3] = "쿠폰적립";
  d->Lines.Kinds[3] = "실적";
  d->Lines.Prices[3] = 1000;
  d->Lines.Quantities[3] = 3;
  return d;
}

// The golden order of caller CID-1 in its window, at kAt, its saver made
// and messages recorded.
struct GoldenSave {
  xFixedClock clock{kAt};
  ftest::RecordingMessages messages;
  std::unique_ptr<OrderDraft> draft = (addCaller("CID-1"), goldenDraft());
  OrderSaver saver{*draft};
};

// Replaces folder `to` by a copy of folder `from`.
void copyFolder(const QString& from, const QString& to) {
  QDir(to).removeRecursively();
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    const QString target = to + f.mid(from.size());
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(f, target);
  }
}


}  // namespace

TEST(OrderSave, GoldenRowsOfANewCustomersOrder) {
  GoldenSave golden;
  ASSERT_EQ(golden.saver.Save(), OrderSaver::Result::Saved);
  EXPECT_TRUE(golden.messages.texts.isEmpty()) << golden.messages.texts.join("|").toStdString();
  const std::unique_ptr<OrderDraft>& d = golden.draft;

  Row g("OpenDQMTable", "KVM05", "         1");
  ASSERT_TRUE(g.found);
  EXPECT_EQ(g["KVM00"], "250308-090503123");
  EXPECT_EQ(g["KVM05"], "         1");
  EXPECT_EQ(g["KVM01"], "홍길동");
  EXPECT_EQ(g.n("DQM02"), 1);
  // DQD10 12,000 less the "실적" sum 3,000; 12 points earned, none used.
  EXPECT_EQ(g.n("DQM03"), 9000);
  EXPECT_EQ(g.n("DQM20"), 12);
  EXPECT_EQ(g["KVM65"], "홍길동,,,01012345678,행복아파트101동");
  EXPECT_EQ(g["DQM15"], "2025.03.08");
  EXPECT_EQ(g["KVM80"], "N");

  Row o("OpenDayTable", "DQD1Q", "250308-0001", dayName());
  ASSERT_TRUE(o.found);
  EXPECT_EQ(o.n("DQD00"), 1);
  EXPECT_EQ(o["DQD01"], "         1");
  EXPECT_EQ(o["DQD02"], "행복아파트 101동");
  EXPECT_EQ(o["DQD03"], "짜장면(2),쿠폰적립(3)");
  EXPECT_EQ(o["DQD04"], "09:05");
  EXPECT_EQ(o.n("DQD08"), 12000);
  EXPECT_EQ(o.n("DQD10"), 12000);
  EXPECT_EQ(o.n("DQD1B"), 3000);
  EXPECT_EQ(o.n("DQD1M"), 12);
  EXPECT_EQ(o["DQD1L"], "010-1234-5678");
  EXPECT_EQ(o["DQD1R"], "CID-1");
  EXPECT_EQ(o["DQD1S"], "LINE1");
  EXPECT_EQ(o["DQDK1"], "현금");
  EXPECT_EQ(o["DQD11"], "A1");
  EXPECT_EQ(o.n("DQD13"), 2);
  EXPECT_EQ(o["DQD21"], "R1");
  EXPECT_EQ(o["DQD24"], "쿠폰적립");
  EXPECT_EQ(o["DQD25"], "실적");
  EXPECT_EQ(o["DQD31"], "");
  EXPECT_EQ(o.n("DQD33"), 0);

  QStringList letters;
  xDataSet h;
  OpenDQHTable(xServerPath(), h, false);
  for (uint32_t i = 1; i <= h.table().recCount(); ++i) {
    h.table().goTo(i);
    letters << h.fieldText("DQH03");
    EXPECT_EQ(h.fieldText("DQH1Q"), "250308-0001");
    EXPECT_EQ(h.fieldText("DQH02"), "         1");
  }
  EXPECT_EQ(letters, (QStringList{"1", "3", "P"}));
  Row h3("OpenDQHTable", "DQH1Q", "250308-00013");
  EXPECT_EQ(h3.n("DQH10"), -3000);
  EXPECT_EQ(h3["DQH09"], "실적");
  Row hp("OpenDQHTable", "DQH1Q", "250308-0001P");
  EXPECT_EQ(hp["DQH05"], "포인트");
  EXPECT_EQ(hp.n("DQH21"), 12);

  const QStringList events = dump("OpenKVEVENT");
  ASSERT_EQ(events.size(), 1);
  EXPECT_TRUE(events[0].contains("|DQM|추가|         1|")) << events[0].toStdString();

  Row c("OpenKVCIDT", "CIDSNUM", "CID-1");
  EXPECT_EQ(c["CIDSERI"], "         1");
  EXPECT_EQ(c["CIDNAME"], "홍길동");
  EXPECT_EQ(c["CIDMODE"], "P");
  EXPECT_EQ(c["CIDADDR"], "행복아파트 101동");

  Row b("OpenKVMS", "KVMS01", "M         1" + xPadRight("생일기념", 20) + "0");
  ASSERT_TRUE(b.found);
  EXPECT_EQ(b["KVMS02"], "1990.05.05");
  EXPECT_EQ(b["KVMS02M"], "05.05");
  EXPECT_EQ(b["KVMS03"], "양");
  EXPECT_EQ(b["KVMS06"], "홍길동");
  EXPECT_EQ(b["KVMS08"], "본인");
  EXPECT_EQ(dump("OpenKVMS").size(), 1);  // no wedding day
  EXPECT_EQ(dump("OpenDQATable").size(), 1);
  EXPECT_EQ(d->OrderNo, "250308-0001");
  EXPECT_FALSE(d->NewOrder);
  EXPECT_FALSE(d->NewCustomer);
}

TEST(OrderSave, AChangeReplacesTheOrdersContribution) {
  xFixedClock clock(kAt);
  addGuests({{"5", "김철수", "", "", "", "", 3, 50000, 0}});
  ftest::RecordingMessages r;
  auto d = loadDraft(knownCustomerArgs("5"));
  d->Set.BDTIME = false;
  for (int i = 1; i <= 14; ++i) d->Lines.Quantities[i] = 0;
  d->Lines.Names[1] = "짜장면";
  d->Lines.Kinds[1] = "    ";
  d->Lines.Prices[1] = 6000;
  d->Lines.Quantities[1] = 2;
  ASSERT_EQ(OrderSaver(*d).Save(), OrderSaver::Result::Saved);
  {
    Row g("OpenDQMTable", "KVM05", xPadLeft("5", 10));
    EXPECT_EQ(g.n("DQM02"), 4);
    EXPECT_EQ(g.n("DQM03"), 62000);
  }
  // The order's receivable, booked at its time.
  {
    xDataSet s;
    OpenDQSTable(xServerPath(), s, false);
    ftest::appendRow(s, {{"DQS01", xPadLeft("5", 10)}, {"DQS02", "2025.03.08"}, {"DQS03", "09:05"}});
  }
  // A new window changes the order: 15,000, line 1 emptied, line 2 added.
  clock.set(kAt.addSecs(600));
  TOrderWindowArgs a = knownCustomerArgs("5");
  a.NewOrder = false;
  a.OrderNo = "250308-0001";
  for (bool bdtime : {false, true}) {
    auto c = loadDraft(a);
    c->Set.BDTIME = bdtime;
    ASSERT_FALSE(c->NewOrder);
    c->ClearRow(1);
    c->Lines.Names[2] = "탕수육";
    c->Lines.Kinds[2] = "    ";
    c->Lines.Prices[2] = 15000;
    c->Lines.Quantities[2] = 1;
    ASSERT_EQ(OrderSaver(*c).Save(), OrderSaver::Result::Saved);
    Row g("OpenDQMTable", "KVM05", xPadLeft("5", 10));
    EXPECT_EQ(g.n("DQM02"), 4);
    EXPECT_EQ(g.n("DQM03"), 65000);  // +3,000, whatever the number of changes
    Row o("OpenDayTable", "DQD1Q", "250308-0001", dayName());
    EXPECT_EQ(o.n("DQD10"), 15000);
    EXPECT_EQ(o.n("DQD00"), 1);
    EXPECT_EQ(o["DQD04"], bdtime ? "09:15" : "09:05");
    EXPECT_EQ(dump("OpenDayTable", dayName()).size(), 1);
    EXPECT_FALSE(Row("OpenDQHTable", "DQH1Q", "250308-00011").found);
    EXPECT_TRUE(Row("OpenDQHTable", "DQH1Q", "250308-00012").found);
  }
  // The receivable took the new time (BDTIME moved it to 09:15).
  Row s("OpenDQSTable", "DQS01", xPadLeft("5", 10));
  EXPECT_EQ(s["DQS03"], "09:15");
}

TEST(OrderSave, CancelledOrdersCountForTheNumberNotForSeq) {
  xFixedClock clock(kAt);
  addGuests({{"5", "김철수"}});
  addOrders({{"5", "김철수", "", 1000, {{"짜장면", 1}}}, {"5", "김철수", "", 2000, {{"짬뽕", 1}}}});
  ASSERT_TRUE(editRow(
      "OpenDayTable", "DQD1Q", "250308-0002", [](xDataSet& o) { o.setFieldText("DQDK3", "D"); }, dayName()));
  auto d = loadDraft(knownCustomerArgs("5"));
  d->Lines.Names[1] = "짜장면";
  ASSERT_EQ(OrderSaver(*d).Save(), OrderSaver::Result::Saved);
  EXPECT_EQ(d->OrderNo, "250308-0003");
  Row o("OpenDayTable", "DQD1Q", "250308-0003", dayName());
  EXPECT_EQ(o.n("DQD00"), 2);
}

// SEQ has three digits: the day's 999th live order and every one after it
// carry 999, and the orders are taken as any other.
TEST(OrderSave, SeqStopsAtItsWidestAndTheOrderIsStillSaved) {
  xFixedClock clock(kAt);
  addGuests({{"5", "김철수"}});
  addOrders({{"5", "김철수", "", 1000, {{"짜장면", 1}}}});
  ASSERT_TRUE(editRow(
      "OpenDayTable", "DQD1Q", "250308-0001", [](xDataSet& o) { o.table().replace("DQD00", 998); }, dayName()));
  for (const char* no : {"250308-0002", "250308-0003"}) {
    SCOPED_TRACE(no);
    auto d = loadDraft(knownCustomerArgs("5"));
    d->Lines.Names[1] = "짜장면";
    d->Lines.Quantities[1] = 1;
    ASSERT_EQ(OrderSaver(*d).Save(), OrderSaver::Result::Saved);
    EXPECT_EQ(d->OrderNo, no);
    EXPECT_EQ(Row("OpenDayTable", "DQD1Q", no, dayName()).n("DQD00"), 999);
  }
}

// The day's table exists (the board made it) before the PCs save.
static void openDay() {
  ensureRoot();
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
}

// Two peers saving at once, each with its own "save" arguments; true when
// both saved everything.
static bool saveAtOnce(const QStringList& first, const QStringList& second) {
  QProcess a, b;
  a.start(ORDERS_PEER, QStringList{xServerPath(), "2025.03.08", "save"} + first);
  b.start(ORDERS_PEER, QStringList{xServerPath(), "2025.03.08", "save"} + second);
  bool ok = true;
  for (QProcess* p : {&a, &b}) {
    const bool done = p->waitForFinished(60000);
    EXPECT_TRUE(done && p->exitCode() == 0) << p->readAllStandardError().toStdString();
    ok = ok && done && p->exitCode() == 0;
  }
  return ok;
}

TEST(OrderSave, TwoProcessesSavingNewCustomersAtOnce) {
  openDay();
  ASSERT_TRUE(saveAtOnce({"new", "50", "가"}, {"new", "50", "나"}));

  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  std::set<QString> numbers;
  std::set<int> seqs;
  QHash<QString, QString> customerOf;
  for (uint32_t r = 1; r <= day.table().recCount(); ++r) {
    day.table().goTo(r);
    numbers.insert(day.fieldText("DQD1Q"));
    seqs.insert(static_cast<int>(day.table().number("DQD00")));
    customerOf.insert(day.fieldText("DQD1Q"), day.fieldText("DQD01"));
  }
  EXPECT_EQ(day.table().recCount(), 100u);
  ASSERT_EQ(numbers.size(), 100u);
  EXPECT_EQ(*numbers.begin(), "250308-0001");
  EXPECT_EQ(*numbers.rbegin(), "250308-0100");
  EXPECT_EQ(seqs.size(), 100u);
  EXPECT_EQ(*seqs.begin(), 1);
  EXPECT_EQ(*seqs.rbegin(), 100);

  xDataSet dqm;
  OpenDQMTable(xServerPath(), dqm, false);
  std::set<QString> keys, nos;
  for (uint32_t r = 1; r <= dqm.table().recCount(); ++r) {
    dqm.table().goTo(r);
    keys.insert(dqm.fieldText("KVM00"));
    nos.insert(dqm.fieldText("KVM05"));
  }
  EXPECT_EQ(dqm.table().recCount(), 100u);
  EXPECT_EQ(keys.size(), 100u);
  EXPECT_EQ(nos.size(), 100u);

  // Every history row stands under its own order and customer.
  xDataSet h;
  OpenDQHTable(xServerPath(), h, false);
  EXPECT_EQ(h.table().recCount(), 100u);
  for (uint32_t r = 1; r <= h.table().recCount(); ++r) {
    h.table().goTo(r);
    EXPECT_EQ(customerOf.value(h.fieldText("DQH1Q")), h.fieldText("DQH02"));
  }
}

TEST(OrderSave, TwoProcessesSavingForOneCustomerAddUp) {
  addGuests({{"8", "단골", "", "", "", "", 10, 100000, 0}});
  openDay();
  ASSERT_TRUE(saveAtOnce({"known", "50", "8"}, {"known", "50", "8"}));
  xDataSet day;
  OpenDayTable(xServerPath(), day, false, dayName());
  qint64 sum = 0;
  for (uint32_t r = 1; r <= day.table().recCount(); ++r) {
    day.table().goTo(r);
    sum += static_cast<qint64>(day.table().number("DQD10"));
  }
  EXPECT_EQ(day.table().recCount(), 100u);
  Row g("OpenDQMTable", "KVM05", xPadLeft("8", 10));
  EXPECT_EQ(g.n("DQM02"), 110);
  EXPECT_EQ(g.n("DQM03"), 100000 + sum);
}

// What another PC holds while the first save runs.
struct RestartCase {
  const char* name;
  QStringList hold;
  bool known;  // the order of a known customer; else the golden new one
};
// By its name: the test's name in ctest carries it, and raw bytes there
// would hold addresses that differ from run to run.
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class OrderSaveRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(OrderSaveRestart, RepeatedAfterAFailureEqualsOneSave) {
  const RestartCase& c = GetParam();
  // One laid-out data root with the customer and the call, copied afresh
  // before each of the two saves.
  ensureRoot();
  addCaller("CID-1");
  addGuests({{"5", "김철수", "", "", "", "", 3, 50000, 7}});
  openDay();
  const QString pristine = QString::fromStdString(odtest::home()) + "-pristine";
  copyFolder(xServerPath(), pristine);
  auto draft = [&] {
    if (!c.known) return goldenDraft();
    TOrderWindowArgs a = knownCustomerArgs("5");
    a.CallerKey = "CID-1";
    auto d = loadDraft(a);
    d->Lines.Names[1] = "짜장면";
    d->Lines.Kinds[1] = "    ";
    d->Lines.Prices[1] = 7000;
    return d;
  };
  xFixedClock clock(kAt);
  ftest::RecordingMessages r;
  // One uninterrupted save.
  {
    auto d = draft();
    ASSERT_EQ(OrderSaver(*d).Save(), OrderSaver::Result::Saved);
  }
  const QStringList once = dumpAll();
  // Interrupted by another PC's lock, then repeated.
  copyFolder(pristine, xServerPath());
  {
    ShortLocks shortLocks;
    auto d = draft();
    OrderSaver s(*d);
    Holder holder(c.hold);
    EXPECT_THROW(s.Save(), std::exception);
    holder.release();
    ASSERT_EQ(s.Save(), OrderSaver::Result::Saved);
  }
  EXPECT_EQ(dumpAll(), once);
  QDir(pristine).removeRecursively();
}

INSTANTIATE_TEST_SUITE_P(Holds, OrderSaveRestart,
                         ::testing::Values(RestartCase{"CustomerRow", {"guest", "5"}, true},
                                           RestartCase{"DayAppendLock", {"dayappend"}, false},
                                           RestartCase{"HistoryAppendLock", {"dqhappend"}, false},
                                           RestartCase{"CallerRow", {"cidt", "CID-1"}, false}),
                         [](const ::testing::TestParamInfo<RestartCase>& i) { return std::string(i.param.name); });

// A change whose writes stop after its journal (the receivable's time
// cannot be written while another PC holds the ledger's header): the
// customer, the order and its history row are written, the journal stays,
// and the window's second F12 finishes the rest and counts the change once.
TEST(OrderSave, AChangeCutAfterItsJournalIsFinishedByTheNextSaveAndCountedOnce) {
  xFixedClock clock(kAt);
  addGuests({{"5", "김철수", "", "", "", "", 1, 12000, 0}});
  addOrders({{"5", "김철수", "", 12000, {{"짜장면", 2}}}});
  {
    xDataSet day;
    OpenDayTable(xServerPath(), day, true, dayName());
    day.table().goTo(1);
    xLockedWrite(day.table(), [&] { day.table().replace("DQD12", 6000.0); });
    xDataSet dqs;
    OpenDQSTable(xServerPath(), dqs, true);
    ftest::appendRow(dqs, {{"DQS01", xPadLeft("5", 10)}, {"DQS02", "2025.03.08"}, {"DQS03", "11:30"}});
  }
  TOrderWindowArgs a = knownCustomerArgs("5");
  a.NewOrder = false;
  a.OrderNo = "250308-0001";
  ftest::RecordingMessages r;
  auto shortLocks = std::make_unique<ShortLocks>();
  auto d = loadDraft(a);
  ASSERT_FALSE(d->NewOrder);
  d->Lines.Quantities[1] = 3;
  OrderSaver s(*d);
  {
    Holder holder({"dqsheader"});
    EXPECT_THROW(s.Save(), std::exception);
    EXPECT_EQ(xActionJournals(xServerPath()).size(), 1);
    EXPECT_EQ(Row("OpenDQMTable", "KVM05", xPadLeft("5", 10)).n("DQM03"), 18000);
  }
  ASSERT_EQ(s.Save(), OrderSaver::Result::Saved);
  shortLocks.reset();
  EXPECT_TRUE(xActionJournals(xServerPath()).isEmpty());
  Row g("OpenDQMTable", "KVM05", xPadLeft("5", 10));
  EXPECT_EQ(g.n("DQM02"), 1);
  EXPECT_EQ(g.n("DQM03"), 18000);
  EXPECT_EQ(Row("OpenDQSTable", "DQS01", xPadLeft("5", 10))["DQS03"], "09:05");
  EXPECT_EQ(Row("OpenDayTable", "DQD1Q", "250308-0001", dayName()).n("DQD10"), 18000);
  EXPECT_EQ(dump("OpenDQHTable").size(), 1);
}

TEST(OrderSave, ChangeOfAnOrderCancelledMeanwhileIsRefused) {
  xFixedClock clock(kAt);
  addGuests({{"5", "김철수", "", "", "", "", 1, 12000, 0}});
  addOrders({{"5", "김철수", "", 12000, {{"짜장면", 2}}}});
  TOrderWindowArgs a = knownCustomerArgs("5");
  a.NewOrder = false;
  a.OrderNo = "250308-0001";
  ftest::RecordingMessages r;
  auto d = loadDraft(a);
  ASSERT_FALSE(d->NewOrder);
  ASSERT_EQ(peer({"cancel", "1"}), "0");
  const QStringList before = dumpAll();
  d->Lines.Quantities[1] = 3;
  OrderSaver s(*d);
  EXPECT_EQ(s.Save(), OrderSaver::Result::Refused);
  EXPECT_EQ(s.message(), OrderSaver::OrderCancelledMessage());
  EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("|").toStdString();
  EXPECT_EQ(dumpAll(), before);
}

TEST(OrderSave, RefusalsWriteNothing) {
  xFixedClock clock(kAt);
  addGuests({{"5", "김철수"}});
  ftest::RecordingMessages r;
  // A known customer deleted meanwhile.
  auto d = loadDraft(knownCustomerArgs("5"));
  ASSERT_TRUE(editRow("OpenDQMTable", "KVM05", xPadLeft("5", 10), deleteRow));
  const QStringList before = dumpAll();
  OrderSaver gone(*d);
  EXPECT_EQ(gone.Save(), OrderSaver::Result::Refused);
  EXPECT_EQ(gone.message(),
            "해당 고객번호의 고객자료가 존재하지않습니다.\r\r자료상의 결함이 생겼으므로 확인후 다시 작업바랍니다.\r");
  EXPECT_EQ(dumpAll(), before);
  // A new customer's number that would name a file outside MEMO.
  auto n = loadDraft(newCustomerArgs());
  n->Fields["KVM05"] = "../x";
  n->Memo = "메모";
  OrderSaver unsafe(*n);
  EXPECT_EQ(unsafe.Save(), OrderSaver::Result::Refused);
  EXPECT_EQ(unsafe.message(), OrderSaver::NumberRefusedMessage());
  EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("|").toStdString();
  EXPECT_EQ(dumpAll(), before);
  QDirIterator it(xServerPath(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) EXPECT_FALSE(it.next().contains("DQM-")) << it.filePath().toStdString();
  EXPECT_FALSE(QFile::exists(xServerPath() + "/x.TXT"));
}

// Other PCs take numbers between the window's proposal and its save: the
// save takes the number after the highest at that moment, however many
// were taken, and says so.
TEST(OrderSave, TakenNumberMovesOnPastTheHighestAndIsReported) {
  struct Case {
    const char* name;
    int taken;       // other PCs took 1..taken meanwhile
    int deleted;     // and deleted customer `deleted` (0: none)
    QString typed;   // typed over the proposal (empty: the proposal "1")
    QString number;  // the number the customer gets
    QString message;
  } cases[] = {
      {"two taken", 2, 0, "", "3", "고객번호(1)가 이미 존재하여.\r\r다음번호(3)를 자동으로 부여하였습니다."},
      {"a dozen taken", 12, 0, "", "13", "고객번호(1)가 이미 존재하여.\r\r다음번호(13)를 자동으로 부여하였습니다."},
      {"the highest deleted", 2, 7, "", "8", "고객번호(1)가 이미 존재하여.\r\r다음번호(8)를 자동으로 부여하였습니다."},
      {"a free number typed", 2, 0, "500", "500", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(xServerPath()).removeRecursively();  // each case on a fresh data root
    QDir().mkpath(xServerPath());
    xFixedClock clock(kAt);
    ftest::RecordingMessages r;
    auto d = loadDraft(newCustomerArgs());
    d->Fields["KVM01"] = "새손님";
    if (!c.typed.isEmpty()) d->Fields["KVM05"] = c.typed;
    std::vector<btest::Guest> others;
    for (int i = 1; i <= c.taken; ++i) others.push_back({QString::number(i), "먼저온손님"});
    if (c.deleted) others.push_back({QString::number(c.deleted), "지운손님"});
    addGuests(others);
    if (c.deleted) {
      ASSERT_TRUE(editRow("OpenDQMTable", "KVM05", xPadLeft(QString::number(c.deleted), 10), deleteRow));
    }
    OrderSaver s(*d);
    ASSERT_EQ(s.Save(), OrderSaver::Result::Saved);
    EXPECT_EQ(d->CustomerNo, xPadLeft(c.number, 10));
    EXPECT_EQ(s.message(), c.message);
    EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("|").toStdString();
    Row g("OpenDQMTable", "KVM05", xPadLeft(c.number, 10));
    EXPECT_EQ(g["KVM01"], "새손님");
  }
}

TEST(OrderSave, RepeatOrderSlotsMoveForwardOnlyForTheirProduct) {
  xFixedClock clock(kAt);
  addGuests({{"5", "김철수"}});
  {
    xDataSet a;
    OpenDQATable(xServerPath(), a, false);
    // Slot 1: A1 every 10 days, last on 03.01; slot 2: A1, already on 03.08;
    // slot 3: no code.
    ftest::appendRow(a, {{"DQA01", xPadLeft("5", 10)},
                         {"DQA11", "A1"},
                         {"DQA13", "10"},
                         {"DQA14", "2025.02.01"},
                         {"DQA15", "2025.02.15"},
                         {"DQA16", "2025.03.01"},
                         {"DQA21", "A1"},
                         {"DQA23", "10"},
                         {"DQA26", "2025.03.08"},
                         {"DQA33", "10"},
                         {"DQA36", "2025.01.01"}});
  }
  auto d = loadDraft(knownCustomerArgs("5"));
  d->Lines.Codes[1] = "A1  ";
  d->Lines.Names[1] = "짜장면";
  d->Lines.Names[2] = "직접입력";  // a typed line without a code
  ASSERT_EQ(OrderSaver(*d).Save(), OrderSaver::Result::Saved);
  EXPECT_EQ(dump("OpenDQATable").size(), 1);
  Row a("OpenDQATable", "DQA01", xPadLeft("5", 10));
  EXPECT_EQ(a["DQA14"], "2025.02.15");
  EXPECT_EQ(a["DQA15"], "2025.03.01");
  EXPECT_EQ(a["DQA16"], "2025.03.08");
  EXPECT_EQ(a["DQA17"], "2025.03.18");
  EXPECT_EQ(a["DQA25"], "");
  EXPECT_EQ(a["DQA26"], "2025.03.08");
  EXPECT_EQ(a["DQA27"], "");
  EXPECT_EQ(a["DQA36"], "2025.01.01");
  EXPECT_EQ(a["DQA37"], "");
}

TEST(OrderSave, AddressFormsByTheRoadNameBox) {
  struct Case {
    QString stored;  // KVM80 before the save
    bool box;
    QString kvm80, kvm82;  // after
  } cases[] = {
      {"N", true, "Y", "서울 중구 옛주소"},  // the old parcel form is kept aside
      {"N", false, "N", ""},
      {"Y", true, "Y", ""},
      {"Y", false, "N", "서울 중구 옛주소"},  // the old road-name form is kept aside
  };
  xFixedClock clock(kAt);
  ftest::RecordingMessages r;
  int n = 10;
  for (const Case& c : cases) {
    const QString no = QString::number(++n);
    addGuests({{no, "손님"}});
    ASSERT_TRUE(editRow("OpenDQMTable", "KVM05", xPadLeft(no, 10), [&](xDataSet& g) {
      g.setFieldText("KVM80", c.stored);
      g.setFieldText("KVM32", "서울 중구 옛주소");
    }));
    auto d = loadDraft(knownCustomerArgs(no));
    EXPECT_EQ(d->RoadName, c.stored == "Y");
    d->RoadName = c.box;
    d->Fields["KVM32"] = "서울 중구 새주소";
    ASSERT_EQ(OrderSaver(*d).Save(), OrderSaver::Result::Saved);
    Row g("OpenDQMTable", "KVM05", xPadLeft(no, 10));
    EXPECT_EQ(g["KVM80"], c.kvm80) << c.stored.toStdString() << c.box;
    EXPECT_EQ(g["KVM82"], c.kvm82) << c.stored.toStdString() << c.box;
    EXPECT_EQ(g["KVM32"], "서울 중구 새주소");
  }
}

TEST(OrderSave, VisitCountAbove9999StartsAgainAt1) {
  xFixedClock clock(kAt);
  addGuests({{"5", "단골", "", "", "", "", 9999, 0, 0}});
  ftest::RecordingMessages r;
  auto d = loadDraft(knownCustomerArgs("5"));
  OrderSaver s(*d);
  ASSERT_EQ(s.Save(), OrderSaver::Result::Saved);
  EXPECT_EQ(s.message(), "이용횟수의 최대값인 9999를 초과할 수 없습니다");
  EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("|").toStdString();
  EXPECT_EQ(Row("OpenDQMTable", "KVM05", xPadLeft("5", 10)).n("DQM02"), 1);
}

TEST(OrderSave, ReceiptOfANewOrderPrintsOnce) {
  xFixedClock clock(kAt);
  addGuests({{"5", "김철수"}});
  ftest::RecordingMessages r;
  auto d = loadDraft(knownCustomerArgs("5"));
  d->Set.PRTON = true;
  d->Lines.Names[1] = "짜장면";
  QStringList printed;
  OrderSaver s(*d);
  s.printReceipt = [&](const QString& orderNo) { printed << orderNo; };
  ASSERT_EQ(s.Save(), OrderSaver::Result::Saved);
  ASSERT_EQ(s.Save(), OrderSaver::Result::Saved);  // saved again: now a change
  EXPECT_EQ(printed, QStringList{"250308-0001"});
  EXPECT_EQ(Row("OpenDQMTable", "KVM05", xPadLeft("5", 10)).n("DQM02"), 1);
  EXPECT_EQ(dump("OpenDayTable", dayName()).size(), 1);
}

// A new order's receipt prints on the store printer as it is saved, with no
// dialog, and once, also when the save went through only at its second try.
TEST(OrderSave, NewOrderPrintsItsReceiptOnce) {
  // Short lock waits for the tables the draft opens.
  ShortLocks shortLocks;
  ensureRoot();
  addCaller("CID-1");
  openDay();
  xFixedClock clock(kAt);
  ftest::RecordingMessages r;
  odtest::PtyDevice printer;
  ASSERT_TRUE(printer.ok());
  auto d = goldenDraft();
  d->Set.PRTON = true;
  d->Set.PR1ON = true;
  d->Set.PR2ON = false;
  d->Set.B1FORM = "0";
  d->Set.P1Port = QString::fromStdString(printer.slavePath());
  OrderSaver s(*d);
  s.printReceipt = [&d](const QString& orderNo) {
    xPrintNewOrderReceipt(nullptr, nullptr, d->OrderDate.date(), orderNo, d->Set);
  };
  const QByteArray got = QByteArray::fromStdString(printer.readWhile([&] {
    {
      Holder holder({"dqhappend"});
      EXPECT_THROW(s.Save(), std::exception);
    }
    EXPECT_EQ(s.Save(), OrderSaver::Result::Saved);
  }));
  EXPECT_EQ(got.count(QByteArray("\x1B\x47\x01\x1B\x4D\x30", 6)), 1);
  EXPECT_TRUE(got.contains(xToCP949(QStringLiteral("홍길동"))));
  EXPECT_TRUE(r.texts.isEmpty()) << r.texts.join("|").toStdString();
}

// The caller-ID row and the anniversaries follow every save of a window:
// their tables stay open for the window, so a save writes each through one
// flush at most, instead of opening it, making its log live and emptying
// it again at the close (seven flushes a table).
TEST(OrderSave, AWindowsNextSaveFlushesTheCallerAndAnniversaryTablesOnceAtMost) {
  GoldenSave golden;
  ASSERT_EQ(golden.saver.Save(), OrderSaver::Result::Saved);
  OrderDraft* d = golden.draft.get();
  OrderSaver& s = golden.saver;
  std::map<std::string, int> flushes;
  xbase::setFlushObserver([&](const std::string& file) {
    QString name = QFileInfo(QString::fromStdString(file)).completeBaseName().toUpper();
    ++flushes[name.toStdString()];
  });
  // Both change: the caller's name, the birthday's lunar mark.
  d->Lines.Quantities[1] = 3;
  d->Fields["KVM01"] = "홍길순";
  d->Fields["DQM06"] = "음";
  EXPECT_EQ(s.Save(), OrderSaver::Result::Saved);
  xbase::setFlushObserver(nullptr);
  EXPECT_LE(flushes["KVCIDT"], 1);
  EXPECT_LE(flushes["KVMS"], 1);
  Row caller("OpenKVCIDT", "CIDSNUM", "CID-1");
  ASSERT_TRUE(caller.found);
  EXPECT_EQ(caller["CIDNAME"], "홍길순");
}
