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

// An import run once an iteration, every question answered yes; `done`
// tells whether its report is the whole of the lines.
template <class Import, class Done>
void importRuns(benchmark::State& state, Import import, Done done) {
  prepare();
  YesToAll yes;
  xSetMessageHandler(&yes);
  for (auto _ : state) {
    const xImportReport r = import();
    if (!r.done || !done(r)) state.SkipWithError("import failed");
  }
  xSetMessageHandler(nullptr);
}

// The fields of the plain appends filled straight from a column of the line.
struct FieldColumn {
  QString field;
  int column;
};
const FieldColumn kMatchingColumns[] = {
    {QStringLiteral("SIDO"), 1},  {QStringLiteral("GUGUN"), 2},  {QStringLiteral("DONG"), 3},
    {QStringLiteral("SAN"), 5},   {QStringLiteral("GBON"), 6},   {QStringLiteral("GBU"), 7},
    {QStringLiteral("DNAME"), 9}, {QStringLiteral("SUB"), 10},   {QStringLiteral("KBON"), 11},
    {QStringLiteral("KBU"), 12},  {QStringLiteral("KNAME"), 13}, {QStringLiteral("ZIPCODE"), 19}};
const FieldColumn kPostalColumns[] = {{QStringLiteral("SIDO"), 2},  {QStringLiteral("GUGUN"), 3},
                                      {QStringLiteral("DCODE"), 5}, {QStringLiteral("DNAME"), 6},
                                      {QStringLiteral("DR"), 10},   {QStringLiteral("BNAME"), 12}};

// The same rows appended by hand into the ZIPCODE folder's `table`: zap,
// then, opened by `open`, append, fill (`fill(ds, i)`) and commit row by row.
template <class Open, class Fill>
void plainAppend(benchmark::State& state, const char* table, Open open, Fill fill) {
  prepare();
  for (auto _ : state) {
    {
      xDataSet ex;
      ex.setDatabaseName(home() + "/ZIPCODE");
      ex.setTableName(table);
      ex.setExclusive(true);
      ex.open();
      ex.table().zap();
    }
    xDataSet ds;
    open(ds);
    for (long i = 0; i < lines(); ++i) {
      ds.table().appendBlank();
      fill(ds, i);
      ds.table().commit();
      ds.table().unlockRecord(ds.table().recNo());
    }
  }
}

void BM_MatchingImport(benchmark::State& state) {
  importRuns(
      state, [] { return TxMatchingImport().Run(sources()); },
      [](const xImportReport& r) { return r.appended == lines(); });
}

void BM_MatchingPlainAppend(benchmark::State& state) {
  plainAppend(
      state, "ZIPSW.DBF",
      [](xDataSet& ds) {
        ds.setTableName("ZIPSW.DBF");
        OpenZipArea(home(), ds, false);
      },
      [](xDataSet& ds, long i) {
        const QStringList f = matchingLine(i).split('|');
        for (const auto& [field, column] : kMatchingColumns) ds.setFieldText(field, f[column]);
        ds.setFieldText(QStringLiteral("ETC"), f[2] + " " + f[3] + " " + f[6] + " " + f[7]);
      });
}

void BM_PostalImport(benchmark::State& state) {
  importRuns(
      state, [] { return TxPostalImport().Run(sources()); },
      [](const xImportReport& r) { return r.appended + r.duplicates == lines(); });
}

void BM_PostalPlainAppend(benchmark::State& state) {
  plainAppend(
      state, "ZIPCODE.DBF", [](xDataSet& ds) { OpenZipCode(home(), ds, false); },
      [](xDataSet& ds, long i) {
        const QStringList f = postalLine(i).split('|');
        ds.setFieldText(QStringLiteral("ZIPCODE"), f[0].left(3) + "-" + f[0].mid(3, 3));
        for (const auto& [field, column] : kPostalColumns) ds.setFieldText(field, f[column]);
        ds.setFieldText(QStringLiteral("DDD"), "02 ");
        ds.setFieldText(QStringLiteral("ETC"), f[3] + " " + f[6] + " (" + f[12] + ")");
      });
}

BENCHMARK(BM_MatchingImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MatchingPlainAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostalImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostalPlainAppend)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runReported(
      argc, argv, dir(), [] {},
      [](const benchsupport::RatioReporter& reporter) {
        reporter.printHeading();
        const std::string n = std::to_string(lines());
        std::printf("(here: import / plain engine append of the same rows; aim: within 2x)\n");
        reporter.printRatio("matching import, " + n + " lines", "BM_MatchingImport", "BM_MatchingPlainAppend");
        reporter.printRatio("postal import, " + n + " lines", "BM_PostalImport", "BM_PostalPlainAppend");
      });
}
