// The folder's actions over several tables with one durable step per
// action (their tables' commits wait for a checkpoint): a quote's save,
// change and deletion (its remarks, a memo, in the header's write), a tax
// document's save, change, deletion and the re-padding of its number, an
// old-style partner's renumbering (its memo changed in the same save) and
// deletion, each stopped after every flush the program makes and once its
// checkpoint is through, by a kill or by a power cut
// (testsupport/PowerCut.h). Afterwards the next program settles what was
// left: an acknowledged action is there whole, one that was not is there
// whole or not at all (header, lines and memo together), and the other
// documents stay as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "TaxTestSupport.h"
#include "oldstyle/SGPartnerStore.h"
#include "quote/QuoteStore.h"
#include "quote/tests/QuoteTestSupport.h"
#include "tables/xLoadedRecord.h"
#include "tax/uKVTaxDocument.h"
#include "tax/uKVTaxListOps.h"
#include "tax/uKVTaxRecords.h"
#include "testsupport/PowerCut.h"
#include "text/xCodePage.h"

namespace {

using odtest::Stop;

// In the stopped program: an action that did not happen fails its round.
void orFail(bool happened) {
  if (!happened) _exit(4);
}

// ---- quotes (KVGJ with its remarks KVGJ88, lines KVGJS) ----

// Quote n as stored: its live headers, the last one's remarks and supply,
// and its live lines ("key:name") with what they add up to.
struct QuoteSeen {
  int headers = 0;
  QString remarks;
  qint64 supply = 0, lineSupply = 0;
  QStringList lines;
};

QuoteSeen quoteOf(int n) {
  qtest::QuoteTables t;
  QuoteSeen s;
  xbase::Table& q = t.quotes.table();
  t.quotes.setOrder(0);
  for (q.goTop(); !q.eof(); q.skip(1)) {
    if (t.quotes.fieldText("KVGJ01") != qtest::no(n)) continue;
    ++s.headers;
    s.supply = qint64(q.number("KVGJ07"));
    s.remarks = QuoteStore(t.quotes, t.lines).ReadHeader().Remarks;
  }
  xbase::Table& l = t.lines.table();
  t.lines.setOrder(0);
  for (l.goTop(); !l.eof(); l.skip(1)) {
    if (t.lines.fieldText("KVGJS01") != qtest::no(n)) continue;
    s.lines << t.lines.fieldText("KVGJS07") + ":" + t.lines.fieldText("KVGJS02").trimmed();
    s.lineSupply += qint64(l.number("KVGJS06"));
  }
  s.lines.sort();
  return s;
}

// Remarks of two lines (the memo's blocks) that name the quote.
QString remarks(const char* what, int n) {
  return QStringLiteral("%1 %2\r\n납기 3일, 현장 설치 포함").arg(what).arg(n);
}

// The quote window's tables, at the level it opens them.
struct QuoteScreen {
  xDataSet quotes, lines;
  QuoteScreen() {
    qtest::QuoteTables make;
    OpenKVGJS(xServerPath(), lines, true);
    lines.setOrderByName(QStringLiteral("KVGJS01"));
    OpenKVGJ(xServerPath(), quotes, true);
    quotes.setOrderByName(QStringLiteral("KVGJ01"));
  }
  bool seek(int n) { return quotes.seek(qtest::no(n)) && !quotes.table().deleted(); }
};

// Quote n, new, "가 나 다" with remarks `what`.
bool saveQuote(int n, const char* what) {
  QuoteScreen s;
  QuoteStore store(s.quotes, s.lines);
  QuoteMode mode = QuoteMode::New;
  TQuoteHeader h;
  h.Number = qtest::no(n);
  h.Date = "2026.12.14";
  h.Customer = "판매처";
  h.VatMode = "별도";
  h.Remarks = remarks(what, n);
  return store.SaveQuote(mode, h, qtest::quoteLines({{"가", 1000}, {"나", 2000}, {"다", 3000}})) ==
         QuoteStore::SaveResult::Saved;
}

// Quote n as a new quote leaves it, or absent.
bool quoteSavedWhole(int n) {
  const QuoteSeen s = quoteOf(n);
  if (s.headers == 0) {
    EXPECT_EQ(s.lines, QStringList()) << "quote " << n << " has lines without its header";
    return false;
  }
  EXPECT_EQ(s.headers, 1);
  EXPECT_EQ(s.lines, QStringList({"1:가", "2:나", "3:다"}));
  EXPECT_EQ(s.remarks, remarks("처음", n));
  EXPECT_EQ(s.supply, 6000);
  EXPECT_EQ(s.lineSupply, s.supply);
  return true;
}

// The quote window's change: loaded, "가 다" at 1,000 and 3,000 with new
// remarks (`cleared`: none).
void changeQuoteOn(QuoteScreen& s, int n, bool cleared = false) {
  orFail(s.seek(n));
  xLoadedRecord loaded;
  loaded.load(s.quotes, QStringLiteral("견적서 ") + QString::number(n));
  QuoteStore store(s.quotes, s.lines);
  store.setLoaded(&loaded);
  TQuoteHeader h = store.ReadHeader();
  h.Remarks = cleared ? QString() : remarks("바뀜", n);
  QuoteMode mode = QuoteMode::Change;
  orFail(store.SaveQuote(mode, h, qtest::quoteLines({{"가", 1000}, {"다", 3000}})) == QuoteStore::SaveResult::Saved);
}
void changeQuote(int n) {
  QuoteScreen s;
  changeQuoteOn(s, n);
}

// Quote n as the change leaves it (its lines, supply and remarks), or
// whole as before it.
bool quoteChangedWhole(int n) {
  const QuoteSeen s = quoteOf(n);
  EXPECT_EQ(s.headers, 1);
  const bool changed = s.lines.size() == 2;
  EXPECT_EQ(s.lines, changed ? QStringList({"1:가", "2:다"}) : QStringList({"1:가", "2:나", "3:다"}));
  EXPECT_EQ(s.remarks, remarks(changed ? "바뀜" : "처음", n));
  EXPECT_EQ(s.supply, changed ? 4000 : 6000);
  EXPECT_EQ(s.lineSupply, s.supply);
  return changed;
}

// ---- tax documents (KVTAX, lines KVTAXB) ----

struct TaxSeen {
  int headers = 0;
  qint64 supply = 0, vat = 0, lineSupply = 0, lineVat = 0;
  QStringList lines;  // "key:name"
};

TaxSeen taxDocumentOf(const QString& number) {
  taxtest::TaxTables t;
  const QString key = xTaxNumberKey(number);
  TaxSeen s;
  xbase::Table& h = t.head.table();
  t.head.setOrder(0);
  for (h.goTop(); !h.eof(); h.skip(1)) {
    if (xTaxNumberKey(t.head.fieldText("KVTAX01")) != key) continue;
    ++s.headers;
    s.supply = qint64(h.number("KVTAX13"));
    s.vat = qint64(h.number("KVTAX14"));
  }
  xbase::Table& l = t.lines.table();
  t.lines.setOrder(0);
  for (l.goTop(); !l.eof(); l.skip(1)) {
    if (xTaxNumberKey(t.lines.fieldText("KVTAXB01")) != key) continue;
    s.lines << t.lines.fieldText("KVTAXB02") + ":" + xTrim(t.lines.fieldText("KVTAXB04"));
    const qint64 amount = qint64(l.number("KVTAXB08")), vat = qint64(l.number("KVTAXB10"));
    s.lineSupply += xTaxLineSupply(t.lines.fieldText("KVTAXB09"), amount, vat);
    s.lineVat += vat;
  }
  s.lines.sort();
  return s;
}

QString taxNumber(int n) { return QStringLiteral("5000-%1").arg(n, 5, 10, QLatin1Char('0')); }

// The document window's tables, at the level it opens them.
struct TaxScreen {
  xDataSet head, lines;
  TaxScreen() {
    taxtest::ensureTables({"KVTAX", "KVTAXB", "EJDOC"});
    OpenKVTAX(xServerPath(), head, true);
    OpenKVTAXB(xServerPath(), lines, true);
    head.setOrderByName("KVTAX01");
  }
  bool seek(const QString& number) { return head.seek(xTaxNumberKey(number)) && !head.table().deleted(); }
};

// A new document "가 나 다" (1,000, 2,000, 3,000) under `number`.
bool saveTaxDocument(const QString& number) {
  TaxDocument d;
  d.ResetNew(number);
  const std::pair<const char*, const char*> items[] = {{"가", "1000"}, {"나", "2000"}, {"다", "3000"}};
  for (int i = 1; i <= 3; ++i) {
    d.row(i).Name = items[i - 1].first;
    d.LeavePrice(i, items[i - 1].second);
  }
  TaxScreen s;
  TaxDocumentWriter w(s.head, s.lines);
  return w.Save(d, TaxDocumentWriter::Mode::New) == TaxDocumentWriter::Outcome::Saved;
}

// Document `number` whole with the lines and amounts of `names` (key
// order) or, with `mayBeAbsent`, absent; returns whether it is there.
bool taxDocumentWhole(const QString& number, const QStringList& names, bool mayBeAbsent) {
  const TaxSeen s = taxDocumentOf(number);
  if (s.headers == 0 && mayBeAbsent) {
    EXPECT_EQ(s.lines, QStringList()) << number.toStdString() << " has lines without its header";
    return false;
  }
  EXPECT_EQ(s.headers, 1) << number.toStdString();
  EXPECT_EQ(s.lines, names) << number.toStdString();
  EXPECT_EQ(s.supply, s.lineSupply) << number.toStdString();
  EXPECT_EQ(s.vat, s.lineVat) << number.toStdString();
  EXPECT_GT(s.supply, 0) << number.toStdString();
  return s.headers == 1;
}

const QStringList kThreeTaxLines = {"1:가", "2:나", "3:다"};

// The document window's change: loaded, line 1 priced 7,000, line 2
// blanked (line 3 moves up to its key).
void changeTaxDocument(int n) {
  TaxScreen s;
  orFail(s.seek(taxNumber(n)));
  xLoadedRecord loaded;
  loaded.load(s.head, QStringLiteral("세금계산서 ") + taxNumber(n), {});
  TaxDocument d;
  const QString old = xLoadTaxDocument(s.head, s.lines, d);
  d.ResetLines();
  d.row(1).Name = "가";
  d.LeavePrice(1, "7000");
  d.row(3).Name = "다";
  d.LeavePrice(3, "3000");
  TaxDocumentWriter w(s.head, s.lines, loaded);
  orFail(w.Save(d, TaxDocumentWriter::Mode::Change, loaded.recNo(), old) == TaxDocumentWriter::Outcome::Saved);
}

bool taxDocumentChangedWhole(int n) {
  const TaxSeen s = taxDocumentOf(taxNumber(n));
  const bool changed = s.lines.size() == 2;
  taxDocumentWhole(taxNumber(n), changed ? QStringList({"1:가", "2:다"}) : kThreeTaxLines, false);
  EXPECT_EQ(s.lineSupply, changed ? 10000 : 6000);
  return changed;
}

// Document n under its short number ("n") before the re-padding, "000n"
// after it.
QString shortNumber(int n) { return QString::number(n); }
QString repadded(int n) { return xRepaddedNumber(shortNumber(n), 4); }

bool taxRepaddedWhole(int n) {
  const bool before = taxDocumentWhole(shortNumber(n), kThreeTaxLines, true);
  const bool after = taxDocumentWhole(repadded(n), kThreeTaxLines, true);
  EXPECT_NE(before, after) << "document " << n << (before ? " stands under both numbers" : " is gone");
  return after;
}

// ---- old-style partners (EJDOC with its memo EJDOC88, lines EJDOCLST) ----

QString partnerKey(int n) { return SGPartnerStore::PartnerKey(QString::number(n)); }
QString memo(const char* what, int n) { return QStringLiteral("%1 %2\r\n결제: 월말 현금").arg(what).arg(n); }
// The number a renumbering gives partner n.
int renumbered(int n) { return n + 5000; }

// The partner screen's tables, at the level it opens them.
struct PartnerScreen {
  xDataSet partners;
  PartnerScreen() {
    taxtest::ensureTables({"EJDOC", "EJDOCLST"});
    OpenEJDOC(xServerPath(), partners, true);
    partners.setOrderByName("EJDOC01");
  }
  bool seek(int n) { return partners.seek(partnerKey(n)) && !partners.table().deleted(); }
};

// Partner n: its live rows (the last one's memo) and its lines' numbers.
struct PartnerSeen {
  int rows = 0;
  QString memo;
  QStringList lines;
};

PartnerSeen partnerOf(int n) {
  taxtest::ensureTables({"EJDOC", "EJDOCLST"});
  xDataSet partners, lines;
  OpenEJDOC(xServerPath(), partners, false);
  OpenEJDOCLST(xServerPath(), lines, false);
  PartnerSeen s;
  partners.setOrder(0);
  for (partners.table().goTop(); !partners.table().eof(); partners.table().skip(1)) {
    if (xPadLeft(partners.fieldText("EJDOC01"), 10) != partnerKey(n)) continue;
    ++s.rows;
    s.memo = SGPartnerStore(partners).Read().Memo;
  }
  lines.setOrder(0);
  for (lines.table().goTop(); !lines.table().eof(); lines.table().skip(1))
    if (xPadLeft(lines.fieldText("LST01"), 10) == partnerKey(n)) s.lines << lines.fieldText("LST02").trimmed();
  s.lines.sort();
  return s;
}

// Partner n with its memo and two lines.
void addPartner(int n) {
  {
    PartnerScreen s;
    TSGPartner p;
    p.Number = QString::number(n);
    p.Company = QStringLiteral("거래처%1").arg(n);
    p.Memo = memo("처음", n);
    EXPECT_EQ(SGPartnerStore(s.partners).Save(SGPartnerMode::New, p), SGPartnerStore::SaveResult::Saved);
  }
  xDataSet lines;
  OpenEJDOCLST(xServerPath(), lines, true);
  for (const char* number : {"1", "2"}) ftest::appendRow(lines, {{"LST01", partnerKey(n)}, {"LST02", number}});
}

// Partner n whole under number n as added, or (`what` not null) under
// its number with that memo; absent when `mayBeAbsent`. Returns whether
// it is there.
bool partnerWhole(int n, const char* what, bool mayBeAbsent) {
  const PartnerSeen s = partnerOf(n);
  if (s.rows == 0 && mayBeAbsent) {
    EXPECT_EQ(s.lines, QStringList()) << "partner " << n << " has lines without it";
    return false;
  }
  EXPECT_EQ(s.rows, 1) << "partner " << n;
  EXPECT_EQ(s.memo, memo(what, n % 5000)) << "partner " << n;
  EXPECT_EQ(s.lines, QStringList({"1", "2"})) << "partner " << n;
  return s.rows == 1;
}

bool partnerRenumberedWhole(int n) {
  const bool before = partnerWhole(n, "처음", true);
  const bool after = partnerWhole(renumbered(n), "바뀜", true);
  EXPECT_NE(before, after) << "partner " << n << (before ? " stands under both numbers" : " is gone");
  return after;
}

// ---- the table ----

// An action on document n (a quote, a tax document, a partner, numbered
// n): what this program does to it first, the action the stopped program
// takes (through the tables its window opens, at their levels), and
// whether the document is as the action leaves it (checked whole either
// way). `sweeps`: the action takes every document of its kind that it
// has not taken yet (a re-padding), so a later round takes an earlier
// one's that was left.
struct DocumentCase {
  const char* key;  // the test's name
  const char* name;
  std::function<void(int n)> before;
  std::function<void(int n)> action;
  std::function<bool(int n)> done;
  bool sweeps = false;
};

const DocumentCase kDocumentCases[] = {
    {"QuoteNew", "a new quote with remarks", [](int) {}, [](int n) { orFail(saveQuote(n, "처음")); }, quoteSavedWhole},
    {"QuoteChange", "a quote's change with its remarks", [](int n) { EXPECT_TRUE(saveQuote(n, "처음")); }, changeQuote,
     quoteChangedWhole},
    {"QuoteDelete", "a quote's deletion", [](int n) { EXPECT_TRUE(saveQuote(n, "처음")); },
     [](int n) {
       QuoteScreen s;
       orFail(s.seek(n));
       QuoteStore(s.quotes, s.lines).DeleteQuote();
     },
     [](int n) { return !quoteSavedWhole(n); }},
    {"TaxNew", "a new tax document", [](int) {}, [](int n) { orFail(saveTaxDocument(taxNumber(n))); },
     [](int n) { return taxDocumentWhole(taxNumber(n), kThreeTaxLines, true); }},
    {"TaxChange", "a tax document's change", [](int n) { EXPECT_TRUE(saveTaxDocument(taxNumber(n))); },
     changeTaxDocument, taxDocumentChangedWhole},
    {"TaxDelete", "a tax document's deletion", [](int n) { EXPECT_TRUE(saveTaxDocument(taxNumber(n))); },
     [](int n) {
       TaxScreen s;
       orFail(s.seek(taxNumber(n)) && DeleteTaxDocument(s.head, s.lines));
     },
     [](int n) { return !taxDocumentWhole(taxNumber(n), kThreeTaxLines, true); }},
    {"TaxRepad", "the re-padding of tax document numbers", [](int n) { EXPECT_TRUE(saveTaxDocument(shortNumber(n))); },
     [](int) {
       TaxScreen s;
       orFail(TaxNumberRepad(s.head, s.lines).Run("4") == TaxNumberRepad::Outcome::Done);
     },
     taxRepaddedWhole, true},
    {"PartnerRenumber", "an old-style partner's renumbering with its memo", addPartner,
     [](int n) {
       PartnerScreen s;
       orFail(s.seek(n));
       SGPartnerStore store(s.partners);
       TSGPartner p = store.Read();
       p.Number = QString::number(renumbered(n));
       p.Memo = memo("바뀜", n);
       orFail(store.Save(SGPartnerMode::Change, p) == SGPartnerStore::SaveResult::Saved);
     },
     partnerRenumberedWhole},
    {"PartnerDelete", "an old-style partner's deletion", addPartner,
     [](int n) {
       PartnerScreen s;
       orFail(s.seek(n));
       SGPartnerStore(s.partners).Delete();
     },
     [](int n) { return !partnerWhole(n, "처음", true); }},
};

void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class OneFlushDocumentActions : public ::testing::TestWithParam<DocumentCase> {};

// Each round takes the action on two documents, the first checkpointed
// before the second begins; the last round's documents stay as it left
// them (but those a sweeping action takes later).
TEST_P(OneFlushDocumentActions, StoppedAfterAnyFlushIsWholeOrAbsentAndThereOnceAcknowledged) {
  const DocumentCase& c = GetParam();
  ftest::RecordingMessages msgs;
  odtest::everyStopOnTwoRecords<int>(c, "document", !c.sweeps);
}

// The same action cut off as its checkpoint begins, with what of its
// tables' files the kernel may have written back on its own.
TEST_P(OneFlushDocumentActions, WithAnyOfItsWritesWrittenBackBeforeItsCheckpointIsWhole) {
  const DocumentCase& c = GetParam();
  ftest::RecordingMessages msgs;
  odtest::everyWriteBackOn<int>(c, 1, "document");
}

INSTANTIATE_TEST_SUITE_P(Actions, OneFlushDocumentActions, ::testing::ValuesIn(kDocumentCases),
                         [](const ::testing::TestParamInfo<DocumentCase>& i) { return std::string(i.param.key); });

// A quote's change acknowledged, then the power goes before its
// checkpoint: the sector of the quote table that holds the remarks'
// pointer reached the disk (the pointer whole, or torn where a sector
// ends inside it: after the first bytes of its length, after the first of
// its first block), the memo file's new blocks and the table's log did
// not. The next program finds the changed remarks (or none, where the
// change cleared them), never a pointer into blocks the disk does not
// hold nor one torn between two.
TEST(OneFlushDocumentMemos, RemarksWhosePointerReachedTheDiskBeforeTheirBlocksComeBackWhole) {
  ftest::RecordingMessages msgs;
  struct Tear {
    const char* what;
    uint64_t kept;  // bytes of the pointer that reached the disk
    bool cleared;   // the change cleared the remarks
  };
  const Tear tears[] = {{"whole", 10, false},
                        {"torn in its length", 4, false},
                        {"torn in its first block", 8, false},
                        {"cleared, torn in its length", 4, true}};
  int n = 900;
  for (const Tear& tear : tears) {
    SCOPED_TRACE(tear.what);
    ++n;
    ASSERT_TRUE(saveQuote(n, "처음"));
    std::string file;
    uint64_t pointerAt = 0;
    {
      QuoteScreen s;
      ASSERT_TRUE(s.seek(n));
      xbase::Table& t = s.quotes.table();
      const xbase::Field& f = t.fields()[static_cast<size_t>(t.fieldIndex("KVGJ88"))];
      pointerAt = static_cast<uint64_t>(t.headerLength()) + (t.recNo() - 1) * static_cast<uint64_t>(t.recordLength()) +
                  1 + static_cast<uint64_t>(f.offset);
      file = QDir(xServerPath()).relativeFilePath(QString::fromStdString(t.path())).toStdString();
    }
    const uint64_t sectorEnd = pointerAt + tear.kept;
    bool acknowledged = false;
    const bool stopped = odtest::runStopped(Stop::PowerCut, 0,
                                            [&] {
                                              // Acknowledged; the power goes with the window still open,
                                              // before the checkpoint.
                                              QuoteScreen s;
                                              changeQuoteOn(s, n, tear.cleared);
                                              ::raise(SIGKILL);
                                            },
                                            acknowledged, {{file, sectorEnd > 512 ? sectorEnd - 512 : 0, sectorEnd}});
    ASSERT_TRUE(stopped);
    odtest::settleAsTheNextProgram(Stop::PowerCut);
    const QuoteSeen seen = quoteOf(n);
    EXPECT_EQ(seen.lines, QStringList({"1:가", "2:다"}));
    EXPECT_EQ(seen.remarks, tear.cleared ? QString() : remarks("바뀜", n));
  }
}

// A quote's change acknowledged and not yet checkpointed (its remarks'
// commit flushed its log at once); then another program, flushing every
// commit, puts the remarks back exactly as the change found them; then the
// power goes. The change's journal comes back from another boot, yet its
// write of the remarks reached the disk in the log: it is not made again
// over the later one.
TEST(OneFlushDocumentMemos, RemarksPutBackByAnotherProgramAfterAChangeStayAfterAPowerCut) {
  ftest::RecordingMessages msgs;
  const int n = 950;
  ASSERT_TRUE(saveQuote(n, "처음"));
  bool acknowledged = false;
  ASSERT_TRUE(odtest::runStopped(
      Stop::PowerCut, 0,
      [&] {
        xbase::setCheckpointDelay(std::chrono::seconds(60));
        QuoteScreen s;
        changeQuoteOn(s, n);
        const pid_t other = ::fork();
        if (other == 0) {
          xSetActionsFlushLater(false);
          odtest::neverStopAtFlush();
          QuoteScreen there;
          if (!there.seek(n)) _exit(3);
          xbase::Table& q = there.quotes.table();
          q.lockRecord(q.recNo());
          const QByteArray memo = xToCP949(remarks("처음", n));
          q.replace("KVGJ88", std::string_view(memo.constData(), size_t(memo.size())));
          q.commit();
          q.unlockRecord(q.recNo());
          _exit(0);
        }
        int status = 0;
        ::waitpid(other, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(3);
        ::raise(SIGKILL);  // the tables still open, before the checkpoint
      },
      acknowledged));
  odtest::settleAsTheNextProgram(Stop::PowerCut);
  const QuoteSeen seen = quoteOf(n);
  EXPECT_EQ(seen.lines, QStringList({"1:가", "2:다"}));
  EXPECT_EQ(seen.remarks, remarks("처음", n));
}

}  // namespace
