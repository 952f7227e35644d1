// Opening the e-tax window's target list must not slow down with the size
// of KVTAX.DBF: the waiting documents are found through tag KVTAX29, not by
// a walk of the table.
//  - BM_ETaxTargets: the target list (the two waiting states, the list's
//    mark on top) put into the window's grid model and its rows counted,
//    over 1,000 documents and over 100,000, each with 20 waiting documents
//    of which 10 are marked.
// The ratio is printed and should stay under 3.
// XBASE_BENCH_SMALL=1 uses a tenth of the large size (CI).
#include "BenchSchema.h"
#include "BenchSupport.h"

#include <QString>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "taxdocs/etax/ETaxSender.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::small;
long smallDocs() { return 1000; }
long largeDocs() { return small() ? 10000 : 100000; }
const int kWaiting = 20;

const std::string& dir() { return benchsupport::dir("etax-bench"); }

std::string cp(const char* utf8) {
  const QByteArray b = xToCP949(QString::fromUtf8(utf8));
  return std::string(b.constData(), size_t(b.size()));
}

std::string pad(long v, int width) {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, '0') + s;
}

// `docs` documents, every one linked or issued except 20 spread over the
// table, half of them waiting to be registered and half to be updated;
// every other waiting one carries the mark "0042".
void createDocs(const std::string& folder, long docs) {
  std::filesystem::create_directories(folder);
  xbase::Table t;
  benchsupport::openNewTable(t, folder + "/KVTAX.DBF", "KVTAX");
  const std::string linked = cp("연동완료"), issued = cp("발행완료"), toRegister = cp("연동예정"),
                    toUpdate = cp("수정예정"), company = cp("한빛상사");
  const long every = docs / kWaiting;
  for (long i = 1; i <= docs; ++i) {
    const bool waiting = i % every == 0;
    const long w = i / every;
    t.appendBlank();
    t.replace("KVTAX01", "D" + pad(docs + 1 - i, 9));  // number order differs from record order
    t.replace("KVTAX02", "2026.02." + pad(1 + i % 28, 2));
    t.replace("KVTAX05", company);
    t.replace("KVTAX13", 10000);
    t.replace("KVTAX14", 1000);
    t.replace("KVTAX29", waiting ? (w % 2 ? toRegister : toUpdate) : (i % 3 ? linked : issued));
    if (waiting && w % 4 < 2) t.replace("KVTAX99", "0042");
    t.commit();
  }
}

xDataSet& docSet(long docs) {
  const std::string folder = dir() + "/d" + std::to_string(docs);
  return benchsupport::setBySize<xDataSet>(
      docs, folder, "KVTAX.DBF", [&] { createDocs(folder, docs); },
      [&](xDataSet& s) { OpenKVTAX(QString::fromStdString(folder), s, false); });
}

void BM_ETaxTargets(benchmark::State& state) {
  xDataSet& ds = docSet(state.range(0));
  const bool marked = state.range(1) != 0;
  TTaxBaroInputs in;
  in.Mark = QStringLiteral("0042");
  in.MarkCount = marked ? kWaiting / 2 : 0;
  xTableModel model;
  for (auto _ : state) {
    ETaxSender sender(ds, QString::fromStdString(dir()));
    sender.setInputs(in);
    const int n = sender.FilterBaroTargets();
    model.setTable(&ds.table());
    const int rows = model.rowCount();
    if (n != (marked ? kWaiting / 2 : kWaiting) || rows != n) state.SkipWithError("wrong targets");
    benchmark::DoNotOptimize(model.data(model.index(0, 0)));
  }
  model.setTable(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runBySize(
      argc, argv, dir(),
      [] {
        benchmark::RegisterBenchmark("BM_ETaxTargets", BM_ETaxTargets)
            ->Args({smallDocs(), 0})
            ->Args({largeDocs(), 0})
            ->Args({smallDocs(), 1})
            ->Args({largeDocs(), 1})
            ->Unit(benchmark::kMicrosecond);
      },
      [](const benchsupport::RatioReporter& reporter) {
        std::printf("\nE-tax target list, %ld documents / %ld documents, 20 waiting:\n", largeDocs(), smallDocs());
        const std::string large = std::to_string(largeDocs()), small = std::to_string(smallDocs());
        reporter.printBySize("all waiting documents (should stay under 3)", "BM_ETaxTargets", large + "/0",
                             small + "/0");
        reporter.printBySize("the marked ones (should stay under 3)", "BM_ETaxTargets", large + "/1", small + "/1");
      });
}
