// The Excel import's load: a sheet of 65,535 rows x 20 cells (Korean and
// Latin text, whole and decimal numbers) read by TxXlsReader into the
// import grid's model, beside FreeXL's own read of the same cells (open,
// first sheet, every cell's value) in the same run. Prints the ratio (aim:
// within 2x). The heap is tuned as OrderDesk tunes it at its start
// (settings/xHeap.h). XBASE_BENCH_SMALL=1 uses 2,000 rows (CI). Files go to
// XBASE_BENCH_DIR (default: a fresh folder in /tmp, removed at the end).
#include "BenchSupport.h"

#include <freexl.h>

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <filesystem>
#include <string>

#include "excel/uDBF2Excel.h"
#include "excel/xXlsReader.h"
#include "excel/xXlsWriter.h"
#include "settings/xHeap.h"

namespace {

using benchsupport::small;
long rows() { return small() ? 2000 : 65535; }
constexpr int kColumns = 20;

const std::string& benchDir() { return benchsupport::dir("excel-import-bench"); }

// The workbook, written once by our writer: text cells (numbers go in as
// text too, as the writer stores every cell as a string).
const QString& sheetPath() {
  static QString path = [] {
    const QString p = QString::fromStdString(benchDir() + "/IMPORT" + std::to_string(rows()) + ".XLS");
    if (!QFile::exists(p)) {
      TxXlsRows sheet;
      sheet.reserve(int(rows()));
      for (long r = 0; r < rows(); ++r) {
        QStringList row;
        for (int c = 0; c < kColumns; ++c) {
          switch (c % 4) {
            case 0:
              row << QStringLiteral("고객%1 똠햏").arg(r * kColumns + c);
              break;
            case 1:
              row << QStringLiteral("item-%1").arg(r % 977 + c);
              break;
            case 2:
              row << QString::number(r * 10 + c);
              break;
            default:
              row << QString::number(double(r) / 8 + c);
          }
        }
        sheet << row;
      }
      TxXlsWriter w;
      if (!w.Write(p, sheet)) std::abort();
    }
    return p;
  }();
  return path;
}

// The import grid's load: the reader, then the grid model.
void BM_ReaderIntoGrid(benchmark::State& state) {
  for (auto _ : state) {
    TxXlsRows sheet;
    TxXlsReader reader;
    if (!reader.Read(sheetPath(), sheet)) state.SkipWithError("read failed");
    TxExcelGridModel model;
    model.setRows(std::move(sheet));
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_ReaderIntoGrid)->Unit(benchmark::kMillisecond)->Repetitions(5);

// FreeXL alone: open, the first sheet, every cell's value touched.
void BM_FreeXLCells(benchmark::State& state) {
  const QByteArray name = QFile::encodeName(sheetPath());
  for (auto _ : state) {
    const void* h = nullptr;
    if (freexl_open(name.constData(), &h) != FREEXL_OK) state.SkipWithError("open failed");
    freexl_select_active_worksheet(h, 0);
    unsigned int nrows = 0;
    unsigned short ncols = 0;
    freexl_worksheet_dimensions(h, &nrows, &ncols);
    size_t bytes = 0;
    for (unsigned int r = 0; r < nrows; ++r)
      for (unsigned short c = 0; c < ncols; ++c) {
        FreeXL_CellValue v;
        freexl_get_cell_value(h, r, c, &v);
        if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT) bytes += std::strlen(v.value.text_value);
      }
    benchmark::DoNotOptimize(bytes);
    freexl_close(h);
  }
}
BENCHMARK(BM_FreeXLCells)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  xTuneHeapForLargeLoads();  // as OrderDesk does at its start
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  sheetPath();  // write the workbook before any timing
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nImport grid load / FreeXL's own read, %ld rows x %d cells (aim: within 2):\n", rows(), kColumns);
  reporter.printRatio("workbook to grid (medians of 5 runs)", "BM_ReaderIntoGrid/repeats:5_median",
                      "BM_FreeXLCells/repeats:5_median");
  benchmark::Shutdown();
  benchsupport::removeDir(benchDir());
  return 0;
}
