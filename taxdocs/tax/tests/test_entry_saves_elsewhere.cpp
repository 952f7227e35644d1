// The entry windows of the folder load a stored record to change it; another
// PC (taxdocs_peer) deletes or changes it before F12. The window says so in
// Korean, keeps what was typed and, when the clerk refuses, writes nothing.
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "TaxTestSupport.h"
#include "cash/tests/CashTestSupport.h"
#include "cash/uKVECashData.h"
#include "finder/tests/ScreenTestSupport.h"
#include "quote/tests/QuoteTestSupport.h"
#include "quote/uKVGJItem.h"
#include "tax/uKVTaxItem.h"
#include "testsupport/TestHome.h"
#include "widgets/xEdit.h"

namespace {

// One entry window on a stored record, as its list hands it over.
struct OpenEntry {
  std::unique_ptr<QDialog> window;
  TxEdit* typed = nullptr;  // the field the clerk types into
  std::function<void()> keep;
  std::shared_ptr<void> tables;
};

struct EntryKind {
  const char* name;
  const char* peerKind;    // taxdocs_peer edit <kind>
  const char* number;      // the record's number as the peer names it
  const char* table;       // the file that must stay as it was after a refusal
  const char* field;       // a field the peer changes
  const char* caption;     // that field's caption in the question
  const char* savedField;  // the field the typed text is saved into
  std::function<OpenEntry()> open;
};

OpenEntry openTaxDocument() {
  taxtest::saveDocuments(3);
  auto t = std::make_shared<taxtest::TaxTables>();
  t->head.setOrderByName("KVTAX01");
  t->head.seek(xTaxNumberKey("1000-00002"));
  auto w = std::make_unique<TFormKVTaxItem>();
  w->Mode = TaxDocumentWriter::Mode::Change;
  w->HeadTable = &t->head;
  w->LineTable = &t->lines;
  OpenEntry e;
  e.typed = w->edit("KVTAX05");
  e.window = std::move(w);
  e.tables = t;
  return e;
}

OpenEntry openCashReceipt() {
  {
    cashtest::CashTable c;
    for (int i = 1; i <= 3; ++i)
      cashtest::addReceipt(c.ds, {{"KVEC18", QStringLiteral("1000-0000%1").arg(i)},
                                  {"KVEC02", "2024.03"},
                                  {"KVEC15", QStringLiteral("손님%1").arg(i)},
                                  {"KVEC06", "10000"},
                                  {"KVEC07", "1000"},
                                  {"KVEC09", "11000"}});
  }
  auto c = std::make_shared<cashtest::CashTable>();
  c->ds.table().goTo(2);
  OpenEntry e;
  auto w = std::make_unique<TFormKVECashData>(ECashMode::Change, c->ds);
  e.typed = w->xEditEC15;
  e.window = std::move(w);
  e.tables = c;
  return e;
}

OpenEntry openQuote() {
  {
    qtest::QuoteTables q;
    for (int n = 1; n <= 3; ++n)
      qtest::addQuote(q, n, 2, false, {{"KVGJ04", QStringLiteral("판매처%1").arg(n)}, {"KVGJ12", "별도"}});
  }
  auto q = std::make_shared<qtest::QuoteTables>();
  q->quotes.table().goTo(2);
  OpenEntry e;
  auto w = std::make_unique<TFormKVGJItem>(QuoteMode::Change, q->quotes, q->lines);
  e.typed = w->xEditKVGJ04;
  e.window = std::move(w);
  e.tables = q;
  return e;
}

const EntryKind kEntryKinds[] = {
    {"tax document", "tax", "1000-00002", "KVTAX.DBF", "KVTAX06", "대표자명", "KVTAX05", openTaxDocument},
    {"cash receipt", "cash", "1000-00002", "KVECASH.DBF", "KVEC17", "품목", "KVEC15", openCashReceipt},
    {"quote", "quote", "2", "KVGJ.DBF", "KVGJ05", "담당자", "KVGJ04", openQuote},
};

void clearRoot() {
  const QDir root(xServerPath());
  for (const QString& f : root.entryList({"KVTAX*", "KVECASH*", "KVGJ*"}, QDir::Files)) QFile::remove(root.filePath(f));
}

// The live rows of `table` whose `field` holds `text` (trimmed).
int liveRowsWith(const QString& table, const QString& field, const QString& text) {
  xDataSet ds;
  ds.setDatabaseName(xServerPath());
  ds.setTableName(table);
  ds.open();
  int n = 0;
  xbase::Table& t = ds.table();
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    if (!t.deleted() && xTrim(ds.fieldText(field)) == text) ++n;
  }
  return n;
}

}  // namespace

