// The compound index and filters beside SQLite on the same rows:
//  - point look-up by key in a 200,000-row customer table (random numbers),
//  - append of 100,000 rows with 3 tags (SQLite: 3 indexes, one transaction),
//  - building 6 tags over 1,000,000 history rows (SQLite: 6 CREATE INDEX),
//  - a "$" contains filter over 200,000 rows (SQLite: instr() in WHERE),
//  - one row with 3 tags per commit on a shared table, as several PCs take
//    orders, at the normal and the full commit level (SQLite: a transaction
//    per row, synchronous NORMAL / FULL, in WAL and rollback-journal mode).
// Prints each ratio (engine time / SQLite time) at the end.
// XBASE_BENCH_SMALL=1 runs tiny sizes (CI). Files go to XBASE_BENCH_DIR
// (default: a fresh folder in /tmp, removed at the end).
#define BENCH_WITH_SQLITE
#define BENCH_WITH_XBASE
#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "platform/xbase/Table.h"

namespace {

using benchsupport::check;
using benchsupport::exec;
using benchsupport::small;
long customers() { return small() ? 2000 : 200000; }
long appendRows() { return small() ? 1000 : 100000; }
long historyRows() { return small() ? 5000 : 1000000; }
constexpr int kLookups = 20000;

const std::string& dir() { return benchsupport::dir("xbase-index-bench"); }


// ---- customers: number, name, telephone, search text ------------------------

struct Customer {
  char no[11];  // right-aligned in 10
  char name[21];
  char tel[16];
  char search[181];
};

Customer customerOf(long i) {
  Customer c;
  std::snprintf(c.no, sizeof c.no, "%10ld", (i + 1) % 1000000000L);  // ten places at most
  // 홍길동 + a number: Korean bytes as the shop's names are.
  std::snprintf(c.name, sizeof c.name, "\xC8\xAB\xB1\xE6\xB5\xBF%06ld", (i * 7919) % 1000000);
  std::snprintf(c.tel, sizeof c.tel, "010-%04ld-%04ld", (i * 13) % 10000, (i * 7) % 10000);
  std::snprintf(c.search, sizeof c.search, "%s010%04ld%04ld\xBC\xAD\xBF\xEF\xBD\xC3%ld\xB1\xB8%ld\xB5\xBF", c.name,
                (i * 13) % 10000, (i * 7) % 10000, i % 25, i % 300);
  return c;
}

const std::vector<xbase::TagDef>& customerTags() {
  static const std::vector<xbase::TagDef> t = {{"KVM05", "KVM05"}, {"KVM01", "KVM01"}, {"KVM34", "KVM34"}};
  return t;
}

// Appends and commits customer i.
void appendCustomer(xbase::Table& t, long i) {
  Customer c = customerOf(i);
  t.appendBlank();
  t.replace(0, std::string_view(c.no));
  t.replace(1, std::string_view(c.name));
  t.replace(2, std::string_view(c.tel));
  t.replace(3, std::string_view(c.search));
  t.replace(4, static_cast<double>(i % 50000));
  t.commit();
}

void xbaseCustomers(const std::string& path, long n, bool withTags) {
  xbase::Table::create(
      path, {{"KVM05", 'C', 10}, {"KVM01", 'C', 20}, {"KVM34", 'C', 15}, {"KVM65", 'C', 180}, {"DQM18", 'N', 10}});
  xbase::Table t;
  xbase::Index idx(t);
  t.open(path, xbase::OpenOptions{true, {}, false});
  if (withTags) idx.createTags(customerTags());
  t.setCommitLevel(xbase::CommitLevel::Normal);
  for (long i = 0; i < n; ++i) appendCustomer(t, i);
  idx.close();
  t.close();
}

// Inserts customer i with the prepared INSERT of five columns.
void insertCustomer(sqlite3* db, sqlite3_stmt* ins, long i) {
  Customer c = customerOf(i);
  sqlite3_bind_text(ins, 1, c.no, -1, SQLITE_STATIC);
  sqlite3_bind_text(ins, 2, c.name, -1, SQLITE_STATIC);
  sqlite3_bind_text(ins, 3, c.tel, -1, SQLITE_STATIC);
  // Byte text, as the engine stores it (CP949 is no UTF-8 for SQLite's
  // text functions).
  sqlite3_bind_blob(ins, 4, c.search, static_cast<int>(std::strlen(c.search)), SQLITE_STATIC);
  sqlite3_bind_int64(ins, 5, i % 50000);
  check(sqlite3_step(ins), db);
  sqlite3_reset(ins);
}

void sqliteCustomers(const std::string& path, long n, bool withIndexes) {
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db);
  exec(db, "PRAGMA synchronous=NORMAL");
  exec(db, "CREATE TABLE c(kvm05 TEXT, kvm01 TEXT, kvm34 TEXT, kvm65 TEXT, dqm18 INTEGER)");
  if (withIndexes) {
    exec(db, "CREATE INDEX c1 ON c(kvm05)");
    exec(db, "CREATE INDEX c2 ON c(kvm01)");
    exec(db, "CREATE INDEX c3 ON c(kvm34)");
  }
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO c VALUES(?,?,?,?,?)", -1, &ins, nullptr), db);
  exec(db, "BEGIN");
  for (long i = 0; i < n; ++i) {
    insertCustomer(db, ins, i);
  }
  exec(db, "COMMIT");
  sqlite3_finalize(ins);
  sqlite3_close(db);
}

