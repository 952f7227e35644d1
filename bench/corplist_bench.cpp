// The corporate ledger list's heavy work:
//  - the memo search over 20,000 memo files of 1-4 KB, beside reading the
//    same files once (aim: within 3);
//  - one renumbering with 1,000,000 KVLST rows and 100,000 KVMODEL rows in
//    the data root (aim: under half a second per change).
// XBASE_BENCH_SMALL=1 uses 200 files and 10,000 / 1,000 rows (CI).
#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "corporate/MemoScan.h"
#include "tables/uLibKV.h"
#include "tables/uLibProcChange.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

using benchsupport::small;
long files() { return small() ? 200 : 20000; }
long lstRows() { return small() ? 10000 : 1000000; }
long modelRows() { return small() ? 1000 : 100000; }
const std::string& dir() { return benchsupport::dir("corplist-bench"); }
QString root() { return QString::fromStdString(dir()); }

QString number(long n) { return xPadLeft(QString::number(n), 10); }

// An existing table is left as it stands, so its rows are written once and later calls return at
// once. Otherwise each row is appended blank, handed to fill with its number counted from 0, and
// committed by itself.
void appendRows(const char* table, const char* schema, long count,
                const std::function<void(xbase::Table&, long)>& fill) {
  const std::string path = dir() + "/" + table;
  if (std::filesystem::exists(path)) return;
  xDataSet ds;
  xCreateTable(ds, QString::fromStdString(path), schema);
  xbase::Table t;
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(path, o);
  t.setCommitLevel(xbase::CommitLevel::Normal);
  for (long i = 0; i < count; ++i) {
    t.appendBlank();
    fill(t, i);
    t.commit();
  }
  t.close();
}

// The MEMO folder stands for the whole set: once it exists, neither KVC.DBF nor the text files are
// made again. Row i gets company number i + 1 and its memo is named with the same number, so row 0
// goes with KVC-1.TXT.
void createMemos() {
  const QString memoDir = root() + "/MEMO";
  if (QDir(memoDir).exists()) return;
  QDir().mkpath(memoDir);
  appendRows("KVC.DBF", "KVC", files(), [](xbase::Table& t, long i) {
    t.replace("KVM05", xToCP949(number(i + 1)).toStdString());
    t.replace("KVM01", xToCP949(QStringLiteral("업체%1").arg(i + 1)).toStdString());
  });
  const QByteArray line =
      xToCP949(QStringLiteral("거래처 방문 일정과 납품 조건을 협의하였음. 다음 달 재계약 예정.\r\n"));
  const QByteArray word = xToCP949(QStringLiteral("단가인상\r\n"));
  for (long i = 0; i < files(); ++i) {
    QFile f(memoDir + QStringLiteral("/KVC-%1.TXT").arg(i + 1));
    f.open(QIODevice::WriteOnly);
    // Sizes go round 1, 2, 3 and 4 KB. Whole lines are added until the size is reached, so a body
    // runs over by less than one line and no two-byte character is cut.
    const int kb = 1 + int(i % 4);
    QByteArray body;
    while (body.size() < kb * 1024) body += line;
    // The repeated line holds 납품 in every file, while 단가인상 is added only for i = 0, 7, 14 and so
    // on: 29 of 200 files, or 2,858 of 20,000. The search thus has one common and one rare word.
    if (i % 7 == 0) body += word;
    f.write(body);
  }
}

// Stays -1 until the first pass of BM_MemoScan sets it; main prints it after the runs.
long hits = -1;

void BM_MemoScan(benchmark::State& state) {
  createMemos();
  TMemoScan scan;
  scan.DataRoot = root();
  scan.Spec.opener = [](const QString& f, xDataSet& ds, bool full, bool r) { OpenKVC(f, ds, full, r); };
  scan.Spec.nameField = "KVM01";
  for (auto _ : state) {
    const long n = long(scan.Scan(QStringLiteral("납품,단가인상")).size());
    if (hits < 0) hits = n;
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * files());
}

// Takes its paths from TMemoScan::Files() with the same data root as the search, so that both work
// on one set of files. The call is inside the timed loop, and each file is read whole.
void BM_ReadFilesOnce(benchmark::State& state) {
  createMemos();
  TMemoScan scan;
  scan.DataRoot = root();
  for (auto _ : state) {
    qint64 bytes = 0;
    for (const QString& path : scan.Files()) {
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      bytes += f.readAll().size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * files());
}

void createLedger() {
  // Company numbers go round 1 to 50,000, so 1,000,000 rows give each company 20 ledger rows;
  // company 7 owns rows 6, 50,006 and so on. With 10,000 rows it owns one. The key is the padded
  // number followed by C.
  appendRows("KVLST.DBF", "KVLST", lstRows(), [](xbase::Table& t, long i) {
    t.replace("KVLST01", xToCP949(number(i % 50000 + 1) + "C").toStdString());
  });
  // The same cycle without the C: company 7 has two rows among 100,000 and one among 1,000.
  appendRows("KVMODEL.DBF", "KVMODEL", modelRows(),
             [](xbase::Table& t, long i) { t.replace("KVMODEL07", xToCP949(number(i % 50000 + 1)).toStdString()); });
}

void BM_Renumber(benchmark::State& state) {
  createLedger();
  xCorpRenumbering carry(root());  // opened once, as for a run
  long n = 0;
  for (auto _ : state) {
    // Company 7 moves to a fresh number and back, each a change.
    const QString from = number(7), to = number(900000 + n++);
    carry(from, to);
    carry(to, from);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Done before the benchmarks run; the final 1 replaces a value already in the environment.
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  benchmark::RegisterBenchmark("BM_MemoScan", BM_MemoScan)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ReadFilesOnce", BM_ReadFilesOnce)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Renumber", BM_Renumber)->Unit(benchmark::kMillisecond);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nMemo files: %ld, hits: %ld\n", files(), hits);
  std::printf("Memo search / reading the files once (aim: within 3):\n");
  reporter.printRatio("memo search over " + std::to_string(files()) + " files", "BM_MemoScan", "BM_ReadFilesOnce");
  auto r = reporter.perItem.find("BM_Renumber");
  if (r != reporter.perItem.end())
    std::printf("Renumbering with %ld KVLST and %ld KVMODEL rows: %.1f ms per change (aim: under 500)\n", lstRows(),
                modelRows(), r->second / 2);
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
