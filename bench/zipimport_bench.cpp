// The two imports of the postal tables beside a plain engine append of the
// same rows into the same indexed table (opened by the same opener):
//  - 200,000 matching lines into ZIPSW.DBF (tag ETC);
//  - 200,000 postal lines into ZIPCODE.DBF (tags ZIPCODE and ETC; every line
//    is first sought as a duplicate).
// Prints the ratios (import time / plain append time); the aim is within 2x.
// XBASE_BENCH_SMALL=1 uses 2,000 lines (CI). Files go to XBASE_BENCH_DIR
// (default: a fresh folder in /tmp, removed at the end); it is the program
// folder of the run.
#include "BenchSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <string>
#include <vector>

#include "address/uZipMain.h"
#include "tables/uLibKV.h"
#include "tables/xFirstStart.h"
#include "text/xCodePage.h"
#include "widgets/xMessageSeam.h"

namespace {

using benchsupport::small;
long lines() { return small() ? 2000 : 200000; }

const std::string& dir() { return benchsupport::dir("zipimport-bench"); }
QString home() { return QString::fromStdString(dir()); }
QString sources() { return home() + "/src"; }

class YesToAll : public TxMessageHandler {
 public:
  void message(const QString&) override {}
  bool messageYN(const QString&) override { return true; }
};

const char* const kDistricts[] = {"강남구", "강동구", "강북구",   "강서구", "관악구", "광진구",   "구로구", "금천구",
                                  "노원구", "도봉구", "동대문구", "동작구", "마포구", "서대문구", "서초구", "성동구"};
const char* const kDongs[] = {"역삼1동", "삼성2동", "대치동", "신사동", "논현1동", "청담동", "개포4동", "도곡동"};
const char* const kRoads[] = {"테헤란로", "역삼로", "논현로", "도산대로", "삼성로", "봉은사로", "선릉로", "언주로"};

QString matchingLine(long i) {
  return QStringLiteral("1|서울특별시|%1|%2||0|%3|%4|x|%5%6길|0|%7|0|빌딩%8|15|16|17|18|19|%9")
      .arg(QString::fromUtf8(kDistricts[i % 16]), QString::fromUtf8(kDongs[(i / 16) % 8]))
      .arg(1 + i / 128)
      .arg(i % 7)
      .arg(QString::fromUtf8(kRoads[(i / 3) % 8]))
      .arg(1 + i % 90)
      .arg(1 + i % 400)
      .arg(i % 50)
      .arg(135000 + i % 900);
}

QString postalLine(long i) {
  return QStringLiteral("%1|x|서울특별시|%2||%3|%4%5길||||%6||%7")
      .arg(100000 + i % 900000)
      .arg(QString::fromUtf8(kDistricts[i % 16]))
      .arg(116800000000LL + i)
      .arg(QString::fromUtf8(kRoads[(i / 16) % 8]))
      .arg(1 + i / 128)
      .arg(i % 5 == 0 ? QStringLiteral("배달처%1").arg(i) : QString())
      .arg(QString::fromUtf8(kDongs[(i / 7) % 8]));
}

void writeFile(const QString& name, long count, QString (*line)(long)) {
  QByteArray bytes;
  for (long i = 0; i < count; ++i) bytes += xToCP949(line(i)) + "\r\n";
  QFile f(sources() + "/" + name);
  if (!f.open(QIODevice::WriteOnly)) std::abort();
  f.write(bytes);
}

void prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  QDir().mkpath(sources());
  xLayOutDataRoot(home());
  const auto matching = TxMatchingImport::Sources();
  for (int i = 0; i < matching.size(); ++i) writeFile(matching[i].file, i == 0 ? lines() : 0, matchingLine);
  const QStringList postal = TxPostalImport::FileNames();
  for (int i = 0; i < postal.size(); ++i) writeFile(postal[i], i == 0 ? lines() : 0, postalLine);
}

void BM_MatchingImport(benchmark::State& state) {
  prepare();
  YesToAll yes;
  xSetMessageHandler(&yes);
  for (auto _ : state) {
    const xImportReport r = TxMatchingImport().Run(sources());
    if (!r.done || r.appended != lines()) state.SkipWithError("import failed");
  }
  xSetMessageHandler(nullptr);
}

