// Numbers and keys that stay unique across PCs: the highest number with
// deleted records counted, the live-key test and the one-row-per-key append.
#include "tests/FoundationTestSupport.h"
#include "platform/xbase/Filter.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace {

QString uniqueKeysNo(int n) { return xPadLeft(QString::number(n), 10); }

// Opens a table of the data root, laying it out first when missing.
template <typename Opener>
void open(xDataSet& ds, const char* schema, Opener opener) {
  const QString path = xServerPath() + "/" + QString::fromLatin1(schema) + ".DBF";
  if (!QFileInfo::exists(path)) {
    xDataSet maker;
    xCreateTable(maker, path, schema);
  }
  opener(xServerPath(), ds, false, false);
}

TEST(UniqueKeys, HighestNumberCountsDeletedRecordsAndKeepsTheDataSetAsItWas) {
  xDataSet ds;
  open(ds, "DQM", OpenDQMTable);
  EXPECT_EQ(xNextNumberAfterHighest(ds, "KVM05", "KVM05", 10), uniqueKeysNo(1));
  ftest::appendRow(ds, {{"KVM05", uniqueKeysNo(4)}, {"KVM01", "가"}});
  ftest::appendRow(ds, {{"KVM05", uniqueKeysNo(9)}, {"KVM01", "나"}}, true);
  ftest::appendRow(ds, {{"KVM05", uniqueKeysNo(2)}, {"KVM01", "다"}});
  ds.setOrderByName("KVM01");
  xbase::setQuery(ds.table(), xbase::Condition::equals("KVM01", xToCP949("다").toStdString()));
  ASSERT_EQ(xbase::visibleCount(ds.table()), 1u);
  ds.table().goTop();
  const uint32_t recno = ds.table().recNo();
  EXPECT_EQ(xHighestKeyText(ds, "KVM05", "KVM05"), uniqueKeysNo(9));
  EXPECT_EQ(xNextNumberAfterHighest(ds, "KVM05", "KVM05", 10), uniqueKeysNo(10));
  EXPECT_FALSE(xLiveKeyExists(ds, "KVM05", uniqueKeysNo(9)));  // deleted
  EXPECT_TRUE(xLiveKeyExists(ds, "KVM05", uniqueKeysNo(4)));   // outside the filter
  EXPECT_FALSE(xLiveKeyExists(ds, "KVM05", uniqueKeysNo(40)));
  EXPECT_EQ(ds.orderName(), "KVM01");
  EXPECT_EQ(ds.table().recNo(), recno);
  EXPECT_FALSE(ds.table().showDeleted());
  EXPECT_EQ(xbase::visibleCount(ds.table()), 1u);
}

// A new row's number: the wanted one when free, else the one after the
// highest of any row at this moment, moved on past live ones.
TEST(UniqueKeys, NewNumberIsTheWantedOneOrTheOneAfterTheHighest) {
  xDataSet ds;
  open(ds, "DQM", OpenDQMTable);
  ftest::appendRow(ds, {{"KVM05", uniqueKeysNo(1)}});
  ftest::appendRow(ds, {{"KVM05", uniqueKeysNo(2)}});
  ftest::appendRow(ds, {{"KVM05", uniqueKeysNo(7)}}, true);
  struct Case {
    const char* wanted;
    QString number;
  } cases[] = {
      {"5", uniqueKeysNo(5)},    // free
      {"7", uniqueKeysNo(7)},    // held only by a deleted row: free
      {"1", uniqueKeysNo(8)},    // live: after the highest, the deleted 7 counted
      {"", uniqueKeysNo(8)},     // none wanted
      {"  2", uniqueKeysNo(8)},  // live, as typed with blanks
  };
  xAppendLock lock(ds.table());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(xTakeNewNumber(lock, ds, "KVM05", "KVM05", c.wanted, 10), c.number);
  }
  // A highest that is no number: its next code sorts before it and is live,
  // so the walk moves on to a free one.
  lock.release();
  ftest::appendRow(ds, {{"KVM05", xPadLeft("Z", 10)}});
  ftest::appendRow(ds, {{"KVM05", xPadLeft("Z1", 10)}});
  lock.take();
  EXPECT_EQ(xTakeNewNumber(lock, ds, "KVM05", "KVM05", "1", 10), xPadLeft("Z2", 10));
  // Without the table's own append lock held no number is taken: the lock
  // let go, and the lock of another table.
  lock.release();
  EXPECT_THROW(xTakeNewNumber(lock, ds, "KVM05", "KVM05", "1", 10), xbase::Error);
  xDataSet other;
  open(other, "DQM", OpenDQMTable);
  xAppendLock otherLock(other.table());
  EXPECT_THROW(xTakeNewNumber(otherLock, ds, "KVM05", "KVM05", "1", 10), xbase::Error);
}

