// The report menu's heavy prints, each run to a text file through the
// scripted page set-up, beside a baseline doing the same sums:
//  - report 4 without a product (TDQPrt05) for one month of a history of
//    1,000,000 rows over two years (500 products, 20,000 customers), beside
//    SQLite's per-product sums of that month (aim: within 3);
//  - report 9 (TDQPrt41) over 1,000,000 rows across five years, beside one
//    plain pass reading DQH01 and DQH10 of every row (aim: within 2) and
//    beside SQLite's 24 monthly sums; also with its rows chosen through the
//    engine's filter expression instead of their stored bytes;
//  - report 8's fill and print for one month of the same two-year history,
//    beside SQLite's sums per postcode and code (aim: within 3);
//  - report "a" over 365 day tables of 300 orders, beside one pass over a
//    single table holding the same rows (aim: within 3).
// XBASE_BENCH_SMALL=1 uses 20,000 rows, 50 products, 500 customers and 10
// day tables (CI). A folder named by XBASE_BENCH_DIR keeps the data for
// the next run.
#define BENCH_WITH_SQLITE
#include "BenchSchema.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/xbase/Filter.h"
#include "print/xPageSetupSeam.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xScope.h"
#include "tables/xSchema.h"
#include "text/xCodePage.h"
#include "reports/menuprints/uDQPrt05.h"
#include "reports/menuprints/uDQPrt39.h"
#include "reports/menuprints/uDQPrt41.h"
#include "reports/menuprints/uDQPrt43.h"
#include "reports/menu/uDQRep34.h"
#include "reports/menu/uDQRep39.h"
#include "reports/menu/uDQRep41.h"
#include "widgets/xMessageSeam.h"
#include "testsupport/TestPaths.h"

