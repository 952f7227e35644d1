// The text search of the address dialog over a 1,000,000-row road-name
// table (the layout of ZIPCODE.DBF, tags ZIPCODE and ETC) beside SQLite
// doing `LIKE '%…%' ORDER BY etc LIMIT 1000` on the same rows with an index
// on etc:
//  - a common word (1 row in 13): the first 1000 rows in ETC order;
//  - a rare word (3 rows): every row has to be looked at.
// Both sides hand back every column of the listed rows. Prints the ratios
// (engine time / SQLite time) at the end.
// XBASE_BENCH_SMALL=1 uses 20,000 rows (CI). Files go to XBASE_BENCH_DIR
// (default: a fresh folder in /tmp, removed at the end) and are built once.
#define BENCH_WITH_SQLITE
#include "BenchSupport.h"

#include <QString>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "address/uZipSeek.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::check;
using benchsupport::exec;
using benchsupport::small;
long rows() { return small() ? 20000 : 1000000; }

const std::string& dir() { return benchsupport::dir("zipseek-bench"); }

const char* const kDistricts[] = {"강남구", "강동구", "강북구", "강서구",   "관악구", "광진구",   "구로구",
                                  "금천구", "노원구", "도봉구", "동대문구", "동작구", "마포구",   "서대문구",
                                  "서초구", "성동구", "성북구", "송파구",   "양천구", "영등포구", "용산구",
                                  "은평구", "종로구", "중구",   "중랑구"};
const char* const kRoads[] = {"테헤란로", "역삼로", "논현로",   "도산대로", "삼성로",   "봉은사로",  "선릉로",
                              "언주로",   "학동로", "압구정로", "강남대로", "영동대로", "남부순환로"};
const char* const kDongs[] = {"역삼동", "삼성동", "대치동", "신사동", "논현동", "청담동", "개포동", "도곡동"};
const char* kCommon = "테헤란로";  // 1 row in 13, behind most roads of its district
const char* kRare = "희귀한빌딩";  // 3 rows

struct Row {
  std::string zip, gugun, dname, bname, etc;  // UTF-8
};

// Builds row i from its number alone, so both tables get the same data without storing it. The
// district changes with each row, the road every 25 rows and the street number every 325 (25 *
// 13). For i = 200000 that gives district 0, road 8000 % 13 = 5, number 615 % 120 + 1 = 16 and
// dong 28571 % 8 = 3, so etc reads "강남구 봉은사로16길 (신사동,희귀한빌딩)".
Row rowAt(long i) {
  Row r;
  char zip[8];
  // Three digits, a hyphen and three digits fill the eight bytes together with the NUL.
  std::snprintf(zip, sizeof zip, "%03ld-%03ld", 100 + (i * 7) % 900, (i * 13) % 1000);
  r.zip = zip;
  r.gugun = kDistricts[i % 25];
  r.dname = std::string(kRoads[(i / 25) % 13]) + std::to_string(1 + (i / 325) % 120) + "길";
  r.bname = kDongs[(i / 7) % 8];
  std::string tail = r.bname;
  // Three different rows at either size: 200000, 500000 and 999993 of a million, or 4000, 10000
  // and 19993 of 20,000. The rare-word benchmarks rely on exactly three.
  if (i == rows() / 5 || i == rows() / 2 || i == rows() - 7) tail += std::string(",") + kRare;
  r.etc = r.gugun + " " + r.dname + " (" + tail + ")";
  return r;
}

// The DBF side stores Korean text as CP949 bytes, while Row holds UTF-8. Digits and the hyphen are
// the same bytes in both, so the zip code and "02" are written without this step.
std::string cp949(const std::string& utf8) {
  const QByteArray b = xToCP949(QString::fromStdString(utf8));
  return std::string(b.constData(), size_t(b.size()));
}

