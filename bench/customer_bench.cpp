// The engine on the shop's own customer shape: the corporate master's 61
// fields, 1,571-byte records, CP949 text. Beside SQLite on the same rows in
// the same run (prepared statements, the same indexes, connections opened
// without the per-call mutex):
//  - look-up of 10,000 random telephone keys at 50,000, 200,000 and
//    1,000,000 rows (SQLite: WHERE kvm34 = ?, an index on kvm34),
//  - a backward walk in record order under a filter (ORDER BY rowid DESC),
//  - walks in name order, forwards and backwards, under the same filter
//    (ORDER BY kvm01 [DESC], an index on kvm01),
//  - a date-range scan on a tag (WHERE kvm51 BETWEEN ? AND ? ORDER BY kvm51),
//  - the contains-scan of the caller look-up over the search texts, for a
//    number that is nowhere (SQLite: instr() over the column),
//  - the first open of a table whose index is missing: the four tags built
//    at 200,000 and 1,000,000 rows (SQLite: four CREATE INDEX in one
//    transaction, its default cache),
//  - one row with three tags per commit on a shared table, at the normal and
//    the full commit level (SQLite: a transaction per row, WAL and rollback
//    journal, synchronous NORMAL / FULL).
// And the sequential read of every record at 200,000 and 1,000,000 rows
// beside a plain read() of the same file.
// XBASE_BENCH_SMALL=1 runs tiny sizes (CI). XBASE_BENCH_MAX_ROWS leaves out
// the larger tables (e.g. 200000 skips the million). Files go to
// XBASE_BENCH_DIR (default: a fresh folder in /tmp, removed at the end); the
// million-row pair takes about 3 GB.
#define BENCH_WITH_SQLITE
#define BENCH_WITH_XBASE
#include "BenchSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/xbase/Filter.h"
#include "platform/xbase/Index.h"
#include "platform/xbase/Table.h"
#include "tables/xSchema.h"

