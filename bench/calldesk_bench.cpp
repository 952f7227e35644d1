// The caller look-up of CallDesk over 200,000 customers and 20,000
// companies:
//  - worst case: the number is nowhere, DDDNO on (two scans of DQM.DBF by
//    the full and the short number, one of KVC.DBF by the short number);
//  - a customer in the last rows with CurGo "Y" (the scan runs backwards);
//  - one plain "$" containment scan of DQM.DBF counting its matches, and
//    the same scan of the same rows in SQLite (instr() in WHERE).
// Each look-up is reported with its ratio to the plain scan of the same run.
// XBASE_BENCH_SMALL=1 uses 2,000 customers and 200 companies (CI).
#define BENCH_WITH_SQLITE
#include "BenchSupport.h"

#include <QString>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "CallerLookup.h"
#include "Filter.h"
#include "tables/xSchema.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::check;
using benchsupport::small;
long customers() { return small() ? 2000 : 200000; }
long companies() { return customers() / 10; }

const std::string& dir() { return benchsupport::dir("calldesk-bench"); }

std::string pad(long v, int width) {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, '0') + s;
}

// Search text of customer i: a mobile and a Seoul number, never "9999999".
std::string searchText(long i) {
  return "010" + pad(i * 7 % 100000000, 8) + " 02" + pad(i, 7) + " " + pad(i * 13 % 1000, 3);
}

void createTable(const std::string& path, const char* schema, long rows, bool company) {
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema(schema).fields) fields.push_back({f.name, f.type, f.width, 0, 0});
  xbase::Table::create(path, fields);
  xbase::Table t;
  xbase::OpenOptions o;
  o.exclusive = true;
  t.open(path, o);
  const QByteArray name = xToCP949(company ? QStringLiteral("한빛상사") : QStringLiteral("홍길동"));
  const QByteArray addr = xToCP949(QStringLiteral("서울시 중구 세종대로"));
  for (long i = 1; i <= rows; ++i) {
    t.appendBlank();
    t.replace("KVM01", std::string_view(name.constData(), size_t(name.size())));
    t.replace("KVM05", pad(i, 10));
    t.replace("KVM32", std::string_view(addr.constData(), size_t(addr.size())));
    t.replace("KVM65", company ? "031" + pad(i, 7) + " 070" + pad(i * 3, 8) : searchText(i));
    t.commit();
  }
  t.close();
}

// The data root with DQM.DBF, KVC.DBF and the SQLite copy of the customers.
const std::string& root() {
  static std::string r = [] {
    const std::string d = dir();
    setenv("ORDERDESK_HOME", d.c_str(), 1);
    if (!std::filesystem::exists(d + "/DQM.DBF")) createTable(d + "/DQM.DBF", "DQM", customers(), false);
    if (!std::filesystem::exists(d + "/KVC.DBF")) createTable(d + "/KVC.DBF", "KVC", companies(), true);
    const std::string db = d + "/dqm.db";
    if (!std::filesystem::exists(db)) {
      sqlite3* s = nullptr;
      check(sqlite3_open(db.c_str(), &s), s);
      benchsupport::exec(s, "CREATE TABLE m (kvm05 TEXT, kvm01 TEXT, kvm32 TEXT, kvm65 TEXT, rest BLOB)");
      benchsupport::exec(s, "BEGIN");
      sqlite3_stmt* ins = nullptr;
      check(sqlite3_prepare_v2(s, "INSERT INTO m VALUES (?,?,?,?,?)", -1, &ins, nullptr), s);
      const int rest = int(xSchema("DQM").fields.size()) * 8;
      const std::string filler(size_t(rest), ' ');
      for (long i = 1; i <= customers(); ++i) {
        const std::string k = pad(i, 10), t = searchText(i);
        sqlite3_bind_text(ins, 1, k.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, "name", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, "addr", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 4, t.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(ins, 5, filler.data(), rest, SQLITE_STATIC);
        check(sqlite3_step(ins), s);
        sqlite3_reset(ins);
      }
      sqlite3_finalize(ins);
      benchsupport::exec(s, "COMMIT");
      sqlite3_close(s);
    }
    return d;
  }();
  return r;
}

CallerLookup& lookup() {
  static CallerLookup l(QString::fromStdString(root()));
  return l;
}

void BM_LookupWorstCase(benchmark::State& state) {
  CallerLookup& l = lookup();
  l.setOptions(true, true);
  for (auto _ : state) {
    const TCallerData d = l.lookup(QStringLiteral("0319999999"));
    if (!d.CustNo.isEmpty()) state.SkipWithError("found a caller that is not there");
    benchmark::DoNotOptimize(d);
  }
}

void BM_LookupMatchInLastRows(benchmark::State& state) {
  CallerLookup& l = lookup();
  l.setOptions(true, true);
  const long target = customers() - 5;
  const QString number = QString::fromStdString("010" + pad(target * 7 % 100000000, 8));
  for (auto _ : state) {
    const TCallerData d = l.lookup(number);
    if (d.CustNo.trimmed().toLong() != target) state.SkipWithError("wrong customer");
    benchmark::DoNotOptimize(d);
  }
}

void BM_PlainContainsScan(benchmark::State& state) {
  xbase::Table& t = lookup().customers().table();
  const std::string needle = "0200001";
  xbase::setQuery(t, xbase::Condition::contains("KVM65", needle));
  for (auto _ : state) {
    long count = 0;
    for (t.goTop(); !t.eof(); t.skip()) ++count;
    benchmark::DoNotOptimize(count);
  }
  xbase::clearQuery(t);
}

void BM_SqliteContainsScan(benchmark::State& state) {
  sqlite3* db = nullptr;
  check(sqlite3_open((root() + "/dqm.db").c_str(), &db), db);
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT rowid FROM m WHERE instr(kvm65, ?) > 0", -1, &sel, nullptr), db);
  const char* needle = "0200001";
  for (auto _ : state) {
    long count = 0;
    sqlite3_bind_text(sel, 1, needle, -1, SQLITE_STATIC);
    while (sqlite3_step(sel) == SQLITE_ROW) ++count;
    sqlite3_reset(sel);
    benchmark::DoNotOptimize(count);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
}

BENCHMARK(BM_LookupWorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupMatchInLastRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainContainsScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteContainsScan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string n = std::to_string(customers());
  std::printf("\nLook-up / one plain containment scan of DQM.DBF (%s customers):\n", n.c_str());
  reporter.printRatio("worst case (no match, DDDNO on)", "BM_LookupWorstCase", "BM_PlainContainsScan");
  reporter.printRatio("match in the last rows, CurGo Y", "BM_LookupMatchInLastRows", "BM_PlainContainsScan");
  reporter.printHeading();
  reporter.printRatio("plain containment scan", "BM_PlainContainsScan", "BM_SqliteContainsScan");
  reporter.printRatio("worst-case look-up against one SQLite scan", "BM_LookupWorstCase",
                      "BM_SqliteContainsScan");
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
