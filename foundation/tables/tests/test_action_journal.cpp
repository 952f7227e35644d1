// An action journal left by a killed program, as the next writer of the
// data root meets it: finished on the records it names when they hold what
// the action found (or already what it left), and otherwise set aside with
// one line in the log and one Korean message: a record another writer
// changed, a table packed or gone, a journal cut at any length or with any
// byte changed. Nothing is ever written into a record the journal does not
// name, nor a value it does not hold.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "platform/xbase/ActionJournals.h"
#include "platform/xbase/Checkpoint.h"
#include "platform/xbase/RecordBatch.h"
#include "platform/xbase/Table.h"
#include "settings/xSettings.h"
#include "tables/xActionJournal.h"
#include "tables/xJournalFile.h"
#include "tables/xTableSwap.h"
#include "tables/xWriteJournal.h"
#include "text/xCodePage.h"
#include "tests/ActionKillSupport.h"
#include "tests/FoundationTestSupport.h"
#include "testsupport/FaultyDisk.h"

namespace {

QString journalRoot() { return xServerPath(); }
std::string tablePath(const char* name) { return QFile::encodeName(journalRoot() + "/" + name).toStdString(); }

// The balance back at 1,000 and the ledger empty: the next case starts
// from the same tables.
void startAgainFromABalanceOf1000() {
  xbase::Table bal, ledger;
  bal.open(tablePath("BAL.DBF"), {true});
  bal.goTo(1);
  bal.replace("AMT", 1000);
  bal.commit();
  ledger.open(tablePath("LEDGER.DBF"), {true});
  ledger.zap();
}

// A balance table with three customers (record n is customer n) and an
// empty ledger, in a data root with its ACTION folder.
void layOut() {
  xPrepareActionFolder(journalRoot());
  xbase::Table::create(tablePath("BAL.DBF"), {{"NO", 'C', 10}, {"AMT", 'N', 10}});
  xbase::Table::create(tablePath("LEDGER.DBF"), {{"NO", 'C', 10}, {"AMT", 'N', 10}});
  xbase::Table b;
  b.open(tablePath("BAL.DBF"));
  for (int n = 1; n <= 3; ++n) {
    b.appendBlank();
    b.replace("NO", std::to_string(n));
    b.replace("AMT", 1000 * n);
    b.commit();
    b.unlockRecord(b.recNo());
  }
}

// What every record of both tables holds, for comparing the root before
// and after.
QStringList contents() {
  QStringList out;
  for (const char* name : {"BAL.DBF", "LEDGER.DBF"}) {
    xbase::OpenOptions o;
    o.readOnly = true;
    xbase::Table t;
    if (!QFile::exists(QString::fromStdString(tablePath(name)))) {
      out << QString::fromLatin1(name) + " missing";
      continue;
    }
    t.open(tablePath(name), o);
    t.setShowDeleted(true);
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      out << QString::fromLatin1(name) + " " + QString::number(r) + (t.deleted() ? " * " : " ") +
                 QString::fromStdString(t.text(0)).trimmed() + " " + QString::number(t.number(1));
    }
  }
  return out;
}

// Books `amount` for customer `no`: a ledger row (write 1), then the
// balance (write 2), as one action.
void book(int no, int amount) {
  xbase::Table bal, ledger;
  bal.open(tablePath("BAL.DBF"));
  ledger.open(tablePath("LEDGER.DBF"));
  bal.goTo(static_cast<uint32_t>(no));
  bal.lockRecord(static_cast<uint32_t>(no));
  xJournalAction a(journalRoot(), QStringLiteral("payment"));
  a.setSubject(QStringLiteral("고객 %1").arg(no));
  ledger.appendBlank();
  ledger.replace("NO", std::to_string(no));
  ledger.replace("AMT", amount);
  a.takeAppend(ledger);
  bal.replace("AMT", bal.number("AMT") + amount);
  a.takeChange(bal);
  a.run(xActionTablesOf(journalRoot(), {&bal, &ledger}));
}

// Any write of the root, as another screen of the next PC makes it: the
// third customer's balance changed by itself.
void writeElsewhere() {
  xbase::Table bal;
  bal.open(tablePath("BAL.DBF"));
  bal.goTo(3);
  bal.lockRecord(3);
  bal.replace("AMT", bal.number("AMT") + 1);
  bal.unlockRecord(3);
}

// A journal's text: one written over a spare is followed by its zeros.
QByteArray journalText(const QString& path) {
  const QByteArray file = ftest::readFile(path);
  return file.left(file.contains('\0') ? file.indexOf('\0') : file.size());
}

QStringList files(const char* pattern) {
  return QDir(xActionFolder(journalRoot())).entryList({QString::fromLatin1(pattern)}, QDir::Files);
}

class ActionJournal : public ::testing::Test {
 protected:
  void SetUp() override { layOut(); }
  // The killed payment of 30,000 to customer 1 made whole, once: its
  // ledger row, the balance line `balance`, no journal left or set aside
  // and no word to the clerk.
  void expectThePaymentWhole(const char* balance) {
    EXPECT_TRUE(files("*.ACT").isEmpty());
    EXPECT_TRUE(files("*.ASIDE").isEmpty());
    const QStringList now = contents();
    EXPECT_EQ(now.filter(QRegularExpression("^LEDGER.DBF .* 1 30000$")).size(), 1) << now.join("\n").toStdString();
    EXPECT_TRUE(now.contains(QString::fromLatin1(balance))) << now.join("\n").toStdString();
    EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("\n").toStdString();
  }
  ftest::RecordingMessages msgs;
};

}  // namespace