namespace {

using namespace benchsupport;

const std::string& dir() { return benchsupport::dir("xbase-customer-bench"); }

long walkRows() { return small() ? 2000 : 200000; }
long bigRows() { return small() ? 5000 : 1000000; }
int lookups() { return small() ? 200 : 10000; }
// The default limit of 2^40 lets every size through. Only the look-ups, sequential reads and index
// builds ask here; the filtered walks, the date range and the contains-scan use walkRows()
// whatever the limit is.
bool wanted(long rows) { return rows <= benchsupport::envLong("XBASE_BENCH_MAX_ROWS", 1L << 40); }

// ---- the shape -----------------------------------------------------------------

// The corporate master's fields with its memo field replaced by a character
// field that brings the record to 1,571 bytes, as the shops' files are.
const std::vector<xbase::Field>& shape() {
  // Built on the first call and kept, so the references handed out stay valid and field positions
  // never change during a run.
  static const std::vector<xbase::Field> f = [] {
    std::vector<xbase::Field> out;
    // Starts at 1 for the deletion mark in front of each DBF record.
    int len = 1;
    for (const xFieldDef& d : xSchema("KVC").fields) {
      if (d.type == 'M') continue;
      out.push_back({d.name, d.type, d.width, 0, 0});
      len += d.width;
    }
    // Takes what is left of the 1,571 bytes. If the mark and the other fields came to 1,500, it
    // would be 71 wide. Fields added to the schema make it narrower, and their total must stay
    // below 1,571.
    out.push_back({"KVC45", 'C', 1571 - len, 0, 0});
    return out;
  }();
  return f;
}

// Gives the position of a field in shape(), which is also its position in Customer and in the DBF
// table. Callers use the result as an index without a check, so an unknown name ends the program.
int col(const char* name) {
  const auto& f = shape();
  for (size_t i = 0; i < f.size(); ++i)
    if (f[i].name == name) return static_cast<int>(i);
  std::fprintf(stderr, "no field %s\n", name);
  std::abort();
}

// Texts of customer i, one per field (trimmed; numbers as digits).
struct Customer {
  // Both lists are as long as shape() and share its positions. For an 'N' field the text stays
  // empty and the value is in number.
  std::vector<std::string> text;
  std::vector<long> number;  // per field; used for 'N'
};

std::string telOf(long i) {
  // 48271 has no factor in common with 100,000,000, so rows below that number all get different
  // telephones and a look-up has one match. Row 0 gives 02-0001-2345 and row 1 gives 02-0006-0616.
  // The fixed layout matters: customerOf cuts the digits out by position.
  const long p = (i * 48271 + 12345) % 100000000;
  char b[16];
  std::snprintf(b, sizeof b, "02-%04ld-%04ld", p / 10000, p % 10000);
  return b;
}

std::string dateOf(long i) {
  // Scatters the rows over 3,640 days, ten years of 13 blocks of 28 days. The thirteenth block
  // falls back to January through % 12. Row 1 gives day 2161: year 2015 + 5, block 12, so January,
  // and day 6, which makes 2020.01.06. Neighbouring rows thus lie far apart in the date tag.
  const long day = static_cast<long>((static_cast<unsigned long long>(i) * 2654435761ULL) % 3640);
  char b[16];
  std::snprintf(b, sizeof b, "%04ld.%02ld.%02ld", 2015 + day / 364, 1 + day % 364 / 28 % 12, 1 + day % 28);
  return b;
}

// One row in every tenth carries the mark the walks filter on.
bool marked(long i) { return i % 10 == 3; }

// Everything follows from i alone, so the DBF and the SQLite side can be filled separately and
// still hold the same rows, and the benchmarks can work out expected counts without reading a
// table.
void customerOf(long i, Customer& c) {
  const auto& f = shape();
  // One Customer is reused for many rows; assign clears what the row before left in it.
  c.text.assign(f.size(), std::string());
  c.number.assign(f.size(), 0);
  char b[256];
  for (size_t k = 0; k < f.size(); ++k) {
    if (f[k].type == 'N') {
      c.number[k] = (i * 31 + static_cast<long>(k)) % 100000;
      continue;
    }
    // Filler of about half the width: the field's name and the row.
    const int w = f[k].width;
    // Fields of one or two bytes have no room for the name and row, so they get a single digit
    // that changes with row and field.
    if (w <= 2) {
      c.text[k] = std::string(1, static_cast<char>('0' + (i + static_cast<long>(k)) % 10));
      continue;
    }
    std::snprintf(b, sizeof b, "%s-%ld", f[k].name.c_str(), i);
    std::string s = b;
    while (static_cast<int>(s.size()) * 2 < w) s += s;
    // Cuts the doubled text to half the width plus one. A 5-byte text in a 30-byte field grows to
    // 10, then 20 bytes, and is cut to 16. The limits keep the result between one byte and the
    // field's width.
    s.resize(static_cast<size_t>(std::min<int>(w, std::max<int>(1, w / 2 + 1))));
    c.text[k] = s;
  }
  // 홍길동 + a number: names in an order unlike the record order.
  std::snprintf(b, sizeof b, "\xC8\xAB\xB1\xE6\xB5\xBF%07ld", (i * 7919) % 10000000);
  // From here on the fields that the benchmarks search, sort or read replace their filler. The
  // number part wraps at 10,000,000: row 1 gets 0007919, but row 1263 gets 0001697 and sorts
  // before it. Since 7919 shares no factor with 10,000,000, no two rows below that number have the
  // same name.
  c.text[static_cast<size_t>(col("KVM01"))] = b;
  std::snprintf(b, sizeof b, "%10ld", i + 1);
  // Counted from 1 and padded to ten places, so the order as text is also the order by number.
  c.text[static_cast<size_t>(col("KVM05"))] = b;
  const std::string tel = telOf(i);
  c.text[static_cast<size_t>(col("KVM34"))] = tel;
  // Kept as a number because the search text below needs the same digits without dashes. Row 1
  // gives 8, thus 010-0000-0008 here and 01000000008 there.
  const long q = (i * 7 + 1) % 100000000;
  std::snprintf(b, sizeof b, "010-%04ld-%04ld", q / 10000, q % 10000);
  c.text[static_cast<size_t>(col("KVM12"))] = b;
  c.text[static_cast<size_t>(col("KVM51"))] = dateOf(i);
  c.text[static_cast<size_t>(col("KVM24"))] = marked(i) ? "1" : "0";
  // 서울시 중구 세종대로
  std::snprintf(b, sizeof b, "\xBC\xAD\xBF\xEF\xBD\xC3 \xC1\xDF\xB1\xB8 \xBC\xBC\xC1\xBE\xB4\xEB\xB7\xCE %ld", i % 500);
  c.text[static_cast<size_t>(col("KVM22"))] = b;
  // The search text: name, both numbers without dashes, the address.
  std::string digits = tel.substr(0, 2) + tel.substr(3, 4) + tel.substr(8, 4);
  // Must come after the name, telephone and address, which it reads back from c.text. For row 1
  // the telephone part is 0200060616. KVM65 is what both contains-scans read.
  std::snprintf(b, sizeof b, "%s %s 010%08ld %s", c.text[static_cast<size_t>(col("KVM01"))].c_str(), digits.c_str(), q,
                c.text[static_cast<size_t>(col("KVM22"))].c_str());
  c.text[static_cast<size_t>(col("KVM65"))] = b;
}

// The three tags kept up by the commit benchmarks. They match the indexes createSqliteTable makes
// when allIndexes is false; a tag added here needs its index there, or the two sides do unequal
// work.
const std::vector<xbase::TagDef>& commitTags() {
  static const std::vector<xbase::TagDef> t = {{"KVM05", "KVM05"}, {"KVM01", "KVM01"}, {"KVM34", "KVM34"}};
  return t;
}
// The four tags of the look-up, walk and range tables, matched by createSqliteTable with
// allIndexes true.
const std::vector<xbase::TagDef>& allTags() {
  static const std::vector<xbase::TagDef> t = {
      {"KVM05", "KVM05"}, {"KVM01", "KVM01"}, {"KVM34", "KVM34"}, {"KVM51", "KVM51"}};
  return t;
}

// ---- filling both ---------------------------------------------------------------

void putCustomer(xbase::Table& t, long i, Customer& c) {
  customerOf(i, c);
  t.appendBlank();
  const auto& f = shape();
  // Goes by position, not by name. Numbers are passed as double, while texts go in as the CP949
  // bytes customerOf made.
  for (size_t k = 0; k < f.size(); ++k) {
    if (f[k].type == 'N')
      t.replace(static_cast<int>(k), static_cast<double>(c.number[k]));
    else
      t.replaceRaw(static_cast<int>(k), c.text[k]);
  }
  t.commit();
}

// Without create a missing file is an error instead of a new empty database. The connection has no
// lock of its own, so two threads must not use it at the same time.
sqlite3* openSqlite(const std::string& path, bool create) {
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX, nullptr),
        db);
  return db;
}

