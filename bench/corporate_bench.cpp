// The duplicate check of the corporate master screen looks for a typed
// value in the search text KVM65 of every company while a new company is
// typed. It is timed over 100,000 companies beside SQLite's
// LIKE '%value%' on the same search texts; the ratio is printed and should
// stay at or below 1. XBASE_BENCH_SMALL=1 uses 2,000 companies (CI).
#define BENCH_WITH_SQLITE
#define BENCH_WITH_XBASE
#include "BenchSupport.h"

#include <QString>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "corporate/company/CorpWriter.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::check;
using benchsupport::small;
long companies() { return small() ? 2000 : 100000; }

const std::string& dir() { return benchsupport::dir("corporate-bench"); }

// Fills on the left and returns a longer number whole: pad(42, 4, '0') gives 0042, and a
// five-digit number at width 4 keeps its five digits. The comparison comes first because width -
// s.size() is unsigned and would wrap to a huge count.
std::string pad(long v, int width, char fill = ' ') {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
}

// The values typed: a mobile held by a few companies, a telephone fragment,
// a name and a value found nowhere.
const char* const kValues[] = {"01012340777", "025550",
                               "\xB0\xA1\xB3\xAA\xBB\xF3\xBB\xE7"
                               "77",
                               "0109999999999"};

// The parts that vary decide how often each of kValues is found. Among 100,000 companies
// 01012340777 matches i = 777, 10750 and so on, 10 rows; 025550 needs i % 10000 below 1000, 10,000
// rows; the name with 77 needs i % 1000 to be 77 or 770 to 779, 1,100 rows. Changing a modulus
// changes these counts.
std::string searchText(long i) {
  static const QByteArray name = xToCP949(QStringLiteral("가나상사"));
  std::string s = "2024.03.01" + name.toStdString() + std::to_string(i % 1000) +
                  "\xC8\xAB\xB1\xE6\xB5\xBF"
                  "010" +
                  pad(1234 * 10000 + i % 9973, 8, '0') + ",01,02555" + pad(i % 10000, 4, '0') + ",,,,,";
  return s;
}

// KVC.DBF being there means both databases are taken as filled. The DBF file is created from the
// schema before TwinTables is given its path, and each row then goes to both sides with the same
// bytes, so that their match counts can be compared.
void create() {
  const std::string folder = dir();
  if (std::filesystem::exists(folder + "/KVC.DBF")) return;
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema("KVC").fields) fields.push_back({f.name, f.type, f.width, 0, 0});
  xbase::Table::create(folder + "/KVC.DBF", fields);
  benchsupport::TwinTables twins(folder + "/KVC.DBF", folder + "/kvc.db", "CREATE TABLE c (kvm05 TEXT, kvm65 TEXT)",
                                 "INSERT INTO c VALUES (?, ?)");
  xbase::Table& t = twins.table;
  for (long i = 1; i <= companies(); ++i) {
    const std::string number = pad(i, 10), text = searchText(i);
    t.appendBlank();
    t.replace("KVM05", number);
    t.replace("KVM65", text);
    t.commit();
    twins.insert({number, text});
  }
}

// One count for each of kValues, set by the engine's first pass. Later engine passes and the
// SQLite benchmark must agree with it; -1 means the engine has not run, and SQLite then skips the
// comparison.
long expected[4] = {-1, -1, -1, -1};

void BM_CorpDuplicateCheck(benchmark::State& state) {
  create();
  xDataSet kvc;
  OpenKVC(QString::fromStdString(dir()), kvc, false);
  for (auto _ : state) {
    for (int v = 0; v < 4; ++v) {
      // The values are CP949 bytes in the source, so they are turned into a QString for the
      // engine. SQLite gets the bytes untouched, because its column was filled with CP949 bytes.
      const long n = xCorpContainingRows(kvc, "KVM65", xFromCP949(QByteArray(kValues[v]))).size();
      if (expected[v] < 0) expected[v] = n;
      if (n != expected[v]) state.SkipWithError("the engine and SQLite disagree");
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(state.iterations() * 4 * companies());
}

void BM_SqliteLike(benchmark::State& state) {
  create();
  sqlite3* db = nullptr;
  check(sqlite3_open((dir() + "/kvc.db").c_str(), &db), db);
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT rowid FROM c WHERE kvm65 LIKE ?", -1, &sel, nullptr), db);
  for (auto _ : state) {
    for (int v = 0; v < 4; ++v) {
      const std::string pattern = std::string("%") + kValues[v] + "%";
      // The binding outlives this pass of the loop, as sqlite3_reset keeps it, while pattern does
      // not; SQLite therefore takes its own copy.
      sqlite3_bind_text(sel, 1, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
      long n = 0;
      while (sqlite3_step(sel) == SQLITE_ROW) ++n;
      // The statement must be reset before the next value can be bound to it.
      sqlite3_reset(sel);
      if (expected[v] >= 0 && n != expected[v]) {
        std::fprintf(stderr, "value %d: engine %ld, SQLite %ld\n", v, expected[v], n);
        state.SkipWithError("the engine and SQLite disagree");
      }
      benchmark::DoNotOptimize(n);
    }
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * 4 * companies());
}

}  // namespace

int main(int argc, char** argv) {
  // The count line and the label are passed as functions, so they read expected and the company
  // count when called, not while the arguments are put together.
  return benchsupport::runBesideSqlite(
      argc, argv, dir(), "BM_CorpDuplicateCheck", BM_CorpDuplicateCheck, "BM_SqliteLike", BM_SqliteLike,
      [] { std::printf("\nMatches: %ld, %ld, %ld, %ld\n", expected[0], expected[1], expected[2], expected[3]); },
      [] { return "duplicate check over " + std::to_string(companies()) + " companies (aim: at most 1)"; });
}
