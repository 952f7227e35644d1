// Showing a customer on the customer master screen reads the recent sales
// through the customer's own keys on tag DQH02, so its time must not grow
// with the sales history. The same customer (20 sales) is shown with a
// history of 10,000 rows and of 1,000,000 rows; the ratio of the two is
// printed and should stay under 2.
// XBASE_BENCH_SMALL=1 uses 1,000 and 20,000 rows (CI).
#include "BenchSchema.h"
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

// A history of `rows` sales lines: 20 of them belong to the shown customer,
// spread over the table; the others to 50,000 other customers.
void createHistory(const std::string& folder, long rows) {
  std::filesystem::create_directories(folder);
  benchsupport::createSalesHistory(folder, rows, kShownCustomer, 20);
}

xDataSet& history(long rows) {
  const std::string folder = dir() + "/h" + std::to_string(rows);
  return benchsupport::setBySize<xDataSet>(
      rows, folder, "DQH.DBF", [&] { createHistory(folder, rows); },
      [&](xDataSet& ds) { OpenDQHTable(QString::fromStdString(folder), ds, false); });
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
  return benchsupport::runOneBySize(argc, argv, dir(), "BM_ShowRecentSales", BM_ShowRecentSales, smallRows(),
                                    largeRows(), benchmark::kMicrosecond,
                                    "\nShowing a customer, history of %ld rows / history of %ld rows:\n",
                                    "recent sales of one customer (should stay under 2)");
}