void createSqliteTable(sqlite3* db, bool allIndexes) {
  std::string sql = "CREATE TABLE c(";
  const auto& f = shape();
  // The columns follow the order of shape(), which the nameless INSERT of prepareInsert depends
  // on. SQLite ignores letter case in column names, so kvm05 in the queries finds KVM05.
  for (size_t k = 0; k < f.size(); ++k) sql += (k ? ", " : "") + f[k].name + (f[k].type == 'N' ? " INTEGER" : " TEXT");
  sql += ")";
  exec(db, sql.c_str());
  exec(db, "CREATE INDEX c05 ON c(kvm05)");
  exec(db, "CREATE INDEX c01 ON c(kvm01)");
  exec(db, "CREATE INDEX c34 ON c(kvm34)");
  if (allIndexes) exec(db, "CREATE INDEX c51 ON c(kvm51)");
}

sqlite3_stmt* prepareInsert(sqlite3* db) {
  std::string sql = "INSERT INTO c VALUES(";
  // One placeholder per field of shape(), with a comma before each but the first.
  for (size_t k = 0; k < shape().size(); ++k) sql += k ? ",?" : "?";
  sql += ")";
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, sql.c_str(), -1, &ins, nullptr), db);
  return ins;
}

void insertCustomer(sqlite3* db, sqlite3_stmt* ins, long i, Customer& c) {
  customerOf(i, c);
  const auto& f = shape();
  // SQLite counts parameters from 1, hence k + 1. The texts are not copied, so c must keep them
  // until the step is done. Every parameter is bound again on each call, so no pointer into an
  // earlier row's text is used.
  for (size_t k = 0; k < f.size(); ++k) {
    if (f[k].type == 'N')
      sqlite3_bind_int64(ins, static_cast<int>(k) + 1, c.number[k]);
    else  // CP949 bytes, kept as they are
      sqlite3_bind_text(ins, static_cast<int>(k) + 1, c.text[k].data(), static_cast<int>(c.text[k].size()),
                        SQLITE_STATIC);
  }
  check(sqlite3_step(ins), db);
  sqlite3_reset(ins);
}

// The table pair of `rows` customers with all four tags / indexes.
std::string customers(long rows) {
  const std::string base = dir() + "/C" + std::to_string(rows);
  // The pair is reused only when the table, its index file and the database are all there; if one
  // is missing, everything is removed and filled again. Benchmarks with the same row count
  // therefore share one pair, such as the walks and the 200,000-row look-up.
  if (std::filesystem::exists(base + ".DBF") && std::filesystem::exists(base + ".NSX") &&
      std::filesystem::exists(base + ".db"))
    return base;
  benchsupport::removeTableFiles(base);
  Customer c;
  {
    xbase::Table::create(base + ".DBF", shape());
    xbase::Table t;
    t.open(base + ".DBF", xbase::OpenOptions{true, {}, false});
    t.setCommitLevel(xbase::CommitLevel::Normal);
    // All rows go in before the tags exist, and createTags then builds the four over the full
    // table, so no tag has to be kept up row by row.
    for (long i = 0; i < rows; ++i) putCustomer(t, i, c);
    xbase::Index idx(t);
    idx.createTags(allTags());
    idx.close();
    t.close();
  }
  sqlite3* db = openSqlite(base + ".db", true);
  // The WAL mode is stored in the database file and holds for later connections. The synchronous
  // setting below lasts only for this one.
  exec(db, "PRAGMA journal_mode=WAL");
  exec(db, "PRAGMA synchronous=NORMAL");
  createSqliteTable(db, true);
  sqlite3_stmt* ins = prepareInsert(db);
  // The whole load is one transaction, as a commit per row would only lengthen the preparation.
  exec(db, "BEGIN");
  for (long i = 0; i < rows; ++i) insertCustomer(db, ins, i, c);
  exec(db, "COMMIT");
  sqlite3_finalize(ins);
  // Moves the log's contents into the database and empties the log, so the read benchmarks start
  // from the main file.
  exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(db);
  return base;
}

