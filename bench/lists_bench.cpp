// The period pass of the best-customer list (CountSales) over 200,000
// customers and 1,000,000 sales-history rows, beside SQLite computing the
// same figures (visits as runs of one sale time, whole amounts of the
// period) and writing them into each customer, one commit per customer as
// the list does. The ratio engine / SQLite is printed (aim: within 2).
//
// Also: moving to the next customer in the purchase analysis (the
// customer's rows read through tag DQH02 and the first screen of the
// history grid fetched) with a history of 1,000,000 rows beside one of
// 10,000 rows (the ratio should stay under 3); and the month count and
// total of the all-sales list over the 1,000,000 rows beside SQLite's
// count and sum with substr(date,1,7) (aim: no slower).
//
// And the scheduled-order run (SelectDue) over the 200,000 customers with
// 50,000 re-order rows, beside a read-only walk of the same tables that
// seeks each customer's row (aim: within 3): once with every customer with
// slots written, once with nothing to write.
// XBASE_BENCH_SMALL=1 uses 2,000 customers and 10,000 rows (CI).
#define BENCH_WITH_SQLITE
#include "BenchSchema.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QString>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/xbase/Index.h"
#include "tables/uLibDQ.h"
#include "tables/xTableModel.h"
#include "tables/xSchema.h"
#include "text/xCodePage.h"
#include "customers/analysis/xCountSales.h"
#include "customers/analysis/xDQAutoSelect.h"
#include "customers/analysis/xSalesRange.h"

