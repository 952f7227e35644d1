// The table engine beside SQLite on the same rows:
//  - sequential read of every record (200,000), forwards and backwards,
//  - append at the normal commit level (100,000; SQLite: one transaction),
//    one by one and in batches (an import's bulk appends),
//  - append at the full commit level (each row written through; SQLite:
//    synchronous=FULL, one transaction per row, with its rollback journal
//    and in WAL mode), and beside a bare write and flush of each row (what
//    the disk allows any durable append), separately and side by side in
//    turns of 50 rows,
//  - memo appends and replaces at the full level.
// Prints each ratio (engine time / SQLite time) at the end.
// XBASE_BENCH_SMALL=1 runs tiny sizes (CI); XBASE_BENCH_FULL_ROWS sets the
// row count of the full-commit pair (default 5,000: each row is an fsync).
// Files go to XBASE_BENCH_DIR (default: a fresh folder in /tmp).
#define BENCH_WITH_SQLITE
#define BENCH_WITH_XBASE
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/xbase/Table.h"

namespace {

using benchsupport::check;
using benchsupport::envLong;
using benchsupport::small;
long readRows() { return small() ? 2000 : 200000; }
long appendRows() { return small() ? 1000 : 100000; }
long fullRows() { return small() ? 20 : envLong("XBASE_BENCH_FULL_ROWS", 5000); }

const std::string& dir() { return benchsupport::dir("xbase-bench"); }

// The row both engines store: a name, an amount and a telephone number.
struct Row {
  char name[21];
  long amount;
  char tel[16];
};
Row rowOf(long i) {
  Row r;
  std::snprintf(r.name, sizeof r.name, "\xC8\xAB\xB1\xE6\xB5\xBF %08ld", i % 100000000L);  // eight places at most
  r.amount = i * 37 % 1000003;
  std::snprintf(r.tel, sizeof r.tel, "010-%04ld-%04ld", i % 10000, (i * 7) % 10000);
  return r;
}

void removeTable(const std::string& base) {
  std::remove((base + ".DBF").c_str());
  std::remove((base + ".db").c_str());
  std::remove((base + ".db-journal").c_str());
  std::remove((base + ".db-wal").c_str());
  std::remove((base + ".db-shm").c_str());
}

void xbaseFill(const std::string& path, long n, xbase::CommitLevel level, bool exclusive, bool bulk = false) {
  xbase::Table::create(path, {{"NAME", 'C', 20}, {"AMT", 'N', 10}, {"TEL", 'C', 15}});
  xbase::Table t;
  t.open(path, {.exclusive = exclusive});
  t.setCommitLevel(level);
  if (bulk) t.beginAppendBatch();
  for (long i = 0; i < n; ++i) {
    Row r = rowOf(i);
    t.appendBlank();
    t.replace(0, std::string_view(r.name));
    t.replace(1, static_cast<double>(r.amount));
    t.replace(2, std::string_view(r.tel));
    t.commit();
  }
  t.close();
}

void sqliteFill(const std::string& path, long n, bool full, bool wal = false) {
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db), db);
  if (wal) check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
  check(sqlite3_exec(db, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr),
        db);
  check(sqlite3_exec(db, "CREATE TABLE t(name TEXT, amt INTEGER, tel TEXT)", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?)", -1, &ins, nullptr), db);
  if (!full) check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  for (long i = 0; i < n; ++i) {
    Row r = rowOf(i);
    sqlite3_bind_text(ins, 1, r.name, -1, SQLITE_STATIC);
    sqlite3_bind_int64(ins, 2, r.amount);
    sqlite3_bind_text(ins, 3, r.tel, -1, SQLITE_STATIC);
    check(sqlite3_step(ins), db);
    sqlite3_reset(ins);
  }
  if (!full) check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_finalize(ins);
  sqlite3_close(db);
}

// range(0): 1 walks backwards (goBottom, skip(-1)).
void BM_XbaseRead(benchmark::State& state) {
  const bool back = state.range(0) != 0;
  const std::string base = dir() + "/READ";
  static bool made = false;
  if (!made) {
    std::remove((base + ".DBF").c_str());  // the SQLite file may be made already
    xbaseFill(base + ".DBF", readRows(), xbase::CommitLevel::Normal, true);
    made = true;
  }
  xbase::Table t;
  t.open(base + ".DBF");  // shared, as the screens open it
  for (auto _ : state) {
    long sum = 0, count = 0;
    size_t bytes = 0;
    for (back ? t.goBottom() : t.goTop(); !t.eof() && !t.bof(); t.skip(back ? -1 : 1)) {
      xbase::RecordView v = t.current();
      bytes += v.raw(0).size() + v.raw(2).size();
      sum += static_cast<long>(t.number(1));
      ++count;
    }
    if (count != readRows()) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * readRows());
}