// Goes through openIndexed with the four tags, which BM_XbaseBuild4Tags depends on: a missing
// index file is built on this path.
void openShared(xbase::Table& t, xbase::Index& idx, const std::string& base) {
  xbase::openIndexed(t, idx, base + ".DBF", allTags());  // shared, as the screens
}

// ---- telephone look-up -----------------------------------------------------------

std::vector<std::string> telKeys(long rows) {
  // The fixed seed gives both engines the same keys in the same order on every run. Row numbers
  // are taken below rows, so each key exists; a key can come up more than once.
  std::mt19937 rng(7);
  std::vector<std::string> keys;
  for (int i = 0; i < lookups(); ++i) keys.push_back(telOf(static_cast<long>(rng() % rows)));
  return keys;
}

void BM_XbaseTelLookup(benchmark::State& state) {
  const long rows = state.range(0);
  const std::string base = customers(rows);
  const std::vector<std::string> keys = telKeys(rows);
  xbase::Table t;
  xbase::Index idx(t);
  openShared(t, idx, base);
  // The seeks below go by the active order, so the telephone tag has to be set first.
  idx.setOrder("KVM34");
  const int name = col("KVM01"), addr = col("KVM22");
  for (auto _ : state) {
    size_t found = 0, bytes = 0;
    for (const std::string& k : keys) {
      if (idx.seek(k, false)) {
        ++found;
        xbase::RecordView v = t.current();
        // Asks for two fields of the record, so finding the key alone is not enough. The SQLite
        // side selects the same two columns.
        bytes += v.raw(static_cast<size_t>(name)).size() + v.raw(static_cast<size_t>(addr)).size();
      }
    }
    if (found != keys.size()) state.SkipWithError("a telephone was not found");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(keys.size()));
}

void BM_SqliteTelLookup(benchmark::State& state) {
  const long rows = state.range(0);
  const std::string base = customers(rows);
  const std::vector<std::string> keys = telKeys(rows);
  sqlite3* db = openSqlite(base + ".db", false);
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT kvm01, kvm22 FROM c WHERE kvm34 = ?", -1, &sel, nullptr), db);
  for (auto _ : state) {
    size_t found = 0, bytes = 0;
    for (const std::string& k : keys) {
      sqlite3_bind_text(sel, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      if (sqlite3_step(sel) == SQLITE_ROW) {
        ++found;
        bytes += static_cast<size_t>(sqlite3_column_bytes(sel, 0) + sqlite3_column_bytes(sel, 1));
      }
      // Ends the query after its first row; the next key cannot be bound before this.
      sqlite3_reset(sel);
    }
    if (found != keys.size()) state.SkipWithError("a telephone was not found");
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(keys.size()));
}

// ---- walks under a filter ------------------------------------------------------------

long markedRows(long rows) {
  long n = 0;
  for (long i = 0; i < rows; ++i) n += marked(i);
  return n;
}

// range(0): 0 record order backwards, 1 name order forwards, 2 name order
// backwards.
void BM_XbaseFilteredWalk(benchmark::State& state) {
  const std::string base = customers(walkRows());
  xbase::Table t;
  xbase::Index idx(t);
  openShared(t, idx, base);
  const int kind = static_cast<int>(state.range(0));
  if (kind == 0)
    idx.setOrder(0);
  else
    idx.setOrder("KVM01");
  // The filter leaves the rows with marked() true. It is set once before the loop and holds for
  // all passes.
  xbase::setQuery(t, "KVM24 = '1'");
  const bool back = kind != 1;
  const size_t name = static_cast<size_t>(col("KVM01"));
  for (auto _ : state) {
    long count = 0;
    size_t bytes = 0;
    // A backward walk starts at the last row and ends at bof, a forward one starts at the first
    // and ends at eof. Testing both lets one loop serve all three kinds.
    for (back ? t.goBottom() : t.goTop(); !t.eof() && !t.bof(); t.skip(back ? -1 : 1)) {
      bytes += t.current().raw(name).size();
      ++count;
    }
    if (count != markedRows(walkRows())) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(bytes);
  }
  // Counts the rows of the whole table, not the tenth that passes the filter.
  // BM_SqliteFilteredWalk does the same, so the ratio is not affected.
  state.SetItemsProcessed(state.iterations() * walkRows());
}

void BM_SqliteFilteredWalk(benchmark::State& state) {
  const std::string base = customers(walkRows());
  sqlite3* db = openSqlite(base + ".db", false);
  // The position in this list is range(0), so the order has to stay that of the kinds in
  // BM_XbaseFilteredWalk.
  static const char* sql[] = {"SELECT kvm01, kvm05 FROM c WHERE kvm24 = '1' ORDER BY rowid DESC",
                              "SELECT kvm01, kvm05 FROM c WHERE kvm24 = '1' ORDER BY kvm01",
                              "SELECT kvm01, kvm05 FROM c WHERE kvm24 = '1' ORDER BY kvm01 DESC"};
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db, sql[state.range(0)], -1, &sel, nullptr), db);
  for (auto _ : state) {
    long count = 0;
    size_t bytes = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
      bytes += static_cast<size_t>(sqlite3_column_bytes(sel, 0));
      ++count;
    }
    sqlite3_reset(sel);
    if (count != markedRows(walkRows())) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * walkRows());
}

