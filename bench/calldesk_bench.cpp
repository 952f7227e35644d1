// The caller look-up of CallDesk:
//  - from the index of telephone digits, at 2,000 customers and 200
//    companies and at 200,000 customers and 20,000 companies: a number
//    that is nowhere (DDDNO on: the full and the short number in the
//    customers, the short one in the companies), a customer in the first
//    and in the last rows (CurGo "Y"), a company; the ratio of the large to
//    the small master tells whether the cost grows with the table;
//  - making the index anew (the first ring after a customer changed);
//  - the same look-ups reading every search text (the index off), one
//    plain "$" containment scan of DQM.DBF counting its matches, and the
//    same scan of the same rows in SQLite (instr() in WHERE);
//  - a serial call end to end: from the last byte of a frame written on a
//    pseudo-terminal's master to the notice the recorder hands its sink
//    (decoding, the look-up of an unknown number, the KVCIDT.DBF append).
//    The bound: under 50 ms on an idle machine.
// XBASE_BENCH_SMALL=1 uses 200 and 2,000 customers (CI).
#define BENCH_WITH_SQLITE
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "calldesk/CallRecorder.h"
#include "calldesk/CallerDigitIndex.h"
#include "calldesk/CallerFrames.h"
#include "calldesk/CallerLookup.h"
#include "platform/xbase/Filter.h"
#include "testsupport/PtyDevice.h"
#include "calldesk/SerialCallerSource.h"
#include "settings/xPorts.h"
#include "tables/xSchema.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::check;
using benchsupport::small;
long customers() { return small() ? 2000 : 200000; }
long companies() { return customers() / 10; }
long fewCustomers() { return customers() / 100; }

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

// The small master beside it: a hundredth of the customers and companies.
const std::string& fewRoot() {
  static std::string r = [] {
    const std::string d = root() + "/few";
    std::filesystem::create_directories(d);
    if (!std::filesystem::exists(d + "/DQM.DBF")) createTable(d + "/DQM.DBF", "DQM", fewCustomers(), false);
    if (!std::filesystem::exists(d + "/KVC.DBF")) createTable(d + "/KVC.DBF", "KVC", fewCustomers() / 10, true);
    return d;
  }();
  return r;
}

// The look-up of the master of state.range(0) customers, from the index.
CallerLookup& indexed(long size) {
  static CallerLookup few(QString::fromStdString(fewRoot()));
  CallerLookup& l = size == customers() ? lookup() : few;
  l.setDigitIndex(true);
  l.setOptions(true, true);
  l.refreshDigitIndex();  // made on its own thread since the start
  return l;
}

QString mobileOf(long i) { return QString::fromStdString("010" + pad(i * 7 % 100000000, 8)); }

void expectCaller(benchmark::State& state, const TCallerData& d, const QString& custNo, const char* kind) {
  if (d.CustNo.trimmed() != custNo || d.Kind != QLatin1String(kind)) state.SkipWithError("wrong caller");
}

void BM_IndexUnknown(benchmark::State& state) {
  CallerLookup& l = indexed(state.range(0));
  const int answers = l.digitAnswers();
  for (auto _ : state) {
    const TCallerData d = l.lookup(QStringLiteral("0319999999"));
    expectCaller(state, d, QString(), "P");
  }
  if (l.digitAnswers() == answers) state.SkipWithError("the index did not answer");
}

void BM_IndexKnownFirstRows(benchmark::State& state) {
  CallerLookup& l = indexed(state.range(0));
  const QString custNo = QString::fromStdString(pad(5, 10));
  for (auto _ : state) expectCaller(state, l.lookup(mobileOf(5)), custNo, "P");
}

void BM_IndexKnownLastRows(benchmark::State& state) {
  CallerLookup& l = indexed(state.range(0));
  const long target = state.range(0) - 5;
  const QString custNo = QString::fromStdString(pad(target, 10));
  for (auto _ : state) expectCaller(state, l.lookup(mobileOf(target)), custNo, "P");
}

void BM_IndexCompany(benchmark::State& state) {
  CallerLookup& l = indexed(state.range(0));
  const long target = state.range(0) / 10 - 3;
  const QString number = QString::fromStdString("031" + pad(target, 7));
  // The full number: its short form is also in a customer's Seoul number.
  l.setOptions(false, true);
  const QString custNo = QString::fromStdString(pad(target, 10));
  for (auto _ : state) expectCaller(state, l.lookup(number), custNo, "C");
}

// Making the customers' index anew after a change.
void BM_IndexBuild(benchmark::State& state) {
  xbase::Table& t = (state.range(0) == customers() ? lookup() : indexed(state.range(0))).customers().table();
  const int field = t.fieldIndex("KVM65");
  size_t bytes = 0;
  for (auto _ : state) {
    const auto index = CallerDigitIndex::build(t, field);
    bytes = index->bytes();
    benchmark::DoNotOptimize(index);
  }
  state.counters["MB"] = double(bytes) / (1024.0 * 1024.0);
}

