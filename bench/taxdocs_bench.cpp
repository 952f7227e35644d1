// The quote list and the old-style issue history must not slow down with
// the size of their line tables.
//  - BM_QuoteListStep: stepping through 1,000 quotes, each step limiting the
//    line grid to the current quote's lines (a key range on KVGJS01), with
//    1,000 line rows and with 100,000.
//  - BM_HistoryFirstScreen: the history's first screen (30 rows, every
//    column, the partner's company looked up per line), over 1,000 lines of
//    50 partners and over 100,000 lines of 5,000 partners.
// The ratios are printed and should stay under 2.
// XBASE_BENCH_SMALL=1 uses a tenth of the large sizes (CI).
#include "BenchSchema.h"
#include "BenchSupport.h"

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "taxdocs/oldstyle/uSGList.h"
#include "taxdocs/quote/uKVGJMain.h"
#include "tables/xSchema.h"
#include "tables/xTableModel.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::pad;
using benchsupport::small;
const long kQuotes = 1000;
long smallLines() { return 1000; }
long largeLines() { return small() ? 10000 : 100000; }
long smallPartners() { return 50; }
long largePartners() { return small() ? 500 : 5000; }

const std::string& dir() { return benchsupport::dir("taxdocs-bench"); }

const char kLineChars[] = "123456789ABCDEFGHIJKLMNOPQRSTU";

std::unique_ptr<xbase::Table> create(const std::string& folder, const char* code) {
  auto t = std::make_unique<xbase::Table>();
  benchsupport::openNewTable(*t, folder + "/" + code + ".DBF", code);
  return t;
}

// 1,000 quotes with one line each; the other lines belong to quotes of
// numbers 100,000 and up, 30 each.
void createQuotes(const std::string& folder, long lines) {
  std::filesystem::create_directories(folder);
  const QByteArray name = xToCP949(QStringLiteral("견적품목"));
  {
    auto q = create(folder, "KVGJ");
    for (long i = 1; i <= kQuotes; ++i) {
      q->appendBlank();
      q->replace("KVGJ01", pad(i, 10));
      q->replace("KVGJ02", "2026.01." + pad(1 + i % 28, 2, '0'));
      q->replace("KVGJ07", 1000 * i);
      q->commit();
    }
  }
  auto l = create(folder, "KVGJS");
  for (long i = 0; i < lines; ++i) {
    const bool own = i < kQuotes;
    const long number = own ? i + 1 : 100000 + (i - kQuotes) / 30;
    l->appendBlank();
    l->replace("KVGJS01", pad(number, 10));
    l->replace("KVGJS02", std::string_view(name.constData(), size_t(name.size())));
    l->replace("KVGJS04", 5000);
    l->replace("KVGJS05", 2);
    l->replace("KVGJS06", 10000);
    l->replace("KVGJS07", std::string(1, own ? '1' : kLineChars[(i - kQuotes) % 30]));
    l->commit();
  }
}

void createHistory(const std::string& folder, long lines, long partners) {
  std::filesystem::create_directories(folder);
  const QByteArray company = xToCP949(QStringLiteral("거래처상사"));
  {
    auto p = create(folder, "EJDOC");
    for (long i = 1; i <= partners; ++i) {
      p->appendBlank();
      p->replace("EJDOC01", pad(i, 10));
      p->replace("EJDOC03", std::string_view(company.constData(), size_t(company.size())));
      p->replace("EJDOC04", "CEO");
      p->commit();
    }
  }
  auto l = create(folder, "EJDOCLST");
  for (long i = 0; i < lines; ++i) {
    l->appendBlank();
    l->replace("LST01", pad(1 + (i * 7919) % partners, 10));
    l->replace("LST02", pad(i / 3, 6, '0'));
    l->replace("LST10", "2026");
    l->replace("LST11", pad(1 + i % 12, 2, '0'));
    l->replace("LST12", pad(1 + i % 28, 2, '0'));
    l->replace("LST15", 11000);
    l->replace("LST16", 2);
    l->replace("LST17", 22000);
    l->replace("LST18", 10);
    l->replace("LST19", 2200);
    l->commit();
  }
}

// The quotes (head) and their lines.
benchsupport::HeadAndLines& quoteSet(long lines) {
  return benchsupport::headAndLinesBySize(
      dir() + "/q", lines, "KVGJS.DBF", [lines](const std::string& folder) { createQuotes(folder, lines); }, OpenKVGJ,
      OpenKVGJS);
}

void BM_QuoteListStep(benchmark::State& state) {
  benchsupport::HeadAndLines& s = quoteSet(state.range(0));
  xTableModel model;
  for (auto _ : state) {
    long shown = 0;
    xbase::Table& q = s.head.table();
    for (q.goTop(); !q.eof(); q.skip(1)) {
      xScopeQuoteLines(s.lines, s.head.fieldText(QStringLiteral("KVGJ01")));
      model.setTable(&s.lines.table(), xQuoteLineColumns());
      shown += model.rowCount();
      benchmark::DoNotOptimize(model.data(model.index(0, 4)));
    }
    if (shown != kQuotes) state.SkipWithError("a quote's line was not shown");
  }
  model.setTable(nullptr);
}

// The partners (head, in the order of their numbers) and the history lines.
benchsupport::HeadAndLines& historySet(long lines, long partners) {
  benchsupport::HeadAndLines& s = benchsupport::headAndLinesBySize(
      dir() + "/h", lines, "EJDOCLST.DBF",
      [lines, partners](const std::string& folder) { createHistory(folder, lines, partners); }, OpenEJDOC,
      OpenEJDOCLST);
  s.head.setOrderByName(QStringLiteral("EJDOC01"));
  return s;
}

void BM_HistoryFirstScreen(benchmark::State& state) {
  benchsupport::HeadAndLines& s = historySet(state.range(0), state.range(1));
  xTableModel model;
  for (auto _ : state) {
    s.lines.table().goBottom();
    model.setTable(&s.lines.table(), xSGListColumns(s.head));
    benchsupport::expectShown(state, benchsupport::filledCells(model, 30));
  }
  model.setTable(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runBySize(
      argc, argv, dir(),
      [] {
        benchsupport::registerBySize("BM_QuoteListStep", BM_QuoteListStep, smallLines(), largeLines(),
                                     benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_HistoryFirstScreen", BM_HistoryFirstScreen)
            ->Args({smallLines(), smallPartners()})
            ->Args({largeLines(), largePartners()})
            ->Unit(benchmark::kMicrosecond);
      },
      [](const benchsupport::RatioReporter& reporter) {
        std::printf("\nQuote list, %ld line rows / %ld line rows:\n", largeLines(), smallLines());
        reporter.printBySize("stepping through 1,000 quotes (should stay under 2)", "BM_QuoteListStep", largeLines(),
                             smallLines());
        std::printf("\nIssue history, %ld lines of %ld partners / %ld lines of %ld partners:\n", largeLines(),
                    largePartners(), smallLines(), smallPartners());
        reporter.printBySize("first screen with the partners looked up (should stay under 2)", "BM_HistoryFirstScreen",
                             std::to_string(largeLines()) + "/" + std::to_string(largePartners()),
                             std::to_string(smallLines()) + "/" + std::to_string(smallPartners()));
      });
}