// Killed after each of its writes, the action is finished by whatever
// writes the data root next, on the records it names, once.
TEST_F(ActionJournal, AKilledActionIsFinishedByTheNextWriteOfTheRootOnItsOwnRecords) {
  // Steps: -1 the journal being made, 0 on the disk, 1 the ledger row, 2
  // the balance (the journal not yet gone).
  ftest::killAtSteps("payment", 4, [&](int step, bool& killed) {
    SCOPED_TRACE(step);
    killed = ftest::killedAtStep("payment", step, [] { book(1, 30000); });
    writeElsewhere();
    EXPECT_TRUE(files("*.ACT").isEmpty());
    EXPECT_TRUE(files("*.ASIDE").isEmpty());
    const QStringList now = contents();
    // Killed before its journal was whole, the action never happened.
    const bool happened = step >= 0;
    EXPECT_EQ(now.filter(QRegularExpression("^LEDGER.DBF .* 1 30000$")).size(), happened ? 1 : 0)
        << now.join("\n").toStdString();
    EXPECT_TRUE(now.contains(happened ? QStringLiteral("BAL.DBF 1 1 31000") : QStringLiteral("BAL.DBF 1 1 1000")))
        << now.join("\n").toStdString();
    EXPECT_TRUE(now.contains(QStringLiteral("BAL.DBF 2 2 2000")));
    EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("\n").toStdString();
    // The next round starts from the same balance.
    startAgainFromABalanceOf1000();
  });
}

// The next write of the root meets a dead journal while the disk cannot
// read one of the journal's tables for a moment (a failing read, a share
// whose server went away): the journal is left, not set aside, which would
// leave its action half made for good. The next write once the disk reads
// again finishes it, once.
TEST_F(ActionJournal, ADeadJournalMetWhileItsTableCannotBeReadIsFinishedOnceItCan) {
  ASSERT_TRUE(ftest::killedAtStep("payment", 1, [] { book(1, 30000); }));
  {
    odtest::ReadErrors errors("/LEDGER.DBF");
    try {
      writeElsewhere();
    } catch (const std::exception& e) {
      // Its own write may fail as well; nothing is written then.
      std::printf("the write while the ledger could not be read: %s\n", e.what());
    }
    EXPECT_GT(odtest::ReadErrors::failed(), 0);
  }
  EXPECT_TRUE(files("*.ASIDE").isEmpty());
  writeElsewhere();
  expectThePaymentWhole("BAL.DBF 1 1 31000");
}

