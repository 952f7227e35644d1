// Reading without copies: scanRecords over the file's pages, the
// contains-scan of one field, a walk that copies only the records it lands
// on, and the short cuts a shared reader takes (the mapped header, a seek's
// record not read twice, index pages read without the lock) still seeing
// every change another user makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Filter.h"
#include "Index.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

// Fills small tables with values worked out from the record number, then compares what scans,
// searches and walks return with lists computed from the same rule. The set-up writes through a
// table opened exclusively, which closes at the end of its scope before a test opens the file
// again. The tests about another user's changes hold two tables open on one file, so what one
// commits must show through what the other has already read. Positions, deletion marks and filters
// belong to the table object, which is why several tests set them first and check them again after
// a scan.
std::string scanAt(const std::string& name) { return odtest::home() + "/" + name; }

OpenOptions exclusive() {
  OpenOptions o;
  o.exclusive = true;
  return o;
}

// Zero padding makes text order agree with number order and fills the six-character NO field
// exactly, so a raw field compares without trimming: 42 gives "000042". This holds up to 999999.
std::string numbered(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%06d", i);
  return b;
}

// n records: NO = the number, TXT = "t<number>", every 7th deleted.
void scanFill(const std::string& path, int n, const std::string& password = {}) {
  CreateOptions co;
  co.password = password;
  Table::create(path, {{"NO", 'C', 6}, {"TXT", 'C', 40}, {"N", 'N', 8}}, co);
  Table t;
  OpenOptions o;
  o.exclusive = true;
  o.password = password;
  t.open(path, o);
  t.setCommitLevel(CommitLevel::Normal);
  for (int i = 1; i <= n; ++i) {
    t.appendBlank();
    t.replace("NO", numbered(i));
    t.replace("TXT", "t" + numbered(i));
    t.replace("N", i);
    // Marked before the commit, so the values and the deletion mark are committed together. The
    // tests count on this rule: 50 records leave 7 deleted (7, 14 up to 49).
    if (i % 7 == 0) t.deleteRecord();
    t.commit();
  }
}

// Returns the record numbers in the order visited and checks the bytes and deletion mark of each
// view on the way. Deleted records are expected too, since a scan, unlike a walk, does not skip
// them.
std::vector<uint32_t> scanned(Table& t, uint32_t from, uint32_t to, size_t stopAfter = SIZE_MAX) {
  std::vector<uint32_t> seen;
  t.scanRecords(from, to, [&](const RecordView& v) {
    EXPECT_EQ(std::string(v.raw(0)), numbered(static_cast<int>(v.recno))) << v.recno;
    EXPECT_EQ(v.deleted(), v.recno % 7 == 0) << v.recno;
    seen.push_back(v.recno);
    // Returning false ends the scan after the current record has been noted: with stopAfter 3 the
    // third call pushes, 3 < 3 fails, and three numbers come back.
    return seen.size() < stopAfter;
  });
  return seen;
}

// Both ends are included and a > b counts down: range(2500, 2498) is 2500, 2499, 2498. When
// counting down b must be at least 1, because an unsigned i is always >= 0.
std::vector<uint32_t> range(uint32_t a, uint32_t b) {
  std::vector<uint32_t> r;
  if (a <= b)
    for (uint32_t i = a; i <= b; ++i) r.push_back(i);
  else
    for (uint32_t i = a; i >= b; --i) r.push_back(i);
  return r;
}

}  // namespace

