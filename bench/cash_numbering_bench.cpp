// The cash-receipt entry proposes the next receipt number (the highest
// number of any row) and tests a typed number for a duplicate on tag
// KVEC18 while it holds the append lock. Both walk the index, so their
// time should hardly grow with the table: the work on 200,000 receipts is
// timed beside the same on 2,000, and the ratio is printed (aim: under 2).
// XBASE_BENCH_SMALL=1 uses 2,000 and 200 receipts (CI).
#include "BenchSchema.h"
#include "BenchSupport.h"

#include <QString>
#include <filesystem>
#include <string>

#include "taxdocs/cash/ECashRecord.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"
#include "tables/xUniqueKeys.h"

namespace {

using benchsupport::small;
long large() { return small() ? 2000 : 200000; }
long few() { return small() ? 200 : 2000; }

const std::string& dir() { return benchsupport::dir("cash-bench"); }

std::string number(long i) {
  std::string s = std::to_string(i);
  return "1000-" + std::string(5 > s.size() ? 5 - s.size() : 0, '0') + s;
}

// A data root of its own per size, with `rows` receipts "1000-00001"...
// (past 99,999 the series goes on as "1001-...", as typed numbers would).
QString root(long rows) {
  const std::string folder = dir() + "/" + std::to_string(rows);
  if (!std::filesystem::exists(folder + "/KVECASH.DBF")) {
    std::filesystem::create_directories(folder);
    xbase::Table t;
    benchsupport::openNewTable(t, folder + "/KVECASH.DBF", "KVECASH");
    for (long i = 1; i <= rows; ++i) {
      const long series = 1000 + i / 100000;
      std::string n = std::to_string(series) + number(i % 100000).substr(4);
      t.appendBlank();
      t.replace("KVEC18", n);
      t.replace("KVEC65", n);
      t.commit();
    }
    t.close();
  }
  return QString::fromStdString(folder);
}

void run(benchmark::State& state, long rows) {
  xDataSet ds;
  OpenKVECASH(root(rows), ds, false);
  const QString typed = ecash::NumberKey(QString::fromStdString(number(rows / 2)));
  for (auto _ : state) {
    xAppendLock lock(ds.table());
    const QString next = ecash::NextReceiptNumber(ds);
    const bool taken = xLiveKeyExists(ds, QStringLiteral("KVEC18"), typed);
    if (next.isEmpty() || !taken) state.SkipWithError("unexpected proposal or look-up");
    benchmark::DoNotOptimize(next);
  }
}

void BM_CashNumberLarge(benchmark::State& state) { run(state, large()); }
void BM_CashNumberFew(benchmark::State& state) { run(state, few()); }

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runBySize(
      argc, argv, dir(),
      [] {
        benchmark::RegisterBenchmark("BM_CashNumberLarge", BM_CashNumberLarge)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_CashNumberFew", BM_CashNumberFew)->Unit(benchmark::kMicrosecond);
      },
      [](const benchsupport::RatioReporter& reporter) {
        std::printf("\nLarge table / small table:\n");
        reporter.printRatio("proposal and duplicate check, " + std::to_string(large()) + " beside " +
                                std::to_string(few()) + " receipts (aim: under 2)",
                            "BM_CashNumberLarge", "BM_CashNumberFew");
      });
}