// ---- date range ---------------------------------------------------------------------

// The rows of a quarter (2019.03.01 .. 2019.05.28).
const char* kFrom = "2019.03.01";
// Both ends belong to the range. The dates are compared as text, which works because year, month
// and day have fixed widths and stand in that order.
const char* kTo = "2019.05.28";
long rangeRows(long rows) {
  long n = 0;
  // Every 3,640 rows in a run hit each day once, so the range's 84 days hold 84 rows of each such
  // run, about 4,600 of 200,000.
  for (long i = 0; i < rows; ++i) {
    const std::string d = dateOf(i);
    n += d >= kFrom && d <= kTo;
  }
  return n;
}

void BM_XbaseDateRange(benchmark::State& state) {
  const std::string base = customers(walkRows());
  xbase::Table t;
  xbase::Index idx(t);
  openShared(t, idx, base);
  idx.setOrder("KVM51");
  const size_t date = static_cast<size_t>(col("KVM51")), name = static_cast<size_t>(col("KVM01"));
  // Worked out before the timing starts, since it goes over every row number.
  const long expected = rangeRows(walkRows());
  for (auto _ : state) {
    long count = 0;
    size_t bytes = 0;
    idx.seek(kFrom);
    for (; !t.eof(); t.skip()) {
      xbase::RecordView v = t.current();
      // The tag hands out the rows by rising date, so the first one past the end closes the range.
      // Without the date order set above, this would stop too early.
      if (v.raw(date) > kTo) break;
      bytes += v.raw(name).size();
      ++count;
    }
    if (count != expected) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(bytes);
  }
  // Reports how many rows the range holds; no items are counted here, so the figure to compare is
  // the time per pass.
  state.counters["rows"] = static_cast<double>(expected);
}

void BM_SqliteDateRange(benchmark::State& state) {
  const std::string base = customers(walkRows());
  sqlite3* db = openSqlite(base + ".db", false);
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT kvm01 FROM c WHERE kvm51 BETWEEN ? AND ? ORDER BY kvm51", -1, &sel, nullptr),
        db);
  const long expected = rangeRows(walkRows());
  for (auto _ : state) {
    long count = 0;
    size_t bytes = 0;
    // 10 is the length of a date such as 2019.03.01 in bytes. Both bindings stay in force after a
    // reset, and kFrom and kTo outlive the statement.
    sqlite3_bind_text(sel, 1, kFrom, 10, SQLITE_STATIC);
    sqlite3_bind_text(sel, 2, kTo, 10, SQLITE_STATIC);
    while (sqlite3_step(sel) == SQLITE_ROW) {
      bytes += static_cast<size_t>(sqlite3_column_bytes(sel, 0));
      ++count;
    }
    sqlite3_reset(sel);
    if (count != expected) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.counters["rows"] = static_cast<double>(expected);
}

// ---- the caller look-up's contains-scan -----------------------------------------------

const char* kNowhere = "0319999999";

// Searches KVM65 for a number that cannot occur: the telephone digits there start with 02 and the
// mobile ones with 010, and neither can hold 0319999999. With no hit to stop at, each pass has to
// go through all rows.
void BM_XbaseContainsScan(benchmark::State& state) {
  const std::string base = customers(walkRows());
  xbase::Table t;
  t.open(base + ".DBF");
  const int search = col("KVM65");
  for (auto _ : state) {
    std::vector<uint32_t> hits = xbase::findContaining(t, search, kNowhere, 1, true);
    if (!hits.empty()) state.SkipWithError("found a number that is nowhere");
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * walkRows());
}

