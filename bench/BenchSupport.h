#pragma once
// What the benchmarks share: sizes (XBASE_BENCH_SMALL=1 gives the tiny CI
// sizes), the folder their files go to (XBASE_BENCH_DIR, else a fresh
// folder in /tmp that is removed at the end), SQLite error checks and the
// reporter that prints "engine / SQLite" ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef BENCH_WITH_SQLITE
#include <sqlite3.h>
#endif

namespace benchsupport {

inline bool small() { return std::getenv("XBASE_BENCH_SMALL") != nullptr; }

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

#ifdef BENCH_WITH_SQLITE
inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}
inline void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }
#endif

// Keeps the time per iteration of every run, by its full name and by the
// name before its first "/", and prints the ratio of two of them.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perItem;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.iterations <= 0) continue;
      // Already the time of one iteration (in the run's time unit).
      const double t = r.GetAdjustedRealTime();
      const std::string name = r.benchmark_name();
      perItem[name] = t;
      perItem[name.substr(0, name.find('/'))] = t;
    }
  }
  void printHeading() const { std::printf("\nEngine / SQLite (below 1 means the engine is faster):\n"); }
  void printRatio(const std::string& what, const std::string& engine, const std::string& sqlite) const {
    auto x = perItem.find(engine), y = perItem.find(sqlite);
    if (x == perItem.end() || y == perItem.end() || y->second <= 0) return;
    std::printf("  %-58s %6.2f\n", what.c_str(), x->second / y->second);
  }
};

}  // namespace benchsupport