TEST(Scan, RecordsForwardsBackwardsAndCutToTheTable) {
  for (const std::string password : {"", "secret"}) {
    SCOPED_TRACE(password);
    const std::string p = scanAt(password.empty() ? "SCAN.DBF" : "SCANC.DBF");
    scanFill(p, 2500, password);  // more than one piece of the enciphered path
    Table t;
    OpenOptions o;
    o.password = password;
    t.open(p, o);
    t.goTo(10);
    struct Case {
      uint32_t from, to;
      size_t stop;
      std::vector<uint32_t> want;
    };
    // A from above to asks for a backward scan. Ends outside the table are cut to it: 9999 to 2490
    // starts at 2500, and 0 to 3 starts at 1. A range with no record in it, 0 to 0, gives nothing.
    const std::vector<Case> cases = {
        {1, 2500, SIZE_MAX, range(1, 2500)},       {2500, 1, SIZE_MAX, range(2500, 1)},
        {700, 1400, SIZE_MAX, range(700, 1400)},   {2400, 9999, SIZE_MAX, range(2400, 2500)},
        {9999, 2490, SIZE_MAX, range(2500, 2490)}, {0, 3, SIZE_MAX, range(1, 3)},
        {2500, 1, 3, range(2500, 2498)},           {0, 0, SIZE_MAX, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(scanned(t, c.from, c.to, c.stop), c.want) << c.from << ".." << c.to;
    EXPECT_EQ(t.recNo(), 10u);  // the table did not move
    // 2500 / 7 is 357 in whole numbers, so 2143 records are visible.
    EXPECT_EQ(visibleCount(t), 2500u - 2500u / 7);
  }
}

TEST(Scan, AnExclusiveAppendNotYetWrittenIsSeenBlank) {
  const std::string p = scanAt("SCANX.DBF");
  scanFill(p, 20);
  Table t;
  t.open(p, exclusive());
  t.appendBlank();  // written by its commit
  std::vector<uint32_t> fwd, back;
  // The upper end 99 is cut to 21, the count including the pending append, so the scan has to
  // supply record 21 although no commit has written it.
  t.scanRecords(1, 99, [&](const RecordView& v) {
    fwd.push_back(v.recno);
    if (v.recno == 21) {
      EXPECT_EQ(std::string(v.raw(0)), "      ");
    }
    return true;
  });
  t.scanRecords(99, 1, [&](const RecordView& v) {
    back.push_back(v.recno);
    return true;
  });
  EXPECT_EQ(fwd, range(1, 21));
  EXPECT_EQ(back, range(21, 1));
}

TEST(Scan, FindContainingLooksAtOneFieldWholeCharactersVisibleRecords) {
  const std::string p = scanAt("FIND.DBF");
  Table::create(p, {{"NAME", 'C', 10}, {"SEARCH", 'C', 30}});
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"a", "010-1234 0212345678"},  // 1
      {"b", "031 7777"},             // 2
      {"c", "0212345678"},           // 3 deleted below
      {"0212345678", "none"},        // 4: the number in another field
      {"e", "\xB0\xB0\xA1 x"},       // 5: B0A1 only across two characters
      {"f", "\xB0\xA1 0212345678"},  // 6
  };
  {
    Table t;
    t.open(p, exclusive());
    for (const auto& [name, search] : rows) {
      t.appendBlank();
      t.replace("NAME", name);
      t.replace("SEARCH", search);
      t.commit();
    }
    t.goTo(3);
    t.deleteRecord();
    t.commit();
  }
  Table t;
  t.open(p);
  struct Case {
    std::string needle;
    size_t limit;
    bool backward;
    std::vector<uint32_t> want;
  };
  // Field 1 is SEARCH, so record 4, with the number in NAME, must not match. In record 5 the bytes
  // B0 A1 start at the second byte of a character, while in record 6 they start on a character.
  // With limit 1 the direction decides which match is returned, and an empty needle matches
  // nothing.
  const std::vector<Case> cases = {
      {"0212345678", SIZE_MAX, false, {1, 6}},
      {"0212345678", 1, true, {6}},
      {"0212345678", 1, false, {1}},
      {"\xB0\xA1", SIZE_MAX, false, {6}},
      {"7777", SIZE_MAX, true, {2}},
      {"0319999999", SIZE_MAX, true, {}},
      {"", SIZE_MAX, false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(findContaining(t, 1, c.needle, c.limit, c.backward), c.want) << c.needle;
  t.setShowDeleted(true);
  EXPECT_EQ(findContaining(t, 1, "0212345678"), (std::vector<uint32_t>{1, 3, 6}));
  // The query joins the setting above: deleted records are still shown, but of 1, 3 and 6 just
  // record 6 has the name 'f'.
  setQuery(t, "NAME = 'f'");
  EXPECT_EQ(findContaining(t, 1, "0212345678"), (std::vector<uint32_t>{6}));
  // The table has fields 0 and 1, so index 7 is refused with an error and not answered with an
  // empty list.
  EXPECT_THROW(findContaining(t, 7, "x"), Error);
}

TEST(Scan, AnEditAfterAFilteredWalkMovesItsKeysAndKeepsItsMemo) {
  const std::string p = scanAt("WALKED.DBF");
  Table::create(p, {{"NO", 'C', 6}, {"FLAG", 'C', 1}, {"NOTE", 'M', 10}});
  {
    Table t;
    t.open(p, exclusive());
    t.setCommitLevel(CommitLevel::Normal);
    for (int i = 1; i <= 300; ++i) {
      t.appendBlank();
      t.replace("NO", numbered(i));
      t.replace("FLAG", i % 3 == 0 ? "Y" : "N");
      t.replace("NOTE", "note " + numbered(i));
      t.commit();
    }
  }
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, {{"NO", "NO"}});
  idx.setOrder(0);
  setQuery(t, "FLAG = 'Y'");
  t.goBottom();
  // FLAG is Y on multiples of 3, so the walk goes from 300 over 297 to 294.
  t.skip(-2);  // record 294, reached by a walk that looked at others in place
  ASSERT_EQ(t.recNo(), 294u);
  t.lockRecord(294);
  t.replace("NO", "X00294");
  t.replace("NOTE", "rewritten");
  t.commit();
  t.unlockRecord(294);
  // Record 293, sought below, is no multiple of 3 and so lies outside the filter.
  clearQuery(t);
  idx.setOrder("NO");
  // The old key must be gone as well as the new one present: a stale image of the record before
  // the edit would leave the old key behind.
  EXPECT_FALSE(idx.seek(numbered(294), false));
  EXPECT_TRUE(idx.seek("X00294", false));
  EXPECT_EQ(t.recNo(), 294u);
  EXPECT_EQ(t.memo("NOTE"), "rewritten");
  EXPECT_TRUE(idx.seek(numbered(293), false));
  // The neighbour's memo shows that the rewritten note did not land on another record's text.
  EXPECT_EQ(t.memo("NOTE"), "note " + numbered(293));
  EXPECT_TRUE(idx.check().empty());
}

TEST(Scan, SharedReadersSeeEveryChangeOfAnotherUser) {
  const std::string p = scanAt("SEEN.DBF");
  scanFill(p, 50);
  Table reader, writer;
  Index ri(reader), wi(writer);
  openIndexed(reader, ri, p, {{"NO", "NO"}, {"TXT", "TXT"}});
  openIndexed(writer, wi, p, {{"NO", "NO"}, {"TXT", "TXT"}});
  writer.setCommitLevel(CommitLevel::Normal);
  ri.setOrder("NO");
  ASSERT_TRUE(ri.seek(numbered(20), false));
  EXPECT_EQ(reader.recCount(), 50u);

  // A record the reader has just read (a seek reads it before landing) and
  // another user changes at once.
  std::string bytes;
  ASSERT_TRUE(reader.readRecord(30, bytes));
  writer.goTo(30);
  writer.lockRecord(30);
  writer.replace("TXT", "changed");
  writer.commit();
  writer.unlockRecord(30);
  reader.goTo(30);
  EXPECT_EQ(reader.text("TXT"), "changed");

  // Appends that split the pages the reader has cached: the count, and
  // every new key found through pages the reader has never seen.
  for (int i = 51; i <= 3000; ++i) {
    writer.appendBlank();
    writer.replace("NO", numbered(i));
    writer.replace("TXT", "t" + numbered(i));
    writer.commit();
    writer.unlockRecord(writer.recNo());
  }
  EXPECT_EQ(reader.recCount(), 3000u);
  // Steps of 37 sample old and new keys alike. The samples within the first 50 are 1 and 38,
  // neither a multiple of 7, so no deleted record is sought.
  for (int i = 1; i <= 3000; i += 37) {
    ASSERT_TRUE(ri.seek(numbered(i), false)) << i;
    EXPECT_EQ(reader.recNo(), static_cast<uint32_t>(i));
  }
  ri.setOrder("TXT");
  int walked = 0;
  for (reader.goBottom(); !reader.bof() && !reader.eof(); reader.skip(-1)) ++walked;
  // Deleted records come from the first 50 alone, 7 of them, which leaves 2993 to walk.
  EXPECT_EQ(walked, 3000 - 50 / 7);
  EXPECT_TRUE(ri.check().empty());
}

TEST(Scan, ALongFilteredWalkInTagOrderSeesEveryMatchAndEveryChange) {
  const std::string p = scanAt("RARE.DBF");
  Table::create(p, {{"NAME", 'C', 8}, {"FLAG", 'C', 1}});
  constexpr int n = 6000;
  {
    Table t;
    t.open(p, exclusive());
    t.setCommitLevel(CommitLevel::Normal);
    for (int i = 1; i <= n; ++i) {
      t.appendBlank();
      // 7919 and 6000 share no factor, so the names are a permutation of 0 to 5999 without
      // duplicates, which the strict comparisons below need. Record 1 gets 001919 and record 2
      // gets 003838.
      t.replace("NAME", numbered((i * 7919) % n));  // name order unlike record order
      t.replace("FLAG", i % 50 == 0 ? "Y" : "N");
      t.commit();
    }
  }
  Table t, other;
  Index idx(t), oi(other);
  openIndexed(t, idx, p, {{"NAME", "NAME"}});
  openIndexed(other, oi, p, {{"NAME", "NAME"}});
  other.setCommitLevel(CommitLevel::Normal);
  idx.setOrder("NAME");
  setQuery(t, "FLAG = 'Y'");
  for (bool back : {false, true}) {
    SCOPED_TRACE(back);
    std::vector<std::string> names;
    bool changed = false;
    for (back ? t.goBottom() : t.goTop(); !t.eof() && !t.bof(); t.skip(back ? -1 : 1)) {
      names.push_back(t.text("NAME"));
      if (names.size() == 60 && !changed) {
        // Far past the first thousand records passed over: another user
        // marks a record still ahead of the walk (its name sorts last in
        // the walk's direction).
        other.goTo(back ? 2 : 1);
        other.lockRecord(other.recNo());
        // The key jumps from behind the walk to ahead of it. Forwards the 60th match is 002950,
        // already past 001919, and letters sort after digits. Backwards the walk has reached
        // 003050, already past 003838, and a blank name sorts before the digits.
        other.replace("NAME", back ? "" : "ZZZZZZ");
        other.replace("FLAG", "Y");
        other.commit();
        other.unlockRecord(other.recNo());
        changed = true;
      }
    }
    ASSERT_GE(names.size(), 2u);
    // There are 120 flagged records at first. The forward pass gains record 1, giving 121; that
    // change stays in the file, so the backward pass starts from 121 and gains record 2, giving
    // 122.
    EXPECT_EQ(names.size(), static_cast<size_t>(n / 50 + (back ? 2 : 1)));
    EXPECT_EQ(names.back(), back ? "" : "ZZZZZZ");
    // Strict order also proves that no record was visited twice.
    for (size_t i = 1; i < names.size(); ++i) {
      if (back)
        EXPECT_GT(names[i - 1], names[i]);
      else
        EXPECT_LT(names[i - 1], names[i]);
    }
  }
  // A new filter is its own walk.
  setQuery(t, "FLAG = 'N'");
  int count = 0;
  for (t.goTop(); !t.eof(); t.skip()) ++count;
  // 6000 less the 120 flagged at the start and the two flagged during the walks: 5878.
  EXPECT_EQ(count, n - n / 50 - 2);
}

TEST(Scan, FindContainingOnALargeSharedTableGivesWhatOnePassGives) {
  const std::string p = scanAt("LARGE.DBF");
  constexpr int n = 30000;  // scanned on several threads
  Table::create(p, {{"S", 'C', 12}});
  {
    Table t;
    t.open(p, exclusive());
    t.setCommitLevel(CommitLevel::Normal);
    for (int i = 1; i <= n; ++i) {
      t.appendBlank();
      t.replace("S", "x" + numbered(i % 997));
      // Matches are 5, 1002, 1999 and so on, 31 in all. Those divisible by 3, such as 1002, are
      // deleted, which leaves 21 visible.
      if (i % 997 == 5 && i % 3 == 0) t.deleteRecord();
      t.commit();
    }
  }
  Table t;
  t.open(p);
  for (bool shown : {false, true}) {
    t.setShowDeleted(shown);
    std::vector<uint32_t> all;
    for (int i = 1; i <= n; ++i)
      if (i % 997 == 5 && (shown || i % 3 != 0)) all.push_back(static_cast<uint32_t>(i));
    const std::vector<uint32_t> reversed(all.rbegin(), all.rend());
    // The limit is capped at the list's size, so SIZE_MAX yields the whole list.
    auto firstOf = [](const std::vector<uint32_t>& v, size_t k) {
      return std::vector<uint32_t>(v.begin(), v.begin() + static_cast<long>(std::min(k, v.size())));
    };
    for (size_t limit : {size_t{1}, size_t{4}, SIZE_MAX}) {
      EXPECT_EQ(findContaining(t, 0, numbered(5), limit, false), firstOf(all, limit)) << shown << limit;
      // A backward search with limit 4 must give the four matches nearest the end, last first,
      // whichever part of the table was searched soonest.
      EXPECT_EQ(findContaining(t, 0, numbered(5), limit, true), firstOf(reversed, limit)) << shown << limit;
    }
    EXPECT_TRUE(findContaining(t, 0, "y", SIZE_MAX, true).empty());
  }
}