// The same rows appended by hand: zap, then append and commit row by row.
void BM_MatchingPlainAppend(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    {
      xDataSet ex;
      ex.setDatabaseName(home() + "/ZIPCODE");
      ex.setTableName("ZIPSW.DBF");
      ex.setExclusive(true);
      ex.open();
      ex.table().zap();
    }
    xDataSet ds;
    ds.setTableName("ZIPSW.DBF");
    OpenZipArea(home(), ds, false);
    for (long i = 0; i < lines(); ++i) {
      const QStringList f = matchingLine(i).split('|');
      ds.table().appendBlank();
      ds.setFieldText(QStringLiteral("SIDO"), f[1]);
      ds.setFieldText(QStringLiteral("GUGUN"), f[2]);
      ds.setFieldText(QStringLiteral("DONG"), f[3]);
      ds.setFieldText(QStringLiteral("SAN"), f[5]);
      ds.setFieldText(QStringLiteral("GBON"), f[6]);
      ds.setFieldText(QStringLiteral("GBU"), f[7]);
      ds.setFieldText(QStringLiteral("DNAME"), f[9]);
      ds.setFieldText(QStringLiteral("SUB"), f[10]);
      ds.setFieldText(QStringLiteral("KBON"), f[11]);
      ds.setFieldText(QStringLiteral("KBU"), f[12]);
      ds.setFieldText(QStringLiteral("KNAME"), f[13]);
      ds.setFieldText(QStringLiteral("ZIPCODE"), f[19]);
      ds.setFieldText(QStringLiteral("ETC"), f[2] + " " + f[3] + " " + f[6] + " " + f[7]);
      ds.table().commit();
      ds.table().unlockRecord(ds.table().recNo());
    }
  }
}

void BM_PostalImport(benchmark::State& state) {
  prepare();
  YesToAll yes;
  xSetMessageHandler(&yes);
  for (auto _ : state) {
    const xImportReport r = TxPostalImport().Run(sources());
    if (!r.done || r.appended + r.duplicates != lines()) state.SkipWithError("import failed");
  }
  xSetMessageHandler(nullptr);
}

void BM_PostalPlainAppend(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    {
      xDataSet ex;
      ex.setDatabaseName(home() + "/ZIPCODE");
      ex.setTableName("ZIPCODE.DBF");
      ex.setExclusive(true);
      ex.open();
      ex.table().zap();
    }
    xDataSet ds;
    OpenZipCode(home(), ds, false);
    for (long i = 0; i < lines(); ++i) {
      const QStringList f = postalLine(i).split('|');
      ds.table().appendBlank();
      ds.setFieldText(QStringLiteral("ZIPCODE"), f[0].left(3) + "-" + f[0].mid(3, 3));
      ds.setFieldText(QStringLiteral("SIDO"), f[2]);
      ds.setFieldText(QStringLiteral("GUGUN"), f[3]);
      ds.setFieldText(QStringLiteral("DCODE"), f[5]);
      ds.setFieldText(QStringLiteral("DNAME"), f[6]);
      ds.setFieldText(QStringLiteral("DR"), f[10]);
      ds.setFieldText(QStringLiteral("BNAME"), f[12]);
      ds.setFieldText(QStringLiteral("DDD"), "02 ");
      ds.setFieldText(QStringLiteral("ETC"), f[3] + " " + f[6] + " (" + f[12] + ")");
      ds.table().commit();
      ds.table().unlockRecord(ds.table().recNo());
    }
  }
}

BENCHMARK(BM_MatchingImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MatchingPlainAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostalImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostalPlainAppend)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printHeading();
  const std::string n = std::to_string(lines());
  std::printf("(here: import / plain engine append of the same rows; aim: within 2x)\n");
  reporter.printRatio("matching import, " + n + " lines", "BM_MatchingImport", "BM_MatchingPlainAppend");
  reporter.printRatio("postal import, " + n + " lines", "BM_PostalImport", "BM_PostalPlainAppend");
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
