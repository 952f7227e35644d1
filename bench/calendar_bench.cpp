// Lunar conversion beside xStrToDate on the same texts: a customer list turns
// a lunar birthday into this year's solar date on every row.
//  - xStrToDate of 200,000 "YYYY.MM.DD" texts (the yardstick);
//  - the same 200,000 solar dates to lunar ("N");
//  - 200,000 lunar dates of regular months to solar ("R");
//  - a cold start: a fresh thread deriving every lunar year of the range.
// The report prints each conversion over xStrToDate (aim: within 20).
// XBASE_BENCH_SMALL=1 uses 2,000 texts (CI).
#include "BenchSupport.h"

#include <QDate>
#include <QString>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "calendar/xLunar.h"
#include "text/xText.h"

namespace {

long count() { return benchsupport::small() ? 2000 : 200000; }

// Solar dates spread over 1930-2025 (birthdays), fixed seed.
const std::vector<QString>& solarTexts() {
  static const std::vector<QString> t = [] {
    std::mt19937 rng(16);
    std::uniform_int_distribution<qint64> day(QDate(1930, 1, 1).toJulianDay(), QDate(2025, 12, 31).toJulianDay());
    std::vector<QString> v;
    for (long i = 0; i < count(); ++i) v.push_back(QDate::fromJulianDay(day(rng)).toString("yyyy.MM.dd"));
    return v;
  }();
  return t;
}

// The lunar dates of the same days (those in a leap month read as the regular month).
const std::vector<QString>& lunarTexts() {
  static const std::vector<QString> t = [] {
    std::vector<QString> v;
    for (const QString& s : solarTexts()) {
      bool leap = false;
      v.push_back(xLunarConvert(s, leap, "N"));
    }
    return v;
  }();
  return t;
}

void BM_StrToDate(benchmark::State& state) {
  const auto& texts = solarTexts();
  for (auto _ : state)
    for (const QString& s : texts) benchmark::DoNotOptimize(xStrToDate(s));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}
BENCHMARK(BM_StrToDate)->Unit(benchmark::kMillisecond);

void BM_SolarToLunar(benchmark::State& state) {
  const auto& texts = solarTexts();
  lunarTexts();  // the rows are derived before the clock runs
  bool leap = false;
  for (auto _ : state)
    for (const QString& s : texts) benchmark::DoNotOptimize(xLunarConvert(s, leap, "N"));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}
BENCHMARK(BM_SolarToLunar)->Unit(benchmark::kMillisecond);

void BM_LunarToSolar(benchmark::State& state) {
  const auto& texts = lunarTexts();
  bool leap = false;
  for (auto _ : state)
    for (const QString& s : texts) benchmark::DoNotOptimize(xLunarConvert(s, leap, "R"));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}
BENCHMARK(BM_LunarToSolar)->Unit(benchmark::kMillisecond);

// A thread's first conversions derive the rows of the years they touch from
// ICU: here all 201 of them.
void BM_ColdStartAllYears(benchmark::State& state) {
  for (auto _ : state) {
    std::thread t([] {
      for (int y = kLunarFirstYear - 1; y <= kLunarLastYear; ++y) benchmark::DoNotOptimize(xLunarYear(y));
    });
    t.join();
  }
}
BENCHMARK(BM_ColdStartAllYears)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nConversion / xStrToDate on the same %ld texts (aim: within 20):\n", count());
  reporter.printRatio("solar to lunar (\"N\")", "BM_SolarToLunar", "BM_StrToDate");
  reporter.printRatio("lunar to solar (\"R\")", "BM_LunarToSolar", "BM_StrToDate");
  benchmark::Shutdown();
  return 0;
}
