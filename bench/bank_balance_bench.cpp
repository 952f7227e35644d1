// A bank-book save with the automatic per-account balance on a book of
// 100,000 rows over 20 accounts, beside one plain walk of the same book in
// date order (reading the two amounts of every row). The ratio is printed
// (aim: under 3).
// XBASE_BENCH_SMALL=1 uses 2,000 rows (CI).
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>

#include "planner/books/MoneyBook.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"
#include "widgets/xMessageSeam.h"

namespace {

using benchsupport::small;
long rows() { return small() ? 2000 : 100000; }
const std::string& dir() { return benchsupport::dir("bank-bench"); }
QString root() { return QString::fromStdString(dir()); }

// Drops each message and answers yes to each question, so no step of the benchmark waits for a
// person.
class Silent : public TxMessageHandler {
 public:
  void message(const QString&) override {}
  bool messageYN(const QString&) override { return true; }
};

// Account i % 20 with trailing blanks; makeBook cuts it to 20 characters, so row 27 gets "bank7"
// and 15 blanks.
std::string account(long i) { return "bank" + std::to_string(i % 20) + std::string(20, ' '); }

void makeBook() {
  xDataSet ds;
  if (!xCreateTable(ds, root() + "/KVBANK.DBF", "KVBANK")) std::abort();
  xbase::Table t;
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(dir() + "/KVBANK.DBF", o);
  t.setCommitLevel(xbase::CommitLevel::Normal);
  const QDate first(2015, 1, 1);
  for (long i = 0; i < rows(); ++i) {
    t.appendBlank();
    // The step of 7919 days, modulo 3650, scatters the dates over about ten years: row 0 is
    // 2015.01.01, row 1 lies 619 days later. Rows are therefore appended out of date order.
    t.replace("KVB01", first.addDays(static_cast<int>((i * 7919) % 3650)).toString("yyyy.MM.dd").toStdString());
    t.replace("KVB02", "desc" + std::to_string(i % 97));
    t.replace("KVB03", account(i).substr(0, 20));
    // Odd rows carry only KVB11 and even rows only KVB12: row 7 gets 1007 and 0, row 8 gets 0 and
    // 308.
    t.replace("KVB11", static_cast<double>(i % 2 ? 1000 + i % 500 : 0));
    t.replace("KVB12", static_cast<double>(i % 2 ? 0 : 300 + i % 700));
    t.commit();
  }
  // Ends the exclusive use before the table is opened again below.
  t.close();
  xDataSet open;
  OpenKVBANK(root(), open, false);  // builds the tags
  // Done here, outside the timing, for the one account that the timed saves change.
  BankBalance(open).RecalcAccountBalance("bank7");
}

// Both benchmarks share this one open table, so each sets its own order before its loop.
xDataSet& book() {
  static xDataSet ds;
  if (!ds.active()) OpenKVBANK(root(), ds, false);
  return ds;
}

void BM_SaveWithAccountBalance(benchmark::State& state) {
  xDataSet& ds = book();
  BankBook b(ds);
  b.PerAccount = true;
  b.AutoBalance = true;
  ds.setOrder(3);
  long n = 0;
  for (auto _ : state) {
    // The seek is inside the loop, so its time counts towards the save.
    ds.seek(QStringLiteral("bank7"));
    TBookEntry e{{"KVB01", ds.fieldText("KVB01")},
                 {"KVB02", ds.fieldText("KVB02")},
                 {"KVB03", "bank7"},
                 {"KVB11", QString::number(2000 + (++n % 50))},
                 {"KVB12", "0"}};
    if (!b.StoreEntry(e, false)) std::abort();
  }
}

void BM_PlainWalkInDateOrder(benchmark::State& state) {
  xDataSet& ds = book();
  ds.setOrder(1);
  xbase::Table& t = ds.table();
  // Field positions are looked up once, keeping name searches out of the timed walk.
  const int in = t.fieldIndex("KVB11");
  const int out = t.fieldIndex("KVB12");
  for (auto _ : state) {
    double sum = 0;
    for (t.goTop(); !t.eof(); t.skip(1)) sum += t.number(in) - t.number(out);
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_SaveWithAccountBalance)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainWalkInDateOrder)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Silent silent;
  xSetMessageHandler(&silent);
  makeBook();
  benchmark::Initialize(&argc, argv);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSave with per-account balance / plain walk in date order (aim: under 3):\n");
  reporter.printRatio("save of one row of 20 accounts", "BM_SaveWithAccountBalance", "BM_PlainWalkInDateOrder");
  // The shared table is static and would otherwise stay open while its directory is removed.
  book().close();
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
