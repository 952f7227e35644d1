// Showing a customer on the customer master screen reads the recent sales
// through the customer's own keys on tag DQH02, so its time must not grow
// with the sales history. The same customer (20 sales) is shown with a
// history of 10,000 rows and of 1,000,000 rows; the ratio of the two is
// printed and should stay under 2.
// XBASE_BENCH_SMALL=1 uses 1,000 and 20,000 rows (CI).
#include "BenchSupport.h"

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "customers/master/CustomerChecks.h"
#include "tables/uLibDQ.h"
#include "tables/xSchema.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::small;
long smallRows() { return small() ? 1000 : 10000; }
long largeRows() { return small() ? 20000 : 1000000; }
const long kShownCustomer = 777;

const std::string& dir() { return benchsupport::dir("customers-bench"); }

std::string pad(long v, int width, char fill = ' ') {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
}

// A history of `rows` sales lines: 20 of them belong to the shown customer,
// spread over the table; the others to 50,000 other customers.
void createHistory(const std::string& folder, long rows) {
  std::filesystem::create_directories(folder);
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema("DQH").fields) fields.push_back({f.name, f.type, f.width, 0, 0});
  const std::string path = folder + "/DQH.DBF";
  xbase::Table::create(path, fields);
  xbase::Table t;
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(path, o);
  t.setCommitLevel(xbase::CommitLevel::Normal);
  const QByteArray name = xToCP949(QStringLiteral("짜장면"));
  const long step = rows / 20;
  for (long i = 0; i < rows; ++i) {
    const long customer = i % step == 0 ? kShownCustomer : 1000 + (i * 7919) % 50000;
    t.appendBlank();
    t.replace("DQH01", "2025." + pad(1 + i % 12, 2, '0') + "." + pad(1 + i % 28, 2, '0'));
    t.replace("DQH02", pad(customer, 10));
    t.replace("DQH04", "A" + pad(i % 100, 2, '0'));
    t.replace("DQH05", std::string_view(name.constData(), size_t(name.size())));
    t.replace("DQH06", 1);
    t.replace("DQH08", pad(i % 24, 2, '0') + ":00");
    t.replace("DQH10", 7000);
    t.commit();
  }
  t.close();
}

xDataSet& history(long rows) {
  static std::map<long, std::unique_ptr<xDataSet>> sets;
  auto& ds = sets[rows];
  if (!ds) {
    const std::string folder = dir() + "/h" + std::to_string(rows);
    if (!std::filesystem::exists(folder + "/DQH.DBF")) createHistory(folder, rows);
    ds = std::make_unique<xDataSet>();
    OpenDQHTable(QString::fromStdString(folder), *ds, false);
  }
  return *ds;
}

void BM_ShowRecentSales(benchmark::State& state) {
  xDataSet& dqh = history(state.range(0));
  const QString number = QString::number(kShownCustomer);
  for (auto _ : state) {
    const QStringList lines = xGuestRecentSales(dqh, number);
    if (lines.size() != 8) state.SkipWithError("the customer's sales were not all found");
    benchmark::DoNotOptimize(lines);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  benchmark::RegisterBenchmark("BM_ShowRecentSales", BM_ShowRecentSales)
      ->Arg(smallRows())
      ->Arg(largeRows())
      ->Unit(benchmark::kMicrosecond);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nShowing a customer, history of %ld rows / history of %ld rows:\n", largeRows(), smallRows());
  reporter.printRatio("recent sales of one customer (should stay under 2)",
                      "BM_ShowRecentSales/" + std::to_string(largeRows()),
                      "BM_ShowRecentSales/" + std::to_string(smallRows()));
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
