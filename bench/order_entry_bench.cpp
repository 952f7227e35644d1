// Opening an order window for a known customer loads the customer, the
// memo and up to 999 lines of the sales history, walked backwards from the
// customer's newest row on tag DQH02; its time must not grow with the
// history. The same customer (1,000 sales) is loaded with a DQH.DBF of
// 20,000 rows and of 2,000,000 rows; the ratio of the two is printed (aim:
// at most 1.5).
// XBASE_BENCH_SMALL=1 uses 2,000 and 20,000 rows (CI).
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
  const long step = rows / kSales;
  for (long i = 0; i < rows; ++i) {
    const long customer = i % step == 0 ? kCustomer : 1000 + (i * 7919) % 50000;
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  benchmark::RegisterBenchmark("BM_LoadOrderWindow", BM_LoadOrderWindow)
      ->Arg(smallRows())
      ->Arg(largeRows())
      ->Unit(benchmark::kMillisecond);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nLoading an order window, history of %ld rows / history of %ld rows:\n", largeRows(), smallRows());
  reporter.printRatio("one customer with 1,000 sales (aim: at most 1.5)",
                      "BM_LoadOrderWindow/" + std::to_string(largeRows()),
                      "BM_LoadOrderWindow/" + std::to_string(smallRows()));
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
