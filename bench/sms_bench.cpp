// The SMS group list over a customer table: xSmsBuildGroupList over DQM.DBF
// with 69,999 qualifying rows, 10 % of them repeating an earlier number,
// beside a plain walk of the same table that reads the telephone field of
// every row. Aim: within 3 times the plain walk.
// XBASE_BENCH_SMALL=1 runs a tiny table (CI).
#define BENCH_WITH_XBASE
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QString>

#include "contact/SmsRecipients.h"
#include "tables/uLibKV.h"

namespace {

long rows() { return benchsupport::small() ? 2000 : 69999; }
const std::string& benchDir() { return benchsupport::dir("sms-bench"); }

QString folder() { return QString::fromStdString(benchDir()); }

void buildTable() {
  xDataSet ds;
  if (!xCreateTable(ds, folder() + "/DQM.DBF", "DQM")) std::abort();
  ds.setDatabaseName(folder());
  ds.setTableName("DQM.DBF");
  ds.open();
  xbase::Table& t = ds.table();
  const long n = rows();
  for (long i = 0; i < n; ++i) {
    t.appendBlank();
    // Every tenth row repeats the number of a row before it.
    const long number = (i % 10 == 9) ? i / 2 : i;
    t.replace("KVM27", "010" + std::to_string(20000000 + number));
    t.replace("KVM01", "\xc8\xab\xb1\xe6\xb5\xbf " + std::to_string(i));
    t.replace("KVM05", std::to_string(i + 1));
    t.commit();
    t.unlockRecord(t.recNo());
  }
}

void open(xDataSet& ds) {
  ds.setDatabaseName(folder());
  ds.setTableName("DQM.DBF");
  ds.open();
}

void BM_BuildGroupList(benchmark::State& state) {
  xDataSet ds;
  open(ds);
  for (auto _ : state) {
    TxSMS r;
    r.Mode = "A";
    r.Table = &ds;
    r.Name = "KVM01";
    r.Phone = "KVM27";
    r.KeyField = "KVM05";
    const SmsGroupResult res = xSmsBuildGroupList(r);
    if (r.List.Count() != rows()) std::abort();
    benchmark::DoNotOptimize(res.lines.size());
  }
  state.SetItemsProcessed(state.iterations() * rows());
}
BENCHMARK(BM_BuildGroupList)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_PlainWalk(benchmark::State& state) {
  xDataSet ds;
  open(ds);
  xbase::Table& t = ds.table();
  const int phone = t.fieldIndex("KVM27");
  for (auto _ : state) {
    size_t bytes = 0;
    for (t.goTop(); !t.eof(); t.skip(1)) bytes += t.text(phone).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * rows());
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  buildTable();
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nGroup list / plain walk, %ld rows (aim: within 3):\n", rows());
  reporter.printRatio("medians of 5 runs", "BM_BuildGroupList/repeats:5_median", "BM_PlainWalk/repeats:5_median");
  benchmark::Shutdown();
  benchsupport::removeDir(benchDir());
  return 0;
}
