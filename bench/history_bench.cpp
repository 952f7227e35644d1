// Showing one customer's sales history (TFormDQHistScan's ShowCustomer: the
// customer's key range on tag DQH02, its count and sum) for a customer with
// 1,000 rows, in a DQH.DBF of 20,000 rows and of 2,000,000 rows. The report
// prints the ratio of the large to the small table (aim: at most 1.5).
// XBASE_BENCH_SMALL=1 uses 2,000 and 20,000 rows with 100 of the customer.
#include "BenchSupport.h"

#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tables/uLibDQ.h"
#include "tables/xSchema.h"
#include "orders/history/uDQHistScan.h"

namespace {

using benchsupport::small;
long mine() { return small() ? 100 : 1000; }

std::string pad(long v, int width, char fill = '0') {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
}

// A data root with DQM.DBF (the customer 7) and DQH.DBF of `rows` rows,
// the customer's rows spread evenly among them.
std::string root(long rows) {
  const std::string d = benchsupport::dir("history-bench") + "/" + std::to_string(rows);
  if (std::filesystem::exists(d + "/DQH.DBF")) return d;
  std::filesystem::create_directories(d);
  auto create = [&](const char* schema, const std::string& path) {
    std::vector<xbase::Field> fields;
    for (const xFieldDef& f : xSchema(schema).fields) fields.push_back({f.name, f.type, f.width, 0, 0});
    xbase::Table::create(path, fields);
  };
  create("DQM", d + "/DQM.DBF");
  create("DQH", d + "/DQH.DBF");
  xbase::OpenOptions o;
  o.exclusive = true;
  {
    xbase::Table t;
    t.open(d + "/DQM.DBF", o);
    for (long i = 1; i <= 50; ++i) {
      t.appendBlank();
      t.replace("KVM05", pad(i, 10, ' '));
      t.replace("DQM03", 1000.0);
      t.commit();
    }
  }
  {
    xbase::Table t;
    t.open(d + "/DQH.DBF", o);
    t.setCommitLevel(xbase::CommitLevel::Normal);
    const long every = rows / mine();
    for (long i = 0; i < rows; ++i) {
      t.appendBlank();
      const long customer = i % every == 0 ? 7 : 8 + i % 40;
      t.replace("DQH02", pad(customer, 10, ' '));
      t.replace("DQH01", "2024." + pad(1 + i % 12, 2) + "." + pad(1 + i % 28, 2));
      t.replace("DQH08", pad(i % 24, 2) + ":" + pad(i % 60, 2));
      t.replace("DQH1Q", "240101-" + pad(i % 10000, 4));
      t.replace("DQH10", static_cast<double>(1000 + i % 7));
      t.commit();
    }
  }
  xDataSet ds;  // builds the tags once
  OpenDQHTable(QString::fromStdString(d), ds, false);
  return d;
}

void BM_ShowCustomer(benchmark::State& state) {
  const long rows = state.range(0);
  const std::string d = root(rows);
  setenv("ORDERDESK_HOME", d.c_str(), 1);
  HistoryScan scan;
  scan.open();
  long count = 0;
  for (auto _ : state) {
    const THistShown& s = scan.ShowCustomer(QStringLiteral("7"));
    count = s.Count;
    benchmark::DoNotOptimize(s.Computed);
  }
  if (count != mine()) state.SkipWithError("wrong row count");
  state.counters["rows"] = static_cast<double>(count);
}

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runOneBySize(argc, argv, benchsupport::dir("history-bench"), "BM_ShowCustomer", BM_ShowCustomer,
                                    small() ? 2000 : 20000, small() ? 20000 : 2000000, benchmark::kMillisecond,
                                    "\nShowing a customer's sales, history of %ld rows / history of %ld rows:\n",
                                    "ShowCustomer (aim: at most 1.5)");
}