namespace {

using benchsupport::check;
using benchsupport::exec;
using benchsupport::pad;
using benchsupport::small;

long rows() { return small() ? 20000 : 1000000; }
long productCount() { return small() ? 50 : 500; }
long customerCount() { return small() ? 500 : 20000; }
long dayTables() { return small() ? 10 : 365; }
const int kOrdersPerDay = 300;

const std::string& dir() { return benchsupport::dir("reports-bench"); }

std::string code(long p) { return "P" + pad(p, 3, '0'); }
std::string postcode(long c) { return pad(100 + c % 90, 3, '0') + "-" + pad(c % 7, 3, '0'); }

std::vector<xbase::Field> fieldsOf(const char* schema) { return benchsupport::schemaFields(schema); }

struct Sale {
  std::string date, customer, code;
  long qty, amount;
};
// Row i of a history over `years` years ending with 2024.
Sale saleOf(long i, int years) {
  Sale s;
  const long day = (i * 7919) % (years * 336);
  const long year = 2025 - years + day / 336;
  s.date = std::to_string(year) + "." + pad(1 + day / 28 % 12, 2, '0') + "." + pad(1 + day % 28, 2, '0');
  s.customer = pad(1 + (i * 104729) % customerCount(), 10);
  s.code = code(i % productCount());
  s.qty = 1 + i % 3;
  s.amount = s.qty * (1000 + (i % productCount()) * 100);
  return s;
}

void makeHistory(const std::string& folder, int years) {
  std::filesystem::create_directories(folder);
  benchsupport::fillNewTable(folder + "/DQH.DBF", "DQH", rows(), [years](xbase::Table& t, long i) {
    const Sale s = saleOf(i, years);
    t.replace("DQH01", s.date);
    t.replace("DQH02", s.customer);
    t.replace("DQH04", s.code);
    t.replace("DQH05", "name");
    t.replace("DQH06", double(s.qty));
    t.replace("DQH10", double(s.amount));
  });
}

void makeMasters(const std::string& folder) {
  benchsupport::fillNewTable(folder + "/DQG.DBF", "DQG", productCount(), [](xbase::Table& t, long p) {
    t.replace("DQG01", code(p));
    t.replace("DQG02", "product");
    t.replace("DQG03", double(1000 + p * 100));
  });
  benchsupport::fillNewTable(folder + "/DQM.DBF", "DQM", customerCount(), [](xbase::Table& t, long i) {
    t.replace("KVM05", pad(i + 1, 10));
    t.replace("KVM31", postcode(i + 1));
  });
  benchsupport::fillNewTable(folder + "/POSTCODE.DBF", "POSTCODE", 90 * 7, [](xbase::Table& t, long c) {
    t.replace("ZIPCODE", postcode(c));
    t.replace("SIDO", "SI");
    t.replace("GUGUN", "GU");
    t.replace("DONG", "DONG");
  });
  xbase::Table::create(folder + "/DQP.DBF", fieldsOf("DQP"));
}

// A text-mode run of the next print into the bench folder.
void textRun() {
  TxPageSetupChoice c;
  c.mode = "TXT";
  c.range = QStringLiteral("처음부터");
  c.textFile = QString::fromStdString(dir() + "/out.txt");
  xPushPageSetupChoice(c);
}

// A data folder made once: a folder named by XBASE_BENCH_DIR keeps its
// data for the next run (its ".built" mark says it is whole).
template <typename Make>
std::string madeOnce(const std::string& folder, Make make) {
  const std::string mark = folder + ".built";
  if (std::filesystem::exists(mark)) return folder;
  std::filesystem::remove_all(folder);
  make(folder);
  std::ofstream(mark) << "built\n";
  return folder;
}

// The two-year history with its masters: the data root of reports 4 and 8.
const std::string& twoYears() {
  static std::string folder = madeOnce(dir() + "/two", [](const std::string& f) {
    makeHistory(f, 2);
    makeMasters(f);
  });
  return folder;
}

sqlite3* sqliteOf(const std::string& path, int years, bool withCustomers) {
  static std::map<std::string, sqlite3*> open;
  if (open.count(path)) return open[path];
  sqlite3* db = nullptr;
  if (std::filesystem::exists(path + ".built")) {
    check(sqlite3_open(path.c_str(), &db), db);
    return open[path] = db;
  }
  std::filesystem::remove(path);
  check(sqlite3_open(path.c_str(), &db), db);
  exec(db, "CREATE TABLE dqh(date TEXT, customer TEXT, code TEXT, qty INTEGER, amount INTEGER)");
  exec(db, "BEGIN");
  benchsupport::insertRows(db, "INSERT INTO dqh VALUES(?,?,?,?,?)", rows(), [years](sqlite3_stmt* ins, long i) {
    const Sale s = saleOf(i, years);
    sqlite3_bind_text(ins, 1, s.date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, s.customer.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, s.code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(ins, 4, s.qty);
    sqlite3_bind_int64(ins, 5, s.amount);
  });
  exec(db, "CREATE INDEX dqh_date ON dqh(date)");
  exec(db, "CREATE TABLE product(code TEXT PRIMARY KEY)");
  for (long p = 0; p < productCount(); ++p) exec(db, ("INSERT INTO product VALUES('" + code(p) + "')").c_str());
  if (withCustomers) {
    exec(db, "CREATE TABLE customer(no TEXT PRIMARY KEY, post TEXT)");
    for (long c = 1; c <= customerCount(); ++c)
      exec(db, ("INSERT INTO customer VALUES('" + pad(c, 10) + "','" + postcode(c) + "')").c_str());
  }
  exec(db, "COMMIT");
  std::ofstream(path + ".built") << "built\n";
  open[path] = db;
  return db;
}

long sqliteRows(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
  long n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++n;
  sqlite3_finalize(st);
  return n;
}

// ---- report 4 ----------------------------------------------------------------------------------

void BM_Report4(benchmark::State& state) {
  const QString root = QString::fromStdString(twoYears());
  xDataSet dqh;
  OpenDQHTable(root, dqh, false);
  dqh.setOrderByName("DQH04");
  setenv("ORDERDESK_HOME", twoYears().c_str(), 1);
  for (auto _ : state) {
    xbase::setQuery(dqh.table(), xRep34Filter({TRepScopeKind::Month, {}, "2024.03", {}, {}}, ""));
    textRun();
    TDQPrt05 prt;
    prt.Table = &dqh;
    prt.Execute("x");
  }
}

void BM_SQLiteReport4(benchmark::State& state) {
  sqlite3* db = sqliteOf(dir() + "/two.sqlite", 2, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        sqliteRows(db,
                   "SELECT p.code, COALESCE(SUM(h.qty),0), COALESCE(SUM(h.amount),0) FROM product p LEFT JOIN dqh h "
                   "ON h.code = p.code AND substr(h.date,1,7) = '2024.03' GROUP BY p.code ORDER BY p.code"));
}

// ---- report 8 ----------------------------------------------------------------------------------

void BM_Report8(benchmark::State& state) {
  const QString root = QString::fromStdString(twoYears());
  setenv("ORDERDESK_HOME", twoYears().c_str(), 1);
  xDataSet dqh, dqm, post, dqp;
  OpenDQHTable(root, dqh, false);
  dqh.setOrderByName("DQH01");
  OpenDQMTable(root, dqm, false);
  dqm.setOrderByName("KVM05");
  OpenPostCode(root, post, false);
  post.setOrderByName("ZIPCODE");
  OpenDQPTable(root, dqp, false);
  for (auto _ : state) {
    const TRepScope march{TRepScopeKind::Month, {}, "2024.03", {}, {}};
    xbase::setQuery(dqh.table(), xRep34Filter(march, ""));
    xFillRegionTable(dqh, dqm, post, dqp);
    dqp.table().goTop();
    textRun();
    TDQPrt39 prt;
    prt.Table = &dqp;
    prt.Execute("x");
  }
}

void BM_SQLiteReport8(benchmark::State& state) {
  sqlite3* db = sqliteOf(dir() + "/two.sqlite", 2, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(sqliteRows(
        db,
        "SELECT COALESCE(c.post,'       '), h.code, SUM(h.qty), SUM(h.amount) FROM dqh h LEFT JOIN customer c "
        "ON c.no = h.customer WHERE h.date >= '2024.03.01' AND h.date <= '2024.03.31' "
        "GROUP BY 1, 2 ORDER BY 1, 2"));
}

// ---- report 9 ----------------------------------------------------------------------------------

const std::string& fiveYears() {
  static std::string folder = madeOnce(dir() + "/five", [](const std::string& f) { makeHistory(f, 5); });
  return folder;
}

// `bytes`: the rows judged on their stored bytes (as the window does);
// otherwise through the engine's expression of the same condition.
void runReport9(benchmark::State& state, bool bytes) {
  const QString root = QString::fromStdString(fiveYears());
  setenv("ORDERDESK_HOME", fiveYears().c_str(), 1);
  xDataSet dqh;
  OpenDQHTable(root, dqh, false);
  dqh.setOrderByName("DQH01");
  for (auto _ : state) {
    if (bytes)
      xbase::setQuery(dqh.table(), xRep41Rows("2024", "").predicate(dqh.table()));
    else
      xbase::setQuery(dqh.table(), xRep41Filter("2024", ""));
    textRun();
    TDQPrt41 prt;
    prt.Table = &dqh;
    prt.Year = "2024";
    prt.Execute("x");
  }
}
void BM_Report9(benchmark::State& state) { runReport9(state, true); }
void BM_Report9Expression(benchmark::State& state) { runReport9(state, false); }

void BM_PlainPass(benchmark::State& state) {
  xbase::Table t;
  t.open(fiveYears() + "/DQH.DBF");
  const int f01 = t.fieldIndex("DQH01"), f10 = t.fieldIndex("DQH10");
  for (auto _ : state) {
    long long sum = 0;
    t.scanRecords(1, t.recCount(), [&](const xbase::RecordView& r) {
      const std::string_view amount = r.raw(size_t(f10));
      sum += r.raw(size_t(f01))[6] + std::strtol(std::string(amount).c_str(), nullptr, 10);
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
}

void BM_SQLiteReport9(benchmark::State& state) {
  sqlite3* db = sqliteOf(dir() + "/five.sqlite", 5, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(sqliteRows(db,
                                        "SELECT substr(date,1,7), SUM(amount) FROM dqh WHERE date >= '2023.01.01' AND "
                                        "date <= '2024.12.31' GROUP BY 1"));
}

// ---- report a ----------------------------------------------------------------------------------

const std::string& dayFolder() {
  static std::string folder = madeOnce(dir() + "/days", [](const std::string& f) {
    std::filesystem::create_directories(f + "/DATA");
    xbase::OpenOptions o;
    o.exclusive = true;
    xbase::Table::create(f + "/ALL.DBF", fieldsOf("DAY"));
    xbase::Table all;
    all.open(f + "/ALL.DBF", o);
    all.setCommitLevel(xbase::CommitLevel::Normal);
    const char* persons[] = {"kim", "lee", "park", "choi", "jung", ""};
    QDate day(2024, 1, 1);
    for (long d = 0; d < dayTables(); ++d, day = day.addDays(1)) {
      const std::string name = f + "/DATA/" + xDayTableName(day.year(), day.month(), day.day()).toStdString() + ".DBF";
      xbase::Table::create(name, fieldsOf("DAY"));
      xbase::Table t;
      t.open(name, o);
      t.setCommitLevel(xbase::CommitLevel::Normal);
      for (int i = 0; i < kOrdersPerDay; ++i)
        for (xbase::Table* x : {&t, &all}) {
          x->appendBlank();
          x->replace("DQD07", persons[(d + i) % 6]);
          x->replace("DQD10", double(1000 + i * 10));
          if (i % 50 == 0) x->replace("DQDK3", "D");
          x->commit();
        }
    }
    // Each day table opened once through its opener, as the board leaves them (index built).
    QDate d0(2024, 1, 1);
    for (long d = 0; d < dayTables(); ++d, d0 = d0.addDays(1)) {
      xDataSet ds;
      OpenDayTable(QString::fromStdString(f), ds, false, xDayTableName(d0.year(), d0.month(), d0.day()));
    }
  });
  return folder;
}

void BM_ReportA(benchmark::State& state) {
  setenv("ORDERDESK_HOME", dayFolder().c_str(), 1);
  const QDate last = QDate(2024, 1, 1).addDays(dayTables() - 1);
  for (auto _ : state) {
    xDataSet day;
    textRun();
    TDQPrt43 prt;
    prt.FromDate = "2024.01.01";
    prt.ToDate = last.toString("yyyy.MM.dd");
    prt.Table = &day;
    prt.Execute("x");
    if (prt.Totals().size() != 6) state.SkipWithError("six delivery persons expected");
  }
}

void BM_OneTablePass(benchmark::State& state) {
  xDataSet all;
  all.setDatabaseName(QString::fromStdString(dayFolder()));
  all.setTableName("ALL.DBF");
  all.open();
  for (auto _ : state) {
    std::map<QString, std::pair<long, long>> sums;
    xbase::Table& t = all.table();
    for (t.goTop(); !t.eof(); t.skip(1)) {
      if (all.fieldText("DQDK3") == "D") continue;
      auto& s = sums[all.fieldText("DQD07").trimmed()];
      ++s.first;
      s.second += long(t.number("DQD10"));
    }
    benchmark::DoNotOptimize(sums);
  }
}

// The messages that close a text-mode run are counted, not shown.
class QuietMessages : public TxMessageHandler {
 public:
  void message(const QString&) override { ++count; }
  bool messageYN(const QString&) override { return true; }
  int count = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QuietMessages quiet;
  xSetMessageHandler(&quiet);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  for (const std::string& f : {twoYears(), fiveYears(), dayFolder()}) {
    QDir().mkpath(QString::fromStdString(f) + "/sys");
    for (const char* t : {"DQPrt#05.txt", "DQPrt#39.txt", "dqprt#41.txt", "DQPRT#43.txt"})
      QFile::copy(QString(REPORTS_TEMPLATES) + "/" + t, QString::fromStdString(f) + "/sys/" + t);
  }
  benchmark::RegisterBenchmark("BM_Report4", BM_Report4)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SQLiteReport4", BM_SQLiteReport4)->Unit(benchmark::kMillisecond);
  // A run of report 8 or "a" takes most of a second: several runs give a steadier figure.
  for (auto* b : {benchmark::RegisterBenchmark("BM_Report8", BM_Report8),
                  benchmark::RegisterBenchmark("BM_SQLiteReport8", BM_SQLiteReport8)}) {
    b->Unit(benchmark::kMillisecond);
    if (!small()) b->MinTime(3.0);
  }
  benchmark::RegisterBenchmark("BM_Report9", BM_Report9)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Report9Expression", BM_Report9Expression)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PlainPass", BM_PlainPass)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SQLiteReport9", BM_SQLiteReport9)->Unit(benchmark::kMillisecond);
  for (auto* b : {benchmark::RegisterBenchmark("BM_ReportA", BM_ReportA),
                  benchmark::RegisterBenchmark("BM_OneTablePass", BM_OneTablePass)}) {
    b->Unit(benchmark::kMillisecond);
    if (!small()) b->MinTime(3.0);
  }
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nReports over %ld history rows, %ld products, %ld customers, %ld day tables of %d orders:\n", rows(),
              productCount(), customerCount(), dayTables(), kOrdersPerDay);
  reporter.printHeading();
  reporter.printRatio("report 4 (one month, every product) / SQLite (aim: within 3)", "BM_Report4", "BM_SQLiteReport4");
  reporter.printRatio("report 8 (fill and print, one month) / SQLite (aim: within 3)", "BM_Report8",
                      "BM_SQLiteReport8");
  reporter.printRatio("report 9 (two of five years) / plain pass (aim: within 2)", "BM_Report9", "BM_PlainPass");
  reporter.printRatio("report 9 through the filter expression / plain pass", "BM_Report9Expression", "BM_PlainPass");
  reporter.printRatio("report 9 / SQLite's 24 monthly sums", "BM_Report9", "BM_SQLiteReport9");
  reporter.printRatio("report a (day tables) / one pass over one table (aim: within 3)", "BM_ReportA",
                      "BM_OneTablePass");
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
