#pragma once
// What the benchmarks share: sizes (XBASE_BENCH_SMALL=1 gives the tiny CI
// sizes), the folder their files go to (XBASE_BENCH_DIR, else a fresh
// folder in /tmp that is removed at the end), SQLite error checks and the
// reporter that prints "engine / SQLite" ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#ifdef BENCH_WITH_SQLITE
#include <sqlite3.h>
#endif
#ifdef BENCH_WITH_XBASE
#include "platform/xbase/Index.h"
#include "platform/xbase/Table.h"
#endif

namespace benchsupport {

inline bool small() { return std::getenv("XBASE_BENCH_SMALL") != nullptr; }

// `v` right-aligned in `width` characters, filled with `fill`.
inline std::string pad(long v, int width, char fill = ' ') {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
}

inline long envLong(const char* name, long dflt) {
  const char* v = std::getenv(name);
  return v && *v ? std::atol(v) : dflt;
}

// The benchmark's folder; `prefix` names the fresh /tmp folder.
inline const std::string& dir(const char* prefix) {
  static std::string d = [prefix] {
    if (const char* v = std::getenv("XBASE_BENCH_DIR")) {
      std::filesystem::create_directories(v);
      return std::string(v);
    }
    std::string t = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(t.data())) std::abort();
    return t;
  }();
  return d;
}

// Removes the fresh folder (never a folder named by XBASE_BENCH_DIR).
inline void removeDir(const std::string& d) {
  if (!std::getenv("XBASE_BENCH_DIR")) std::filesystem::remove_all(d);
}

// Puts the files a set-up wrote on the disk (as SQLite's set-up commit
// does), so that the measured work does not pay for flushing them.
inline void flushFiles(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) continue;
    fsync(fileno(f));
    std::fclose(f);
  }
}

// The baseline of the look-ups: the file `path` read whole in every
// iteration and the places of `needle` in its bytes counted (memmem);
// fewer than `atLeast` is an error.
inline void plainFileScan(benchmark::State& state, const std::string& path, const std::string& needle, long atLeast) {
  std::string buffer(std::filesystem::file_size(path), '\0');
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    long count = 0;
    const char* p = buffer.data();
    const char* end = buffer.data() + n;
    while (const void* hit = memmem(p, size_t(end - p), needle.data(), needle.size())) {
      ++count;
      p = static_cast<const char*>(hit) + needle.size();
    }
    if (count < atLeast) state.SkipWithError("plain scan found too few");
    benchmark::DoNotOptimize(count);
  }
}

// The engine's table `base`.DBF with its index and the SQLite file
// `base`.db with its journals, removed.
inline void removeTableFiles(const std::string& base) {
  for (const char* ext : {".DBF", ".NSX", ".NSJ", ".NSW", ".db", ".db-journal", ".db-wal", ".db-shm"})
    std::remove((base + ext).c_str());
}

// Rows of the per-commit appends: each full-level row is a flush, so the
// full level takes fewer (XBASE_BENCH_FULL_ROWS sets how many).
inline long perCommitRows(bool full) {
  if (small()) return 50;
  return full ? envLong("XBASE_BENCH_FULL_ROWS", 2000) : 20000;
}

// Before a timed run of per-commit writes: what earlier runs left for the
// kernel to write back goes to the disk first, so neither side pays for
// the other's writes.
inline void settleDisk() { ::sync(); }

#ifdef BENCH_WITH_SQLITE
inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}
inline void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }

// `count` rows inserted through the statement `sql`, `bind(stmt, i)`
// binding the values of row i.
template <class Bind>
void insertRows(sqlite3* db, const char* sql, long count, Bind bind) {
  sqlite3_stmt* s = nullptr;
  check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), db);
  for (long i = 0; i < count; ++i) {
    bind(s, i);
    check(sqlite3_step(s), db);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
}