// ZIPCODE.DBF with its two tags, built once.
const std::string& engineFolder() {
  static std::string folder = [] {
    // The row count is part of the folder name, so a small and a full table can sit in the same
    // kept directory without one being taken for the other.
    const std::string f = dir() + "/engine" + std::to_string(rows());
    const std::string path = f + "/ZIPCODE.DBF";
    if (!std::filesystem::exists(path)) {
      std::filesystem::create_directories(f);
      xbase::Table::create(path, xEngineFields("ZIPCODE"));
      xbase::Table t;
      xbase::OpenOptions o;
      o.exclusive = true;
      t.open(path, o);
      t.setCommitLevel(xbase::CommitLevel::Normal);
      for (long i = 0; i < rows(); ++i) {
        const Row r = rowAt(i);
        t.appendBlank();
        t.replace("ZIPCODE", r.zip);
        t.replace("SIDO", cp949("서울특별시"));
        t.replace("GUGUN", cp949(r.gugun));
        t.replace("DNAME", cp949(r.dname));
        t.replace("BNAME", cp949(r.bname));
        t.replace("DDD", "02");
        t.replace("ETC", cp949(r.etc));
        t.commit();
      }
      // The table is closed before the data set opens the same file exclusively to make the tags.
      // Making them after the load means the appends above have no tags to keep up to date.
      t.close();
      xDataSet ds;
      ds.setDatabaseName(QString::fromStdString(f));
      ds.setTableName(QStringLiteral("ZIPCODE.DBF"));
      ds.setExclusive(true);
      ds.open();
      ds.indexTags({{"ZIPCODE", "ZIPCODE", false}, {"ETC", "ETC", false}});
      ds.close();
    }
    return f;
  }();
  return folder;
}

