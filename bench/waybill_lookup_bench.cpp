// The destination look-ups of a waybill over code tables of 200,000 rows:
//  - HD (KVSONGHD.DBF) by a postcode that matches, and by an address that
//    only the word query finds (the postcode matches nothing);
//  - CJ (KVSONGCJ.DBF) by the address words;
//  - each beside a plain memmem scan of the same .DBF bytes (read from the
//    file in every iteration) for the same text, in the same run.
// A look-up opens and closes its table every time, as the entry form does.
// Prints look-up / plain scan (aim: 4 or less).
// XBASE_BENCH_SMALL=1 uses 2,000 rows (CI).
#include "BenchSupport.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tables/uLibKV.h"
#include "text/xCodePage.h"
#include "waybills/uKVSongCodes.h"

namespace {

using benchsupport::small;
long rows() { return small() ? 2000 : 200000; }

std::string cp(const QString& s) {
  const QByteArray b = xToCP949(s);
  return std::string(b.constData(), size_t(b.size()));
}

std::string pad(long v, int width) {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, '0') + s;
}

const QString kDistricts[] = {QStringLiteral("강남구"), QStringLiteral("서초구"), QStringLiteral("송파구"),
                              QStringLiteral("마포구"), QStringLiteral("종로구")};

const std::string& root() {
  static std::string r = [] {
    const std::string d = benchsupport::dir("waybill-bench");
    setenv("ORDERDESK_HOME", d.c_str(), 1);
    const std::string hd = d + "/KVSONGHD.DBF";
    const std::string cj = d + "/KVSONGCJ.DBF";
    if (!std::filesystem::exists(hd)) {
      xbase::Table::create(hd, xEngineFields("KVSONGHD"));
      xbase::Table::create(cj, xEngineFields("KVSONGCJ"));
      xbase::OpenOptions o;
      o.exclusive = true;
      xbase::Table h, c;
      h.open(hd, o);
      c.open(cj, o);
      h.setCommitLevel(xbase::CommitLevel::Normal);
      c.setCommitLevel(xbase::CommitLevel::Normal);
      for (long i = 0; i < rows(); ++i) {
        // Postcodes 100000.. one per row; the rare town only in one row.
        const std::string post = pad(100000 + i, 6);
        const QString town = i == rows() - 11 ? QStringLiteral("희귀동") : QStringLiteral("보통%1동").arg(i % 400);
        const std::string addr = cp(QStringLiteral("서울 ") + kDistricts[i % 5] + QLatin1Char(' ') + town);
        const std::string dcode = pad(i % 1000, 3);
        h.appendBlank();
        h.replace("POST", post);
        h.replace("TCODE", pad(i % 90, 2));
        h.replace("DCODE", dcode);
        h.replace("ADDR", addr);
        h.replace("ETC", post + "," + addr + "," + dcode);
        h.commit();
        c.appendBlank();
        c.replace("KVCJ_A", pad(i, 6));
        c.replace("KVCJ_B", addr);
        c.replace("KVCJ_D", dcode);
        c.commit();
      }
    }
    // The tags are built once here, as the first start and the first
    // look-up of a shop do, so the runs measure the look-ups alone.
    for (TKVSongKind k : {TKVSongKind::HD, TKVSongKind::CJ}) {
      xDataSet ds;
      xOpenKVSongTable(k, QString::fromStdString(d), ds, false);
      ds.close();
    }
    return d;
  }();
  return r;
}

QString dataRoot() { return QString::fromStdString(root()); }

void lookup(benchmark::State& state, TKVSongKind kind, const QString& post, const QString& address) {
  for (auto _ : state) {
    const auto d = xKVSongLookup(kind, dataRoot(), post, address);
    if (d[0].isEmpty()) state.SkipWithError("not found");
    benchmark::DoNotOptimize(d);
  }
}

void plainScan(benchmark::State& state, const char* table, const std::string& needle) {
  benchsupport::plainFileScan(state, root() + "/" + table, needle, 1);
}

std::string postOf(long i) { return pad(100000 + i, 6); }

void BM_HdPostcode(benchmark::State& s) {
  const std::string p = postOf(rows() / 2);
  lookup(s, TKVSongKind::HD, QString::fromStdString(p.substr(0, 3) + "-" + p.substr(3)), QString());
}
void BM_PlainHdPostcode(benchmark::State& s) { plainScan(s, "KVSONGHD.DBF", postOf(rows() / 2)); }
void BM_HdWords(benchmark::State& s) {
  lookup(s, TKVSongKind::HD, QStringLiteral("999-999"),
         QStringLiteral("서울 ") + kDistricts[(rows() - 11) % 5] + QStringLiteral(" 희귀동 12"));
}
void BM_PlainHdWords(benchmark::State& s) { plainScan(s, "KVSONGHD.DBF", cp(QStringLiteral("희귀동"))); }
void BM_CjWords(benchmark::State& s) {
  lookup(s, TKVSongKind::CJ, QString(),
         QStringLiteral("서울 ") + kDistricts[(rows() - 11) % 5] + QStringLiteral(" 희귀동 12"));
}
void BM_PlainCjWords(benchmark::State& s) { plainScan(s, "KVSONGCJ.DBF", cp(QStringLiteral("희귀동"))); }

}  // namespace

BENCHMARK(BM_HdPostcode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHdPostcode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HdWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHdWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CjWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCjWords)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return benchsupport::runReported(
      argc, argv, benchsupport::dir("waybill-bench"), [] { root(); },
      [](const benchsupport::RatioReporter& reporter) {
        const std::string n = std::to_string(rows());
        std::printf("\nLook-up / plain memmem scan of the same .DBF (aim: 4 or less):\n");
        reporter.printRatio("HD by postcode, " + n + " rows", "BM_HdPostcode", "BM_PlainHdPostcode");
        reporter.printRatio("HD by address words, " + n + " rows", "BM_HdWords", "BM_PlainHdWords");
        reporter.printRatio("CJ by address words, " + n + " rows", "BM_CjWords", "BM_PlainCjWords");
      });
}