// One row per commit, as several PCs take orders: a fresh database at
// `path` (opened without the per-call mutex; WAL or rollback journal,
// synchronous FULL or NORMAL) made by `create(db)`, whose prepared insert
// `insert(db, row)` runs n times, each its own transaction. Only the inserts
// are timed.
template <class Create, class Insert>
void sqlitePerCommit(benchmark::State& state, const std::string& path, bool full, bool wal, long n, Create create,
                     Insert insert) {
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* ext : {"", "-journal", "-wal", "-shm"}) std::remove((path + ext).c_str());
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
          db);
    if (wal) exec(db, "PRAGMA journal_mode=WAL");
    exec(db, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    sqlite3_stmt* ins = create(db);
    settleDisk();
    state.ResumeTiming();
    for (long i = 0; i < n; ++i) insert(db, ins, i);
    state.PauseTiming();
    sqlite3_finalize(ins);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The per-commit benchmark of SQLite as the shared-commit benchmarks
// register it: range(0) 0 synchronous=NORMAL, 1 FULL; range(1) 1 WAL,
// 0 rollback journal; perCommitRows rows.
template <class Create, class Insert>
void sqliteSharedCommit(benchmark::State& state, const std::string& path, Create create, Insert insert) {
  const bool full = state.range(0) != 0;
  sqlitePerCommit(state, path, full, state.range(1) != 0, perCommitRows(full), create, insert);
}
#endif

#ifdef BENCH_WITH_XBASE
// The same on the engine: the table `dbf` made anew by `create()`, opened
// shared with `tags` at the commit level, `append(table, row)` n times,
// each record unlocked after its commit.
template <class Create, class Append>
void xbasePerCommit(benchmark::State& state, const std::string& dbf, const std::vector<xbase::TagDef>& tags, bool full,
                    long n, Create create, Append append) {
  for (auto _ : state) {
    state.PauseTiming();
    create();
    xbase::Table t;
    xbase::Index idx(t);
    xbase::openIndexed(t, idx, dbf, tags);
    t.setCommitLevel(full ? xbase::CommitLevel::Full : xbase::CommitLevel::Normal);
    settleDisk();
    state.ResumeTiming();
    for (long i = 0; i < n; ++i) {
      append(t, i);
      t.unlockRecord(t.recNo());
    }
    state.PauseTiming();
    idx.close();
    t.close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The per-commit benchmark of the engine as the shared-commit benchmarks
// register it: range(0) 0 normal level, 1 full level; perCommitRows rows.
template <class Create, class Append>
void xbaseSharedCommit(benchmark::State& state, const std::string& dbf, const std::vector<xbase::TagDef>& tags,
                       Create create, Append append) {
  const bool full = state.range(0) != 0;
  xbasePerCommit(state, dbf, tags, full, perCommitRows(full), create, append);
}
#endif

// Keeps the time per iteration of every run, by its full name and by the
// name before its first "/", and prints the ratio of two of them. A
// benchmark run several times (--benchmark_repetitions=N, best with
// --benchmark_enable_random_interleaving=true, so that a slow spell of a
// shared disk falls on both sides alike) is kept as its fastest run, and
// its ratio line adds the ratio of the medians.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perItem;
  std::map<std::string, std::vector<double>> rounds;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.iterations <= 0 || r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      // Already the time of one iteration (in the run's time unit).
      const double t = r.GetAdjustedRealTime();
      const std::string name = r.benchmark_name();
      if (auto c = r.counters.find("ratio"); c != r.counters.end()) m_pairedRatios[name].push_back(c->second);
      std::vector<double>& times = rounds[name];
      times.push_back(t);
      perItem[name] = *std::min_element(times.begin(), times.end());
      const std::string base = name.substr(0, name.find('/'));
      if (base != name) {
        perItem[base] = perItem[name];
        m_lastOf[base] = name;
      }
    }
  }
  void printHeading() const { std::printf("\nEngine / SQLite (below 1 means the engine is faster):\n"); }
  void printRatio(const std::string& what, const std::string& engine, const std::string& sqlite) const {
    auto x = perItem.find(engine), y = perItem.find(sqlite);
    if (x == perItem.end() || y == perItem.end() || y->second <= 0) return;
    const std::vector<double>& a = roundsOf(engine);
    const std::vector<double>& b = roundsOf(sqlite);
    if (a.size() < 2 || b.size() < 2) {
      std::printf("  %-58s %6.2f\n", what.c_str(), x->second / y->second);
      return;
    }
    std::printf("  %-58s %6.2f  (medians %.2f, %zu and %zu runs)\n", what.c_str(), x->second / y->second,
                median(a) / median(b), a.size(), b.size());
  }
  // The runs kept under `name` (a name before its first "/": its last run's).
  const std::vector<double>& roundsOf(const std::string& name) const {
    auto it = rounds.find(name);
    if (it == rounds.end()) it = rounds.find(m_lastOf.at(name));
    return it->second;
  }
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  // The ratio a side-by-side benchmark `name` (sideBySideCommits) measured:
  // the lowest of its runs and their median.
  void printSideBySide(const std::string& what, const std::string& name) const {
    auto it = m_pairedRatios.find(name);
    if (it == m_pairedRatios.end() || it->second.empty()) return;
    const std::vector<double>& v = it->second;
    if (v.size() < 2) {
      std::printf("  %-58s %6.2f\n", what.c_str(), v[0]);
      return;
    }
    std::printf("  %-58s %6.2f  (median %.2f, %zu runs)\n", what.c_str(), *std::min_element(v.begin(), v.end()),
                median(v), v.size());
  }
  // The ratio of benchmark `name` with the arguments `large` to `name` with `small`.
  void printBySize(const std::string& what, const std::string& name, const std::string& large,
                   const std::string& small) const {
    printRatio(what, name + "/" + large, name + "/" + small);
  }
  void printBySize(const std::string& what, const std::string& name, long large, long small) const {
    printBySize(what, name, std::to_string(large), std::to_string(small));
  }
  // The four ratios of the shared-commit benchmarks `engine` and `sqlite`
  // (registered by registerSharedCommits): each commit level beside SQLite
  // in WAL and in rollback-journal mode.
  void printSharedCommits(const std::string& engine, const std::string& sqlite) const {
    const std::string normalRows = std::to_string(perCommitRows(false)), fullRows = std::to_string(perCommitRows(true));
    const std::string x = engine + "/", s = sqlite + "/";
    printRatio("shared, a row with 3 tags per commit (" + normalRows + "), normal; SQLite WAL", x + "0/iterations:1",
               s + "0/1/iterations:1");
    printRatio("the same; SQLite rollback journal", x + "0/iterations:1", s + "0/0/iterations:1");
    printRatio("shared, a row with 3 tags per commit (" + fullRows + "), full; SQLite WAL, full sync",
               x + "1/iterations:1", s + "1/1/iterations:1");
    printRatio("the same; SQLite rollback journal, full sync", x + "1/iterations:1", s + "1/0/iterations:1");
  }

 private:
  std::map<std::string, std::string> m_lastOf;
  std::map<std::string, std::vector<double>> m_pairedRatios;
};

