// Opening the sync console's waiting page on a send queue of 100,000 rows
// (13,000 shown): both queue counts, the rows of the page, the sort on the
// remembered column and the grid's model. Beside it, a plain filtered walk
// over the same table (every waiting row visited, nothing read). The ratio
// is printed (aim: under 3). XBASE_BENCH_SMALL=1 uses 2,000 rows (CI).
#define BENCH_WITH_XBASE
#include <QString>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "maintenance/appserver/SyncConsole.h"
#include "maintenance/appserver/uKVSync.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::small;
long rows() { return small() ? 2000 : 100000; }
const std::string& dir() { return benchsupport::dir("syncconsole-bench"); }

std::string cp(const QString& s) { return xToCP949(s).toStdString(); }

// Two rows in three wait (sent "Y", waiting "N" or blank), as a queue that
// is sent in batches looks.
void create() {
  const std::string path = dir() + "/KVSYNC.DBF";
  if (std::filesystem::exists(path)) return;
  xDataSet ds;
  xCreateTable(ds, QString::fromStdString(path), "KVSYNC");
  xbase::Table t;
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(path, o);
  const std::string name = cp(QStringLiteral("홍길동")), info = cp(QStringLiteral("단골 고객")),
                    place = cp(QStringLiteral("서울특별시 중구 세종대로 110"));
  for (long i = 0; i < rows(); ++i) {
    t.appendBlank();
    t.replace("SYNC01", "K" + std::to_string(1000000 + i));
    t.replace("SYNC02", QStringLiteral("%1").arg(i + 1, 10).toStdString());
    t.replace("SYNC03", name);
    t.replace("SYNC04", info);
    t.replace("SYNC05", "0212345678");
    t.replace("SYNC06", "01012345678");
    t.replace("SYNC07", place);
    t.replace("SYNC09", "2024.03." + std::to_string(10 + i % 20));
    t.replace("SYNC10", "14:30");
    t.replace("SYNC11", i % 10 == 0 ? "D" : "R");
    t.replace("SYNC12", i % 3 == 0 ? "Y" : i % 3 == 1 ? "N" : "");
    t.replace("SYNC13", "DQM-" + std::to_string(i + 1));
    t.replace("SYNC14", "Y");
    t.commit();
  }
  t.close();
  // The first open builds the tags.
  OpenKVSYNC(QString::fromStdString(dir()), ds, false);
  ds.close();
  benchsupport::flushFiles({path, dir() + "/KVSYNC.NSX"});
}

long shown = -1, waiting = -1;

void BM_OpenWaitingPage(benchmark::State& state) {
  create();
  TSyncComm comm;
  SyncConsole console(comm, QString::fromStdString(dir()));
  SyncGridModel model(SyncPage::Waiting);
  for (auto _ : state) {
    std::vector<SyncRow> page;
    SyncCounts counts;
    console.FillQueue(SyncPage::Waiting, page, &counts);
    SyncConsole::SortRows(page, 1);
    shown = long(page.size());
    waiting = counts.waiting;
    model.setRows(std::move(page));
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * rows());
}

void BM_PlainFilteredWalk(benchmark::State& state) {
  create();
  xDataSet ds;
  OpenKVSYNC(QString::fromStdString(dir()), ds, false);
  ds.setOrder(0);
  xbase::Table& t = ds.table();
  const int state12 = t.fieldIndex("SYNC12");
  for (auto _ : state) {
    t.setFilter([state12](const xbase::RecordView& r) { return r.raw(size_t(state12))[0] != 'Y'; });
    long n = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++n;
    t.setFilter({});
    if (waiting >= 0 && n != waiting) state.SkipWithError("the walk and the console disagree");
    benchmark::DoNotOptimize(n);
  }
  ds.close();
  state.SetItemsProcessed(state.iterations() * rows());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  benchmark::RegisterBenchmark("BM_OpenWaitingPage", BM_OpenWaitingPage)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_PlainFilteredWalk", BM_PlainFilteredWalk)->Unit(benchmark::kMillisecond);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nQueue rows: %ld, waiting: %ld, shown: %ld\n", rows(), waiting, shown);
  std::printf("Waiting page / plain filtered walk:\n");
  reporter.printRatio("waiting page over " + std::to_string(rows()) + " queue rows (aim: under 3)",
                      "BM_OpenWaitingPage", "BM_PlainFilteredWalk");
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
