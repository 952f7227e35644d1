// A program killed in the middle of a tax document's save or deletion
// (header KVTAX, lines KVTAXB), then another PC doing what the clerk does
// next: saving the change again, deleting again, going on with a new
// document. Afterwards every live document's supply and VAT are what its
// lines add up to, no number stands twice, no line stands without its
// document, no key twice, and no journal is left.
#include <gtest/gtest.h>

#include <QMap>

#include "TaxTestSupport.h"
#include "tables/xActionJournal.h"
#include "tables/xLoadedRecord.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxListOps.h"
#include "foundation/tests/ActionKillSupport.h"
#include "testsupport/TestPaths.h"

namespace taxkill {


TaxDocument document(const QString& number, const std::vector<std::pair<QString, qint64>>& items) {
  TaxDocument d;
  d.ResetNew(number);
  for (size_t i = 0; i < items.size(); ++i) {
    d.row(int(i + 1)).Name = items[i].first;
    d.LeavePrice(int(i + 1), QString::number(items[i].second));
  }
  return d;
}

TaxDocumentWriter::Outcome saveNew(TaxDocument d) {
  taxtest::TaxTables t;
  TaxDocumentWriter w(t.head, t.lines);
  return w.Save(d, TaxDocumentWriter::Mode::New);
}

bool seekDocument(taxtest::TaxTables& t, const QString& number) {
  t.head.setOrderByName("KVTAX01");
  return t.head.seek(xTaxNumberKey(number)) && !t.head.table().deleted();
}

// The clerk's change of a document from "가 나 다" to "가 (at the price) 다":
// loaded as the window loads it, then its rows typed as they should stand
// (the second blank); a document another PC changed meanwhile is loaded
// again and saved once more, as the clerk does when told so.
TaxDocumentWriter::Outcome changeAsTheClerk(const QString& number, qint64 price) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    taxtest::TaxTables t;
    if (!seekDocument(t, number)) return TaxDocumentWriter::Outcome::Elsewhere;
    xLoadedRecord loaded;
    loaded.load(t.head, QStringLiteral("세금계산서 ") + number, {});
    TaxDocument d;
    const QString old = xLoadTaxDocument(t.head, t.lines, d);
    d.ResetLines();
    d.row(1).Name = "가";
    d.LeavePrice(1, QString::number(price));
    d.row(3).Name = "다";
    d.LeavePrice(3, "3000");
    TaxDocumentWriter w(t.head, t.lines, loaded);
    const auto outcome = w.Save(d, TaxDocumentWriter::Mode::Change, loaded.recNo(), old);
    if (outcome != TaxDocumentWriter::Outcome::Elsewhere) return outcome;
  }
  return TaxDocumentWriter::Outcome::Elsewhere;
}

void deleteAsTheList(const QString& number) {
  taxtest::TaxTables t;
  if (seekDocument(t, number)) {
    ASSERT_TRUE(DeleteTaxDocument(t.head, t.lines));
  }
}

// One live document as stored: its header's amounts and its lines' sums.
struct Stored {
  int headers = 0;
  qint64 supply = 0, vat = 0, lineSupply = 0, lineVat = 0;
  QStringList lines;  // "key:name"
};

// Every live document by number, and the live lines without one.
QMap<QString, Stored> storedDocuments(QStringList* orphans) {
  taxtest::TaxTables t;
  QMap<QString, Stored> out;
  xbase::Table& h = t.head.table();
  t.head.setOrder(0);
  for (h.goTop(); !h.eof(); h.skip(1)) {
    Stored& s = out[xTaxNumberKey(t.head.fieldText("KVTAX01"))];
    ++s.headers;
    s.supply = qint64(h.number("KVTAX13"));
    s.vat = qint64(h.number("KVTAX14"));
  }
  xbase::Table& l = t.lines.table();
  t.lines.setOrder(0);
  for (l.goTop(); !l.eof(); l.skip(1)) {
    const QString number = xTaxNumberKey(t.lines.fieldText("KVTAXB01"));
    const QString line = t.lines.fieldText("KVTAXB02") + ":" + xTrim(t.lines.fieldText("KVTAXB04"));
    if (!out.contains(number)) {
      *orphans << number + " " + line;
      continue;
    }
    Stored& s = out[number];
    const qint64 amount = qint64(l.number("KVTAXB08")), vat = qint64(l.number("KVTAXB10"));
    s.lineSupply += xTaxLineSupply(t.lines.fieldText("KVTAXB09"), amount, vat);
    s.lineVat += vat;
    s.lines << line;
  }
  for (Stored& s : out) s.lines.sort();
  return out;
}

