// A program killed in the middle of a quote's save or deletion (header
// KVGJ, lines KVGJS), then another PC doing what the clerk does next:
// saving the change again, deleting again, going on with a new quote.
// Afterwards every live quote's supply is what its lines add up to, no
// number stands twice, no line stands without its quote, no key twice,
// and no journal is left.
#include <gtest/gtest.h>

#include <QMap>

#include "QuoteTestSupport.h"
#include "platform/xbase/ActionJournals.h"
#include "text/xCodePage.h"
#include "tables/xActionJournal.h"
#include "tables/xLoadedRecord.h"
#include "foundation/tests/ActionKillSupport.h"

namespace quotekill {

using qtest::no;
using qtest::quoteLines;

TQuoteHeader header(int n) {
  TQuoteHeader h;
  h.Number = no(n);
  h.Date = "2026.12.14";
  h.Customer = "판매처";
  h.VatMode = "별도";
  return h;
}

QuoteStore::SaveResult saveNew(int n, const TQuoteSlots& s) {
  qtest::QuoteTables t;
  QuoteStore store(t.quotes, t.lines);
  QuoteMode mode = QuoteMode::New;
  TQuoteHeader h = header(n);
  return store.SaveQuote(mode, h, s);
}

bool seekQuote(qtest::QuoteTables& t, int n) {
  t.quotes.setOrderByName("KVGJ01");
  return t.quotes.seek(no(n)) && !t.quotes.table().deleted();
}

// The dialog's change of quote n from "가 나 다" to "가 (at the price) 다":
// loaded, then its lines typed as they should stand; a quote another PC
// changed meanwhile is loaded again and saved once more, as the clerk
// does when told so.
QuoteStore::SaveResult changeAsTheClerk(int n, qint64 price) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    qtest::QuoteTables t;
    if (!seekQuote(t, n)) return QuoteStore::SaveResult::Elsewhere;
    xLoadedRecord loaded;
    loaded.load(t.quotes, QStringLiteral("견적서 ") + no(n).trimmed());
    QuoteStore store(t.quotes, t.lines);
    store.setLoaded(&loaded);
    TQuoteHeader h = store.ReadHeader();
    const TQuoteSlots s = quoteLines({{"가", price}, {"다", 3000}});
    QuoteMode mode = QuoteMode::Change;
    const auto result = store.SaveQuote(mode, h, s);
    if (result != QuoteStore::SaveResult::Elsewhere) return result;
  }
  return QuoteStore::SaveResult::Elsewhere;
}

void deleteAsTheList(int n) {
  qtest::QuoteTables t;
  QuoteStore store(t.quotes, t.lines);
  if (seekQuote(t, n)) store.DeleteQuote();
}

struct Stored {
  int headers = 0;
  qint64 supply = 0, total = 0, vat = 0, lineSupply = 0;
  QStringList lines;  // "key:name"
};