const std::string& sqlitePath() {
  static std::string path = [] {
    const std::string p = dir() + "/zip" + std::to_string(rows()) + ".db";
    if (!std::filesystem::exists(p)) {
      sqlite3* db = nullptr;
      check(sqlite3_open(p.c_str(), &db), db);
      exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
      exec(db,
           "CREATE TABLE z(zipcode TEXT, sido TEXT, gugun TEXT, dong TEXT, dcode TEXT, dname TEXT, "
           "dr TEXT, bname TEXT, ddd TEXT, etc TEXT)");
      // One transaction around all inserts; otherwise SQLite would commit each row by itself.
      exec(db, "BEGIN");
      sqlite3_stmt* ins = nullptr;
      // The columns dong, dcode and dr stay empty strings, so the seven parameters skip over them:
      // parameter 4 is dname, 5 is bname, 6 is ddd and 7 is etc.
      check(sqlite3_prepare_v2(db, "INSERT INTO z VALUES(?,?,?,'','',?,'',?,?,?)", -1, &ins, nullptr), db);
      for (long i = 0; i < rows(); ++i) {
        const Row r = rowAt(i);
        // SQLITE_TRANSIENT makes SQLite copy the text, since r is gone after this pass while the
        // binding outlives it. The literals below live as long as the program and need no copy.
        sqlite3_bind_text(ins, 1, r.zip.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, "서울특별시", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, r.gugun.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, r.dname.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, r.bname.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 6, "02", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 7, r.etc.c_str(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(ins), db);
        sqlite3_reset(ins);
      }
      sqlite3_finalize(ins);
      exec(db, "COMMIT");
      // Made after the load, so each index is built in one go instead of growing with every
      // insert.
      exec(db, "CREATE INDEX z_zipcode ON z(zipcode); CREATE INDEX z_etc ON z(etc);");
      sqlite3_close(db);
    }
    return p;
  }();
  return path;
}

// Times only the search: the table is opened once before the loop and the same data set serves
// every iteration. The row count of the last iteration is checked afterwards, so a search that is
// quick because it lists too few rows is reported as an error and not as a good time.
void engineSearch(benchmark::State& state, const char* word, long expectMin, long expectMax) {
  xDataSet ds;
  ds.setDatabaseName(QString::fromStdString(engineFolder()));
  ds.setTableName(QStringLiteral("ZIPCODE.DBF"));
  ds.open();
  const QString text = QString::fromUtf8(word);
  long listed = 0;
  for (auto _ : state) {
    const QVector<xZipRow> found = xZipSearch::Run(xZipPage::Road, text, ds);
    listed = long(found.size());
    benchmark::DoNotOptimize(found.data());
  }
  if (listed < expectMin || listed > expectMax) state.SkipWithError("wrong number of rows");
  state.counters["rows"] = double(listed);
}

// The SQLite counterpart of engineSearch, with opening and preparing outside the timed loop as
// well. A pattern that starts with % cannot narrow the search through the index on etc; the index
// can only supply the order, which lets a common word stop at the 1000th match while a rare one
// runs through all rows.
void sqliteSearch(benchmark::State& state, const char* word, long expectMin, long expectMax) {
  sqlite3* db = nullptr;
  check(sqlite3_open(sqlitePath().c_str(), &db), db);
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db,
                           "SELECT rowid, zipcode, etc, sido, gugun, dong, dname, dr, bname, ddd FROM z "
                           "WHERE etc LIKE ? ORDER BY etc LIMIT 1000",
                           -1, &sel, nullptr),
        db);
  const std::string pattern = std::string("%") + word + "%";
  long listed = 0;
  for (auto _ : state) {
    // Declared inside the loop so that building and freeing the result is part of the time, as it
    // is for the list that the engine search returns.
    std::vector<std::string> cells;
    sqlite3_bind_text(sel, 1, pattern.c_str(), -1, SQLITE_STATIC);
    long n = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
      ++n;
      for (int c = 0; c < 10; ++c) {
        // The pointer is good only until the next step, so the text is copied at once. Ten is the
        // number of columns in the SELECT and has to change with it; a full list makes 10,000
        // cells.
        const unsigned char* v = sqlite3_column_text(sel, c);
        cells.emplace_back(v ? reinterpret_cast<const char*>(v) : "");
      }
    }
    // Needed before the next iteration, because SQLite refuses to bind to a statement that is
    // still in progress.
    sqlite3_reset(sel);
    listed = n;
    benchmark::DoNotOptimize(cells.data());
  }
  if (listed < expectMin || listed > expectMax) state.SkipWithError("wrong number of rows");
  state.counters["rows"] = double(listed);
  sqlite3_finalize(sel);
  sqlite3_close(db);
}

// The counts are exact at both table sizes. With 20,000 rows the common road fills 62 of the 800
// blocks of 25 rows, which makes 1,550 matches; with a million rows it makes 76,925. Both exceed
// the limit of 1000, so a smaller table or a longer road list could break the check.
void BM_EngineCommonWord(benchmark::State& s) { engineSearch(s, kCommon, 1000, 1000); }
void BM_SqliteCommonWord(benchmark::State& s) { sqliteSearch(s, kCommon, 1000, 1000); }
void BM_EngineRareWord(benchmark::State& s) { engineSearch(s, kRare, 3, 3); }
void BM_SqliteRareWord(benchmark::State& s) { sqliteSearch(s, kRare, 3, 3); }

BENCHMARK(BM_EngineCommonWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteCommonWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRareWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteRareWord)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Both tables are made before the first benchmark runs; the later calls inside the searches only
  // return the stored path.
  engineFolder();
  sqlitePath();
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printHeading();
  const std::string n = std::to_string(rows());
  // The names have to match the functions registered with BENCHMARK above, engine first and SQLite
  // second.
  reporter.printRatio("common word, first 1000 of " + n + " road-name rows", "BM_EngineCommonWord",
                      "BM_SqliteCommonWord");
  reporter.printRatio("rare word, every one of " + n + " road-name rows", "BM_EngineRareWord", "BM_SqliteRareWord");
  benchmark::Shutdown();
  benchsupport::removeDir(dir());
  return 0;
}
