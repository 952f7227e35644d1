// The grid model of the list screens over a 200,000-row table (the layout of
// the sales history DQH.DBF):
//  - first screen: setTable and the cells of the first 40 rows, as a grid
//    asks for them (target: under 50 ms);
//  - first screen in a real QTableView (offscreen): set the model, show and
//    paint the viewport;
//  - scrolling: the next 40 rows fetched and read, page after page, to the end.
// XBASE_BENCH_SMALL=1 uses 2,000 rows (CI). The table goes to
// XBASE_BENCH_DIR (default: a fresh folder in /tmp) and is built once.
#include "BenchSchema.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/xbase/Index.h"
#include "text/xCodePage.h"
#include "tables/xSchema.h"
#include "tables/xTableModel.h"

namespace {

using benchsupport::small;
long rows() { return small() ? 2000 : 200000; }
constexpr int kScreenRows = 40;

// A fresh folder in /tmp (removed at the end) unless XBASE_BENCH_DIR names one.
const std::string& benchDir() { return benchsupport::dir("tablemodel-bench"); }

const std::string& tablePath() {
  static std::string path = [] {
    const std::string p = benchDir() + "/GRIDDQH" + std::to_string(rows()) + ".DBF";
    if (!std::filesystem::exists(p)) {
      xbase::Table t;
      benchsupport::openNewTable(t, p, "DQH");
      const QByteArray product = xToCP949(QStringLiteral("후라이드치킨"));
      for (long i = 1; i <= rows(); ++i) {
        t.appendBlank();
        t.replace("DQH01", "2024.03.05");
        t.replace("DQH02", std::to_string(i % 5000));
        t.replace("DQH04", "A1");
        t.replace("DQH05", std::string_view(product.constData(), size_t(product.size())));
        t.replace("DQH06", 1 + i % 3);
        t.replace("DQH07", 18000);
        t.replace("DQH10", 18000 * (1 + i % 3));
        t.commit();
      }
      t.close();
    }
    return p;
  }();
  return path;
}

QList<xGridColumn> gridColumns() {
  QList<xGridColumn> c;
  for (const char* f : {"DQH01", "DQH02", "DQH04", "DQH05", "DQH06", "DQH07", "DQH10", "DQH12", "DQH1Q"})
    c.push_back({QString::fromLatin1(f), QString::fromLatin1(f), {}, 0});
  return c;
}

void readScreen(xTableModel& m, int firstRow, benchmark::State& /*state*/) {
  for (int r = firstRow; r < firstRow + kScreenRows && r < m.rowCount(); ++r)
    for (int c = 0; c < m.columnCount(); ++c) {
      benchmark::DoNotOptimize(m.data(m.index(r, c)));
      benchmark::DoNotOptimize(m.data(m.index(r, c), Qt::TextAlignmentRole));
    }
}

void BM_ModelFirstScreen(benchmark::State& state) {
  xbase::Table t;
  t.open(tablePath());
  for (auto _ : state) {
    xTableModel m;
    m.setTable(&t, gridColumns());
    readScreen(m, 0, state);
    benchmark::DoNotOptimize(m.positionText());
  }
  state.counters["rows"] = double(t.recCount());
}
BENCHMARK(BM_ModelFirstScreen)->Unit(benchmark::kMillisecond);

void BM_ViewFirstScreen(benchmark::State& state) {
  xbase::Table t;
  t.open(tablePath());
  for (auto _ : state) {
    xTableModel m;
    QTableView view;
    view.resize(900, 700);
    m.setTable(&t, gridColumns());
    view.setModel(&m);
    view.show();
    view.viewport()->repaint();
    benchmark::DoNotOptimize(view.viewport()->grab());
  }
}
BENCHMARK(BM_ViewFirstScreen)->Unit(benchmark::kMillisecond);

// The same first screen in the order of a tag (customer number, then date
// and time), as the customer ledger shows the sales history.
void BM_ModelFirstScreenIndexed(benchmark::State& state) {
  xbase::Table t;
  xbase::Index idx(t);
  xbase::openIndexed(t, idx, tablePath(), {{"DQH02", "DQH02+DQH01+DQH08", false}}, {}, false, 1);
  for (auto _ : state) {
    xTableModel m;
    m.setTable(&t, gridColumns());
    readScreen(m, 0, state);
  }
}
BENCHMARK(BM_ModelFirstScreenIndexed)->Unit(benchmark::kMillisecond);

// The grid jumps to the last record (Ctrl+End, or a screen that goes to the
// newest row): every row up to it is fetched into a shown view.
void BM_JumpToLastRecord(benchmark::State& state) {
  xbase::Table t;
  t.open(tablePath());
  for (auto _ : state) {
    xTableModel m;
    QTableView view;
    view.resize(900, 700);
    m.setTable(&t, gridColumns());
    m.followView(&view);
    view.show();
    t.goBottom();
    m.syncCurrent();
    view.viewport()->repaint();
  }
}
BENCHMARK(BM_JumpToLastRecord)->Unit(benchmark::kMillisecond);

// One step of scrolling: the grid reaches the end of what it has and asks
// for more; the new screen's cells are read. Measured per page.
void BM_ScrollPage(benchmark::State& state) {
  xbase::Table t;
  t.open(tablePath());
  xTableModel m;
  m.setTable(&t, gridColumns());
  int first = 0;
  for (auto _ : state) {
    if (first + kScreenRows >= m.rowCount()) {
      if (m.canFetchMore()) {
        m.fetchMore();
      } else {
        state.PauseTiming();
        m.setTable(&t, gridColumns());
        first = 0;
        state.ResumeTiming();
      }
    }
    readScreen(m, first, state);
    first += kScreenRows;
  }
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tablePath();  // build the table before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchsupport::removeDir(benchDir());
  return 0;
}