void expectWhole(const QMap<QString, QStringList>& want) {
  qtest::QuoteTables t;
  QMap<QString, Stored> docs;
  QStringList orphans;
  xbase::Table& q = t.quotes.table();
  t.quotes.setOrder(0);
  for (q.goTop(); !q.eof(); q.skip(1)) {
    Stored& s = docs[t.quotes.fieldText("KVGJ01")];
    ++s.headers;
    s.supply = qint64(q.number("KVGJ07"));
    s.vat = qint64(q.number("KVGJ10"));
    s.total = qint64(q.number("KVGJ11"));
  }
  xbase::Table& l = t.lines.table();
  t.lines.setOrder(0);
  for (l.goTop(); !l.eof(); l.skip(1)) {
    const QString number = t.lines.fieldText("KVGJS01");
    const QString line = t.lines.fieldText("KVGJS07") + ":" + t.lines.fieldText("KVGJS02").trimmed();
    if (!docs.contains(number)) {
      orphans << number + " " + line;
      continue;
    }
    docs[number].lineSupply += qint64(l.number("KVGJS06"));
    docs[number].lines << line;
  }
  EXPECT_EQ(orphans, QStringList());
  EXPECT_EQ(docs.keys(), want.keys());
  for (auto it = docs.begin(); it != docs.end(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    it->lines.sort();
    EXPECT_EQ(it->headers, 1);
    EXPECT_EQ(it->supply, it->lineSupply);
    EXPECT_EQ(it->total, it->supply + it->vat);
    EXPECT_EQ(it->lines, want.value(it.key()));
  }
  EXPECT_EQ(xActionJournals(xServerPath()), QStringList());
}


// The writes: a new quote's header (1) and three lines (2-4); a change's
// header (1), line 1 priced anew (2), line 2 becoming "다" (3), line 3
// taken off (4); a deletion's header (1) and three lines (2-4).
TEST(QuoteKill, AKilledSaveOrDeletionIsFinishedByTheNextPcAndEveryHeaderAddsUp) {
  enum class Kind { New, Change, Delete };
  const Kind kinds[] = {Kind::New, Kind::Change, Kind::Delete};
  const TQuoteSlots items = quoteLines({{"가", 1000}, {"나", 2000}, {"다", 3000}});
  // Every case's quotes stay on the data root: the checks cover them all.
  QMap<QString, QStringList> want;
  for (const Kind kind : kinds) {
    for (int step = 0; step <= 4; ++step) {
      SCOPED_TRACE("case " + std::to_string(int(kind)) + " killed at step " + std::to_string(step));
      const int killed = 10 * (int(kind) + 1) + step, next = killed + 100;
      switch (kind) {
        case Kind::New:
          ASSERT_TRUE(ftest::killedAtStep("quote", step, [&] { saveNew(killed, items); }));
          // The clerk goes on with the next quote on another PC.
          ASSERT_EQ(saveNew(next, quoteLines({{"라", 500}})), QuoteStore::SaveResult::Saved);
          want[no(killed)] = {"1:가", "2:나", "3:다"};
          want[no(next)] = {"1:라"};
          break;
        case Kind::Change:
          ASSERT_EQ(saveNew(killed, items), QuoteStore::SaveResult::Saved);
          ASSERT_TRUE(ftest::killedAtStep("quote", step, [&] { changeAsTheClerk(killed, 7000); }));
          // The clerk saves the same change again on another PC.
          ASSERT_EQ(changeAsTheClerk(killed, 8000), QuoteStore::SaveResult::Saved);
          want[no(killed)] = {"1:가", "2:다"};
          break;
        case Kind::Delete:
          ASSERT_EQ(saveNew(killed, items), QuoteStore::SaveResult::Saved);
          ASSERT_TRUE(ftest::killedAtStep("quotedel", step, [&] { deleteAsTheList(killed); }));
          // The clerk deletes it again where it still shows, then goes on.
          deleteAsTheList(killed);
          ASSERT_EQ(saveNew(next, quoteLines({{"라", 500}})), QuoteStore::SaveResult::Saved);
          want[no(next)] = {"1:라"};
          break;
      }
      expectWhole(want);
      if (kind == Kind::Change) {
        qtest::QuoteTables t;
        ASSERT_TRUE(seekQuote(t, killed));
        EXPECT_EQ(qint64(t.quotes.table().number("KVGJ07")), 8000 + 3000);
      }
    }
  }
}

}  // namespace quotekill

namespace quotekill {

// The remarks (a memo) go with the quote: a new quote killed at any step
// of its save, then the next PC's quote, stands with its lines and its
// remarks or not at all; a change killed at any step stands as before or
// as changed, its remarks with its lines.
TEST(QuoteKill, TheRemarksStandWithTheQuoteWhereverTheSaveIsKilled) {
  const TQuoteSlots items = quoteLines({{"가", 1000}, {"나", 2000}, {"다", 3000}});
  // Writes of a new quote: the header and three lines.
  ftest::killAtSteps("new quote with remarks", 6, [&](int step, bool& killed) {
    const int n = 300 + step;
    killed = ftest::killedAtStep("quote", step, [&] {
      qtest::QuoteTables t;
      QuoteStore store(t.quotes, t.lines);
      QuoteMode mode = QuoteMode::New;
      TQuoteHeader h = header(n);
      h.Remarks = QStringLiteral("납기 3일\r\n현장 설치 포함");
      store.SaveQuote(mode, h, items);
    });
    ASSERT_EQ(saveNew(n + 100, quoteLines({{"라", 500}})), QuoteStore::SaveResult::Saved);
    qtest::QuoteTables t;
    if (!seekQuote(t, n)) {
      EXPECT_LT(step, 0) << "a journaled quote is finished by the next PC";
      return;
    }
    QuoteStore store(t.quotes, t.lines);
    EXPECT_EQ(store.ReadHeader().Remarks, QStringLiteral("납기 3일\r\n현장 설치 포함"));
    EXPECT_EQ(qtest::linesOf(t, n).size(), 3);
  });
  // A change: "가 나 다" with "처음" to "가 다" with "바뀜" (the header,
  // the second line, the third line's deletion).
  ftest::killAtSteps("changed quote with remarks", 5, [&](int step, bool& killed) {
    const int n = 600 + step;
    {
      qtest::QuoteTables t;
      QuoteStore store(t.quotes, t.lines);
      QuoteMode mode = QuoteMode::New;
      TQuoteHeader h = header(n);
      h.Remarks = QStringLiteral("처음");
      ASSERT_EQ(store.SaveQuote(mode, h, items), QuoteStore::SaveResult::Saved);
    }
    killed = ftest::killedAtStep("quote", step, [&] {
      qtest::QuoteTables t;
      ASSERT_TRUE(seekQuote(t, n));
      QuoteStore store(t.quotes, t.lines);
      TQuoteHeader h = store.ReadHeader();
      h.Remarks = QStringLiteral("바뀜");
      QuoteMode mode = QuoteMode::Change;
      store.SaveQuote(mode, h, quoteLines({{"가", 1000}, {"다", 3000}}));
    });
    ASSERT_EQ(saveNew(n + 100, quoteLines({{"라", 500}})), QuoteStore::SaveResult::Saved);
    qtest::QuoteTables t;
    ASSERT_TRUE(seekQuote(t, n));
    QuoteStore store(t.quotes, t.lines);
    const bool changed = qtest::linesOf(t, n).size() == 2;
    EXPECT_EQ(store.ReadHeader().Remarks, changed ? QStringLiteral("바뀜") : QStringLiteral("처음"));
    EXPECT_EQ(changed, step >= 0) << "a journaled change is finished by the next PC";
  });
  EXPECT_EQ(xActionJournals(xServerPath()), QStringList());
}

}  // namespace quotekill