void BM_SqliteRead(benchmark::State& state) {
  const bool back = state.range(0) != 0;
  const std::string base = dir() + "/READ";
  static bool made = false;
  if (!made) {
    std::remove((base + ".db").c_str());
    sqliteFill(base + ".db", readRows(), false);
    made = true;
  }
  sqlite3* db = nullptr;
  check(sqlite3_open((base + ".db").c_str(), &db), db);
  sqlite3_stmt* sel = nullptr;
  check(
      sqlite3_prepare_v2(db, back ? "SELECT name, amt, tel FROM t ORDER BY rowid DESC" : "SELECT name, amt, tel FROM t",
                         -1, &sel, nullptr),
      db);
  for (auto _ : state) {
    long sum = 0, count = 0;
    size_t bytes = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
      bytes += static_cast<size_t>(sqlite3_column_bytes(sel, 0)) + sqlite3_column_bytes(sel, 2);
      benchmark::DoNotOptimize(sqlite3_column_text(sel, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(sel, 2));
      sum += static_cast<long>(sqlite3_column_int64(sel, 1));
      ++count;
    }
    sqlite3_reset(sel);
    if (count != readRows()) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * readRows());
}

// range(0): 0 normal, 1 full, 2 normal in batches (beginAppendBatch).
void BM_XbaseAppend(benchmark::State& state) {
  const bool full = state.range(0) == 1;
  const long n = full ? fullRows() : appendRows();
  const std::string base = dir() + (full ? "/APPF" : "/APPN");
  for (auto _ : state) {
    state.PauseTiming();
    removeTable(base);
    state.ResumeTiming();
    // Normal: a private table as an import builds it; full: a shared one.
    xbaseFill(base + ".DBF", n, full ? xbase::CommitLevel::Full : xbase::CommitLevel::Normal, !full,
              state.range(0) == 2);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// 0: one transaction; 1: a transaction per row, synchronous=FULL; 2: the
// same in WAL mode.
void BM_SqliteAppend(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  const long n = full ? fullRows() : appendRows();
  const std::string base = dir() + (full ? "/APPF" : "/APPN");
  for (auto _ : state) {
    state.PauseTiming();
    removeTable(base);
    state.ResumeTiming();
    sqliteFill(base + ".db", n, full, state.range(0) == 2);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// A file of `bytes` zeros on the disk, opened for writing with `flags`
// added (-1: they are refused).
int zeroFile(const std::string& path, size_t bytes, int flags) {
  const std::string zeros(bytes, '\0');
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(zeros.data(), 1, zeros.size(), f) != zeros.size()) std::abort();
  std::fflush(f);
  ::fsync(fileno(f));
  std::fclose(f);
  return ::open(path.c_str(), O_RDWR | O_CLOEXEC | flags);
}

// What the disk allows a durable append: each row's bytes (127, as large as
// the engine's log entry of such a row) written after the last into a file
// of zeros made beforehand, and flushed. Neither a table nor SQLite can
// commit a row for less than one write and one flush of the disk.
// range(0): 1 writes the 512-byte sectors that hold the row past the page
// cache (O_DIRECT), the cheapest write and flush this disk knows.
void BM_BareFlush(benchmark::State& state) {
  const bool direct = state.range(0) != 0;
  const long n = fullRows();
  const std::string path = dir() + "/FLUSH.BIN";
  constexpr size_t kEntry = 127, kSector = 512;
  for (auto _ : state) {
    state.PauseTiming();
    const int fd = zeroFile(path, static_cast<size_t>(n) * kEntry + 4096, direct ? O_DIRECT : 0);
    if (fd < 0) {
      state.SkipWithError("this file system does not write past the page cache");
      std::remove(path.c_str());
      break;
    }
    // Two sectors, aligned as O_DIRECT wants: a row never spans more.
    auto* buffer = static_cast<char*>(std::aligned_alloc(4096, 2 * kSector));
    std::memset(buffer, 0, 2 * kSector);
    benchsupport::settleDisk();
    state.ResumeTiming();
    for (long i = 0; i < n; ++i) {
      const off_t at = static_cast<off_t>(i) * static_cast<off_t>(kEntry);
      ssize_t w;
      if (direct) {
        const off_t first = at / kSector * kSector, last = (at + kEntry + kSector - 1) / kSector * kSector;
        std::memset(buffer + (at - first), 'x', kEntry);
        w = ::pwrite(fd, buffer, static_cast<size_t>(last - first), first) == last - first ? kEntry : -1;
        // The sector the next row starts in moves to the front.
        const off_t next = (at + kEntry) / kSector * kSector;
        if (next > first) std::memmove(buffer, buffer + (next - first), kSector);
      } else {
        std::memset(buffer, 'x', kEntry);
        w = ::pwrite(fd, buffer, kEntry, at);
      }
      if (w != static_cast<ssize_t>(kEntry) || ::fdatasync(fd) != 0) {
        // A disk with larger sectors refuses the direct write of 512 bytes.
        if (!direct) std::abort();
        state.SkipWithError("this disk does not take 512-byte writes past the page cache");
        break;
      }
    }
    state.PauseTiming();
    std::free(buffer);
    ::close(fd);
    std::remove(path.c_str());
    state.ResumeTiming();
    if (state.error_occurred()) break;
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The engine's full-level appends (a shared table, as BM_XbaseAppend/1)
// beside a bare write and flush of each row (as BM_BareFlush/0), in turns
// of 50 rows (which side goes first alternates), so that both meet the disk
// in the same state: a flush drifts over seconds by a third either way,
// which separate runs cannot tell from the engine's own cost. The counters
// hold each side and their ratio.
void BM_BareSideBySide(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr long kBlock = 50;
  constexpr size_t kEntry = 127;
  const long n = fullRows();
  const std::string base = dir() + "/APPSIDE", bare = dir() + "/SIDE.BIN";
  for (auto _ : state) {
    benchsupport::removeTableFiles(base);
    xbase::Table::create(base + ".DBF", {{"NAME", 'C', 20}, {"AMT", 'N', 10}, {"TEL", 'C', 15}});
    xbase::Table t;
    t.open(base + ".DBF");
    t.setCommitLevel(xbase::CommitLevel::Full);
    const int fd = zeroFile(bare, static_cast<size_t>(n) * kEntry + 4096, 0);
    if (fd < 0) std::abort();
    char row[kEntry];
    std::memset(row, 'x', sizeof row);
    benchsupport::settleDisk();
    Clock::duration ours{}, theirs{};
    benchsupport::inTurns(
        n, kBlock,
        [&](long from, long to) {
          for (long i = from; i < to; ++i) {
            Row r = rowOf(i);
            t.appendBlank();
            t.replace(0, std::string_view(r.name));
            t.replace(1, static_cast<double>(r.amount));
            t.replace(2, std::string_view(r.tel));
            t.commit();
          }
        },
        [&](long from, long to) {
          for (long i = from; i < to; ++i)
            if (::pwrite(fd, row, kEntry, static_cast<off_t>(i) * static_cast<off_t>(kEntry)) != ssize_t(kEntry) ||
                ::fdatasync(fd) != 0)
              std::abort();
        },
        ours, theirs);
    ::close(fd);
    std::remove(bare.c_str());
    if (t.recCount() != static_cast<uint32_t>(n)) state.SkipWithError("wrong count");
    t.close();
    const double a = std::chrono::duration<double>(ours).count(), b = std::chrono::duration<double>(theirs).count();
    state.SetIterationTime(a + b);
    state.counters["engine_ms"] = a * 1e3;
    state.counters["bare_ms"] = b * 1e3;
    state.counters["ratio"] = b > 0 ? a / b : 0;
  }
  state.SetItemsProcessed(state.iterations() * n * 2);
}

// ---- memo writes --------------------------------------------------------
long memoRows() { return small() ? 20 : envLong("XBASE_BENCH_MEMO_ROWS", 1000); }
size_t memoLength(long shape) { return shape == 0 ? 200 : 2000; }
// Memo text `version` of row `i`: the same length for every version.
std::string memoText(long shape, long i, long version) {
  std::string s;
  char piece[48];
  while (s.size() < memoLength(shape)) {
    std::snprintf(piece, sizeof piece, "\xB0\xED\xB0\xB4 %ld-%ld ", i, version);
    s += piece;
  }
  s.resize(memoLength(shape));
  return s;
}
const std::vector<xbase::Field> kMemoFields = {{"CODE", 'C', 10}, {"NAME", 'C', 20}, {"NOTE", 'M', 10}};

// The rows of a replace run: each with text version 0, at the normal level.
void xbaseMemoFill(xbase::Table& t, long shape, long n) {
  t.setCommitLevel(xbase::CommitLevel::Normal);
  for (long i = 0; i < n; ++i) {
    t.appendBlank();
    t.replace(0, std::to_string(i));
    t.replace(2, memoText(shape, i, 0));
    t.commit();
  }
  t.setCommitLevel(xbase::CommitLevel::Full);
}

// One timed memo commit: row i's text version 1 in a new record, or over
// the text of record i + 1, which stays locked (the caller unlocks it).
void xbaseMemoCommit(xbase::Table& t, long shape, long i, bool replace) {
  if (replace) {
    t.goTo(static_cast<uint32_t>(i + 1));
    t.lockRecord(static_cast<uint32_t>(i + 1));
  } else {
    t.appendBlank();
    t.replace(0, std::to_string(i));
  }
  t.replace(2, memoText(shape, i, 1));
  t.commit();
}

// SQLite's table of the memo runs; returns its prepared insert.
sqlite3_stmt* sqliteMemoTable(sqlite3* db) {
  benchsupport::exec(db, "CREATE TABLE t(code TEXT PRIMARY KEY, name TEXT, note TEXT)");
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,'',?)", -1, &ins, nullptr), db);
  return ins;
}
sqlite3_stmt* sqliteMemoUpdate(sqlite3* db) {
  sqlite3_stmt* upd = nullptr;
  check(sqlite3_prepare_v2(db, "UPDATE t SET note=? WHERE rowid=?", -1, &upd, nullptr), db);
  return upd;
}

// Row i with text `version` through the insert `ins`, or (`upd` given) the
// text of row i + 1 replaced through it.
void sqliteMemoCommit(sqlite3* db, sqlite3_stmt* ins, sqlite3_stmt* upd, long shape, long i, long version) {
  const std::string text = memoText(shape, i, version);
  if (upd) {
    sqlite3_bind_text(upd, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upd, 2, i + 1);
    check(sqlite3_step(upd), db);
    sqlite3_reset(upd);
    return;
  }
  const std::string code = std::to_string(i);
  sqlite3_bind_text(ins, 1, code.c_str(), -1, SQLITE_STATIC);
  sqlite3_bind_text(ins, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  check(sqlite3_step(ins), db);
  sqlite3_reset(ins);
}

// The rows of a replace run in one transaction.
void sqliteMemoFill(sqlite3* db, sqlite3_stmt* ins, long shape, long n) {
  benchsupport::exec(db, "BEGIN");
  for (long i = 0; i < n; ++i) sqliteMemoCommit(db, ins, nullptr, shape, i, 0);
  benchsupport::exec(db, "COMMIT");
}

// range(0): shape (0 customer, 1 consultation); range(1): 0 append, 1 replace.
void BM_XbaseMemo(benchmark::State& state) {
  const long shape = state.range(0), n = memoRows();
  const bool replace = state.range(1) != 0;
  const std::string base = dir() + "/MEMO" + std::to_string(shape);
  for (auto _ : state) {
    state.PauseTiming();
    removeTable(base);
    std::remove((base + ".SMT").c_str());
    std::remove((base + ".NSW").c_str());
    xbase::Table::create(base + ".DBF", kMemoFields);
    xbase::Table t;
    t.open(base + ".DBF");
    if (replace) xbaseMemoFill(t, shape, n);
    benchsupport::flushFiles({base + ".DBF", base + ".SMT"});
    benchsupport::settleDisk();
    state.ResumeTiming();
    for (long i = 0; i < n; ++i) {
      xbaseMemoCommit(t, shape, i, replace);
      if (replace) t.unlockRecord(static_cast<uint32_t>(i + 1));
    }
    state.PauseTiming();
    t.close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_SqliteMemo(benchmark::State& state) {
  const long shape = state.range(0), n = memoRows();
  const bool replace = state.range(1) != 0;
  const std::string base = dir() + "/MEMO" + std::to_string(shape);
  for (auto _ : state) {
    state.PauseTiming();
    removeTable(base);
    sqlite3* db = nullptr;
    check(sqlite3_open((base + ".db").c_str(), &db), db);
    benchsupport::exec(db, "PRAGMA journal_mode=WAL");
    sqlite3_stmt* ins = sqliteMemoTable(db);
    sqlite3_stmt* upd = replace ? sqliteMemoUpdate(db) : nullptr;
    if (replace) sqliteMemoFill(db, ins, shape, n);
    benchsupport::exec(db, "PRAGMA synchronous=FULL");
    benchsupport::settleDisk();
    state.ResumeTiming();
    for (long i = 0; i < n; ++i) sqliteMemoCommit(db, ins, upd, shape, i, 1);
    state.PauseTiming();
    sqlite3_finalize(ins);
    sqlite3_finalize(upd);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The memo commits of both side by side (see sideBySideCommits); the same
// arguments as BM_XbaseMemo.
void BM_MemoSideBySide(benchmark::State& state) {
  const long shape = state.range(0), n = memoRows();
  const bool replace = state.range(1) != 0;
  const std::string base = dir() + "/MEMOSIDE";
  benchsupport::sideBySideCommits(
      state, base, {}, n,
      [&] {
        xbase::Table::create(base + ".DBF", kMemoFields);
        if (!replace) return;
        xbase::Table t;
        t.open(base + ".DBF");
        xbaseMemoFill(t, shape, n);
        t.close();
        benchsupport::flushFiles({base + ".DBF", base + ".SMT"});
      },
      [&](sqlite3* db) {
        sqlite3_stmt* ins = sqliteMemoTable(db);
        if (!replace) return ins;
        sqliteMemoFill(db, ins, shape, n);
        sqlite3_finalize(ins);
        return sqliteMemoUpdate(db);
      },
      [&](xbase::Table& t, long i) { xbaseMemoCommit(t, shape, i, replace); },
      [&](sqlite3* db, sqlite3_stmt* st, long i) {
        sqliteMemoCommit(db, replace ? nullptr : st, replace ? st : nullptr, shape, i, 1);
      });
}

BENCHMARK(BM_XbaseRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XbaseAppend)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteAppend)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareFlush)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareSideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_XbaseMemo)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteMemo)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MemoSideBySide)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Keeps each run's time per item so the ratios can be printed at the end.
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printHeading();
  auto ratio = [&](const char* what, const char* a, const char* b) { reporter.printRatio(what, a, b); };
  char label[96];
  std::snprintf(label, sizeof label, "sequential read of %ld records", readRows());
  ratio(label, "BM_XbaseRead/0", "BM_SqliteRead/0");
  std::snprintf(label, sizeof label, "backward read of %ld records", readRows());
  ratio(label, "BM_XbaseRead/1", "BM_SqliteRead/1");
  std::snprintf(label, sizeof label, "append of %ld records, normal commit", appendRows());
  ratio(label, "BM_XbaseAppend/0/iterations:1", "BM_SqliteAppend/0/iterations:1");
  std::snprintf(label, sizeof label, "bulk append of %ld records, normal commit, in batches", appendRows());
  ratio(label, "BM_XbaseAppend/2/iterations:1", "BM_SqliteAppend/0/iterations:1");
  std::snprintf(label, sizeof label, "append of %ld records, full commit", fullRows());
  ratio(label, "BM_XbaseAppend/1/iterations:1", "BM_SqliteAppend/1/iterations:1");
  std::snprintf(label, sizeof label, "append of %ld records, full commit, SQLite in WAL mode", fullRows());
  ratio(label, "BM_XbaseAppend/1/iterations:1", "BM_SqliteAppend/2/iterations:1");
  ratio("the same, beside a bare write and flush of each row", "BM_XbaseAppend/1/iterations:1",
        "BM_BareFlush/0/iterations:1");
  reporter.printSideBySide("the same side by side, in turns of 50 rows", "BM_BareSideBySide/iterations:1/manual_time");
  ratio("a bare write and flush of each row, beside SQLite in WAL mode", "BM_BareFlush/0/iterations:1",
        "BM_SqliteAppend/2/iterations:1");
  ratio("the same past the page cache, beside SQLite in WAL mode", "BM_BareFlush/1/iterations:1",
        "BM_SqliteAppend/2/iterations:1");
  const char* shapes[] = {"customer note", "consultation text"};
  for (int shape = 0; shape < 2; ++shape)
    for (int op = 0; op < 2; ++op) {
      std::snprintf(label, sizeof label, "%s of %ld rows with a %s (%zu bytes), full commit",
                    op ? "memo replace" : "append", memoRows(), shapes[shape], memoLength(shape));
      const std::string args = "/" + std::to_string(shape) + "/" + std::to_string(op) + "/iterations:1";
      ratio(label, ("BM_XbaseMemo" + args).c_str(), ("BM_SqliteMemo" + args).c_str());
      reporter.printSideBySide("the same side by side, in turns of 50 commits",
                               "BM_MemoSideBySide" + args + "/manual_time");
    }
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