// The number step of a writer: a free number stays, a taken one answers
// Ask until the user agreed, then the number after the highest; the lock is
// let go whenever the writer is to answer instead of write.
TEST(UniqueKeys, ClaimNumberAsksBeforeItRenumbersAndLetsTheLockGoWhenItAnswers) {
  xDataSet ds, other;
  open(ds, "DQM", OpenDQMTable);
  open(other, "DQM", OpenDQMTable);
  other.table().setLockTimeoutMs(100);
  ftest::appendRow(ds, {{"KVM05", uniqueKeysNo(3)}});
  ftest::appendRow(ds, {{"KVM05", uniqueKeysNo(9)}}, true);
  ftest::appendRow(ds, {{"KVM05", uniqueKeysNo(5)}});
  struct Case {
    const char* what;
    QString number;
    bool agreed;
    xNumberClaim claim;
    QString after;
    bool held;
  } cases[] = {
      {"free", uniqueKeysNo(4), false, xNumberClaim::Free, uniqueKeysNo(4), true},
      {"free, agreed", uniqueKeysNo(4), true, xNumberClaim::Free, uniqueKeysNo(4), true},
      {"taken", uniqueKeysNo(3), false, xNumberClaim::Ask, uniqueKeysNo(3), false},
      {"taken, agreed: after the highest, deleted ones counted", uniqueKeysNo(3), true, xNumberClaim::Free,
       uniqueKeysNo(10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString number = c.number;
    xAppendLock lock(ds.table());
    EXPECT_EQ(xClaimNumber(lock, ds, "KVM05", number, 10, c.agreed), c.claim);
    EXPECT_EQ(number, c.after);
    EXPECT_EQ(lock.held(), c.held);
    if (!c.held) {
      other.table().lockAppend();  // another PC may append while the question is up
      other.table().unlockAppend();
    }
  }
}

TEST(UniqueKeys, SeekOrAppendKeepsOneRowPerKey) {
  xDataSet ds;
  open(ds, "KVMS", OpenKVMS);
  ds.setOrderByName("KVMS01");
  const QString key = "M" + uniqueKeysNo(3) + xPadRight("생일기념", 20) + "0";
  int appended = 0;
  for (const char* date : {"2020.01.01", "2021.02.02"}) {
    const bool a = xSeekOrAppend(ds, key, [&](bool isNew) {
      if (isNew) {
        ds.setFieldText("KVMS01", "M" + uniqueKeysNo(3));
        ds.setFieldText("KVMS04", "생일기념");
        ds.setFieldText("KVMS07", "0");
      }
      ds.setFieldText("KVMS02", date);
    });
    appended += a ? 1 : 0;
  }
  EXPECT_EQ(appended, 1);
  EXPECT_EQ(xbase::visibleCount(ds.table()), 1u);
  ASSERT_TRUE(ds.seek(key));
  EXPECT_EQ(ds.fieldText("KVMS02"), "2021.02.02");
  EXPECT_FALSE(ds.table().isLocked(ds.table().recNo()));
}

TEST(UniqueKeys, AppendLockIsHeldUntilReleased) {
  xDataSet a, b;
  open(a, "DQM", OpenDQMTable);
  open(b, "DQM", OpenDQMTable);
  b.table().setLockTimeoutMs(100);
  {
    xAppendLock lock(a.table());
    EXPECT_THROW(b.table().lockAppend(), xbase::Error);
    lock.release();
    b.table().lockAppend();
    b.table().unlockAppend();
    lock.take();
    EXPECT_TRUE(lock.held());
  }
  b.table().lockAppend();
  b.table().unlockAppend();
}

}  // namespace

// A new record of a shared table committed through xCommitLocked takes its
// number at the commit and leaves nothing locked; a write that throws, or a
// commit that can take no number, leaves nothing locked either and writes
// nothing.
TEST(UniqueKeys, CommitLockedNewRecordLeavesNothingLocked) {
  const std::string path = (xServerPath() + "/CLOCK.DBF").toStdString();
  xbase::Table::create(path, {{"K", 'C', 8}});
  xbase::Table t, other;
  t.open(path);
  other.open(path);
  other.setLockTimeoutMs(50);
  t.setLockTimeoutMs(50);
  auto freeToLock = [&](uint32_t r) {
    try {
      other.lockRecord(r);
    } catch (const xbase::Error&) {
      return false;
    }
    other.unlockRecord(r);
    return true;
  };

  t.appendBlank();
  xCommitLocked(t, [&] { t.replace("K", "one"); });
  EXPECT_EQ(t.recNo(), 1u);
  EXPECT_FALSE(t.isLocked(1));
  EXPECT_TRUE(freeToLock(1));
  other.goTo(1);
  EXPECT_EQ(other.text("K"), "one");

  // An existing record, locked by the caller.
  t.lockRecord(1);
  xCommitLocked(t, [&] { t.replace("K", "uno"); });
  EXPECT_TRUE(freeToLock(1));

  // The write throws before the commit: nothing written, nothing locked,
  // and the dropped record reaches the file neither now nor later.
  t.appendBlank();
  EXPECT_THROW(xCommitLocked(t, [&] { throw xbase::Error("refused"); }), xbase::Error);
  EXPECT_EQ(other.recCount(), 1u);
  EXPECT_TRUE(freeToLock(2));
  EXPECT_FALSE(t.appendPending());
  t.refresh();
  EXPECT_EQ(other.recCount(), 1u);

  // The next number is locked elsewhere: the commit fails, nothing stays
  // locked or pending, and a new try takes the number.
  other.lockRecord(2);
  t.appendBlank();
  EXPECT_THROW(xCommitLocked(t, [&] { t.replace("K", "two"); }), xbase::Error);
  EXPECT_EQ(other.recCount(), 1u);
  EXPECT_FALSE(t.appendPending());
  other.unlockRecord(2);
  t.appendBlank();
  xCommitLocked(t, [&] { t.replace("K", "two"); });
  EXPECT_EQ(t.recNo(), 2u);
  EXPECT_TRUE(freeToLock(2));
  other.goTo(2);
  EXPECT_EQ(other.text("K"), "two");
}
