// The Excel export over a table of 65,530 rows of 10 character fields
// (Korean and Latin text, the most a sheet takes from a table): the rows
// converted from the table and written as an .XLS workbook, beside the same
// cells written as a CP949 CSV file in the same run. Prints the ratio of
// the two (aim: the .XLS within 3x of the CSV). The .XLS is flushed to disk
// before it takes its name (the CSV is not); the conversion alone, the
// workbook stream alone and the writer alone are timed beside them.
// XBASE_BENCH_SMALL=1 uses 2,000 rows (CI). Files go to XBASE_BENCH_DIR
// (default: a fresh folder in /tmp, removed at the end).
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "excel/uDBF2Excel.h"
#include "excel/xXlsWriter.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::small;
long rows() { return small() ? 2000 : 65530; }
constexpr int kColumns = 10;

const std::string& benchDir() { return benchsupport::dir("excel-bench"); }

const std::string& tablePath() {
  static std::string path = [] {
    const std::string p = benchDir() + "/XLSBENCH" + std::to_string(rows()) + ".DBF";
    if (!std::filesystem::exists(p)) {
      std::vector<xbase::Field> fields;
      for (int c = 0; c < kColumns; ++c) fields.push_back({"F" + std::to_string(c), 'C', 20, 0, 0});
      xbase::Table::create(p, fields);
      xbase::Table t;
      xbase::OpenOptions o;
      o.exclusive = true;
      t.open(p, o);
      t.setCommitLevel(xbase::CommitLevel::Normal);
      for (long i = 1; i <= rows(); ++i) {
        t.appendBlank();
        for (int c = 0; c < kColumns; ++c) {
          const QString v =
              c % 2 ? QStringLiteral("고객%1 똠햏").arg(i * kColumns + c) : QStringLiteral("item-%1").arg(i % 977 + c);
          const QByteArray b = xToCP949(v);
          t.replace(c, std::string_view(b.constData(), size_t(b.size())));
        }
        t.commit();
      }
      t.close();
    }
    return p;
  }();
  return path;
}

// The export's conversion of every row of the table.
TxXlsRows convert(xbase::Table& t) {
  TxDBF2Excel e;
  e.SourceKind = "DBF";
  e.SourceTable = &t;
  for (int c = 0; c < kColumns; ++c)
    e.FieldList << TxExcelField{QStringLiteral("F%1").arg(c), QStringLiteral("제목%1").arg(c)};
  e.Prepare();
  TxXlsRows out;
  e.Convert(e.ChooseColumns({}), e.DataRows(), out);
  return out;
}

// The conversion alone (shared by both files).
void BM_ConvertOnly(benchmark::State& state) {
  xbase::Table t;
  t.open(tablePath());
  for (auto _ : state) benchmark::DoNotOptimize(convert(t));
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond);

// The writers alone, on rows converted once.
const TxXlsRows& converted() {
  static TxXlsRows rows = [] {
    xbase::Table t;
    t.open(tablePath());
    return convert(t);
  }();
  return rows;
}

void BM_XlsStreamOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(xXlsWorkbookStream(converted()));
}
BENCHMARK(BM_XlsStreamOnly)->Unit(benchmark::kMillisecond);

void BM_XlsWriteOnly(benchmark::State& state) {
  const QString out = QString::fromStdString(benchDir() + "/ONLY.XLS");
  for (auto _ : state) {
    TxXlsWriter w;
    w.Write(out, converted());
  }
}
BENCHMARK(BM_XlsWriteOnly)->Unit(benchmark::kMillisecond);

void BM_TableToXls(benchmark::State& state) {
  xbase::Table t;
  t.open(tablePath());
  const QString out = QString::fromStdString(benchDir() + "/OUT.XLS");
  for (auto _ : state) {
    const TxXlsRows sheet = convert(t);
    TxXlsWriter w;
    if (!w.Write(out, sheet)) state.SkipWithError("write failed");
  }
  state.counters["bytes"] = double(QFile(out).size());
}
BENCHMARK(BM_TableToXls)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_TableToCsv(benchmark::State& state) {
  xbase::Table t;
  t.open(tablePath());
  const QString out = QString::fromStdString(benchDir() + "/OUT.CSV");
  for (auto _ : state) {
    const TxXlsRows sheet = convert(t);
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("open failed");
    QByteArray buf;
    for (const QStringList& row : sheet) {
      for (int c = 0; c < row.size(); ++c) {
        if (c) buf += ',';
        QString cell = row[c];
        buf += '"' + xToCP949(cell.replace(QLatin1Char('"'), QLatin1String("\"\""))) + '"';
      }
      buf += "\r\n";
      if (buf.size() > (1 << 20)) {
        f.write(buf);
        buf.clear();
      }
    }
    f.write(buf);
  }
  state.counters["bytes"] = double(QFile(out).size());
}
BENCHMARK(BM_TableToCsv)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tablePath();  // build the table before any timing
  converted();
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n.XLS / CP949 CSV, %ld rows x %d cells from the table (aim: within 3):\n", rows(), kColumns);
  reporter.printRatio("table to file (medians of 5 runs)", "BM_TableToXls/repeats:5_median",
                      "BM_TableToCsv/repeats:5_median");
  benchmark::Shutdown();
  benchsupport::removeDir(benchDir());
  return 0;
}