void BM_SqliteContainsScan(benchmark::State& state) {
  const std::string base = customers(walkRows());
  sqlite3* db = openSqlite(base + ".db", false);
  sqlite3_stmt* sel = nullptr;
  // LIMIT 1 would end the query at its first hit, but as there is none, the whole column is
  // searched just as on the engine's side.
  check(sqlite3_prepare_v2(db, "SELECT rowid FROM c WHERE instr(kvm65, ?) > 0 ORDER BY rowid DESC LIMIT 1", -1, &sel,
                           nullptr),
        db);
  for (auto _ : state) {
    long count = 0;
    sqlite3_bind_text(sel, 1, kNowhere, static_cast<int>(std::strlen(kNowhere)), SQLITE_STATIC);
    while (sqlite3_step(sel) == SQLITE_ROW) ++count;
    sqlite3_reset(sel);
    if (count) state.SkipWithError("found a number that is nowhere");
    benchmark::DoNotOptimize(count);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * walkRows());
}

// ---- sequential read beside read() ------------------------------------------------------

void BM_XbaseSeqRead(benchmark::State& state) {
  const long rows = state.range(0);
  const std::string base = customers(rows);
  xbase::Table t;
  t.open(base + ".DBF");  // shared, as the screens
  const size_t name = static_cast<size_t>(col("KVM01")), tel = static_cast<size_t>(col("KVM34"));
  for (auto _ : state) {
    long count = 0, sum = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
      xbase::RecordView v = t.current();
      // Uses one byte of the name and the first digit after 02- of the telephone, so that each
      // record is really touched. BM_PlainRead adds up the same two bytes.
      sum += v.raw(name)[0] + v.raw(tel)[3];
      ++count;
    }
    if (count != rows) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * rows * t.recordLength());
}

