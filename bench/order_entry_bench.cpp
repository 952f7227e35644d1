// Opening an order window for a known customer loads the customer, the
// memo and up to 999 lines of the sales history, walked backwards from the
// customer's newest row on tag DQH02; its time must not grow with the
// history. The same customer (1,000 sales) is loaded with a DQH.DBF of
// 20,000 rows and of 2,000,000 rows; the ratio of the two is printed (aim:
// at most 1.5).
// XBASE_BENCH_SMALL=1 uses 2,000 and 20,000 rows (CI).
#include "BenchSchema.h"
#include "BenchSupport.h"

#include <QString>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "orders/entry/OrderDraft.h"
#include "tables/uLibDQ.h"
#include "tables/xFirstStart.h"
#include "tables/xSchema.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::small;
long smallRows() { return small() ? 2000 : 20000; }
long largeRows() { return small() ? 20000 : 2000000; }
const long kCustomer = 777;
const long kSales = 1000;

const std::string& dir() { return benchsupport::dir("order-entry-bench"); }

std::string pad(long v, int width, char fill = ' ') {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
}

// A history of `rows` lines: 1,000 belong to the loaded customer, spread
// over the table; the others to 50,000 other customers.
void createHistory(const std::string& folder, long rows) {
  std::filesystem::remove(folder + "/DQH.DBF");
  std::filesystem::remove(folder + "/DQH.NSX");
  benchsupport::createSalesHistory(folder, rows, kCustomer, kSales);
}

void addCustomer(const QString& root) {
  xDataSet dqm;
  OpenDQMTable(root, dqm, false);
  dqm.table().appendBlank();
  dqm.setFieldText("KVM05", QString::fromStdString(pad(kCustomer, 10)));
  dqm.setFieldText("KVM01", QStringLiteral("홍길동"));
  dqm.table().commit();
}

OrderDraft& draft(long rows) {
  static std::map<long, std::unique_ptr<OrderDraft>> drafts;
  auto& d = drafts[rows];
  if (!d) {
    const std::string folder = dir() + "/r" + std::to_string(rows);
    const QString root = QString::fromStdString(folder);
    if (!std::filesystem::exists(folder + "/DQM.DBF")) {
      std::filesystem::create_directories(folder);
      xLayOutDataRoot(root);
      createHistory(folder, rows);
      addCustomer(root);
    }
    d = std::make_unique<OrderDraft>();
    d->DataRoot = root;
    d->OrderDate = QDateTime(QDate(2025, 3, 8), QTime(10, 0));
    d->Open();
  }
  return *d;
}

void BM_LoadOrderWindow(benchmark::State& state) {
  OrderDraft& d = draft(state.range(0));
  for (auto _ : state) {
    d.NewOrder = true;
    d.NewCustomer = false;
    d.CustomerNo = QString::number(kCustomer);
    d.LoadOrder(false);
    if (d.History.size() != 1000) state.SkipWithError("the customer's history was not found");
    benchmark::DoNotOptimize(d.History);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runOneBySize(argc, argv, dir(), "BM_LoadOrderWindow", BM_LoadOrderWindow, smallRows(),
                                    largeRows(), benchmark::kMillisecond,
                                    "\nLoading an order window, history of %ld rows / history of %ld rows:\n",
                                    "one customer with 1,000 sales (aim: at most 1.5)");
}
