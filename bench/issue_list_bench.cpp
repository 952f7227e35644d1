// The period issue list of tax documents (TKVPrt51) to a text file for a
// one-day range must not slow down with the size of KVTAX.DBF: the same day
// of 500 documents is listed from a table of 1,000 documents and from one
// of 100,000, in the list's issue-date order and in its number order. The
// time per 1,000 printed lines and the ratios are printed; the ratios
// should stay under 5.
// XBASE_BENCH_SMALL=1 uses 20,000 documents for the large table (CI).
#include "BenchSupport.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "platform/xbase/Table.h"
#include "taxdocs/lists/uKVPrt51.h"
#include "print/xPageSetupSeam.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "widgets/xMessageSeam.h"
#include "testsupport/TestPaths.h"

namespace {

using benchsupport::small;
const long kPerDay = 500;
const long kSmallDocs = 1000;
long largeDocs() { return small() ? 20000 : 100000; }
// Tag numbers of OpenKVTAX: 1 KVTAX01, 2 KVTAX02.
const int kByNumber = 1;
const int kByDate = 2;

const std::string& dir() { return benchsupport::dir("issue-list-bench"); }

std::string pad(long v, int width, char fill = ' ') {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, fill) + s;
}

// The date of document d: kPerDay documents a day from 2020.01.01 on.
QString dateOf(long d) { return QDate(2020, 1, 1).addDays(d / kPerDay).toString("yyyy.MM.dd"); }

// A data root of `docs` documents, made through the engine once.
QString dataRoot(long docs) {
  const QString folder = QString::fromStdString(dir() + "/d" + std::to_string(docs));
  if (!QFile::exists(folder + "/KVTAX.DBF")) {
    std::filesystem::create_directories(folder.toStdString());
    xDataSet ds;
    xCreateTable(ds, folder + "/KVTAX.DBF", "KVTAX");
    OpenKVTAX(folder, ds, false);
    xbase::Table& t = ds.table();
    const QByteArray company = xToCP949(QStringLiteral("가나다상회"));
    for (long d = 0; d < docs; ++d) {
      t.appendBlank();
      t.replace("KVTAX01", ("1000-" + pad(d, 5, '0')).c_str());
      t.replace("KVTAX02", dateOf(d).toStdString());
      t.replace("KVTAX03", pad(d % 300, 10));
      t.replace("KVTAX04", "123-45-67890");
      t.replace("KVTAX05", std::string_view(company.constData(), size_t(company.size())));
      t.replace("KVTAX13", double(10000 + d));
      t.replace("KVTAX14", double(1000 + d / 10));
      t.replace("KVTAX15", double(11000 + d + d / 10));
      t.commit();
      t.unlockRecord(t.recNo());
    }
    ds.close();
    QDir().mkpath(folder + "/sys");
    QFile::copy(QString(TEMPLATES_DIR) + "/KVPRT#51.txt", folder + "/sys/KVPRT#51.txt");
  }
  return folder;
}

// The lines of the last list written (the same for every run: one day).
long& printedLines() {
  static long n = 0;
  return n;
}

void useRoot(const QString& root) {
  QDir().mkpath(xProgramFolder() + "/LOG");
  xIniFile ini(xLogFile("KVUSER.INI"));
  ini.setValue("SERVER", "ServerName", root);
  ini.save();
}

void BM_PeriodList(benchmark::State& state) {
  const long docs = state.range(0);
  const int order = int(state.range(1));
  useRoot(dataRoot(docs));
  // The middle day of the table.
  const QString day = dateOf(docs / 2);
  const QString out = QString::fromStdString(dir()) + "/list.txt";
  long lines = 0;
  for (auto _ : state) {
    TxPageSetupChoice c;
    c.mode = "TXT";
    c.textFile = out;
    xPushPageSetupChoice(c);
    TKVPrt51 list;
    list.Filter = xbase::Condition::equals("KVTAX02", day.toStdString());
    list.IndexOrder = order;
    list.PrintTaxListByPeriod(QStringLiteral("기간별 세금계산서 발행내역"));
    state.PauseTiming();
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    lines = f.readAll().count("\r\n");
    state.ResumeTiming();
  }
  if (lines < kPerDay) state.SkipWithError("the day's documents were not listed");
  state.counters["lines"] = double(lines);
  printedLines() = lines;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  struct Quiet : TxMessageHandler {
    void message(const QString&) override {}
    bool messageYN(const QString&) override { return true; }
  } quiet;
  xSetMessageHandler(&quiet);
  for (int order : {kByDate, kByNumber})
    benchmark::RegisterBenchmark("BM_PeriodList", BM_PeriodList)
        ->Args({kSmallDocs, order})
        ->Args({largeDocs(), order})
        ->Unit(benchmark::kMillisecond);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string large = std::to_string(largeDocs()), smallN = std::to_string(kSmallDocs);
  std::printf("\nPeriod list of one day (%ld documents), %s documents / %s documents:\n", kPerDay, large.c_str(),
              smallN.c_str());
  for (int order : {kByDate, kByNumber}) {
    const std::string o = std::to_string(order);
    for (const std::string& n : {smallN, large}) {
      const auto t = reporter.perItem.find("BM_PeriodList/" + n + "/" + o);
      if (t != reporter.perItem.end() && printedLines() > 0)
        std::printf("  %-58s %6.2f ms\n",
                    ((order == kByDate ? "per 1,000 lines, issue-date order, " : "per 1,000 lines, number order, ") +
                     n + " documents")
                        .c_str(),
                    t->second * 1000.0 / double(printedLines()));
    }
    reporter.printRatio(
        order == kByDate ? "issue-date order (should stay under 5)" : "number order (should stay under 5)",
        "BM_PeriodList/" + large + "/" + o, "BM_PeriodList/" + smallN + "/" + o);
  }
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