namespace {

using namespace benchsupport;

long customers() { return small() ? 2000 : 200000; }
long rows() { return small() ? 10000 : 1000000; }
const char* kFrom = "2024.05.01";
const char* kTo = "2024.05.31";

const std::string& dir() { return benchsupport::dir("lists-bench"); }

// The i-th history row of a history of `rowCount` rows: five rows for
// each of rowCount / 5 customers, a date in 2024, a time, an amount.
struct Row {
  long customer;
  std::string date, time;
  long amount;
};
Row rowOf(long i, long rowCount) {
  Row r;
  r.customer = 1 + (i * 7919) % (rowCount / 5);
  const long day = (i * 31) % 300;
  r.date = "2024." + pad(1 + day / 28 % 12, 2, '0') + "." + pad(1 + day % 28, 2, '0');
  r.time = pad(10 + i % 12, 2, '0') + ":" + pad((i / 3) % 60, 2, '0');
  r.amount = 1000 + (i % 50) * 500;
  return r;
}

void createHistory(const std::string& folder, long rowCount);

void createTables(const std::string& folder) {
  std::filesystem::create_directories(folder);
  benchsupport::fillNewTable(folder + "/DQM.DBF", "DQM", customers(), [](xbase::Table& t, long i) {
    const long c = i + 1;
    t.replace("KVM05", pad(c, 10));
    t.replace("KVM01", "name" + std::to_string(c));
    t.replace("DQM01", "2024.01.01");
  });
  createHistory(folder, rows());
}

void createHistory(const std::string& folder, long rowCount) {
  std::filesystem::create_directories(folder);
  benchsupport::fillNewTable(folder + "/DQH.DBF", "DQH", rowCount, [rowCount](xbase::Table& t, long i) {
    const Row r = rowOf(i, rowCount);
    t.replace("DQH01", r.date);
    t.replace("DQH02", pad(r.customer, 10));
    t.replace("DQH08", r.time);
    t.replace("DQH10", double(r.amount));
  });
}

struct Engine {
  xDataSet dqm, dqh;
  Engine() {
    const std::string folder = dir() + "/x";
    if (!std::filesystem::exists(folder + "/DQH.DBF")) createTables(folder);
    const QString f = QString::fromStdString(folder);
    OpenDQMTable(f, dqm, false);
    OpenDQHTable(f, dqh, false);
  }
};

void BM_CountSales(benchmark::State& state) {
  static Engine e;
  for (auto _ : state) {
    CountSales c(e.dqm, e.dqh);
    c.Run(kFrom, kTo, CountSales::Pass::Best);
    if (c.Written != uint32_t(customers())) state.SkipWithError("not every customer was written");
  }
  state.SetItemsProcessed(state.iterations() * customers());
}

// ---- scheduled orders --------------------------------------------------------------------------

long slotRows() { return customers() / 4; }

// DQA.DBF beside the customers: every fourth customer has a row with two
// slots, one of them due in February 2024.
struct Slots {
  xDataSet dqm, dqa;
  Slots() {
    static Engine e;  // makes the customers
    const std::string folder = dir() + "/x";
    if (!std::filesystem::exists(folder + "/DQA.DBF")) {
      const QByteArray name = xToCP949(QStringLiteral("치킨"));
      benchsupport::fillNewTable(folder + "/DQA.DBF", "DQA", slotRows(), [&name](xbase::Table& t, long i) {
        t.replace("DQA01", pad(1 + i * 4, 10));
        t.replace("DQA12", std::string_view(name.constData(), size_t(name.size())));
        t.replace("DQA13", 30);
        t.replace("DQA16", "2024.01.01");
        t.replace("DQA17", "2024.02." + pad(1 + i % 28, 2, '0'));
        t.replace("DQA22", std::string_view(name.constData(), size_t(name.size())));
        t.replace("DQA23", 30);
        t.replace("DQA26", "2024.02.01");
        t.replace("DQA27", "2024.03." + pad(1 + i % 28, 2, '0'));
      });
    }
    const QString f = QString::fromStdString(folder);
    OpenDQMTable(f, dqm, false);
    OpenDQATable(f, dqa, false);
  }
};

Slots& slots_() {
  static Slots s;
  return s;
}

// Arg 1: every run writes the 50,000 customers with slots (the scope
// alternates between February, which selects them all, and January, which
// selects nobody); arg 0: the same scope again, nothing left to write.
void BM_SelectDue(benchmark::State& state) {
  Slots& s = slots_();
  TDQAutoScope february;
  february.Repo = "2";
  february.FDate = "2024.02.01";
  february.TDate = "2024.02.31";
  february.PostMode = "0";
  february.GoodsOK = "N";
  TDQAutoScope january = february;
  january.FDate = "2024.01.01";
  january.TDate = "2024.01.31";
  const bool changing = state.range(0) == 1;
  SelectDue(s.dqm, s.dqa).Run(february);  // untimed: the marks of February
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    SelectDue run(s.dqm, s.dqa);
    if (run.Run(changing && odd ? january : february) != uint32_t(customers()))
      state.SkipWithError("not every customer was reached");
  }
  state.SetItemsProcessed(state.iterations() * customers());
}

// The same tables read only: every customer in record order and a seek of
// its re-order row.
void BM_ReadOnlyWalk(benchmark::State& state) {
  Slots& s = slots_();
  xbase::Table& g = s.dqm.table();
  s.dqm.setOrder(0);
  s.dqa.setOrderByName(QStringLiteral("DQA01"));
  const int fNo = g.fieldIndex("KVM05");
  for (auto _ : state) {
    long found = 0;
    for (g.goTop(); !g.eof(); g.skip(1)) {
      const std::string no(g.rawField(fNo));
      if (s.dqa.index()->seek(no, false)) ++found;
    }
    if (found != slotRows()) state.SkipWithError("the re-order rows were not all found");
  }
  state.SetItemsProcessed(state.iterations() * customers());
}

// ---- purchase analysis: the next customer ----------------------------------------------------

long smallHistory() { return small() ? 2000 : 10000; }

xDataSet& historyOf(long rowCount) {
  static std::map<long, std::unique_ptr<xDataSet>> sets;
  auto& ds = sets[rowCount];
  if (!ds) {
    const std::string folder = rowCount == rows() ? dir() + "/x" : dir() + "/h" + std::to_string(rowCount);
    if (!std::filesystem::exists(folder + "/DQH.DBF")) {
      if (rowCount == rows())
        createTables(folder);
      else
        createHistory(folder, rowCount);
    }
    ds = std::make_unique<xDataSet>();
    OpenDQHTable(QString::fromStdString(folder), *ds, false);
  }
  return *ds;
}

