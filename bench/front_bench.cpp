// The consultation log's quick search by a word of the notes (scope 4)
// reads the memo of every consultation. It is timed over three years of
// consultations (100 a day, notes of about 300 bytes) beside SQLite's
// LIKE '%word%' on the same notes; the ratio is printed (aim: within 2).
// XBASE_BENCH_SMALL=1 uses 20 days (CI).
#define BENCH_WITH_SQLITE
#define BENCH_WITH_XBASE
#include "BenchSupport.h"

#include <QDate>
#include <QString>
#include <filesystem>
#include <string>

#include "platform/xbase/Filter.h"
#include "corporate/front/FrontLog.h"
#include "tables/uLibKV.h"
#include "text/xCodePage.h"

namespace {

using benchsupport::check;
using benchsupport::small;
long days() { return small() ? 20 : 3 * 365; }
constexpr int kPerDay = 100;
const std::string& dir() { return benchsupport::dir("front-bench"); }

// About 300 bytes of notes; one row in 97 mentions the word looked for.
std::string notes(long i) {
  static const std::string a =
      xToCP949(QStringLiteral("고객이 배송 시간을 문의함. 오후 3시 이후 도착 요청. ")).toStdString();
  static const std::string b =
      xToCP949(QStringLiteral("재고 확인 후 연락 드리기로 함. 담당자 부재로 메모 남김. ")).toStdString();
  static const std::string c = xToCP949(QStringLiteral("환불요청")).toStdString();
  std::string s = a + b + a + b + std::to_string(i);
  if (i % 97 == 0) s += c;
  return s;
}

const std::string& word() {
  static const std::string w = xToCP949(QStringLiteral("환불요청")).toStdString();
  return w;
}

void create() {
  const std::string folder = dir();
  if (std::filesystem::exists(folder + "/KVFRONT.DBF")) return;
  xDataSet ds;
  xCreateTable(ds, QString::fromStdString(folder + "/KVFRONT.DBF"), "KVFRONT");
  benchsupport::TwinTables twins(folder + "/KVFRONT.DBF", folder + "/front.db", "CREATE TABLE f (d TEXT, memo TEXT)",
                                 "INSERT INTO f VALUES (?, ?)");
  xbase::Table& t = twins.table;
  const QDate first(2022, 1, 1);
  long i = 0;
  for (long d = 0; d < days(); ++d) {
    const std::string date = first.addDays(d).toString("yyyy.MM.dd").toStdString();
    for (int k = 0; k < kPerDay; ++k, ++i) {
      const std::string memo = notes(i);
      t.appendBlank();
      t.replace("KVFRONT01", date);
      t.replace("KVFRONT88", memo);
      t.commit();
      twins.insert({date, memo});
    }
  }
}

long found = -1;

void BM_FrontMemoSearch(benchmark::State& state) {
  create();
  xDataSet front;
  OpenKVFRONT(QString::fromStdString(dir()), front, false);
  front.setOrderByName("KVFRONT01");
  for (auto _ : state) {
    xbase::Table& t = front.table();
    xbase::setQuery(t, xFrontSeekFilter(t, 4, xFromCP949(QByteArray::fromStdString(word())), {}));
    const long n = long(xbase::visibleCount(t));
    xbase::clearQuery(t);
    if (found < 0) found = n;
    if (n != found) state.SkipWithError("different counts");
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * days() * kPerDay);
}

void BM_SqliteLike(benchmark::State& state) {
  create();
  sqlite3* db = nullptr;
  check(sqlite3_open((dir() + "/front.db").c_str(), &db), db);
  sqlite3_stmt* sel = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT count(*) FROM f WHERE memo LIKE ?", -1, &sel, nullptr), db);
  const std::string pattern = "%" + word() + "%";
  for (auto _ : state) {
    sqlite3_bind_text(sel, 1, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
    check(sqlite3_step(sel), db);
    const long n = sqlite3_column_int64(sel, 0);
    sqlite3_reset(sel);
    if (found >= 0 && n != found) state.SkipWithError("the engine and SQLite disagree");
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * days() * kPerDay);
}

}  // namespace

int main(int argc, char** argv) {
  return benchsupport::runBesideSqlite(
      argc, argv, dir(), "BM_FrontMemoSearch", BM_FrontMemoSearch, "BM_SqliteLike", BM_SqliteLike,
      [] { std::printf("\nConsultations: %ld, found: %ld\n", days() * kPerDay, found); },
      [] { return "memo search over " + std::to_string(days() * kPerDay) + " consultations (aim: within 2)"; });
}