namespace quotekill {

// A change of quote 700's remarks killed once its journal was whole, then
// a program that knows nothing of journals (another dBASE tool) writing
// other remarks into the quote: the next PC's save of another quote sets
// the dead change aside instead of writing over those remarks, and tells
// the clerk in Korean which quote to look at.
TEST(QuoteKill, RemarksAnotherProgramChangedAreNeverWrittenOver) {
  ftest::RecordingMessages msgs;
  const int n = 700;
  {
    qtest::QuoteTables t;
    QuoteStore store(t.quotes, t.lines);
    QuoteMode mode = QuoteMode::New;
    TQuoteHeader h = header(n);
    h.Remarks = QStringLiteral("처음");
    ASSERT_EQ(store.SaveQuote(mode, h, quoteLines({{"가", 1000}})), QuoteStore::SaveResult::Saved);
  }
  ASSERT_TRUE(ftest::killedAtStep("quote", 0, [&] {
    qtest::QuoteTables t;
    ASSERT_TRUE(seekQuote(t, n));
    QuoteStore store(t.quotes, t.lines);
    TQuoteHeader h = store.ReadHeader();
    h.Remarks = QStringLiteral("바뀜");
    QuoteMode mode = QuoteMode::Change;
    store.SaveQuote(mode, h, quoteLines({{"가", 1000}}));
  }));
  {
    // The other program: no journal is finished by its write.
    xbase::setJournalSettler({});
    qtest::QuoteTables t;
    ASSERT_TRUE(seekQuote(t, n));
    xLockedWrite(t.quotes.table(),
                 [&] { t.quotes.table().replace("KVGJ88", xToCP949("다른 프로그램").toStdString()); });
    xInstallActionSettler();
  }
  ASSERT_EQ(saveNew(n + 1, quoteLines({{"라", 500}})), QuoteStore::SaveResult::Saved);
  qtest::QuoteTables t;
  ASSERT_TRUE(seekQuote(t, n));
  EXPECT_EQ(QuoteStore(t.quotes, t.lines).ReadHeader().Remarks, QStringLiteral("다른 프로그램"));
  EXPECT_EQ(xActionJournals(xServerPath()), QStringList());
  ASSERT_EQ(msgs.texts.size(), 1);
  EXPECT_TRUE(
      msgs.texts[0].startsWith(QStringLiteral("다른 컴퓨터에서 중간에 멈춘 견적서 저장(견적서 700)을(를) "
                                              "마무리하지 못했습니다.")))
      << msgs.texts[0].toStdString();
}

}  // namespace quotekill

namespace quotekill {

// Remarks whose pointer leads outside the memo file (a damaged memo) do not
// stop a change of the quote: the new remarks take their place.
TEST(QuoteKill, AQuoteWhoseRemarksCannotBeReadTakesNewOnes) {
  const int n = 800;
  ASSERT_EQ(saveNew(n, quoteLines({{"가", 1000}})), QuoteStore::SaveResult::Saved);
  {
    qtest::QuoteTables t;
    ASSERT_TRUE(seekQuote(t, n));
    // Block size 32, 100 bytes, from block 999,999.
    const char damaged[10] = {4, 0, 100, 0, 0, 0, 0x3F, 0x42, 0x0F, 0};
    xLockedWrite(t.quotes.table(), [&] {
      t.quotes.table().replaceRaw(t.quotes.table().fieldIndex("KVGJ88"), std::string_view(damaged, 10));
    });
    EXPECT_ANY_THROW(QuoteStore(t.quotes, t.lines).ReadHeader());
  }
  qtest::QuoteTables t;
  ASSERT_TRUE(seekQuote(t, n));
  QuoteStore store(t.quotes, t.lines);
  TQuoteHeader h = header(n);
  h.Remarks = QStringLiteral("새 비고");
  QuoteMode mode = QuoteMode::Change;
  ASSERT_EQ(store.SaveQuote(mode, h, quoteLines({{"가", 2000}})), QuoteStore::SaveResult::Saved);
  ASSERT_TRUE(seekQuote(t, n));
  EXPECT_EQ(store.ReadHeader().Remarks, QStringLiteral("새 비고"));
  EXPECT_EQ(xActionJournals(xServerPath()), QStringList());
}

}  // namespace quotekill