// The shared-commit benchmarks, one iteration each: the engine at both
// commit levels, SQLite at both synchronous levels in WAL and in
// rollback-journal mode.
inline void registerSharedCommits(const char* engine, void (*engineRun)(benchmark::State&), const char* sqlite,
                                  void (*sqliteRun)(benchmark::State&)) {
  benchmark::RegisterBenchmark(engine, engineRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark(sqlite, sqliteRun)
      ->Args({0, 1})
      ->Args({0, 0})
      ->Args({1, 1})
      ->Args({1, 0})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

// n rows of two sides in blocks of `block` rows taken in turn (which side
// goes first alternates), so both meet the disk in the same state; each
// side's time is added to `first` and `second`. `one(from, to)` and
// `other(from, to)` do rows from..to-1.
template <class One, class Other>
void inTurns(long n, long block, One one, Other other, std::chrono::steady_clock::duration& first,
             std::chrono::steady_clock::duration& second) {
  using Clock = std::chrono::steady_clock;
  auto timed = [](auto& side, long from, long to, Clock::duration& sum) {
    const auto t0 = Clock::now();
    side(from, to);
    sum += Clock::now() - t0;
  };
  for (long from = 0, turn = 0; from < n; from += block, ++turn) {
    const long to = std::min(n, from + block);
    if (turn % 2) {
      timed(other, from, to, second);
      timed(one, from, to, first);
    } else {
      timed(one, from, to, first);
      timed(other, from, to, second);
    }
  }
}

#if defined(BENCH_WITH_SQLITE) && defined(BENCH_WITH_XBASE)
// One commit after another at the full level on both, side by side: the
// engine's shared table `base`.DBF (made anew by `create()`, opened with
// `tags`, if any) and a SQLite database `base`.db in WAL mode with
// synchronous=FULL (its table and prepared statement made by
// `createSqlite(db)`), n commits each (`append(table, i)`, `insert(db,
// statement, i)`), in blocks of 50 commits taken in turn (which side goes
// first alternates), so both meet the disk in the same state. A flush takes
// 150 to 400 us here and drifts over seconds, which moves separate runs by
// a third either way. The time is the two sides' sum; the counters hold
// each side and their ratio (printSideBySide prints it).
template <class Create, class CreateSqlite, class Append, class Insert>
void sideBySideCommits(benchmark::State& state, const std::string& base, const std::vector<xbase::TagDef>& tags, long n,
                       Create create, CreateSqlite createSqlite, Append append, Insert insert) {
  using Clock = std::chrono::steady_clock;
  constexpr long kBlock = 50;
  for (auto _ : state) {
    removeTableFiles(base);
    std::remove((base + ".SMT").c_str());
    create();
    xbase::Table t;
    xbase::Index idx(t);
    if (tags.empty())
      t.open(base + ".DBF");
    else
      xbase::openIndexed(t, idx, base + ".DBF", tags);
    t.setCommitLevel(xbase::CommitLevel::Full);
    sqlite3* db = nullptr;
    check(sqlite3_open_v2((base + ".db").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr),
          db);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=FULL");
    sqlite3_stmt* ins = createSqlite(db);
    settleDisk();
    Clock::duration ours{}, theirs{};
    inTurns(
        n, kBlock,
        [&](long from, long to) {
          for (long i = from; i < to; ++i) {
            append(t, i);
            t.unlockRecord(t.recNo());
          }
        },
        [&](long from, long to) {
          for (long i = from; i < to; ++i) insert(db, ins, i);
        },
        ours, theirs);
    sqlite3_finalize(ins);
    sqlite3_close(db);
    idx.close();
    t.close();
    const double a = std::chrono::duration<double>(ours).count(), b = std::chrono::duration<double>(theirs).count();
    state.SetIterationTime(a + b);
    state.counters["engine_ms"] = a * 1e3;
    state.counters["sqlite_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? a / b : 0;
  }
  state.SetItemsProcessed(state.iterations() * n * 2);
}

// Registers a side-by-side benchmark: one run, its own time.
inline void registerSideBySide(const char* name, void (*run)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, run)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

// The set-up of the search benchmarks beside SQLite: the engine's table
// `dbf` (made by the caller) opened alone, and a SQLite database made by
// `createSql` whose rows `insertSql` adds, all in one transaction. The
// destructor commits and closes both.
class TwinTables {
 public:
  TwinTables(const std::string& dbf, const std::string& sqliteFile, const char* createSql, const char* insertSql) {
    xbase::OpenOptions o;
    o.exclusive = true;
    table.open(dbf, o);
    table.setCommitLevel(xbase::CommitLevel::Normal);
    check(sqlite3_open(sqliteFile.c_str(), &m_db), m_db);
    exec(m_db, createSql);
    exec(m_db, "BEGIN");
    check(sqlite3_prepare_v2(m_db, insertSql, -1, &m_ins, nullptr), m_db);
  }
  ~TwinTables() {
    sqlite3_finalize(m_ins);
    exec(m_db, "COMMIT");
    sqlite3_close(m_db);
    table.close();
  }
  TwinTables(const TwinTables&) = delete;
  TwinTables& operator=(const TwinTables&) = delete;
  // One SQLite row of the given texts.
  void insert(std::initializer_list<std::string> texts) {
    int i = 0;
    for (const std::string& t : texts) sqlite3_bind_text(m_ins, ++i, t.data(), int(t.size()), SQLITE_TRANSIENT);
    check(sqlite3_step(m_ins), m_db);
    sqlite3_reset(m_ins);
  }

  xbase::Table table;

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_ins = nullptr;
};
#endif

// The main of a benchmark that times the engine beside SQLite: runs both,
// prints what `facts` prints, then the ratio line `what`, and removes the
// folder `home` (the program folder of the run).
template <class Facts, class What>
int runBesideSqlite(int argc, char** argv, const std::string& home, const char* engine,
                    void (*engineRun)(benchmark::State&), const char* sqlite, void (*sqliteRun)(benchmark::State&),
                    Facts facts, What what) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("ORDERDESK_HOME", home.c_str(), 1);
  benchmark::RegisterBenchmark(engine, engineRun)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(sqlite, sqliteRun)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  facts();
  reporter.printHeading();
  reporter.printRatio(what(), engine, sqlite);
  benchmark::Shutdown();
  removeDir(home);
  return 0;
}

// The main of a benchmark that prints ratios: with `home` as the program
// folder, registers or prepares what `add` does, runs every benchmark,
// prints the ratio lines (`print` gets the reporter) and removes `home`.
template <class Add, class Print>
int runReported(int argc, char** argv, const std::string& home, Add add, Print print) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("ORDERDESK_HOME", home.c_str(), 1);
  add();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print(reporter);
  benchmark::Shutdown();
  removeDir(home);
  return 0;
}

// The main of a benchmark that times work over tables of two sizes:
// `add` registers the benchmarks of both sizes.
template <class Add, class Print>
int runBySize(int argc, char** argv, const std::string& home, Add add, Print print) {
  return runReported(argc, argv, home, add, print);
}

// Benchmark `name` with the argument `small`, then `large`.
inline void registerBySize(const char* name, void (*run)(benchmark::State&), long small, long large,
                           benchmark::TimeUnit unit) {
  benchmark::RegisterBenchmark(name, run)->Arg(small)->Arg(large)->Unit(unit);
}

// The main of a benchmark of one piece of work on a small and a large table:
// prints `heading` with the two sizes (large first) and the ratio line `what`.
inline int runOneBySize(int argc, char** argv, const std::string& home, const char* name,
                        void (*run)(benchmark::State&), long small, long large, benchmark::TimeUnit unit,
                        const char* heading, const char* what) {
  return runBySize(
      argc, argv, home, [&] { registerBySize(name, run, small, large, unit); },
      [&](const RatioReporter& reporter) {
        std::printf(heading, large, small);
        reporter.printBySize(what, name, large, small);
      });
}

// The tables of one size, made by `make` in `folder` unless its file `probe`
// is there already, opened by `open` once and kept for the whole run.
template <class Set, class Make, class Open>
Set& setBySize(long size, const std::string& folder, const char* probe, Make make, Open open) {
  static std::map<long, std::unique_ptr<Set>> sets;
  auto& s = sets[size];
  if (!s) {
    if (!std::filesystem::exists(folder + "/" + probe)) make();
    s = std::make_unique<Set>();
    open(*s);
  }
  return *s;
}

}  // namespace benchsupport