// Another program waits for a customer's balance while a payment holds
// it, and the payment's program is killed between its two writes. The lock
// comes to the waiter with the payment's journal dead or dying, after the
// waiter's look for dead journals: the payment is finished through the
// waiter's table before the waiter writes, whose write then adds to the
// finished balance instead of being made over the half-made one (a balance
// neither the payment found nor the one it left, for which the journal
// could only be set aside with the payment half made).
TEST_F(ActionJournal, ARecordsWaiterWhoseHolderIsKilledMeanwhileFinishesTheHoldersActionFirst) {
  // The waiter adds 1 to the balance it reads under the record's lock.
  auto addOne = [](xbase::Table& bal) {
    bal.goTo(1);
    bal.lockRecord(1);
    bal.replace("AMT", bal.number("AMT") + 1);
    bal.commit();
    bal.unlockRecord(1);
  };
  struct Case {
    const char* what;
    std::function<void(xbase::Table&)> write;
    const char* balance;  // the balance after
  } cases[] = {
      {"a record's write", addOne, "BAL.DBF 1 1 31001"},
      {"a batch of records, each waited for",
       [](xbase::Table& bal) {
         xbase::RecordBatch batch(bal);
         batch.run({1, 2}, [](xbase::RecordEdit& r) {
           if (r.recno() == 1) r.replace(1, std::stoi(std::string(r.raw(1))) + 1);
           return true;
         });
       },
       "BAL.DBF 1 1 31001"},
      // An import's run of writes that fails and is taken back: the
      // payment finished through its table is no write of the import's.
      {"an import's write, taken back",
       [&](xbase::Table& bal) {
         xWriteJournal undo(bal, journalRoot());
         addOne(bal);
         EXPECT_TRUE(undo.undo().empty());
       },
       "BAL.DBF 1 1 31000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startAgainFromABalanceOf1000();
    const auto payer = ftest::pausedAtStep("payment", 1, [] { book(1, 30000); });
    ASSERT_EQ(payer->read(1), "y");
    std::atomic<bool> asking{false};
    std::string failure;
    std::thread waiter([&] {
      try {
        xbase::Table bal;
        bal.open(tablePath("BAL.DBF"));
        asking = true;
        c.write(bal);
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
    while (!asking) std::this_thread::yield();
    // Let the waiter reach the lock (it waits up to its time-out); had it
    // not yet, it would find the journal dead before it asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    payer->end(SIGKILL);
    waiter.join();
    EXPECT_EQ(failure, "");
    writeElsewhere();
    expectThePaymentWhole(c.balance);
  }
}

// An import that replaces a table whole (its new table swapped in) while a
// dead journal naming the table waits for a moment the disk cannot read
// the journal's other table: swapped in, the journal would find another
// table under the name and could only be set aside with its payment half
// made. The swap is refused and the old table stays; once the disk reads
// again the next write finishes the payment, and the swap goes on.
TEST_F(ActionJournal, ATableSwapUnderAJournalLeftForLaterWaitsUntilItIsFinished) {
  ASSERT_TRUE(ftest::killedAtStep("payment", 1, [] { book(1, 30000); }));
  const QStringList killed = contents();
  auto swapInAnEmptyLedger = [](QString* why) {
    xTableSwap swap(journalRoot());
    if (!swap.begin(why)) return false;
    xbase::Table::create(QFile::encodeName(swap.stagingFolder() + "/LEDGER.DBF").toStdString(),
                         {{"NO", 'C', 10}, {"AMT", 'N', 10}});
    return swap.commit(why);
  };
  QString why;
  {
    odtest::ReadErrors errors("/BAL.DBF");
    EXPECT_FALSE(swapInAnEmptyLedger(&why));
  }
  EXPECT_TRUE(why.contains(QStringLiteral("BAL.DBF 파일을 읽거나 쓰지 못하였습니다"))) << why.toStdString();
  EXPECT_EQ(files("*.ACT").size(), 1);
  EXPECT_TRUE(files("*.ASIDE").isEmpty());
  EXPECT_EQ(contents(), killed);
  writeElsewhere();
  EXPECT_TRUE(files("*.ACT").isEmpty());
  EXPECT_TRUE(contents().contains(QStringLiteral("BAL.DBF 1 1 31000"))) << contents().join("\n").toStdString();
  why.clear();
  EXPECT_TRUE(swapInAnEmptyLedger(&why)) << why.toStdString();
  EXPECT_TRUE(contents().filter(QStringLiteral("LEDGER.DBF")).isEmpty()) << contents().join("\n").toStdString();
  EXPECT_TRUE(files("*.ASIDE").isEmpty());
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("\n").toStdString();
}

// A restore or delete-all replaces or empties tables under the data root's
// moment. A dead journal the moment could not finish (the disk failed the
// ledger's reads meanwhile) was written for the tables before: finished on
// the new ones it would write what they never held. It goes aside, named
// in the log (the clerk chose to lose what the old tables held); one on
// other tables stays for its next writer.
TEST_F(ActionJournal, AJournalTheMomentCouldNotFinishGoesAsideWithTheTablesReplacedUnderIt) {
  ASSERT_TRUE(ftest::killedAtStep("payment", 1, [] { book(1, 30000); }));
  const QStringList killed = contents();
  std::unique_ptr<xActionMoment> moment;
  {
    odtest::ReadErrors errors("/LEDGER.DBF");
    moment = std::make_unique<xActionMoment>(journalRoot());
  }
  ASSERT_EQ(files("*.ACT").size(), 1);
  EXPECT_EQ(moment->setAsideOn({QStringLiteral("OTHER.DBF")}, QStringLiteral("자료복구")), 0);
  EXPECT_EQ(files("*.ACT").size(), 1);
  EXPECT_EQ(moment->setAsideOn({journalRoot() + QStringLiteral("/ledger.dbf")}, QStringLiteral("자료복구")), 1);
  moment.reset();
  EXPECT_TRUE(files("*.ACT").isEmpty());
  EXPECT_EQ(files("*.ASIDE").size(), 1);
  const QString log = xFromCP949(ftest::readFile(xLogFile(QStringLiteral("ENGINE.LOG"))));
  EXPECT_TRUE(log.contains(QStringLiteral("중단된 작업의 표가 자료복구(으)로 바뀌어 따로 두었습니다: ACTION/")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("미수금 입금, 고객 1, 자료 LEDGER.DBF 새 자료, BAL.DBF 1번")))
      << log.toStdString();
  // Nothing of it is written by the next write.
  writeElsewhere();
  QStringList expected = killed;
  expected.replaceInStrings(QRegularExpression("^BAL.DBF 3 3 (\\d+)$"), "BAL.DBF 3 3 3001");
  EXPECT_EQ(contents(), expected);
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("\n").toStdString();
}

// What the next PC meets between the kill (the ledger row written, the
// balance not yet) and its own write: each case leaves the journal set
// aside, named in the log and to the clerk, and writes nothing of it.
TEST_F(ActionJournal, AJournalThatNoLongerFitsItsTablesIsSetAsideAndNamed) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
  } cases[] = {
      {"the balance changed by a writer that passed the journal by",
       [] {
         xbase::JournalQuiet quiet;
         xbase::Table bal;
         bal.open(tablePath("BAL.DBF"));
         bal.goTo(1);
         bal.lockRecord(1);
         bal.replace("AMT", 4000);
         bal.unlockRecord(1);
       }},
      {"the ledger packed, its rows moved down",
       [] {
         xbase::JournalQuiet quiet;
         xbase::Table ledger;
         ledger.open(tablePath("LEDGER.DBF"), {true});
         ledger.goTo(1);
         ledger.deleteRecord();
         ledger.commit();
         ledger.pack();
       }},
      {"the ledger removed", [] { QFile::remove(QString::fromStdString(tablePath("LEDGER.DBF"))); }},
      {"the ledger made anew",
       [] {
         QFile::remove(QString::fromStdString(tablePath("LEDGER.DBF")));
         xbase::Table::create(tablePath("LEDGER.DBF"), {{"NO", 'C', 10}, {"AMT", 'N', 10}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(journalRoot()).removeRecursively();
    QDir().mkpath(journalRoot());
    layOut();
    {
      // A row of another customer stands first, so that a pack moves the
      // killed action's row.
      xbase::Table ledger;
      ledger.open(tablePath("LEDGER.DBF"));
      ledger.appendBlank();
      ledger.replace("NO", "2");
      ledger.replace("AMT", 500);
      ledger.commit();
    }
    msgs.texts.clear();
    ASSERT_TRUE(ftest::killedAtStep("payment", 1, [] { book(1, 30000); }));
    c.meanwhile();
    const QStringList before = contents();
    writeElsewhere();
    EXPECT_TRUE(files("*.ACT").isEmpty());
    EXPECT_EQ(files("*.ASIDE").size(), 1);
    QStringList expected = before;
    expected.replaceInStrings(QRegularExpression("^BAL.DBF 3 3 (\\d+)$"), "BAL.DBF 3 3 3001");
    EXPECT_EQ(contents(), expected);
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts[0].contains(QStringLiteral("미수금 입금(고객 1)을(를) 마무리하지 못했습니다")))
        << msgs.texts[0].toStdString();
    const QString log = xFromCP949(ftest::readFile(xLogFile(QStringLiteral("ENGINE.LOG"))));
    EXPECT_TRUE(log.contains(QStringLiteral("중단된 작업을 끝내지 못해 따로 두었습니다: ACTION/")));
    EXPECT_TRUE(log.contains(QStringLiteral("미수금 입금, 고객 1, 자료 LEDGER.DBF 새 자료, BAL.DBF 1번")))
        << log.toStdString();
    // Every other action goes on.
    msgs.texts.clear();
    if (QFile::exists(QString::fromStdString(tablePath("LEDGER.DBF")))) {
      book(2, 700);
      EXPECT_TRUE(msgs.texts.isEmpty());
      EXPECT_TRUE(files("*.ACT").isEmpty());
    }
  }
}

// A journal cut at any length or with any one byte changed is never acted
// on: the tables stay as they are, and the journal is set aside and named.
TEST_F(ActionJournal, AJournalCutOrChangedAnywhereIsSetAsideAndNothingIsWritten) {
  // The journal of an action killed once it was on the disk.
  ASSERT_TRUE(ftest::killedAtStep("payment", 0, [] { book(1, 30000); }));
  const QStringList journals = files("*.ACT");
  ASSERT_EQ(journals.size(), 1);
  const QString path = xActionFolder(journalRoot()) + journals[0];
  const QByteArray whole = journalText(path);
  QFile::remove(path);
  const QStringList before = contents();
  auto tryOne = [&](const QByteArray& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    msgs.texts.clear();
    ftest::writeFile(path, bytes);
    xFinishActions(journalRoot());
    EXPECT_TRUE(files("*.ACT").isEmpty());
    const QStringList aside = files("*.ASIDE");
    EXPECT_EQ(aside.size(), 1);
    for (const QString& a : aside) QFile::remove(xActionFolder(journalRoot()) + a);
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts[0].contains(QStringLiteral("손상되어 마무리하지 못했습니다")))
        << msgs.texts[0].toStdString();
    ASSERT_EQ(contents(), before);
  };
  // The first line's end and the last line's start are where the reader
  // changes what it reads.
  const int size = static_cast<int>(whole.size());
  const int headEnd = static_cast<int>(whole.indexOf('\n'));
  const int lastLine = static_cast<int>(whole.lastIndexOf('\n', size - 2)) + 1;
  const std::vector<int> edges{0, 1, headEnd - 1, headEnd, headEnd + 1, lastLine - 1, lastLine, size - 1};
  for (int n : ftest::damagePoints("a cut journal", size, edges)) {
    tryOne(whole.left(n), "cut at " + std::to_string(n));
    if (::testing::Test::HasFatalFailure()) return;
  }
  for (int at : ftest::damagePoints("a changed journal", size, edges)) {
    for (const char bit : {'\x01', '\x80'}) {
      QByteArray flipped = whole;
      flipped[at] = static_cast<char>(flipped[at] ^ bit);
      tryOne(flipped, "flip at " + std::to_string(at));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
  // The whole journal is finished.
  msgs.texts.clear();
  ftest::writeFile(path, whole);
  EXPECT_EQ(xFinishActions(journalRoot()), 1);
  EXPECT_TRUE(msgs.texts.isEmpty());
  EXPECT_TRUE(contents().contains(QStringLiteral("BAL.DBF 1 1 31000")));
}

namespace {

// The text of a payment's journal (book(1, 30000)) as its program wrote
// it over a spare before it was killed with the journal on the disk, and
// the journal's name without its ending. The journal is taken away.
struct SpareJournal {
  QByteArray file, text;
  QString base;
};
SpareJournal aJournalOverASpare() {
  SpareJournal j;
  xSetActionsFlushLater(true);
  const bool killed = ftest::killedAtStep("payment", 0, [] { book(1, 30000); });
  xSetActionsFlushLater(std::nullopt);
  EXPECT_TRUE(killed);
  const QStringList journals = files("*.ACT");
  EXPECT_EQ(journals.size(), 1);
  if (journals.size() != 1) return j;
  const QString path = xActionFolder(journalRoot()) + journals[0];
  j.file = ftest::readFile(path);
  j.text = journalText(path);
  j.base = journals[0].chopped(4);
  QFile::remove(path);
  // The killed program's spares go with the next backup's moment.
  { xActionMoment moment(journalRoot()); }
  EXPECT_TRUE(files("*.SPR").isEmpty()) << files("*.SPR").join(",").toStdString();
  return j;
}

// The boot stamp in a journal's name ("L<time>-<boot>-<pid>-...").
QString bootOf(const QString& base) { return base.mid(18, 8); }

}  // namespace

// A journal written over a spare keeps the spare's zeros after its END
// line and names itself; it is finished as any other.
TEST_F(ActionJournal, AJournalWrittenOverASpareNamesItselfAndEndsAtItsEndLine) {
  const SpareJournal j = aJournalOverASpare();
  ASSERT_FALSE(j.text.isEmpty());
  EXPECT_GT(j.file.size(), j.text.size()) << "not written over a spare";
  EXPECT_EQ(j.file.count('\0'), j.file.size() - j.text.size());
  EXPECT_TRUE(j.text.contains("\nN " + j.base.toLatin1() + " #")) << j.text.left(200).toStdString();
  ftest::writeFile(xActionFolder(journalRoot()) + j.base + ".ACT", j.file);
  EXPECT_EQ(xFinishActions(journalRoot()), 1);
  EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("\n").toStdString();
  EXPECT_TRUE(contents().contains(QStringLiteral("BAL.DBF 1 1 31000")));
  EXPECT_TRUE(files("*.ASIDE").isEmpty());
}

// A spare whose maker is gone, as the next program meets it. Of this boot
// (a kill) nothing it holds was acted on: it goes. Of another boot (a
// power cut) a whole journal in it lost only its name and is finished
// under it; zeros or a text cut or changed are an action that never
// began. None is set aside or told to the clerk, and a spare whose maker
// runs (its lock held) is left alone.
TEST_F(ActionJournal, ASpareLeftByADeadProgramIsRemovedOrGivenBackTheJournalItHolds) {
  const SpareJournal j = aJournalOverASpare();
  ASSERT_FALSE(j.text.isEmpty());
  // A spare of the killed program that wrote the journal.
  const QString spare =
      xActionFolder(journalRoot()) + "S" + bootOf(j.base) + "-" + j.base.mid(27).section('-', 0, 0) + "-7f.SPR";
  auto over = [&](const QByteArray& text) { return text + QByteArray(32 * 1024 - text.size(), '\0'); };
  QByteArray changed = j.text;
  changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x01);
  struct Case {
    const char* what;
    QByteArray bytes;
    bool powerCut, held, finished;
  } cases[] = {
      {"zeros, killed", over({}), false, false, false},
      {"a whole journal, killed before its name", over(j.text), false, false, false},
      {"zeros, power cut", over({}), true, false, false},
      {"a journal cut short, power cut", over(j.text.left(j.text.size() / 2)), true, false, false},
      {"a journal with a byte changed, power cut", over(changed), true, false, false},
      {"a whole journal, power cut", over(j.text), true, false, true},
      {"a whole journal, its maker running", over(j.text), false, true, false},
  };
  const QStringList before = contents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    msgs.texts.clear();
    ftest::writeFile(spare, c.bytes);
    int held = -1;
    if (c.held) {
      held = ::open(QFile::encodeName(spare).constData(), O_RDWR | O_CLOEXEC);
      ASSERT_TRUE(xLockFileByte(held, 0, F_WRLCK, false));
    }
    if (c.powerCut) ::setenv("ORDERDESK_BOOT_STAMP", "0badb007", 1);
    // Only a spare of another boot may hold a journal to finish.
    EXPECT_EQ(xbase::hasDeadJournal(QFile::encodeName(journalRoot()).toStdString()), c.powerCut);
    if (c.finished) {
      // Before it has its name back, the first opener after the power cut
      // notes a write that came back from its table's log.
      xbase::noteLoggedWrites(tablePath("BAL.DBF"), {(j.base + "#0").toStdString()});
      const QString note = xActionFolder(journalRoot()) + j.base + "#0.LOGGED";
      EXPECT_TRUE(QFile::exists(note));
      QFile::remove(note);
    }
    xFinishActions(journalRoot());
    { xActionMoment moment(journalRoot()); }
    ::unsetenv("ORDERDESK_BOOT_STAMP");
    EXPECT_EQ(QFile::exists(spare), c.held);
    EXPECT_TRUE(files("*.ACT").isEmpty());
    EXPECT_TRUE(files("*.ASIDE").isEmpty()) << files("*.ASIDE").join(",").toStdString();
    EXPECT_TRUE(msgs.texts.isEmpty()) << msgs.texts.join("\n").toStdString();
    const QStringList now = contents();
    if (c.finished) {
      EXPECT_TRUE(now.contains(QStringLiteral("BAL.DBF 1 1 31000"))) << now.join("\n").toStdString();
      EXPECT_EQ(now.filter(QRegularExpression("^LEDGER.DBF .* 1 30000$")).size(), 1);
    } else {
      EXPECT_EQ(now, before);
    }
    if (held >= 0) ::close(held);
    QFile::remove(spare);
    if (::testing::Test::HasFatalFailure()) return;
    // The next case starts from the same tables.
    if (c.finished) startAgainFromABalanceOf1000();
    ASSERT_EQ(contents(), before);
  }
}

namespace {

// The CRC-32 of zip and PNG worked bit by bit: what the seals of journals
// already on a disk were made with.
uint32_t bitwiseCrc32(const QByteArray& b) {
  uint32_t c = 0xFFFFFFFFu;
  for (const char ch : b) {
    c ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

QByteArray hex8(uint32_t v) { return QByteArray::number(v, 16).rightJustified(8, '0'); }

}  // namespace

// The seals are the CRC-32 of zip, every line's and the END line's sum of
// the bytes before it, as journals left on a disk by earlier versions were
// sealed: those are read and finished, and what is written now is read by
// them.
// The journals of one boot are named by the boot's own clock, which no
// setting of the date moves back; journals of several boots (left by
// power cuts) are taken in the order they were written: every other
// boot's before this boot's, two other boots by the older of their
// journals' times on the disk. Journals not named by a boot keep their
// place by name.
TEST_F(ActionJournal, JournalsOfSeveralBootsAreTakenInTheOrderTheyWereWritten) {
  const QString folder = xActionFolder(journalRoot());
  const QString self = QString::fromStdString(xbase::bootStamp());
  struct Made {
    QString name;
    qint64 age;  // seconds before now, its time on the disk
  };
  const Made made[] = {
      {"L0000000000000500-aaaaaaa1-7-1.ACT", 300}, {"L0000000000000100-bbbbbbb2-8-1.ACT", 100},
      {"L0000000000000200-aaaaaaa1-7-2.ACT", 200}, {"L0000000000000050-" + self + "-9-1.ACT", 0},
      {"L0000000000000020-bbbbbbb2-8-2.ACT", 50},  {"1234-abc.ACT", 10},
  };
  for (const Made& m : made) {
    ftest::writeFile(folder + m.name, "x");
    const timespec t{::time(nullptr) - m.age, 0};
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder + m.name).constData(), times, 0), 0);
  }
  EXPECT_EQ(xActionJournals(journalRoot()).join(' ').toStdString(),
            "1234-abc.ACT L0000000000000200-aaaaaaa1-7-2.ACT L0000000000000500-aaaaaaa1-7-1.ACT "
            "L0000000000000020-bbbbbbb2-8-2.ACT L0000000000000100-bbbbbbb2-8-1.ACT "
            "L0000000000000050-" +
                self.toStdString() + "-9-1.ACT");
  for (const Made& m : made) QFile::remove(folder + m.name);
}

TEST_F(ActionJournal, ASealIsTheCrc32OfZipAsJournalsAlreadyOnADiskHaveIt) {
  ASSERT_TRUE(ftest::killedAtStep("payment", 0, [] { book(2, 5000); }));
  const QStringList journals = files("*.ACT");
  ASSERT_EQ(journals.size(), 1);
  const QByteArray whole = journalText(xActionFolder(journalRoot()) + journals[0]);
  ASSERT_TRUE(whole.endsWith('\n'));
  const QList<QByteArray> lines = whole.chopped(1).split('\n');
  ASSERT_GE(lines.size(), 2);
  qsizetype at = 0;
  for (const QByteArray& line : lines) {
    SCOPED_TRACE(line.left(40).toStdString());
    const qsizetype seal = line.lastIndexOf(" #");
    ASSERT_EQ(line.size() - seal, 10);
    EXPECT_EQ(line.mid(seal + 2), hex8(bitwiseCrc32(line.left(seal))));
    if (line.startsWith("END ")) {
      const QList<QByteArray> e = line.left(seal).split(' ');
      ASSERT_GE(e.size(), 4);
      EXPECT_EQ(e[2].toLongLong(), at);
      EXPECT_EQ(e[3], hex8(bitwiseCrc32(whole.left(at))));
    }
    at += line.size() + 1;
  }
  EXPECT_TRUE(lines.last().startsWith("END "));
  EXPECT_EQ(xFinishActions(journalRoot()), 1);
  EXPECT_TRUE(msgs.texts.isEmpty());
  EXPECT_TRUE(contents().contains(QStringLiteral("BAL.DBF 2 2 7000")));
}

// The journal's text with `from` put as `to` in every line, sealed again as
// a writer seals it (the END line's length and checksum of all before it).
QByteArray resealed(const QByteArray& whole, const QByteArray& from, const QByteArray& to) {
  QByteArray out;
  for (const QByteArray& line : whole.chopped(1).split('\n')) {
    QByteArray body = line.left(line.lastIndexOf(" #"));
    if (body.startsWith("END ")) {
      QList<QByteArray> e = body.split(' ');
      e[2] = QByteArray::number(out.size());
      e[3] = hex8(bitwiseCrc32(out));
      body = e.join(' ');
    } else {
      body.replace(from, to);
    }
    out += body + " #" + hex8(bitwiseCrc32(body)) + '\n';
  }
  return out;
}

// A journal is a file of the shared data folder: anybody who can write the
// folder can write one, whole and sealed (its checksums are no signature).
// One that names a table or a file outside the data root (a step up, or a
// path from the top) would have the next PC's finisher write into a table
// of that PC's own disk, remove a file of it, or move one of its files into
// the shared folder. It is set aside as damaged and named; nothing outside
// the root is touched. The program's own actions never name one.
TEST_F(ActionJournal, AJournalNamingAFileOutsideTheDataRootTouchesNothingThere) {
  const QString outside = QDir(journalRoot()).absoluteFilePath("../outside-" + QString::number(::getpid()));
  const QByteArray up = "../outside-" + QByteArray::number(::getpid()) + "/";
  QDir(outside).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(outside));
  const QString victim = outside + "/VICTIM.TXT";
  auto makeTable = [](const QString& path) {
    const std::string p = QFile::encodeName(path).toStdString();
    QFile::remove(path);
    xbase::Table::create(p, {{"NO", 'C', 10}, {"AMT", 'N', 10}});
    xbase::Table t;
    t.open(p);
    t.appendBlank();
    t.replace("NO", "1");
    t.replace("AMT", 5);
    t.commit();
  };
  auto b64 = [](const QByteArray& name) { return name.toBase64(); };
  struct Case {
    const char* what;
    // The writes, named inside the root; the tables the action writes through.
    std::function<std::vector<xbase::Table*>(xJournalAction&)> writes;
    QByteArray from, to;  // the names the journal is given instead
  } cases[] = {
      {"a file removed a step up",
       [](xJournalAction& a) {
         a.add(xActionRemove(journalRoot(), journalRoot() + "/VICTIM.TXT"));
         return std::vector<xbase::Table*>();
       },
       b64("VICTIM.TXT"), b64(up + "VICTIM.TXT")},
      {"a file removed by its path from the top",
       [](xJournalAction& a) {
         a.add(xActionRemove(journalRoot(), journalRoot() + "/VICTIM.TXT"));
         return std::vector<xbase::Table*>();
       },
       b64("VICTIM.TXT"), b64(QFile::encodeName(victim))},
      {"a file of the PC moved into the shared folder",
       [](xJournalAction& a) {
         a.add(xActionRename(journalRoot(), journalRoot() + "/VICTIM.TXT", journalRoot() + "/TAKEN.TXT"));
         return std::vector<xbase::Table*>();
       },
       b64("VICTIM.TXT"), b64(up + "VICTIM.TXT")},
      {"a record of a table a step up",
       [](xJournalAction& a) {
         static xbase::Table t;  // the child's own, for as long as it lives
         t.open(tablePath("OUT.DBF"));
         t.goTo(1);
         t.lockRecord(1);
         t.replace("AMT", 999);
         a.takeChange(t);
         return std::vector<xbase::Table*>{&t};
       },
       b64("OUT.DBF"), b64(up + "OUT.DBF")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ftest::writeFile(victim, "local file");
    // The table elsewhere is a copy, with the stamp the journal gives.
    makeTable(journalRoot() + "/OUT.DBF");
    QFile::remove(outside + "/OUT.DBF");
    ASSERT_TRUE(QFile::copy(journalRoot() + "/OUT.DBF", outside + "/OUT.DBF"));
    msgs.texts.clear();
    ASSERT_TRUE(ftest::killedAtStep("payment", 0, [&] {
      xJournalAction a(journalRoot(), QStringLiteral("payment"));
      a.setSubject(QStringLiteral("고객 1"));
      a.run(xActionTablesOf(journalRoot(), c.writes(a)));
    }));
    const QStringList journals = files("*.ACT");
    ASSERT_EQ(journals.size(), 1);
    const QString path = xActionFolder(journalRoot()) + journals[0];
    ftest::writeFile(path, resealed(journalText(path), c.from, c.to));
    const QStringList before = contents();
    xFinishActions(journalRoot());
    EXPECT_EQ(ftest::readFile(victim), QByteArray("local file"));
    EXPECT_FALSE(QFile::exists(journalRoot() + "/TAKEN.TXT"));
    {
      xbase::Table t;
      t.open(QFile::encodeName(outside + "/OUT.DBF").toStdString(), {.readOnly = true});
      t.goTo(1);
      EXPECT_EQ(t.number("AMT"), 5);
    }
    EXPECT_EQ(contents(), before);
    EXPECT_TRUE(files("*.ACT").isEmpty());
    const QStringList aside = files("*.ASIDE");
    EXPECT_EQ(aside.size(), 1);
    for (const QString& a : aside) QFile::remove(xActionFolder(journalRoot()) + a);
    EXPECT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts.join("\n").contains(QStringLiteral("손상되어 마무리하지 못했습니다")))
        << msgs.texts.join("\n").toStdString();
  }
  // Nor does an action of the program name one.
  xJournalAction a(journalRoot(), QStringLiteral("payment"));
  a.add(xActionRemove(journalRoot(), victim));
  EXPECT_THROW(a.run(xActionTablesOf(journalRoot(), {})), std::exception);
  EXPECT_EQ(ftest::readFile(victim), QByteArray("local file"));
  EXPECT_TRUE(files("*.ACT").isEmpty());
  QDir(outside).removeRecursively();
}

namespace {

// A payment as the receivables book it: the ledger row's payment (write
// 1), then the customer's balance DQM18 (write 2), with the note a repair
// reads.
void payNoted(int amount) {
  xbase::Table rows, guests;
  rows.open(tablePath("ROWS.DBF"));
  guests.open(tablePath("GUESTS.DBF"));
  rows.goTo(1);
  rows.lockRecord(1);
  guests.goTo(1);
  guests.lockRecord(1);
  xJournalAction a(journalRoot(), QStringLiteral("payment"));
  a.setSubject(QStringLiteral("고객 1, 2025.03.08 미수금"));
  a.note()[QStringLiteral("what")] = QStringLiteral("2025.03.08 미수금").toUtf8();
  a.note()[QStringLiteral("customer")] = "1";
  rows.replace("PAID", amount);
  a.takeChange(rows);
  a.noteLast(QStringLiteral("row"), 0);
  guests.replace("DQM18", guests.number("DQM18") - amount);
  a.takeChange(guests);
  a.noteLast(QStringLiteral("guest"), 1);
  a.run(xActionTablesOf(journalRoot(), {&rows, &guests}));
}

// The payment's tables: customer 1's ledger row and the customer, who
// owes 20,000.
void layOutRowsAndGuests() {
  xbase::Table::create(tablePath("ROWS.DBF"), {{"NO", 'C', 10}, {"PAID", 'N', 10}});
  xbase::Table::create(tablePath("GUESTS.DBF"), {{"NO", 'C', 10}, {"DQM18", 'N', 10}});
  for (const char* name : {"ROWS.DBF", "GUESTS.DBF"}) {
    xbase::Table t;
    t.open(tablePath(name));
    t.appendBlank();
    t.replace("NO", "1");
    if (std::string(name) == "GUESTS.DBF") t.replace("DQM18", 20000);
    t.commit();
  }
}

double balanceOfGuest() {
  xbase::Table g;
  xbase::OpenOptions o;
  o.readOnly = true;
  g.open(tablePath("GUESTS.DBF"), o);
  g.goTo(1);
  return g.number("DQM18");
}

}  // namespace

// The copy of a journal's first lines goes with its journal. One whose
// journal a hand or a power cut took goes at the next moment; one beside
// its journal stays until the journal goes.
TEST_F(ActionJournal, TheCopyOfAJournalsFirstLinesGoesWithItsJournal) {
  layOutRowsAndGuests();
  ASSERT_TRUE(ftest::killedAtStep("payment", 1, [] { payNoted(5000); }));
  const QStringList journals = files("*.ACT");
  ASSERT_EQ(journals.size(), 1);
  const QString folder = xActionFolder(journalRoot());
  const QString copy = folder + journals[0].chopped(4) + ".HEAD";
  EXPECT_TRUE(QFile::exists(copy));
  const QString orphan = folder + "L0000000000000000001-0badb007-1-1.HEAD";
  ftest::writeFile(orphan, "ODACT2 x y #00000000\n");
  { xActionMoment moment(journalRoot()); }
  EXPECT_FALSE(QFile::exists(orphan));
  EXPECT_TRUE(files("*.ACT").isEmpty());  // finished by the moment
  EXPECT_FALSE(QFile::exists(copy));
}

// A journal damaged after the action's first write: its note, read from
// its first line or from its copy in the last, says what the action found
// and meant; the tables say what was made. The balance is written forward
// where it still holds what the payment found, never twice, and never
// over what another writer put there. A journal cut short of its first
// line says it from the copy of its first lines its writer kept beside it;
// without a whole copy it names nothing, and nothing is written.
TEST_F(ActionJournal, ADamagedJournalsNotePutsTheBalanceRightFromTheTablesOnce) {
  layOutRowsAndGuests();
  const QStringList tableFiles{QString::fromStdString(tablePath("ROWS.DBF")),
                               QString::fromStdString(tablePath("GUESTS.DBF"))};
  QList<QByteArray> laidOut;
  for (const QString& f : tableFiles) laidOut << ftest::readFile(f);
  // Killed after the row (1) and after the balance (2), the journal left.
  for (const int step : {1, 2}) {
    SCOPED_TRACE("killed after write " + std::to_string(step));
    for (qsizetype i = 0; i < tableFiles.size(); ++i) ftest::writeFile(tableFiles[i], laidOut[i]);
    ASSERT_TRUE(ftest::killedAtStep("payment", step, [] { payNoted(5000); }));
    const QStringList journals = files("*.ACT");
    ASSERT_EQ(journals.size(), 1);
    const QString path = xActionFolder(journalRoot()) + journals[0];
    const QByteArray whole = journalText(path);
    // The copy of its first lines its writer keeps beside it.
    const QString copyPath = path.left(path.size() - 4) + QStringLiteral(".HEAD");
    const QByteArray copy = ftest::readFile(copyPath);
    ASSERT_TRUE(!copy.isEmpty() && whole.startsWith(copy));
    QFile::remove(path);
    QFile::remove(copyPath);
    QList<QByteArray> killed;
    for (const QString& f : tableFiles) killed << ftest::readFile(f);
    const int headEnd = static_cast<int>(whole.indexOf('\n'));  // the first line without its end
    auto tryOne = [&](const QByteArray& bytes, bool named, const std::string& what,
                      const std::optional<QByteArray>& headCopy = std::nullopt) {
      SCOPED_TRACE(what);
      for (qsizetype i = 0; i < tableFiles.size(); ++i) ftest::writeFile(tableFiles[i], killed[i]);
      msgs.texts.clear();
      ftest::writeFile(path, bytes);
      if (headCopy) ftest::writeFile(copyPath, *headCopy);
      xFinishActions(journalRoot());
      EXPECT_TRUE(files("*.ACT").isEmpty());
      EXPECT_TRUE(files("*.HEAD").isEmpty());
      for (const QString& a : files("*.ASIDE")) QFile::remove(xActionFolder(journalRoot()) + a);
      ASSERT_EQ(msgs.texts.size(), 1);
      const QString& text = msgs.texts[0];
      EXPECT_TRUE(text.contains(QStringLiteral("손상되어 마무리하지 못했습니다"))) << text.toStdString();
      if (!named) {
        // Which action and which customer: not known, nothing written.
        EXPECT_EQ(balanceOfGuest(), step == 1 ? 20000 : 15000);
        EXPECT_TRUE(text.contains(QStringLiteral("고객의 미수금과 주문을 확인하여 주십시오"))) << text.toStdString();
        return;
      }
      EXPECT_EQ(balanceOfGuest(), 15000);
      EXPECT_TRUE(text.contains(QStringLiteral("미수금 입금(고객 1, 2025.03.08 미수금)"))) << text.toStdString();
      EXPECT_EQ(text.contains(QStringLiteral("고객 1의 미수금을 20,000원에서 15,000원(으)로 맞추었습니다")), step == 1)
          << text.toStdString();
    };
    const int size = static_cast<int>(whole.size());
    const int lastLine = static_cast<int>(whole.lastIndexOf('\n', size - 2)) + 1;
    const std::vector<int> edges{0, 1, headEnd - 1, headEnd, headEnd + 1, lastLine - 1, lastLine, size - 1};
    const std::string when = "killed after write " + std::to_string(step);
    for (int n : ftest::damagePoints("a cut journal " + when, size, edges)) {
      tryOne(whole.left(n), n >= headEnd, "cut at " + std::to_string(n));
      if (::testing::Test::HasFatalFailure()) return;
      // With the copy of its first lines beside it, it says what it was
      // for at any length.
      tryOne(whole.left(n), true, "cut at " + std::to_string(n) + ", its copy beside it", copy);
      if (::testing::Test::HasFatalFailure()) return;
    }
    // A copy is believed only when both its lines hold their seals and the
    // second names this journal.
    const int copyHead = static_cast<int>(copy.indexOf('\n'));
    // Its name line sealed again over another journal's name.
    const QByteArray nameLine = copy.mid(copyHead + 1, copy.lastIndexOf(" #") - copyHead - 1);
    ASSERT_TRUE(nameLine.startsWith("N "));
    const QByteArray otherLine = "N X" + nameLine.mid(2);
    const QByteArray otherName = copy.left(copyHead + 1) + otherLine + " #" + hex8(bitwiseCrc32(otherLine)) + '\n';
    QByteArray headChanged = copy, nameChanged = copy;
    headChanged[copyHead / 2] = static_cast<char>(headChanged[copyHead / 2] ^ 0x01);
    nameChanged[copyHead + 4] = static_cast<char>(nameChanged[copyHead + 4] ^ 0x01);
    const std::pair<const char*, QByteArray> copies[] = {{"a byte of its first line changed", headChanged},
                                                         {"a byte of its name changed", nameChanged},
                                                         {"another journal's name", otherName},
                                                         {"its first line alone", copy.left(copyHead + 1)},
                                                         {"empty", QByteArray()}};
    for (const auto& [what, bytes] : copies) {
      tryOne(whole.left(headEnd / 2), false, std::string("cut short of its first line, its copy: ") + what, bytes);
      if (::testing::Test::HasFatalFailure()) return;
    }
    for (int at : ftest::damagePoints("a changed journal " + when, size, edges)) {
      QByteArray flipped = whole;
      flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
      tryOne(flipped, true, "flip at " + std::to_string(at));
      if (::testing::Test::HasFatalFailure()) return;
    }
    if (step != 1) continue;
    // The balance changed meanwhile by a writer that passed the journal by
    // (a record it held from before the kill): not the payment's to
    // write; named for the clerk.
    for (qsizetype i = 0; i < tableFiles.size(); ++i) ftest::writeFile(tableFiles[i], killed[i]);
    {
      xbase::JournalQuiet quiet;
      xbase::Table g;
      g.open(tablePath("GUESTS.DBF"));
      g.goTo(1);
      g.lockRecord(1);
      g.replace("DQM18", 4000);
      g.unlockRecord(1);
    }
    msgs.texts.clear();
    ftest::writeFile(path, whole.left(headEnd + 1));
    xFinishActions(journalRoot());
    EXPECT_EQ(balanceOfGuest(), 4000);
    ASSERT_EQ(msgs.texts.size(), 1);
    EXPECT_TRUE(msgs.texts[0].contains(QStringLiteral("고객 1의 미수금이 다른 곳에서 바뀌어 고치지 않았습니다")))
        << msgs.texts[0].toStdString();
    for (const QString& a : files("*.ASIDE")) QFile::remove(xActionFolder(journalRoot()) + a);
  }
}
