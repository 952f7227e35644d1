// The full call log of CallDesk opened to its first screen: 150,000 rows of
// the older KVCID.DBF and 60,000 of KVCIDT.DBF; the window shows the first
// 200,000 (the older table first). Aim: under 1 s on an idle machine.
// XBASE_BENCH_SMALL=1 uses 1,500 and 600 rows (CI).
#include "BenchSupport.h"

#include <QApplication>
#include <QString>
#include <filesystem>

#include "tables/uLibKV.h"
#include "tables/xSchema.h"
#include "calldesk/uKVCallerAll.h"

namespace {

using benchsupport::small;
long olderRows() { return small() ? 1500 : 150000; }
long currentRows() { return small() ? 600 : 60000; }

const std::string& dir() { return benchsupport::dir("calldesk-views-bench"); }

std::string two(long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

void createLog(const std::string& path, long rows, int year) {
  if (std::filesystem::exists(path)) return;
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema("KVCIDT").fields) fields.push_back({f.name, f.type, f.width, 0, 0});
  xbase::Table::create(path, fields);
  xbase::Table t;
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(path, o);
  for (long i = 0; i < rows; ++i) {
    const long day = i / 400;
    t.appendBlank();
    t.replace("CIDDATE",
              std::to_string(year + int(day / 360)) + "." + two(day / 30 % 12 + 1) + "." + two(day % 30 + 1));
    t.replace("CIDTIME", two(i / 60 % 24) + ":" + two(i % 60));
    t.replace("CIDTELE", "02-" + std::to_string(1000 + i % 9000) + "-" + std::to_string(1000 + i % 7919));
    t.replace("CIDSNUM", "k" + std::to_string(year) + "-" + std::to_string(i));
    t.replace("CIDSTAT", "T");
    t.commit();
  }
  t.close();
}

void prepare() {
  static bool done = [] {
    const std::string d = dir();
    setenv("ORDERDESK_HOME", d.c_str(), 1);
    createLog(d + "/KVCID.DBF", olderRows(), 2010);
    createLog(d + "/KVCIDT.DBF", currentRows(), 2020);
    // The first open builds the indexes; the benchmark opens what a shop has.
    xDataSet a, b;
    OpenKVCID(QString::fromStdString(d), a, false);
    OpenKVCIDT(QString::fromStdString(d), b, false);
    return true;
  }();
  (void)done;
}

void BM_FullLogFirstScreen(benchmark::State& state) {
  prepare();
  int rows = 0;
  for (auto _ : state) {
    TFormKVCallerAll all;
    all.show();
    QApplication::processEvents();
    rows = all.Model->rowCount();
    benchmark::DoNotOptimize(rows);
  }
  if (rows != int(std::min<long>(olderRows() + currentRows(), 200000))) state.SkipWithError("wrong row count");
  state.counters["rows"] = rows;
}

BENCHMARK(BM_FullLogFirstScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nFull call log, %ld + %ld rows to the first screen (aim: under 1 s on an idle machine).\n", olderRows(),
              currentRows());
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