const std::string& customerBase() {
  static std::string base = [] {
    std::string b = dir() + "/DQM";
    benchsupport::removeTableFiles(b);
    xbaseCustomers(b + ".DBF", customers(), true);
    sqliteCustomers(b + ".db", customers(), true);
    return b;
  }();
  return base;
}

std::vector<std::string> lookupKeys() {
  std::mt19937 rng(42);
  std::vector<std::string> keys;
  for (int i = 0; i < kLookups; ++i) keys.push_back(customerOf(static_cast<long>(rng() % customers())).no);
  return keys;
}

// ---- point look-up -----------------------------------------------------------

void BM_XbaseLookup(benchmark::State& state) {
  const std::string base = customerBase();
  std::vector<std::string> keys = lookupKeys();
  xbase::Table t;
  xbase::Index idx(t);
  xbase::openIndexed(t, idx, base + ".DBF", customerTags());  // shared, as the screens
  idx.setOrder("KVM05");
  for (auto _ : state) {
    size_t found = 0, bytes = 0;
    for (const std::string& k : keys) {
      if (idx.seek(k)) {
        ++found;
        bytes += t.current().raw(1).size();
      }
    }
    if (found != keys.size()) state.SkipWithError("a key was not found");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_SqliteLookup(benchmark::State& state) {
  const std::string base = customerBase();
  std::vector<std::string> keys = lookupKeys();
  sqlite3* db = nullptr;
  check(sqlite3_open((base + ".db").c_str(), &db), db);
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT kvm01 FROM c WHERE kvm05 = ?", -1, &sel, nullptr), db);
  for (auto _ : state) {
    size_t found = 0, bytes = 0;
    for (const std::string& k : keys) {
      sqlite3_bind_text(sel, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_STATIC);
      if (sqlite3_step(sel) == SQLITE_ROW) {
        ++found;
        bytes += static_cast<size_t>(sqlite3_column_bytes(sel, 0));
      }
      sqlite3_reset(sel);
    }
    if (found != keys.size()) state.SkipWithError("a key was not found");
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kLookups);
}

// ---- indexed append ----------------------------------------------------------------

void BM_XbaseIndexedAppend(benchmark::State& state) {
  const std::string base = dir() + "/APPIDX";
  for (auto _ : state) {
    state.PauseTiming();
    benchsupport::removeTableFiles(base);
    state.ResumeTiming();
    xbaseCustomers(base + ".DBF", appendRows(), true);
  }
  state.SetItemsProcessed(state.iterations() * appendRows());
}

void BM_SqliteIndexedAppend(benchmark::State& state) {
  const std::string base = dir() + "/APPIDX";
  for (auto _ : state) {
    state.PauseTiming();
    benchsupport::removeTableFiles(base);
    state.ResumeTiming();
    sqliteCustomers(base + ".db", appendRows(), true);
  }
  state.SetItemsProcessed(state.iterations() * appendRows());
}

// ---- one indexed row per commit on a shared table -----------------------------------

void BM_XbaseSharedCommit(benchmark::State& state) {
  const std::string base = dir() + "/COMMIT";
  benchsupport::xbaseSharedCommit(
      state, base + ".DBF", customerTags(),
      [&] {
        benchsupport::removeTableFiles(base);
        xbaseCustomers(base + ".DBF", 0, true);
      },
      [](xbase::Table& t, long i) { appendCustomer(t, i); });
}

// SQLite's table of the per-commit appends with the three indexes; returns
// its prepared insert.
sqlite3_stmt* createCustomerTable(sqlite3* db) {
  exec(db, "CREATE TABLE c(kvm05 TEXT, kvm01 TEXT, kvm34 TEXT, kvm65 TEXT, dqm18 INTEGER)");
  exec(db, "CREATE INDEX c1 ON c(kvm05)");
  exec(db, "CREATE INDEX c2 ON c(kvm01)");
  exec(db, "CREATE INDEX c3 ON c(kvm34)");
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO c VALUES(?,?,?,?,?)", -1, &ins, nullptr), db);
  return ins;
}

void BM_SqliteSharedCommit(benchmark::State& state) {
  benchsupport::sqliteSharedCommit(
      state, dir() + "/COMMIT.db", [](sqlite3* db) { return createCustomerTable(db); },
      [](sqlite3* db, sqlite3_stmt* ins, long i) { insertCustomer(db, ins, i); });
}

// The full-level commit of both side by side (see sideBySideCommits).
void BM_SharedCommitFullSideBySide(benchmark::State& state) {
  const std::string base = dir() + "/SIDE";
  benchsupport::sideBySideCommits(
      state, base, customerTags(), benchsupport::perCommitRows(true), [&] { xbaseCustomers(base + ".DBF", 0, true); },
      [](sqlite3* db) { return createCustomerTable(db); }, [](xbase::Table& t, long i) { appendCustomer(t, i); },
      [](sqlite3* db, sqlite3_stmt* ins, long i) { insertCustomer(db, ins, i); });
}

// ---- index build over the sales history ----------------------------------------------

const std::vector<xbase::TagDef>& historyTags() {
  static const std::vector<xbase::TagDef> t = {
      {"DQH01", "DQH01+DQH08+DQH02"}, {"DQH02", "DQH02+DQH01+DQH08"}, {"DQH04", "DQH04"},
      {"DQH05", "DQH05+DQH01"},       {"DQH12", "DQH12+DQH13+DQH14"}, {"DQH1Q", "DQH1Q+DQH03"}};
  return t;
}

struct Sale {
  char d01[11], d02[11], d03[2], d04[5], d05[17], d08[6], d12[11], d13[11], d14[6], d1q[12];
};

Sale saleOf(long i) {
  Sale s;
  long day = i / 400;  // 400 lines a day
  std::snprintf(s.d01, sizeof s.d01, "%04ld.%02ld.%02ld", 2015 + day / 336 % 10, 1 + day / 28 % 12, 1 + day % 28);
  std::snprintf(s.d02, sizeof s.d02, "%10ld", (i * 7919) % 200000 + 1);
  std::snprintf(s.d03, sizeof s.d03, "%c", "123456789ABCDE"[i % 14]);
  std::snprintf(s.d04, sizeof s.d04, "%04ld", (i * 31) % 300);
  std::snprintf(s.d05, sizeof s.d05, "\xC2\xA5\xC0\xE5\xB8\xE9%04ld", (i * 31) % 300);  // 짜장면
  std::snprintf(s.d08, sizeof s.d08, "%02ld:%02ld", 9 + i % 14, i % 60);
  std::snprintf(s.d12, sizeof s.d12, "\xB9\xE8\xB4\xDE%02ld", i % 12);  // 배달
  std::snprintf(s.d13, sizeof s.d13, "%s", s.d01);
  std::snprintf(s.d14, sizeof s.d14, "%02ld:%02ld", 10 + i % 13, (i * 3) % 60);
  std::snprintf(s.d1q, sizeof s.d1q, "%02ld%02ld%02ld-%04ld", 15 + day / 336 % 10, 1 + day / 28 % 12, 1 + day % 28,
                1 + i % 400);
  return s;
}

const std::string& historyBase() {
  static std::string base = [] {
    std::string b = dir() + "/DQH";
    benchsupport::removeTableFiles(b);
    xbase::Table::create(b + ".DBF", {{"DQH01", 'C', 10},
                                      {"DQH02", 'C', 10},
                                      {"DQH03", 'C', 1},
                                      {"DQH04", 'C', 4},
                                      {"DQH05", 'C', 16},
                                      {"DQH08", 'C', 5},
                                      {"DQH10", 'N', 9},
                                      {"DQH12", 'C', 10},
                                      {"DQH13", 'C', 10},
                                      {"DQH14", 'C', 5},
                                      {"DQH1Q", 'C', 11}});
    xbase::Table t;
    t.open(b + ".DBF", xbase::OpenOptions{true, {}, false});
    t.setCommitLevel(xbase::CommitLevel::Normal);
    sqlite3* db = nullptr;
    check(sqlite3_open((b + ".db").c_str(), &db), db);
    exec(db, "PRAGMA synchronous=NORMAL");
    exec(db,
         "CREATE TABLE h(dqh01 TEXT, dqh02 TEXT, dqh03 TEXT, dqh04 TEXT, dqh05 TEXT, dqh08 TEXT, dqh10 INTEGER,"
         " dqh12 TEXT, dqh13 TEXT, dqh14 TEXT, dqh1q TEXT)");
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO h VALUES(?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr), db);
    exec(db, "BEGIN");
    for (long i = 0; i < historyRows(); ++i) {
      Sale s = saleOf(i);
      const char* v[] = {s.d01, s.d02, s.d03, s.d04, s.d05, s.d08, nullptr, s.d12, s.d13, s.d14, s.d1q};
      t.appendBlank();
      for (int f = 0; f < 11; ++f) {
        if (f == 6) {
          t.replace(f, static_cast<double>(i % 30000));
          sqlite3_bind_int64(ins, 7, i % 30000);
        } else {
          t.replace(f, std::string_view(v[f]));
          sqlite3_bind_text(ins, f + 1, v[f], -1, SQLITE_STATIC);
        }
      }
      t.commit();
      check(sqlite3_step(ins), db);
      sqlite3_reset(ins);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(ins);
    sqlite3_close(db);
    t.close();
    return b;
  }();
  return base;
}

void BM_XbaseBuild6Tags(benchmark::State& state) {
  const std::string base = historyBase();
  for (auto _ : state) {
    state.PauseTiming();
    std::remove((base + ".NSX").c_str());
    xbase::Table t;
    t.open(base + ".DBF", xbase::OpenOptions{true, {}, false});
    xbase::Index idx(t);
    state.ResumeTiming();
    idx.createTags(historyTags());
    idx.close();
  }
  state.SetItemsProcessed(state.iterations() * historyRows());
}

void BM_SqliteBuild6Indexes(benchmark::State& state) {
  const std::string base = historyBase();
  sqlite3* db = nullptr;
  check(sqlite3_open((base + ".db").c_str(), &db), db);
  exec(db, "PRAGMA synchronous=NORMAL");
  const char* drops =
      "DROP INDEX IF EXISTS h1; DROP INDEX IF EXISTS h2; DROP INDEX IF EXISTS h3;"
      "DROP INDEX IF EXISTS h4; DROP INDEX IF EXISTS h5; DROP INDEX IF EXISTS h6;";
  for (auto _ : state) {
    state.PauseTiming();
    exec(db, drops);
    exec(db, "VACUUM");
    state.ResumeTiming();
    exec(db, "BEGIN");
    exec(db, "CREATE INDEX h1 ON h(dqh01, dqh08, dqh02)");
    exec(db, "CREATE INDEX h2 ON h(dqh02, dqh01, dqh08)");
    exec(db, "CREATE INDEX h3 ON h(dqh04)");
    exec(db, "CREATE INDEX h4 ON h(dqh05, dqh01)");
    exec(db, "CREATE INDEX h5 ON h(dqh12, dqh13, dqh14)");
    exec(db, "CREATE INDEX h6 ON h(dqh1q, dqh03)");
    exec(db, "COMMIT");
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * historyRows());
}

// ---- contains filter ----------------------------------------------------------------

// 서울시3구 holds in 1 of 25 rows... and "7구" narrows further.
const char* kNeedle =
    "\xBC\xAD\xBF\xEF\xBD\xC3"
    "3\xB1\xB8"
    "17";

void BM_XbaseContainsFilter(benchmark::State& state) {
  const std::string base = customerBase();
  xbase::Table t;
  t.open(base + ".DBF");
  xbase::setQuery(t, xbase::quoteLiteral(kNeedle) + " $ KVM65");
  long expected = -1;
  for (auto _ : state) {
    long count = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++count;
    if (expected < 0) expected = count;
    if (count != expected || count == 0) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(count);
  }
  state.counters["rows"] = static_cast<double>(expected);
  state.SetItemsProcessed(state.iterations() * customers());
}

void BM_SqliteContainsFilter(benchmark::State& state) {
  const std::string base = customerBase();
  sqlite3* db = nullptr;
  check(sqlite3_open((base + ".db").c_str(), &db), db);
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT rowid FROM c WHERE instr(kvm65, ?) > 0", -1, &sel, nullptr), db);
  long expected = -1;
  for (auto _ : state) {
    long count = 0;
    sqlite3_bind_blob(sel, 1, kNeedle, static_cast<int>(std::strlen(kNeedle)), SQLITE_STATIC);
    while (sqlite3_step(sel) == SQLITE_ROW) ++count;
    sqlite3_reset(sel);
    if (expected < 0) expected = count;
    if (count != expected || count == 0) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(count);
  }
  state.counters["rows"] = static_cast<double>(expected);
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * customers());
}

BENCHMARK(BM_XbaseLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XbaseIndexedAppend)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteIndexedAppend)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_XbaseBuild6Tags)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SqliteBuild6Indexes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_XbaseContainsFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteContainsFilter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runReported(
      argc, argv, dir(),
      [] {
        benchsupport::registerSharedCommits("BM_XbaseSharedCommit", BM_XbaseSharedCommit, "BM_SqliteSharedCommit",
                                            BM_SqliteSharedCommit);
        benchsupport::registerSideBySide("BM_SharedCommitFullSideBySide", BM_SharedCommitFullSideBySide);
      },
      [](const benchsupport::RatioReporter& reporter) {
        reporter.printHeading();
        auto ratio = [&](const std::string& what, const char* a, const char* b) { reporter.printRatio(what, a, b); };
        ratio("point look-up by key, " + std::to_string(customers()) + " customers", "BM_XbaseLookup",
              "BM_SqliteLookup");
        ratio("append of " + std::to_string(appendRows()) + " rows with 3 tags", "BM_XbaseIndexedAppend",
              "BM_SqliteIndexedAppend");
        ratio("building 6 tags over " + std::to_string(historyRows()) + " history rows", "BM_XbaseBuild6Tags",
              "BM_SqliteBuild6Indexes");
        ratio("\"$\" contains filter over " + std::to_string(customers()) + " rows", "BM_XbaseContainsFilter",
              "BM_SqliteContainsFilter");
        reporter.printSharedCommits("BM_XbaseSharedCommit", "BM_SqliteSharedCommit");
        reporter.printSideBySide("the same side by side, in turns of 50 commits",
                                 "BM_SharedCommitFullSideBySide/iterations:1/manual_time");
      });
}
