// The receivables tab of the company ledger screen: for every company of
// KVC.DBF (tag KVM05) the last row of its ledger in KVLST.DBF (tag KVLST01,
// found through a key range), listing those whose balance is not 0. Timed
// over 5,000 companies and 1,000,000 ledger rows beside SQLite finding each
// owner's last row by an index on (owner, date, time); the ratio is printed
// (aim: within 2). XBASE_BENCH_SMALL=1 uses 200 companies and 4,000 rows.
#define BENCH_WITH_SQLITE
#include "BenchSupport.h"

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "corporate/transactions/LedgerLists.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"

namespace {

using benchsupport::check;
using benchsupport::small;
long companies() { return small() ? 200 : 5000; }
long rows() { return small() ? 4000 : 1000000; }

const std::string& dir() { return benchsupport::dir("corporate-ledger-bench"); }

std::string pad(long v, int width) {
  std::string s = std::to_string(v);
  return std::string(width > int(s.size()) ? width - s.size() : 0, ' ') + s;
}

// Day 0 is 2010.01.01, day 335 is 2010.12.28 and day 336 is 2011.01.01. The years start over after
// 14 * 336 = 4,704 days; with 200 rows per company the last day used is 199, 2010.08.04, so a
// company's dates rise without a repeat.
std::string date(long day) {
  char b[16];
  // Rising with `day`: 28 days a month, 12 months a year.
  std::snprintf(b, sizeof b, "20%02ld.%02ld.%02ld", 10 + day / 336 % 14, 1 + day / 28 % 12, 1 + day % 28);
  return b;
}

// The balance of ledger row `k` of company `c`: every sixth company ends
// above 0 (or below), the others end at 0, so fewer than 1,000 are listed
// and the whole table of companies is walked.
long balance(long c, long k, long perCompany) {
  // Rows before the last are never 0: the first holds 1000, the second 2000. Taking a wrong row
  // for a settled company would therefore list it and show in the count. On the last row company 6
  // has 32000, company 12 has -5000 and company 7 has 0, which lists 833 of 5,000 companies or 33
  // of 200.
  if (k + 1 < perCompany) return 1000 * (k + 1);
  return c % 6 == 0 ? (c % 12 == 0 ? -5000 : 32000) : 0;
}

std::vector<xbase::Field> fieldsOf(const char* schema) {
  std::vector<xbase::Field> fields;
  for (const xFieldDef& f : xSchema(schema).fields) fields.push_back({f.name, f.type, f.width, 0, 0});
  return fields;
}

// Fills the DBF pair and the SQLite file from the same loops, so both benchmarks can call it and
// the second finds the work done. The test is on KVLST.DBF alone.
void create() {
  const std::string folder = dir();
  if (std::filesystem::exists(folder + "/KVLST.DBF")) return;
  xbase::Table::create(folder + "/KVC.DBF", fieldsOf("KVC"));
  xbase::Table::create(folder + "/KVLST.DBF", fieldsOf("KVLST"));
  xbase::OpenOptions o;
  o.exclusive = true;
  sqlite3* db = nullptr;
  check(sqlite3_open((folder + "/lst.db").c_str(), &db), db);
  benchsupport::exec(db, "CREATE TABLE c (kvm05 TEXT PRIMARY KEY, kvm01 TEXT)");
  benchsupport::exec(db, "CREATE TABLE lst (owner TEXT, d TEXT, t TEXT, balance INTEGER)");
  // One transaction around all the inserts; without it SQLite would commit each row by itself.
  benchsupport::exec(db, "BEGIN");
  sqlite3_stmt* insC = nullptr;
  sqlite3_stmt* insL = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO c VALUES (?, ?)", -1, &insC, nullptr), db);
  check(sqlite3_prepare_v2(db, "INSERT INTO lst VALUES (?, ?, ?, ?)", -1, &insL, nullptr), db);
  {
    // The inner block ends the life of this exclusively opened table before OpenKVC opens the same
    // file below.
    xbase::Table kvc;
    kvc.open(folder + "/KVC.DBF", o);
    kvc.setCommitLevel(xbase::CommitLevel::Normal);
    for (long c = 1; c <= companies(); ++c) {
      const std::string number = pad(c, 10), name = "company" + std::to_string(c);
      kvc.appendBlank();
      kvc.replace("KVM05", number);
      kvc.replace("KVM01", name);
      kvc.commit();
      sqlite3_bind_text(insC, 1, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insC, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      check(sqlite3_step(insC), db);
      sqlite3_reset(insC);
    }
  }
  xbase::Table lst;
  lst.open(folder + "/KVLST.DBF", o);
  lst.setCommitLevel(xbase::CommitLevel::Normal);
  // 1,000,000 / 5,000 gives 200 rows per company, and the small sizes 4,000 / 200 give 20. The
  // division should leave no remainder, or fewer rows than rows() are written.
  const long perCompany = rows() / companies();
  // Interleaved as entries arrive: day by day, company by company.
  for (long k = 0; k < perCompany; ++k)
    for (long c = 1; c <= companies(); ++c) {
      // The owner key is the number padded to ten places with C after it, such as nine blanks and
      // 7C. BM_SqliteLastRowPerOwner puts its key together the same way, so the two must change
      // together. The date depends on k alone: one day's rows hold every company once.
      const std::string owner = pad(c, 10) + "C", d = date(k);
      const long b = balance(c, k, perCompany);
      lst.appendBlank();
      lst.replace("KVLST01", owner);
      lst.replace("KVLST02", d);
      // The same time on every row leaves the date to decide which row of a company is the last.
      lst.replace("KVLST08", "99:99");
      lst.replace("KVLST13", "C");
      lst.replace("KVLST07", double(b));
      lst.commit();
      sqlite3_bind_text(insL, 1, owner.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insL, 2, d.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insL, 3, "99:99", -1, SQLITE_STATIC);
      sqlite3_bind_int64(insL, 4, b);
      check(sqlite3_step(insL), db);
      sqlite3_reset(insL);
    }
  lst.close();
  // Both statements must be finalized before sqlite3_close, which refuses to close a connection
  // that still has any.
  sqlite3_finalize(insC);
  sqlite3_finalize(insL);
  benchsupport::exec(db, "COMMIT");
  // Made after the load, so the inserts need not keep it up to date. With owner first, then date
  // and time, the last row of an owner is found at the end of its stretch of the index without
  // sorting.
  benchsupport::exec(db, "CREATE INDEX lst_owner ON lst (owner, d, t)");
  sqlite3_close(db);
  // The openers build the tags once.
  xDataSet kvcSet, lstSet;
  // Opened here once, because create() runs before the timed loop and the building of the tags is
  // thereby left out of the figures.
  OpenKVC(QString::fromStdString(folder), kvcSet, false);
  OpenKVLST(QString::fromStdString(folder), lstSet, false);
}

// The engine's first count, or -1 before it has run. Later passes of both benchmarks are held
// against it.
long listed = -1;

void BM_ReceivablesTab(benchmark::State& state) {
  create();
  for (auto _ : state) {
    // The function is handed the folder, not an open data set, so whatever it does to get at the
    // tables is timed on each pass.
    const long n = long(FillReceivablesRows(QString::fromStdString(dir())).rows.size());
    if (listed < 0) listed = n;
    if (n != listed) state.SkipWithError("the engine and SQLite disagree");
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * companies());
}

void BM_SqliteLastRowPerOwner(benchmark::State& state) {
  create();
  sqlite3* db = nullptr;
  check(sqlite3_open((dir() + "/lst.db").c_str(), &db), db);
  sqlite3_stmt* companiesSel = nullptr;
  sqlite3_stmt* last = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT kvm05, kvm01 FROM c ORDER BY kvm05", -1, &companiesSel, nullptr), db);
  check(sqlite3_prepare_v2(db, "SELECT d, balance FROM lst WHERE owner = ? ORDER BY d DESC, t DESC, rowid DESC LIMIT 1",
                           -1, &last, nullptr),
        db);
  for (auto _ : state) {
    long n = 0;
    // Stops at 1,000 listed companies. The limit is tested first, so no further company is fetched
    // once it is reached; the 833 companies of the full size stay below it and all 5,000 are
    // walked.
    while (n < 1000 && sqlite3_step(companiesSel) == SQLITE_ROW) {
      // The text belongs to SQLite and is valid only until the statement moves on, so it is copied
      // before the C is added.
      std::string owner(reinterpret_cast<const char*>(sqlite3_column_text(companiesSel, 0)));
      owner += "C";
      sqlite3_bind_text(last, 1, owner.c_str(), -1, SQLITE_TRANSIENT);
      // A company without ledger rows gives no row here and is not counted, just like one whose
      // last balance is 0.
      if (sqlite3_step(last) == SQLITE_ROW && sqlite3_column_int64(last, 1) != 0) ++n;
      sqlite3_reset(last);
    }
    // Takes the walk back to the first company for the next pass, also when the limit ended it
    // early.
    sqlite3_reset(companiesSel);
    if (listed >= 0 && n != listed) {
      std::fprintf(stderr, "engine %ld, SQLite %ld\n", listed, n);
      state.SkipWithError("the engine and SQLite disagree");
    }
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(companiesSel);
  sqlite3_finalize(last);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * companies());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Set before the benchmarks run; the final 1 replaces a value already in the environment.
  setenv("ORDERDESK_HOME", dir().c_str(), 1);
  benchmark::RegisterBenchmark("BM_ReceivablesTab", BM_ReceivablesTab)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SqliteLastRowPerOwner", BM_SqliteLastRowPerOwner)->Unit(benchmark::kMillisecond);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nCompanies listed: %ld\n", listed);
  reporter.printHeading();
  reporter.printRatio("receivables tab, " + std::to_string(companies()) + " companies, " + std::to_string(rows()) +
                          " rows (aim: within 2)",
                      "BM_ReceivablesTab", "BM_SqliteLastRowPerOwner");
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