// Loaded, deleted or changed by another PC, typed into, F12. Refused: the
// message names what happened, the window stays open with the typed text
// and the table is byte for byte as the other PC left it. Agreed: the typed
// contents are saved as a new record, or written over the change.
TEST(EntrySavesElsewhere, DeletedOrChangedRecordIsNeverWrittenUnasked) {
  struct Answer {
    const char* name;
    bool deleted;              // else changed
    std::deque<bool> answers;  // to the questions, in order
    const char* firstText;     // the start of the first text shown
    bool refused;              // nothing written, window open
  };
  const Answer answers[] = {
      {"deleted, not saved as new", true, {false}, "다른 컴퓨터에서 삭제된 ", true},
      {"deleted, saved as new", true, {true}, "다른 컴퓨터에서 삭제된 ", false},
      {"changed, kept unsaved", false, {false, false}, "다른 컴퓨터에서 바뀐 ", true},
      {"changed, written over", false, {true}, "다른 컴퓨터에서 바뀐 ", false},
  };
  for (const EntryKind& kind : kEntryKinds) {
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(kind.name) + ": " + a.name);
      clearRoot();
      OpenEntry e = kind.open();
      e.window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(e.window.get()));
      e.typed->setFocus();
      e.typed->selectAll();
      e.typed->insert(QStringLiteral("변경상호"));  // typed (Hangul comes from the input method)
      if (a.deleted) {
        tdtest::runPeer({"edit", kind.peerKind, kind.number, "delete"});
      } else {
        tdtest::runPeer({"edit", kind.peerKind, kind.number, kind.field, "딴사람"});
      }
      const QByteArray before = ftest::readFile(xServerPath() + "/" + kind.table);
      ftest::RecordingMessages messages;
      messages.answers = a.answers;
      QTest::keyClick(e.window.get(), Qt::Key_F12);
      ASSERT_FALSE(messages.texts.isEmpty());
      const QString first = messages.texts.first();
      EXPECT_TRUE(first.startsWith(QString::fromUtf8(a.firstText))) << first.toStdString();
      EXPECT_TRUE(first.contains(QString::fromLatin1(kind.number))) << first.toStdString();
      if (!a.deleted) {
        EXPECT_TRUE(first.contains(QString::fromUtf8(kind.caption))) << first.toStdString();
      }
      if (a.refused) {
        EXPECT_TRUE(e.window->isVisible());
        EXPECT_EQ(e.typed->text().trimmed(), QStringLiteral("변경상호"));
        EXPECT_EQ(ftest::readFile(xServerPath() + "/" + kind.table), before);
        EXPECT_EQ(liveRowsWith(kind.table, kind.savedField, "변경상호"), 0);
        e.window->close();
      } else {
        EXPECT_EQ(e.window->result(), QDialog::Accepted);
        EXPECT_EQ(liveRowsWith(kind.table, kind.savedField, "변경상호"), 1);
      }
      if (!a.deleted && !a.refused) {
        EXPECT_EQ(liveRowsWith(kind.table, kind.field, "딴사람"), 0) << "written over";
      }
    }
  }
}

