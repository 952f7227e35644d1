// The serial-number search (TFormKVModelSeek): the rows whose search text
// KVMODEL66 holds a typed fragment, letter case counting, found by reading
// the field in large blocks of the file, set as the data set's filter and
// counted as the screen shows the count. Timed over
// 500,000 rows beside SQLite's LIKE '%...%' (with case_sensitive_like on)
// on the same search texts; the ratio is printed (aim: at most 1).
// XBASE_BENCH_SMALL=1 uses 5,000 rows (CI).
#define BENCH_WITH_SQLITE
#define BENCH_WITH_XBASE
#include "BenchSupport.h"

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/xbase/Filter.h"
#include "corporate/serials/ModelRows.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"

namespace {

using benchsupport::check;
using benchsupport::small;
long rows() { return small() ? 5000 : 500000; }

const std::string& dir() { return benchsupport::dir("corporate-serial-bench"); }

// A serial held by one row, a model held by a tenth, a company name by a
// hundredth, and a text held by none.
const char* const kTexts[] = {"SN0012345", "X100", "company77", "NOWHERE99"};

std::string serial(long i) {
  char b[32];
  std::snprintf(b, sizeof b, "SN%07ld", i);
  return b;
}

std::string searchText(long i) {
  return serial(i) + "X" + std::to_string(i % 10 == 0 ? 100 : 200 + i % 50) + "SPEC" + std::to_string(i % 7) + "IMP" +
         std::to_string(i % 13) + "company" + std::to_string(i % 100) + "MAP" + std::to_string(i);
}

void create() {
  const std::string folder = dir();
  if (std::filesystem::exists(folder + "/KVMODEL.DBF")) return;
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema("KVMODEL").fields) fields.push_back({f.name, f.type, f.width, 0, 0});
  xbase::Table::create(folder + "/KVMODEL.DBF", fields);
  {
    benchsupport::TwinTables twins(folder + "/KVMODEL.DBF", folder + "/model.db",
                                   "CREATE TABLE m (kvmodel01 TEXT, kvmodel66 TEXT)", "INSERT INTO m VALUES (?, ?)");
    xbase::Table& t = twins.table;
    for (long i = 1; i <= rows(); ++i) {
      const std::string s = serial(i), text = searchText(i);
      t.appendBlank();
      t.replace("KVMODEL01", s);
      t.replace("KVMODEL07", "         7");
      t.replace("KVMODEL66", text);
      t.commit();
      twins.insert({s, text});
    }
  }
  xDataSet ds;
  OpenKVMODEL(QString::fromStdString(folder), ds, false);
}

long expected[4] = {-1, -1, -1, -1};

void BM_SerialSearch(benchmark::State& state) {
  create();
  xDataSet ds;
  OpenKVMODEL(QString::fromStdString(dir()), ds, false);
  ds.setOrderByName(QStringLiteral("KVMODEL01"));
  for (auto _ : state) {
    for (int v = 0; v < 4; ++v) {
      const ModelSearch found = xModelSearch(ds, QString::fromLatin1(kTexts[v]));
      xbase::setQuery(ds.table(), found.filter);
      const long n = long(found.count);
      if (expected[v] < 0) expected[v] = n;
      if (n != expected[v]) state.SkipWithError("the engine and SQLite disagree");
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(state.iterations() * 4 * rows());
}

void BM_SqliteLike(benchmark::State& state) {
  create();
  sqlite3* db = nullptr;
  check(sqlite3_open((dir() + "/model.db").c_str(), &db), db);
  benchsupport::exec(db, "PRAGMA case_sensitive_like = ON");
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT count(*) FROM m WHERE kvmodel66 LIKE ?", -1, &sel, nullptr), db);
  for (auto _ : state) {
    for (int v = 0; v < 4; ++v) {
      const std::string pattern = std::string("%") + kTexts[v] + "%";
      sqlite3_bind_text(sel, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
      long n = 0;
      if (sqlite3_step(sel) == SQLITE_ROW) n = sqlite3_column_int64(sel, 0);
      sqlite3_reset(sel);
      if (expected[v] >= 0 && n != expected[v]) {
        std::fprintf(stderr, "text %d: engine %ld, SQLite %ld\n", v, expected[v], n);
        state.SkipWithError("the engine and SQLite disagree");
      }
      benchmark::DoNotOptimize(n);
    }
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * 4 * rows());
}

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runBesideSqlite(
      argc, argv, dir(), "BM_SerialSearch", BM_SerialSearch, "BM_SqliteLike", BM_SqliteLike,
      [] { std::printf("\nMatches: %ld, %ld, %ld, %ld\n", expected[0], expected[1], expected[2], expected[3]); },
      [] { return "serial search over " + std::to_string(rows()) + " rows (aim: at most 1)"; });
}
