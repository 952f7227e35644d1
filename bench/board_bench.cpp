// The customer search of a new order over 200,000 customers:
//  - the text search (count and the first grid screen of 30 rows) of a
//    common text (every tenth customer) and of a rare one (one customer);
//  - the same count by a plain memmem scan of the DQM.DBF bytes, read from
//    the file in every iteration, as the baseline;
//  - the "/" seek of a customer number.
// Each search is reported with its ratio to the plain scan of the same run.
// XBASE_BENCH_SMALL=1 uses 2,000 customers (CI).
#include "BenchSupport.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tables/uLibDQ.h"
#include "tables/xSchema.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"
#include "orders/board/uCustomerSearch.h"

namespace {

using benchsupport::small;
long customers() { return small() ? 2000 : 200000; }

std::string pad(long v, int width, char fill = '0') {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
}

const std::string& root() {
  static std::string r = [] {
    const std::string d = benchsupport::dir("board-bench");
    setenv("ORDERDESK_HOME", d.c_str(), 1);
    const std::string path = d + "/DQM.DBF";
    if (!std::filesystem::exists(path)) {
      std::vector<xbase::Field> fields;
      for (const xFieldDef& f : xSchema("DQM").fields) fields.push_back({f.name, f.type, f.width, 0, 0});
      xbase::Table::create(path, fields);
      xbase::Table t;
      xbase::OpenOptions o;
      o.exclusive = true;
      t.open(path, o);
      const QByteArray names[] = {xToCP949(QStringLiteral("홍길동")), xToCP949(QStringLiteral("김철수")),
                                  xToCP949(QStringLiteral("이영희"))};
      const QByteArray common = xToCP949(QStringLiteral("행복아파트"));
      const QByteArray other = xToCP949(QStringLiteral("중앙빌딩"));
      for (long i = 1; i <= customers(); ++i) {
        t.appendBlank();
        const QByteArray& name = names[i % 3];
        const QByteArray& place = i % 10 == 0 ? common : other;
        t.replace("KVM01", std::string_view(name.constData(), size_t(name.size())));
        t.replace("KVM05", pad(i, 10, ' '));
        t.replace("KVM34", "02-" + pad(i % 1000, 3) + "-" + pad(i % 10000, 4));
        t.replace("DQM07", std::string(place.constData(), size_t(place.size())) + " " + std::to_string(i % 300) + "동");
        t.replace("DQM03", static_cast<double>(i % 977 * 1000));
        const std::string text = std::string(name.constData(), size_t(name.size())) + "02" + pad(i % 1000, 3) +
                                 pad(i % 10000, 4) + "010" + pad(i * 7 % 100000000, 8) +
                                 std::string(place.constData(), size_t(place.size())) + std::to_string(i % 300);
        t.replace("KVM65", text);
        t.commit();
      }
      t.close();
      xDataSet ds;  // builds the tags once
      OpenDQMTable(QString::fromStdString(d), ds, false);
    }
    return d;
  }();
  return r;
}

struct Opened {
  xDataSet guests;
  CustomerSearch search{guests};
  xTableModel grid;
  Opened() {
    OpenDQMTable(QString::fromStdString(root()), guests, false);
    guests.setOrderByName(QStringLiteral("KVM05"));
    grid.setTable(&guests.table(), {});
  }
};

Opened& opened() {
  static Opened o;
  return o;
}

// The search and the first 30 rows of the grid, every cell read.
void searchAndFirstScreen(benchmark::State& state, const QString& text, int expected) {
  Opened& o = opened();
  for (auto _ : state) {
    const TSearchOutcome r = o.search.scan(text);
    if (r.count != expected) state.SkipWithError("wrong count");
    o.grid.setTable(&o.guests.table(), o.grid.columns());
    const int rows = std::min(30, o.grid.rowCount());
    for (int row = 0; row < rows; ++row)
      for (int c = 0; c < o.grid.columnCount(); ++c) benchmark::DoNotOptimize(o.grid.index(row, c).data());
  }
}

void BM_SearchCommon(benchmark::State& state) {
  searchAndFirstScreen(state, QStringLiteral("행복아파트"), int(customers() / 10));
}
void BM_SearchRare(benchmark::State& state) {
  const long target = customers() - 3;
  searchAndFirstScreen(state, QString::fromStdString("010" + pad(target * 7 % 100000000, 8)), 1);
}

// A plain scan: read DQM.DBF and count the records whose bytes hold the text.
void plainScan(benchmark::State& state, const std::string& needle, long expected) {
  benchsupport::plainFileScan(state, root() + "/DQM.DBF", needle, expected);
}

void BM_PlainScanCommon(benchmark::State& state) {
  const QByteArray t = xToCP949(QStringLiteral("행복아파트"));
  plainScan(state, std::string(t.constData(), size_t(t.size())), customers() / 10);
}
void BM_PlainScanRare(benchmark::State& state) {
  const long target = customers() - 3;
  plainScan(state, "010" + pad(target * 7 % 100000000, 8), 1);
}

void BM_SeekNumber(benchmark::State& state) {
  Opened& o = opened();
  long i = 1;
  for (auto _ : state) {
    const TSearchOutcome r = o.search.scan(QStringLiteral("/") + QString::number(i));
    if (r.kind != TSearchOutcome::One) state.SkipWithError("not found");
    i = i % customers() + 7919 % customers() + 1;
    if (i > customers()) i = 1;
  }
}

}  // namespace

BENCHMARK(BM_SearchCommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScanCommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchRare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScanRare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekNumber)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return benchsupport::runReported(
      argc, argv, benchsupport::dir("board-bench"), [] { root(); },
      [](const benchsupport::RatioReporter& reporter) {
        const std::string n = std::to_string(customers());
        std::printf("\nSearch / plain memmem scan of DQM.DBF (aim: 4 or less):\n");
        reporter.printRatio("common text, count and first screen of " + n, "BM_SearchCommon", "BM_PlainScanCommon");
        reporter.printRatio("rare text, count and first screen of " + n, "BM_SearchRare", "BM_PlainScanRare");
        reporter.printRatio("\"/\" seek beside the rare plain scan", "BM_SeekNumber", "BM_PlainScanRare");
      });
}