// The look-up reading every search text (the index off).
void BM_LookupWorstCase(benchmark::State& state) {
  CallerLookup& l = lookup();
  l.setDigitIndex(false);
  l.setOptions(true, true);
  for (auto _ : state) {
    const TCallerData d = l.lookup(QStringLiteral("0319999999"));
    if (!d.CustNo.isEmpty()) state.SkipWithError("found a caller that is not there");
    benchmark::DoNotOptimize(d);
  }
}

void BM_LookupMatchInLastRows(benchmark::State& state) {
  CallerLookup& l = lookup();
  l.setDigitIndex(false);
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

// The recorder's sink: notes when the notice arrives.
struct NoticeClock : CallSink {
  std::chrono::steady_clock::time_point at{};
  bool seen = false;
  void rowAppended(uint32_t, const CallRow&) override {}
  void rowUpdated(uint32_t, const QString&) override {}
  void notice(const CallNotice&) override {
    at = std::chrono::steady_clock::now();
    seen = true;
  }
};

struct NoPane : NoticeLines {
  void clear() override {}
  void add(const QString&) override {}
};

void BM_SerialFrameToNotice(benchmark::State& state) {
  CallerLookup& l = lookup();
  l.setDigitIndex(true);
  l.setOptions(true, true);
  l.refreshDigitIndex();
  {
    std::vector<xbase::Field> fields;
    for (const xFieldDef& f : xSchema("KVCIDT").fields) fields.push_back({f.name, f.type, f.width, 0, 0});
    xbase::Table::createIfMissing(root() + "/KVCIDT.DBF", fields);
  }
  xDataSet log;
  OpenKVCIDT(QString::fromStdString(root()), log, false);
  CallerSettings settings = CallerSettings::load(CallerReader::CallLog);
  settings.set(QStringLiteral("CIDIS"), QStringLiteral("8"));
  NoticeClock sink;
  CallerKeyMaker keys(7);
  CallRecorder recorder(
      log, settings,
      [&l](const QString& n, const QString& mode, TCallerData& d) { l.LookupCallerCustomer(n, mode, d); }, &sink, keys);
  odtest::PtyDevice dev;
  if (!dev.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  xSetPortDevice(QStringLiteral("COM1"), QString::fromStdString(dev.slavePath()));
  NoPane pane;
  SerialCallerSource source(pane, [&](const CallerEvent& e) {
    recorder.RecordIncomingCall(e.port, e.line, QString(), e.dateTime, e.number, e.buff, QString());
  });
  source.OpenPorts(settings);
  if (!source.isOpen(1)) {
    state.SkipWithError("the port did not open");
    return;
  }
  const QByteArray frame = callerframes::usbCallStarCall(1, "0319999999");
  for (auto _ : state) {
    sink.seen = false;
    dev.write(std::string_view(frame.constData(), size_t(frame.size())));
    const auto written = std::chrono::steady_clock::now();
    QElapsedTimer guard;
    guard.start();
    while (!sink.seen && guard.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!sink.seen) {
      state.SkipWithError("no notice within 5 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(sink.at - written).count());
  }
  source.CloseAllPorts();
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(fewCustomers())->Arg(customers())->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_IndexUnknown)->Apply(sizes);
BENCHMARK(BM_IndexKnownFirstRows)->Apply(sizes);
BENCHMARK(BM_IndexKnownLastRows)->Apply(sizes);
BENCHMARK(BM_IndexCompany)->Apply(sizes);
BENCHMARK(BM_IndexBuild)->Apply(sizes);
BENCHMARK(BM_LookupWorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialFrameToNotice)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupMatchInLastRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainContainsScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteContainsScan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string n = std::to_string(customers());
  std::printf("\nLook-up from the digit index, %s customers / %ld (within 2):\n", n.c_str(), fewCustomers());
  for (const char* b : {"BM_IndexUnknown", "BM_IndexKnownFirstRows", "BM_IndexKnownLastRows", "BM_IndexCompany"})
    reporter.printBySize(b, b, customers(), fewCustomers());
  std::printf("\nLook-up / one plain containment scan of DQM.DBF (%s customers):\n", n.c_str());
  reporter.printRatio("index: no match, DDDNO on", "BM_IndexUnknown/" + n, "BM_PlainContainsScan");
  reporter.printRatio("index: making it anew", "BM_IndexBuild/" + n, "BM_PlainContainsScan");
  reporter.printRatio("scan: worst case (no match, DDDNO on)", "BM_LookupWorstCase", "BM_PlainContainsScan");
  reporter.printRatio("scan: match in the last rows, CurGo Y", "BM_LookupMatchInLastRows", "BM_PlainContainsScan");
  reporter.printRatio("serial frame to notice, no match (bound: < 50 ms idle)", "BM_SerialFrameToNotice",
                      "BM_PlainContainsScan");
  reporter.printHeading();
  reporter.printRatio("plain containment scan", "BM_PlainContainsScan", "BM_SqliteContainsScan");
  reporter.printRatio("worst-case look-up against one SQLite scan", "BM_LookupWorstCase", "BM_SqliteContainsScan");
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