// The clerk loads the changed record again: the other PC's change shows,
// what was typed is gone, and nothing was written.
TEST(EntrySavesElsewhere, AChangedRecordLoadedAgainShowsTheOtherPcsText) {
  for (const EntryKind& kind : kEntryKinds) {
    SCOPED_TRACE(kind.name);
    clearRoot();
    OpenEntry e = kind.open();
    e.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.window.get()));
    e.typed->setFocus();
    e.typed->selectAll();
    e.typed->insert(QStringLiteral("변경상호"));
    tdtest::runPeer({"edit", kind.peerKind, kind.number, kind.savedField, "딴상호"});
    const QByteArray before = ftest::readFile(xServerPath() + "/" + kind.table);
    ftest::RecordingMessages messages;
    messages.answers = {false, true};
    QTest::keyClick(e.window.get(), Qt::Key_F12);
    EXPECT_EQ(messages.questions.size(), 2);
    EXPECT_TRUE(e.window->isVisible());
    EXPECT_EQ(e.typed->text().trimmed(), QStringLiteral("딴상호"));
    EXPECT_EQ(ftest::readFile(xServerPath() + "/" + kind.table), before);
    // Saved now, it is written: the window loaded what the table holds.
    messages.answers.clear();
    QTest::keyClick(e.window.get(), Qt::Key_F12);
    EXPECT_EQ(e.window->result(), QDialog::Accepted);
    EXPECT_EQ(messages.questions.size(), 2);
  }
}

// What the window writes besides its header fields counts as much: another
// PC's change to one of its lines, or a line it took away, is asked about by
// the line's item, and "keep my typing" leaves the header and the lines byte
// for byte as they were. A mark another PC put on the list row is nothing
// the window shows or writes: the save asks nothing and writes the typing.
TEST(EntrySavesElsewhere, ALineIsAskedAboutByItsItemAndAListMarkIsNot) {
  struct Case {
    const char* name;
    const EntryKind& kind;
    QStringList peer;   // taxdocs_peer's arguments
    const char* named;  // in the question; empty: no question
    const char* lines;  // the lines' file, kept byte for byte
  };
  const Case cases[] = {
      {"a quote's line",
       kEntryKinds[2],
       {"edit", "quote-line", QStringLiteral("2/") + xQuoteLineChar(1), "KVGJS05", "7"},
       "제품 품목1",
       "KVGJS.DBF"},
      {"a tax document's line",
       kEntryKinds[0],
       {"edit", "tax-line", "1000-00002/" + xTrim(xTaxLineKey(1)), "KVTAXB05", "규격X"},
       "품목 품목",
       "KVTAXB.DBF"},
      {"a quote's line taken away",
       kEntryKinds[2],
       {"edit", "quote-line", QStringLiteral("2/") + xQuoteLineChar(2), "delete"},
       "제품 품목2",
       "KVGJS.DBF"},
      {"a tax document's line taken away",
       kEntryKinds[0],
       {"edit", "tax-line", "1000-00002/" + xTrim(xTaxLineKey(1)), "delete"},
       "품목 품목",
       "KVTAXB.DBF"},
      {"a cash receipt's list mark", kEntryKinds[1], {"edit", "cash", "1000-00002", "KVEC99", "*"}, "", ""},
      {"a tax document's list mark", kEntryKinds[0], {"edit", "tax", "1000-00002", "KVTAX99", "*"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearRoot();
    OpenEntry e = c.kind.open();
    e.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.window.get()));
    e.typed->setFocus();
    e.typed->selectAll();
    e.typed->insert(QStringLiteral("변경상호"));
    tdtest::runPeer(c.peer);
    const QByteArray head = ftest::readFile(xServerPath() + "/" + c.kind.table);
    const QByteArray lines = *c.lines ? ftest::readFile(xServerPath() + "/" + c.lines) : QByteArray();
    ftest::RecordingMessages messages;
    messages.answers = {false, false};  // not written over, not loaded again
    QTest::keyClick(e.window.get(), Qt::Key_F12);
    if (!*c.named) {
      EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
      EXPECT_EQ(e.window->result(), QDialog::Accepted);
      EXPECT_EQ(liveRowsWith(c.kind.table, c.kind.savedField, "변경상호"), 1);
      continue;
    }
    ASSERT_EQ(messages.questions.size(), 2);
    EXPECT_TRUE(messages.questions.first().startsWith("다른 컴퓨터에서 바뀐 "));
    EXPECT_TRUE(messages.questions.first().contains(QString::fromUtf8(c.named)))
        << messages.questions.first().toStdString();
    EXPECT_TRUE(e.window->isVisible());
    EXPECT_EQ(e.typed->text().trimmed(), QStringLiteral("변경상호"));
    EXPECT_EQ(ftest::readFile(xServerPath() + "/" + c.kind.table), head);
    EXPECT_EQ(ftest::readFile(xServerPath() + "/" + c.lines), lines);
    e.window->close();
  }
}