// What must hold after every kill and the next PC's work.
void expectWhole(const QMap<QString, QStringList>& want) {
  QStringList orphans;
  const QMap<QString, Stored> docs = storedDocuments(&orphans);
  EXPECT_EQ(orphans, QStringList());
  EXPECT_EQ(docs.keys(), want.keys());
  for (auto it = docs.begin(); it != docs.end(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    EXPECT_EQ(it->headers, 1);
    EXPECT_EQ(it->supply, it->lineSupply);
    EXPECT_EQ(it->vat, it->lineVat);
    EXPECT_EQ(it->lines, want.value(it.key()));
  }
  EXPECT_EQ(xActionJournals(xServerPath()), QStringList());
}


// The writes: a new document's header (1) and three lines (2-4); a
// change's header (1), line 1 priced anew (2), line 2 taken off (3) and
// line 3 moved up to key 2 (4); a deletion's header (1) and three lines
// (2-4).
TEST(TaxDocumentKill, AKilledSaveOrDeletionIsFinishedByTheNextPcAndEveryHeaderAddsUp) {
  enum class Kind { New, Change, Delete };
  const struct {
    Kind kind;
    int steps;
  } cases[] = {{Kind::New, 4}, {Kind::Change, 4}, {Kind::Delete, 4}};
  const std::vector<std::pair<QString, qint64>> items = {{"가", 1000}, {"나", 2000}, {"다", 3000}};
  // Every case's documents stay on the data root: the checks cover them all.
  QMap<QString, QStringList> want;
  for (const auto& c : cases) {
    for (int step = 0; step <= c.steps; ++step) {
      SCOPED_TRACE("case " + std::to_string(int(c.kind)) + " killed at step " + std::to_string(step));
      const QString killed = QStringLiteral("%1-%2").arg(int(c.kind) + 1).arg(step);
      const QString next = killed + QStringLiteral("N");
      switch (c.kind) {
        case Kind::New:
          ASSERT_TRUE(ftest::killedAtStep("taxdoc", step, [&] { saveNew(document(killed, items)); }));
          // The clerk goes on with the next document on another PC.
          ASSERT_EQ(saveNew(document(next, {{"라", 500}})), TaxDocumentWriter::Outcome::Saved);
          want[xTaxNumberKey(killed)] = {"1:가", "2:나", "3:다"};
          want[xTaxNumberKey(next)] = {"1:라"};
          break;
        case Kind::Change:
          ASSERT_EQ(saveNew(document(killed, items)), TaxDocumentWriter::Outcome::Saved);
          ASSERT_TRUE(ftest::killedAtStep("taxdoc", step, [&] { changeAsTheClerk(killed, 7000); }));
          // The clerk saves the same change again on another PC.
          ASSERT_EQ(changeAsTheClerk(killed, 8000), TaxDocumentWriter::Outcome::Saved);
          want[xTaxNumberKey(killed)] = {"1:가", "2:다"};
          break;
        case Kind::Delete:
          ASSERT_EQ(saveNew(document(killed, items)), TaxDocumentWriter::Outcome::Saved);
          ASSERT_TRUE(ftest::killedAtStep("taxdel", step, [&] { deleteAsTheList(killed); }));
          // The clerk deletes it again where it still shows, then goes on.
          deleteAsTheList(killed);
          ASSERT_EQ(saveNew(document(next, {{"라", 500}})), TaxDocumentWriter::Outcome::Saved);
          want[xTaxNumberKey(next)] = {"1:라"};
          break;
      }
      expectWhole(want);
      if (c.kind == Kind::Change) {
        taxtest::TaxTables t;
        ASSERT_TRUE(seekDocument(t, killed));
        EXPECT_EQ(qint64(t.head.table().number("KVTAX13")), 8000 + 3000);
      }
    }
  }
}

// A re-padding killed in its first document (its header 1, its two lines
// 2-3), then run again on another PC: every number and its lines move
// together.
TEST(TaxDocumentKill, AKilledRepaddingLeavesEveryLineUnderItsDocument) {
  ftest::RecordingMessages messages;
  for (int step = 0; step <= 3; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    {
      taxtest::TaxTables t;
      for (xDataSet* ds : {&t.head, &t.lines}) {
        xbase::Table& tt = ds->table();
        for (tt.goTop(); !tt.eof(); tt.skip(1)) xLockedWrite(tt, [&] { tt.deleteRecord(); });
      }
    }
    ASSERT_EQ(saveNew(document("1", {{"가", 1000}, {"나", 2000}})), TaxDocumentWriter::Outcome::Saved);
    ASSERT_EQ(saveNew(document("2", {{"다", 3000}, {"라", 4000}})), TaxDocumentWriter::Outcome::Saved);
    const auto repad = [] {
      taxtest::TaxTables t;
      TaxNumberRepad r(t.head, t.lines);
      r.Run("3");
    };
    ASSERT_TRUE(ftest::killedAtStep("taxrepad", step, repad));
    repad();
    expectWhole({{xTaxNumberKey("001"), {"1:가", "2:나"}}, {xTaxNumberKey("002"), {"1:다", "2:라"}}});
  }
}

}  // namespace taxkill