void BM_AnalysisNextCustomer(benchmark::State& state) {
  xDataSet& dqh = historyOf(state.range(0));
  xTableModel model;
  long customer = 0;
  const long customersWithRows = smallHistory() / 5;
  for (auto _ : state) {
    customer = customer % customersWithRows + 1;
    xCustomerRowsOrder(dqh, QString::number(customer));
    dqh.table().goBottom();
    model.setTable(&dqh.table());
    while (model.canFetchMore() && model.rowCount() < 40) model.fetchMore();
    benchmark::DoNotOptimize(model.data(model.index(0, 0)));
  }
}

// ---- all-sales list: the month total --------------------------------------------------------------

void BM_MonthTotal(benchmark::State& state) {
  xDataSet& dqh = historyOf(rows());
  TSalesRange r;
  r.Mode = 2;
  r.First = "2024.05";
  r.Kind = QStringLiteral("전체");
  for (auto _ : state) {
    const TListSum s = xSalesRangeSum(dqh, r);
    if (s.count == 0) state.SkipWithError("no row of the month");
    benchmark::DoNotOptimize(s.total);
  }
}

sqlite3* sqliteDb() {
  static sqlite3* db = [] {
    const std::string path = dir() + "/lists.db";
    const bool made = std::filesystem::exists(path);  // kept by XBASE_BENCH_DIR
    sqlite3* d = nullptr;
    check(sqlite3_open_v2(path.c_str(), &d, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
          d);
    exec(d, "PRAGMA journal_mode=WAL");
    exec(d, "PRAGMA synchronous=NORMAL");
    if (made) return d;
    exec(d, "CREATE TABLE guests(no TEXT PRIMARY KEY, name TEXT, visits INTEGER, amount INTEGER)");
    exec(d, "CREATE TABLE history(date TEXT, no TEXT, time TEXT, amount INTEGER)");
    exec(d, "BEGIN");
    benchsupport::insertRows(d, "INSERT INTO guests VALUES(?,?,0,0)", customers(), [](sqlite3_stmt* g, long i) {
      const std::string no = pad(i + 1, 10), name = "name" + std::to_string(i + 1);
      sqlite3_bind_text(g, 1, no.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(g, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    });
    benchsupport::insertRows(d, "INSERT INTO history VALUES(?,?,?,?)", rows(), [](sqlite3_stmt* h, long i) {
      const Row r = rowOf(i, rows());
      const std::string no = pad(r.customer, 10);
      sqlite3_bind_text(h, 1, r.date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(h, 2, no.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(h, 3, r.time.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(h, 4, r.amount);
    });
    exec(d, "COMMIT");
    exec(d, "CREATE INDEX history_no ON history(no, date, time)");
    return d;
  }();
  return db;
}

// The same pass in SQLite: customers in rowid order, the customer's rows
// of the period in (date, time) order through the index, one UPDATE per
// customer in its own transaction (none when the figures are already
// stored, as the engine's pass), a full checkpoint at the end.
void BM_SQLiteCountSales(benchmark::State& state) {
  sqlite3* db = sqliteDb();
  sqlite3_stmt *all = nullptr, *rowsOf = nullptr, *upd = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT no FROM guests ORDER BY rowid", -1, &all, nullptr), db);
  check(sqlite3_prepare_v2(db,
                           "SELECT time, amount FROM history WHERE no = ?1 AND date >= ?2 AND date <= ?3 "
                           "ORDER BY no, date, time",
                           -1, &rowsOf, nullptr),
        db);
  check(sqlite3_prepare_v2(
            db, "UPDATE guests SET visits = ?1, amount = ?2 WHERE no = ?3 AND (visits IS NOT ?1 OR amount IS NOT ?2)",
            -1, &upd, nullptr),
        db);
  for (auto _ : state) {
    long written = 0;
    while (sqlite3_step(all) == SQLITE_ROW) {
      const std::string no(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
      sqlite3_bind_text(rowsOf, 1, no.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(rowsOf, 2, kFrom, -1, SQLITE_STATIC);
      sqlite3_bind_text(rowsOf, 3, kTo, -1, SQLITE_STATIC);
      int visits = 0;
      long long amount = 0;
      std::string last;
      while (sqlite3_step(rowsOf) == SQLITE_ROW) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(rowsOf, 0));
        if (last != t) {
          ++visits;
          last = t;
        }
        amount += sqlite3_column_int64(rowsOf, 1);
      }
      sqlite3_reset(rowsOf);
      sqlite3_bind_int(upd, 1, visits);
      sqlite3_bind_int64(upd, 2, amount);
      sqlite3_bind_text(upd, 3, no.c_str(), -1, SQLITE_TRANSIENT);
      check(sqlite3_step(upd), db);
      sqlite3_reset(upd);
      ++written;
    }
    sqlite3_reset(all);
    exec(db, "PRAGMA wal_checkpoint(FULL)");
    if (written != customers()) state.SkipWithError("not every customer was written");
  }
  sqlite3_finalize(all);
  sqlite3_finalize(rowsOf);
  sqlite3_finalize(upd);
  state.SetItemsProcessed(state.iterations() * customers());
}

void BM_SQLiteMonthTotal(benchmark::State& state) {
  sqlite3* db = sqliteDb();
  sqlite3_stmt* q = nullptr;
  check(
      sqlite3_prepare_v2(db, "SELECT count(*), sum(amount) FROM history WHERE substr(date,1,7) = ?1", -1, &q, nullptr),
      db);
  for (auto _ : state) {
    sqlite3_bind_text(q, 1, "2024.05", -1, SQLITE_STATIC);
    check(sqlite3_step(q), db);
    if (sqlite3_column_int64(q, 0) == 0) state.SkipWithError("no row of the month");
    benchmark::DoNotOptimize(sqlite3_column_int64(q, 1));
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  benchmark::RegisterBenchmark("BM_CountSales", BM_CountSales)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SQLiteCountSales", BM_SQLiteCountSales)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_AnalysisNextCustomer", BM_AnalysisNextCustomer)
      ->Arg(smallHistory())
      ->Arg(rows())
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MonthTotal", BM_MonthTotal)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SelectDue", BM_SelectDue)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SelectDue", BM_SelectDue)->Arg(0)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ReadOnlyWalk", BM_ReadOnlyWalk)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SQLiteMonthTotal", BM_SQLiteMonthTotal)->Unit(benchmark::kMillisecond);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nBest-customer pass over %ld customers and %ld history rows:\n", customers(), rows());
  reporter.printHeading();
  reporter.printRatio("CountSales beside SQLite (aim: within 2)", "BM_CountSales", "BM_SQLiteCountSales");
  reporter.printRatio("month total of the all-sales list beside SQLite (aim: at most 1)", "BM_MonthTotal",
                      "BM_SQLiteMonthTotal");
  std::printf("\nScheduled-order run over %ld customers with %ld re-order rows:\n", customers(), slotRows());
  reporter.printRatio("SelectDue writing 50,000 customers / read-only walk with a seek per customer (aim: within 3)",
                      "BM_SelectDue/1/iterations:2", "BM_ReadOnlyWalk");
  reporter.printRatio("SelectDue with nothing to write / the same walk", "BM_SelectDue/0", "BM_ReadOnlyWalk");
  std::printf("\nPurchase analysis, next customer, history of %ld rows / of %ld rows:\n", rows(), smallHistory());
  reporter.printRatio("history shown, first screen fetched (should stay under 3)",
                      "BM_AnalysisNextCustomer/" + std::to_string(rows()),
                      "BM_AnalysisNextCustomer/" + std::to_string(smallHistory()));
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