void BM_PlainRead(benchmark::State& state) {
  const long rows = state.range(0);
  const std::string base = customers(rows);
  xbase::Table t;
  t.open(base + ".DBF");
  // The table is opened only to learn the header length, record length and field offsets, and is
  // closed before the timing; the loop below then works on the bare file.
  const size_t len = static_cast<size_t>(t.recordLength()), head = static_cast<size_t>(t.headerLength());
  // The 1 steps over the deletion mark in front of the fields. The telephone offset below adds 3
  // more to reach the byte that BM_XbaseSeqRead takes.
  const size_t name = 1 + static_cast<size_t>(t.fields()[static_cast<size_t>(col("KVM01"))].offset);
  const size_t tel = 1 + static_cast<size_t>(t.fields()[static_cast<size_t>(col("KVM34"))].offset) + 3;
  t.close();
  // 667 records of 1,571 bytes are 1,047,857 bytes. A whole number of records means none is split
  // between two full blocks.
  std::vector<char> buf(len * 667);  // about 1 MB of whole records
  for (auto _ : state) {
    const int fd = ::open((base + ".DBF").c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> skip(head);
    // Reads past the header, so that the next byte in the file is the first record's deletion
    // mark.
    if (::read(fd, skip.data(), head) != static_cast<ssize_t>(head)) state.SkipWithError("short read");
    long count = 0, sum = 0;
    while (count < rows) {
      // The last block asks only for the records still due: after 299 full blocks of a 200,000-row
      // table, 567 are left. Anything behind the last record is not read.
      size_t want = std::min(buf.size(), static_cast<size_t>(rows - count) * len), got = 0;
      // read() may return less than was asked for, so it is repeated until the block is full. End
      // of file or an error gives 0 or less and leaves a shorter block.
      while (got < want) {
        ssize_t r = ::read(fd, buf.data() + got, want - got);
        if (r <= 0) break;
        got += static_cast<size_t>(r);
      }
      // With less than one record in the buffer, count could not grow and the outer loop would not
      // end. Leaving it lets the count check below report the shortage.
      if (got < len) break;
      for (size_t at = 0; at + len <= got; at += len, ++count) sum += buf[at + name] + buf[at + tel];
    }
    ::close(fd);
    if (count != rows) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * rows * static_cast<long>(len));
}

// ---- one indexed row per commit on a shared table -----------------------------------------

void BM_XbaseSharedCommit(benchmark::State& state) {
  const std::string base = dir() + "/COMMIT";
  Customer c;
  // The first function makes an empty table in the shape of customer rows, and the second writes
  // and commits row i. The loop and the timing are in xbaseSharedCommit.
  benchsupport::xbaseSharedCommit(
      state, base + ".DBF", commitTags(),
      [&] {
        // Old files go first, so a table and index left by an earlier run are not added to.
        benchsupport::removeTableFiles(base);
        xbase::Table::create(base + ".DBF", shape());
      },
      [&](xbase::Table& t, long i) { putCustomer(t, i, c); });
}

void BM_SqliteSharedCommit(benchmark::State& state) {
  Customer c;
  benchsupport::sqliteSharedCommit(
      state, dir() + "/COMMIT.db",
      [](sqlite3* db) {
        // false leaves out the date index, so SQLite keeps up the same three keys as commitTags().
        createSqliteTable(db, false);
        return prepareInsert(db);
      },
      [&](sqlite3* db, sqlite3_stmt* ins, long i) { insertCustomer(db, ins, i, c); });
}

// ---- the first open without an index ----------------------------------------------

// The shared opener meeting a missing index, as a screen's first open after
// a restore: built exclusively (the four tags), then opened shared.
void BM_XbaseBuild4Tags(benchmark::State& state) {
  const std::string base = customers(state.range(0));
  for (auto _ : state) {
    // Removing the index file is not timed. Opening, which builds the tags, and closing are. Each
    // pass ends with the index file in place again, so customers() can reuse the pair.
    state.PauseTiming();
    std::remove((base + ".NSX").c_str());
    state.ResumeTiming();
    xbase::Table t;
    xbase::Index idx(t);
    openShared(t, idx, base);
    idx.close();
    t.close();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SqliteBuild4Indexes(benchmark::State& state) {
  const std::string base = customers(state.range(0));
  sqlite3* db = openSqlite(base + ".db", false);
  // Needed again although customers() set it, because this setting belongs to the connection and
  // is not stored in the file.
  exec(db, "PRAGMA synchronous=NORMAL");
  for (auto _ : state) {
    state.PauseTiming();
    // The names are those given by createSqliteTable and made again below; a name that differs
    // would leave an index in place and shorten the work measured.
    exec(db, "DROP INDEX IF EXISTS c05; DROP INDEX IF EXISTS c01; DROP INDEX IF EXISTS c34; DROP INDEX IF EXISTS c51");
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    state.ResumeTiming();
    // One transaction for all four indexes, so there is one commit at the end. They stay in the
    // database, where later benchmarks can use them.
    exec(db, "BEGIN");
    exec(db, "CREATE INDEX c05 ON c(kvm05)");
    exec(db, "CREATE INDEX c01 ON c(kvm01)");
    exec(db, "CREATE INDEX c34 ON c(kvm34)");
    exec(db, "CREATE INDEX c51 ON c(kvm51)");
    exec(db, "COMMIT");
    // Copying the log into the database is kept out of the time, and the next pass starts with an
    // empty log.
    state.PauseTiming();
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    state.ResumeTiming();
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The full-level append of both side by side (see sideBySideCommits).
void BM_SharedCommitFullSideBySide(benchmark::State& state) {
  // One Customer serves both sides. That works because putCustomer and insertCustomer each fill it
  // anew, and insertCustomer is done with the texts when it returns.
  Customer c;
  benchsupport::sideBySideCommits(
      state, dir() + "/SIDE", commitTags(), benchsupport::perCommitRows(true),
      [] { xbase::Table::create(dir() + "/SIDE.DBF", shape()); },
      [](sqlite3* db) {
        createSqliteTable(db, false);
        return prepareInsert(db);
      },
      [&](xbase::Table& t, long i) { putCustomer(t, i, c); },
      [&](sqlite3* db, sqlite3_stmt* ins, long i) { insertCustomer(db, ins, i, c); });
}

void registerAll() {
  // main repeats this list when it prints the ratios, so the two have to stay the same. The row
  // count becomes part of the name, as in BM_XbaseTelLookup/50000.
  std::vector<long> sizes = small() ? std::vector<long>{500, 2000, 5000} : std::vector<long>{50000, 200000, 1000000};
  for (long rows : sizes) {
    if (!wanted(rows)) continue;
    benchmark::RegisterBenchmark("BM_XbaseTelLookup", BM_XbaseTelLookup)->Arg(rows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SqliteTelLookup", BM_SqliteTelLookup)->Arg(rows)->Unit(benchmark::kMillisecond);
  }
  for (int kind : {0, 1, 2}) {
    benchmark::RegisterBenchmark("BM_XbaseFilteredWalk", BM_XbaseFilteredWalk)
        ->Arg(kind)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SqliteFilteredWalk", BM_SqliteFilteredWalk)
        ->Arg(kind)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_XbaseDateRange", BM_XbaseDateRange)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SqliteDateRange", BM_SqliteDateRange)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_XbaseContainsScan", BM_XbaseContainsScan)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SqliteContainsScan", BM_SqliteContainsScan)->Unit(benchmark::kMillisecond);
  // Both sizes are also look-up sizes, 200,000 and 1,000,000 or 2,000 and 5,000, so the tables
  // made for the look-ups can serve here.
  for (long rows : {walkRows(), bigRows()}) {
    if (!wanted(rows)) continue;
    benchmark::RegisterBenchmark("BM_XbaseSeqRead", BM_XbaseSeqRead)->Arg(rows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainRead", BM_PlainRead)->Arg(rows)->Unit(benchmark::kMillisecond);
  }
  for (long rows : {walkRows(), bigRows()}) {
    if (!wanted(rows)) continue;
    // The fixed two passes add /iterations:2 to the benchmark's name, and main needs that ending
    // to find the result.
    benchmark::RegisterBenchmark("BM_XbaseBuild4Tags", BM_XbaseBuild4Tags)
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("BM_SqliteBuild4Indexes", BM_SqliteBuild4Indexes)
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  benchsupport::registerSharedCommits("BM_XbaseSharedCommit", BM_XbaseSharedCommit, "BM_SqliteSharedCommit",
                                      BM_SqliteSharedCommit);
  benchsupport::registerSideBySide("BM_SharedCommitFullSideBySide", BM_SharedCommitFullSideBySide);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerAll();
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printHeading();
  // Shortens the calls below. The names passed in must match the registered ones exactly, with
  // argument and endings.
  auto ratio = [&](const std::string& what, const std::string& a, const std::string& b) {
    reporter.printRatio(what, a, b);
  };
  for (long rows : small() ? std::vector<long>{500, 2000, 5000} : std::vector<long>{50000, 200000, 1000000}) {
    const std::string r = std::to_string(rows);
    ratio("look-up of " + std::to_string(lookups()) + " telephones, " + r + " rows", "BM_XbaseTelLookup/" + r,
          "BM_SqliteTelLookup/" + r);
  }
  const std::string w = std::to_string(walkRows());
  ratio("backward walk under a filter, " + w + " rows", "BM_XbaseFilteredWalk/0", "BM_SqliteFilteredWalk/0");
  ratio("name-order walk under a filter, " + w + " rows", "BM_XbaseFilteredWalk/1", "BM_SqliteFilteredWalk/1");
  ratio("name-order backward walk under a filter, " + w + " rows", "BM_XbaseFilteredWalk/2", "BM_SqliteFilteredWalk/2");
  ratio("date-range scan on a tag, " + w + " rows", "BM_XbaseDateRange", "BM_SqliteDateRange");
  ratio("contains-scan of the search text (no match), " + w + " rows", "BM_XbaseContainsScan", "BM_SqliteContainsScan");
  for (long rows : {walkRows(), bigRows()}) {
    const std::string r = std::to_string(rows);
    // The ending comes from Iterations(2) in registerAll; another number there has to be changed
    // here as well.
    ratio("first open without an index: 4 tags over " + r + " rows", "BM_XbaseBuild4Tags/" + r + "/iterations:2",
          "BM_SqliteBuild4Indexes/" + r + "/iterations:2");
  }
  reporter.printSharedCommits("BM_XbaseSharedCommit", "BM_SqliteSharedCommit");
  reporter.printSideBySide("the same side by side, in turns of 50 commits",
                           "BM_SharedCommitFullSideBySide/iterations:1/manual_time");
  std::printf("\nEngine / plain read() of the same file:\n");
  for (long rows : {walkRows(), bigRows()}) {
    const std::string r = std::to_string(rows);
    reporter.printRatio("sequential read, " + r + " rows", "BM_XbaseSeqRead/" + r, "BM_PlainRead/" + r);
  }
  // How the look-up grows from the smallest to the largest table.
  const std::vector<long> sizes = small() ? std::vector<long>{500, 5000} : std::vector<long>{50000, 1000000};
  // Returns 0 when a benchmark has no result, for example when a size was left out or a name
  // filter skipped it.
  auto at = [&](const char* who, long rows) {
    auto it = reporter.perItem.find(std::string(who) + "/" + std::to_string(rows));
    return it == reporter.perItem.end() ? 0.0 : it->second;
  };
  const double x0 = at("BM_XbaseTelLookup", sizes[0]), x1 = at("BM_XbaseTelLookup", sizes[1]);
  const double s0 = at("BM_SqliteTelLookup", sizes[0]), s1 = at("BM_SqliteTelLookup", sizes[1]);
  // Printed only when all four figures exist, which also keeps the division away from 0. An engine
  // figure of 2 at the small size and 3 at the large one would print as x1.50.
  if (x0 > 0 && x1 > 0 && s0 > 0 && s1 > 0)
    std::printf("\nLook-up growth from %ld to %ld rows: engine x%.2f, SQLite x%.2f\n", sizes[0], sizes[1], x1 / x0,
                s1 / s0);
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
