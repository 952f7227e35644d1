// The customer ledger's two heavy operations:
//  - "다중선택[F11]" with nothing ticked over 200,000 customers (every row
//    gets the new mark, one commit at the end), beside SQLite updating the
//    same column of the same rows in one transaction; the ratio is printed
//    (aim: within 3x);
//  - one customer-number change carried into a data root with a year of
//    day tables (365 x 80 orders) and 100,000 history rows; the time per
//    change is printed (aim: under half a second).
// XBASE_BENCH_SMALL=1 uses 2,000 customers, 5 day tables and 2,000 history rows (CI).
#define BENCH_WITH_SQLITE
#include "BenchSchema.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <chrono>
#include <cstdlib>

#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/uLibProcChange.h"
#include "tables/xMark.h"
#include "tables/xSchema.h"
#include "widgets/xMessageSeam.h"

namespace {

using benchsupport::small;
long customers() { return small() ? 2000 : 200000; }
long dayTables() { return small() ? 5 : 365; }
long ordersPerDay() { return 80; }
long historyRows() { return small() ? 2000 : 100000; }

const std::string& dir() { return benchsupport::dir("ledger-bench"); }
QString root() { return QString::fromStdString(dir()); }

// Right-aligns v: pad(12, 10) gives eight spaces and "12". A number already as wide as the field
// or wider comes back uncut; the comparison keeps the unsigned subtraction from wrapping round to
// a huge fill length.
std::string pad(long v, int width, char fill = ' ') {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
}

// Messages are counted, never shown.
class Silent : public TxMessageHandler {
 public:
  void message(const QString&) override {}
  bool messageYN(const QString&) override { return true; }
};

// The callback only sets fields: fill has already appended the blank record it writes to and
// commits it afterwards, so each row is its own commit.
void fill(const char* code, const std::string& path, long rows, const std::function<void(xbase::Table&, long)>& row) {
  xbase::Table t;
  benchsupport::openNewTable(t, path, code);
  for (long i = 0; i < rows; ++i) {
    t.appendBlank();
    row(t, i);
    t.commit();
  }
  t.close();
}

// The static flag limits the build to once per process, however often the benchmark function is
// entered. Customer numbers run from 1 to customers() without duplicates.
void makeCustomers() {
  static bool done = false;
  if (done) return;
  done = true;
  fill("DQM", dir() + "/DQM.DBF", customers(), [](xbase::Table& t, long i) {
    t.replace("KVM05", pad(i + 1, 10));
    t.replace("KVM01", "N" + std::to_string(i));
  });
  xDataSet ds;
  OpenDQMTable(root(), ds, false);  // builds the index
  benchsupport::flushFiles({dir() + "/DQM.DBF", dir() + "/DQM.NSX"});
}

void BM_MarkEveryRow(benchmark::State& state) {
  Silent silent;
  // silent is a local object, so the previous handler must be put back before this function
  // returns.
  TxMessageHandler* before = xSetMessageHandler(&silent);
  makeCustomers();
  xDataSet ds;
  OpenDQMTable(root(), ds, false);
  for (auto _ : state) {
    // Declared inside the loop so that each pass starts with empty strings and zero counts instead
    // of the results of the pass before.
    QString mark, saved;
    int count = 0, count2 = 0;
    xMarkFiltered(ds, QStringLiteral("KVM99"), QStringLiteral(".T."), mark, count, saved, count2);
    if (count != customers()) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * customers());
  xSetMessageHandler(before);
}

void BM_SqliteMarkEveryRow(benchmark::State& state) {
  const std::string path = dir() + "/dqm.sqlite";
  // A database left by an earlier run would make the CREATE TABLE below fail.
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  benchsupport::check(sqlite3_open(path.c_str(), &db), db);
  benchsupport::exec(db, "PRAGMA synchronous=FULL");
  benchsupport::exec(db, "CREATE TABLE dqm (kvm05 TEXT PRIMARY KEY, kvm01 TEXT, kvm99 TEXT)");
  // One transaction around all inserts; without it each row would be committed and synced by
  // itself.
  benchsupport::exec(db, "BEGIN");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO dqm VALUES (?, ?, '')", -1, &ins, nullptr);
  for (long i = 0; i < customers(); ++i) {
    const std::string k = pad(i + 1, 10), n = "N" + std::to_string(i);
    // SQLITE_TRANSIENT makes SQLite copy the text, as k and n are gone after this pass.
    sqlite3_bind_text(ins, 1, k.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, n.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  benchsupport::exec(db, "COMMIT");
  int mark = 0;
  for (auto _ : state) {
    // The mark grows with each pass ("0001", "0002"), so the UPDATE always stores a new value in
    // every row.
    const std::string sql = "BEGIN; UPDATE dqm SET kvm99 = '" + pad(++mark, 4, '0') + "'; COMMIT;";
    benchsupport::exec(db, sql.c_str());
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * customers());
}

void makeDataRoot() {
  static bool done = false;
  if (done) return;
  done = true;
  QDir().mkpath(root() + "/DATA");
  for (long d = 0; d < dayTables(); ++d) {
    // Days stop at 28, so they exist in every month, and names repeat after 12 x 28 = 336 tables.
    // The d / 336 suffix keeps them apart: d = 0 and d = 336 both give 1 January, but end in 0 and
    // 1.
    const QString name = xDayTableName(2024, 1 + int(d / 28) % 12, 1 + int(d % 28)) + QString::number(d / 336);
    // Numbers cycle through 1 to 5000 across the tables: table 62 reaches 5000 at i = 39 and
    // restarts at 1. The literal 80 has to match ordersPerDay().
    fill("DAY", (root() + "/DATA/" + name + ".DBF").toStdString(), ordersPerDay(),
         [d](xbase::Table& t, long i) { t.replace("DQD01", pad(1 + (d * 80 + i) % 5000, 10)); });
  }
  fill("DQH", dir() + "/DQH.DBF", historyRows(), [](xbase::Table& t, long i) {
    t.replace("DQH02", pad(1 + i % 5000, 10));
    t.replace("DQH01", "2024.01." + pad(1 + i % 28, 2, '0'));
  });
  xDataSet ds;
  OpenDQHTable(root(), ds, false);  // builds the index
}

// Swaps number 12 with 900000 and back, so each pass has rows to change. The generated rows stop
// at 5000, so 900000 collides with none, and an even number of passes ends on the original number.
void BM_OneNumberChange(benchmark::State& state) {
  makeDataRoot();
  xCustomerRenumbering carry(root());
  bool forth = true;
  for (auto _ : state) {
    if (forth)
      carry(QString::fromStdString(pad(12, 10)), QString::fromStdString(pad(900000, 10)));
    else
      carry(QString::fromStdString(pad(900000, 10)), QString::fromStdString(pad(12, 10)));
    forth = !forth;
  }
}

}  // namespace

// Fixed iteration counts stop the library from calling the function again with growing counts,
// which would repeat its setup.
BENCHMARK(BM_MarkEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteMarkEveryRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneNumberChange)->Unit(benchmark::kMillisecond)->Iterations(4);

int main(int argc, char** argv) {
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printHeading();
  reporter.printRatio("F11 marking every customer", "BM_MarkEveryRow", "BM_SqliteMarkEveryRow");
  auto it = reporter.perItem.find("BM_OneNumberChange");
  if (it != reporter.perItem.end()) std::printf("  one number change: %.1f ms (aim: under 500)\n", it->second);
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
