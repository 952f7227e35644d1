// Opening a small shared table (a customer row with a memo), reading one
// record with its memo and closing it again, beside SQLite opening a
// database, reading one row by its number and closing it, with a rollback
// journal (the cheaper open: no shared-memory file to map) and in WAL mode. Every screen
// opens its tables this way, and each input of the table fuzzers does too.
// Prints the ratio of wall time and of CPU time (system time included).
// XBASE_BENCH_SMALL=1 runs a few rounds only (CI).
#define BENCH_WITH_SQLITE
#include "BenchSupport.h"

#include <cstdio>
#include <string>

#include "platform/xbase/Table.h"

namespace {

using benchsupport::check;
long rows() { return 100; }
const std::string& dir() { return benchsupport::dir("xbase-open-bench"); }

std::string noteOf(long i) {
  return "\xB9\xE8\xB4\xDE \xBD\xC3 \xC0\xFC\xC8\xAD \xB8\xD5\xC0\xFA " + std::to_string(i);
}

void sqliteMake(const std::string& path, bool wal) {
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db);
  if (wal) benchsupport::exec(db, "PRAGMA journal_mode=WAL");
  benchsupport::exec(db, "CREATE TABLE t(code TEXT, name TEXT, tel TEXT, amt INTEGER, note TEXT)");
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &ins, nullptr), db);
  benchsupport::exec(db, "BEGIN");
  for (long i = 1; i <= rows(); ++i) {
    const std::string code = benchsupport::pad(i, 8, '0'), name = "\xC8\xAB\xB1\xE6\xB5\xBF " + std::to_string(i),
                      tel = "010-1234-" + benchsupport::pad(i, 4, '0'), note = noteOf(i);
    sqlite3_bind_text(ins, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, tel.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(ins, 4, i * 100);
    sqlite3_bind_text(ins, 5, note.c_str(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(ins), db);
    sqlite3_reset(ins);
  }
  benchsupport::exec(db, "COMMIT");
  sqlite3_finalize(ins);
  sqlite3_close(db);
}

void make() {
  static bool made = false;
  if (made) return;
  made = true;
  const std::string base = dir() + "/SMALL";
  benchsupport::removeTableFiles(base);
  sqliteMake(base + ".db", false);
  sqliteMake(dir() + "/SMALLWAL.db", true);
  xbase::Table::create(base + ".DBF",
                       {{"CODE", 'C', 8}, {"NAME", 'C', 20}, {"TEL", 'C', 15}, {"AMT", 'N', 10}, {"NOTE", 'M', 10}});
  xbase::Table t;
  t.open(base + ".DBF");
  t.setCommitLevel(xbase::CommitLevel::Normal);
  for (long i = 1; i <= rows(); ++i) {
    const std::string code = benchsupport::pad(i, 8, '0'), name = "\xC8\xAB\xB1\xE6\xB5\xBF " + std::to_string(i),
                      tel = "010-1234-" + benchsupport::pad(i, 4, '0'), note = noteOf(i);
    t.appendBlank();
    t.replace(0, code);
    t.replace(1, name);
    t.replace(2, tel);
    t.replace(3, static_cast<double>(i * 100));
    t.replace(4, note);
    t.commit();
  }
  t.close();
}

void BM_XbaseOpenClose(benchmark::State& state) {
  make();
  const std::string path = dir() + "/SMALL.DBF";
  long i = 0;
  for (auto _ : state) {
    const uint32_t r = static_cast<uint32_t>(i++ % rows() + 1);
    xbase::Table t;
    t.open(path);  // shared and writable, as the screens open it
    t.goTo(r);
    std::string_view code = t.rawField(0);
    std::string note = t.memo(4);
    if (code.size() != 8 || note.empty()) state.SkipWithError("the record was not read");
    benchmark::DoNotOptimize(note);
    t.close();
  }
}

// range(0): 1 in WAL mode.
void BM_SqliteOpenClose(benchmark::State& state) {
  make();
  const std::string path = dir() + (state.range(0) ? "/SMALLWAL.db" : "/SMALL.db");
  long i = 0;
  for (auto _ : state) {
    const long r = i++ % rows() + 1;
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db);
    sqlite3_stmt* sel = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT code, note FROM t WHERE rowid=?", -1, &sel, nullptr), db);
    sqlite3_bind_int64(sel, 1, r);
    if (sqlite3_step(sel) != SQLITE_ROW || sqlite3_column_bytes(sel, 0) != 8 || sqlite3_column_bytes(sel, 1) == 0)
      state.SkipWithError("the row was not read");
    benchmark::DoNotOptimize(sqlite3_column_text(sel, 1));
    sqlite3_finalize(sel);
    sqlite3_close(db);
  }
}

// Wall and CPU time of each benchmark, for the two ratios: the fastest of
// its runs when it runs several times (never the summaries of those runs).
class Reporter : public benchmark::ConsoleReporter {
 public:
  // 0: the engine, 1: SQLite with a rollback journal, 2: in WAL mode.
  double wall[3] = {0, 0, 0}, cpu[3] = {0, 0, 0};
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.iterations <= 0 || r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.benchmark_name();
      const int k = name.find("Sqlite") == std::string::npos ? 0 : name.find("/1") != std::string::npos ? 2 : 1;
      const double w = r.GetAdjustedRealTime(), c = r.GetAdjustedCPUTime();
      if (wall[k] <= 0 || w < wall[k]) wall[k] = w;
      if (cpu[k] <= 0 || c < cpu[k]) cpu[k] = c;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  auto* x = benchmark::RegisterBenchmark("BM_XbaseOpenClose", BM_XbaseOpenClose)->Unit(benchmark::kMicrosecond);
  auto* s = benchmark::RegisterBenchmark("BM_SqliteOpenClose", BM_SqliteOpenClose)
                ->Arg(0)
                ->Arg(1)
                ->Unit(benchmark::kMicrosecond);
  if (benchsupport::small()) {
    x->Iterations(20);
    s->Iterations(20);
  }
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nEngine / SQLite (below 1 means the engine is faster):\n");
  const char* modes[] = {"", "SQLite rollback journal", "SQLite WAL"};
  for (int k = 1; k <= 2; ++k) {
    if (reporter.wall[k] <= 0 || reporter.cpu[k] <= 0) continue;
    const std::string what = std::string("open, read a record with its memo, close; ") + modes[k];
    std::printf("  %-58s %6.2f\n", (what + ": wall").c_str(), reporter.wall[0] / reporter.wall[k]);
    std::printf("  %-58s %6.2f\n", (what + ": CPU").c_str(), reporter.cpu[0] / reporter.cpu[k]);
  }
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
