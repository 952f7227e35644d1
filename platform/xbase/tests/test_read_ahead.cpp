// Reading ahead in an index order: a walk in key order takes the records of
// the next keys in batches (read in record order, in few system calls). The
// walk must still show exactly the records the order, the key range, the
// deleted-record rule and the filter let through, in key order, and never
// bytes older than what this table object committed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BatchRead.h"
#include "Filter.h"
#include "Index.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

std::string readAheadAt(const std::string& name) { return odtest::home() + "/" + name; }

// Keys in an order unlike the record order, some of them repeated.
std::string readAheadKeyOf(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "K%05d", (i * 7919) % 2500);
  return b;
}

struct Fixture {
  std::string path;
  Table t;
  Index idx{t};
};

constexpr int kReadAheadRows = 3000;

void fill(Fixture& f, const std::string& name) {
  f.path = readAheadAt(name);
  Table::create(f.path, {{"KEY", 'C', 6, 0, 0}, {"VAL", 'C', 8, 0, 0}, {"PAD", 'C', 200, 0, 0}});
  OpenOptions o;
  o.exclusive = true;
  {
    Table t;
    t.open(f.path, o);
    t.setCommitLevel(CommitLevel::Normal);
    for (int i = 0; i < kReadAheadRows; ++i) {
      t.appendBlank();
      t.replace("KEY", readAheadKeyOf(i));
      t.replace("VAL", std::to_string(i));
      if (i % 7 == 3) t.deleteRecord();
      t.commit();
    }
  }
  openIndexed(f.t, f.idx, f.path, {{"KEY", "KEY", false}, {"DOWN", "KEY", true}});
}

// What a walk must show: the visible records with keys in [low, high]
// (each end over its own length), in key order (equal keys by record
// number), worked out from every record read alone.
std::vector<uint32_t> expected(Table& t, bool descending, const std::string& low, const std::string& high,
                               bool showDeleted, bool (*pass)(const RecordView&), bool backward) {
  struct E {
    std::string key;
    uint32_t r;
  };
  std::vector<E> all;
  std::string rec;
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    EXPECT_TRUE(t.readRecord(r, rec));
    RecordView v{&t.fields(), rec.data(), r};
    const std::string key(v.raw(0));
    if (!low.empty() && key.compare(0, low.size(), low) < 0) continue;
    if (!high.empty() && key.compare(0, high.size(), high) > 0) continue;
    if (!showDeleted && v.deleted()) continue;
    if (pass && !pass(v)) continue;
    all.push_back({key, r});
  }
  std::sort(all.begin(), all.end(), [descending](const E& a, const E& b) {
    if (a.key != b.key) return descending ? a.key > b.key : a.key < b.key;
    return a.r < b.r;
  });
  std::vector<uint32_t> out;
  for (const E& e : all) out.push_back(e.r);
  if (backward) std::reverse(out.begin(), out.end());
  return out;
}

// The walk, checking that every record's bytes are its own.
std::vector<uint32_t> readAheadWalk(Table& t, bool backward) {
  std::vector<uint32_t> out;
  std::string rec;
  for (backward ? t.goBottom() : t.goTop(); !t.eof() && !t.bof(); t.skip(backward ? -1 : 1)) {
    out.push_back(t.recNo());
    EXPECT_TRUE(t.readRecord(t.recNo(), rec));
    EXPECT_EQ(std::string(t.current().data, rec.size()), rec) << "record " << t.recNo();
    if (out.size() > kReadAheadRows) break;
  }
  return out;
}

bool everyThird(const RecordView& v) { return std::stoi(std::string(v.raw(1))) % 3 != 0; }
bool fewRows(const RecordView& v) { return std::stoi(std::string(v.raw(1))) % 37 == 5; }

}  // namespace

TEST(ReadAhead, KeyOrderWalksShowExactlyTheVisibleRecordsOfTheRange) {
  Fixture f;
  fill(f, "RA.DBF");
  struct Case {
    const char* tag;
    const char* low;  // "" with high "": no range
    const char* high;
    bool showDeleted;
    bool (*pass)(const RecordView&);
  };
  const Case cases[] = {
      {"KEY", "", "", false, nullptr},
      {"KEY", "", "", true, nullptr},
      {"KEY", "", "", false, everyThird},
      {"KEY", "", "", false, fewRows},  // passes over more than a thousand records: the marks take over
      {"DOWN", "", "", false, everyThird},
      {"KEY", "K00", "K01", false, nullptr},
      {"KEY", "K00000", "K00000", true, nullptr},   // the first key alone
      {"KEY", "K02499", "K02499", false, nullptr},  // the last key alone
      {"KEY", "K024", "K9", false, everyThird},     // up to the end of the tag
      {"KEY", "K0", "K0", false, fewRows},
      {"KEY", "K03", "K04", false, nullptr},  // no key in range
      {"KEY", "K01", "K00", false, nullptr},  // low above high
  };
  for (bool ring : {true, false}) {
    setBatchReadRing(ring);
    for (const Case& c : cases) {
      f.idx.setOrder(c.tag);
      const bool scoped = *c.low || *c.high;
      if (scoped)
        f.idx.setScope(c.low, c.high);
      else
        f.idx.clearScope();
      f.t.setShowDeleted(c.showDeleted);
      if (c.pass)
        setQuery(f.t, c.pass);
      else
        clearQuery(f.t);
      const bool down = std::string(c.tag) == "DOWN";
      for (bool backward : {false, true}) {
        const std::vector<uint32_t> want = expected(f.t, down, c.low, c.high, c.showDeleted, c.pass, backward);
        EXPECT_EQ(readAheadWalk(f.t, backward), want)
            << c.tag << " " << c.low << ".." << c.high << (backward ? " backward" : "") << (ring ? "" : " (pread)");
      }
    }
  }
  setBatchReadRing(true);
}

TEST(ReadAhead, AWalkNeverShowsBytesOlderThanItsOwnCommitOrAnotherHandlesBeforeANewWalk) {
  Fixture f;
  fill(f, "RB.DBF");
  f.idx.setOrder("KEY");
  // Far enough for the batches to hold the records ahead.
  f.t.goTop();
  for (int i = 0; i < 100; ++i) f.t.skip();
  const uint32_t here = f.t.recNo();
  f.t.skip();
  const uint32_t next = f.t.recNo();
  f.t.skip(-1);
  ASSERT_EQ(f.t.recNo(), here);
  f.t.lockRecord(here);
  f.t.replace("VAL", "changed");
  f.t.commit();
  f.t.unlockRecord(here);
  f.t.skip();
  EXPECT_EQ(f.t.recNo(), next);
  f.t.skip(-1);
  EXPECT_EQ(f.t.text("VAL"), "changed");

  // Another handle changes a record the batch holds ahead: a new walk sees it.
  for (int i = 0; i < 3; ++i) f.t.skip();
  f.t.skip();
  const uint32_t ahead = f.t.recNo();
  f.t.skip(-1);
  {
    Table other;
    other.open(f.path);
    other.goTo(ahead);
    other.lockRecord(ahead);
    other.replace("VAL", "other");
    other.commit();
    other.unlockRecord(ahead);
  }
  f.t.goTop();
  while (!f.t.eof() && f.t.recNo() != ahead) f.t.skip();
  ASSERT_FALSE(f.t.eof());
  EXPECT_EQ(f.t.text("VAL"), "other");
}

TEST(ReadAhead, PiecesReadInOneGoMatchPreadEachWay) {
  const std::string path = readAheadAt("PIECES.BIN");
  std::string content;
  for (int i = 0; i < 300000; ++i) content.push_back(static_cast<char>('A' + i * 31 % 26));
  {
    FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(fp);
    std::fwrite(content.data(), 1, content.size(), fp);
    std::fclose(fp);
  }
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  for (bool ring : {true, false}) {
    setBatchReadRing(ring);
    // More pieces than one submission holds; one past the end, one cut by it.
    std::vector<std::string> bufs(150, std::string(700, '\0'));
    std::vector<ReadPiece> pieces(150);
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i].at = (i * 104729) % 299000;
      pieces[i].into = bufs[i].data();
      pieces[i].len = 700;
    }
    pieces[7].at = 400000;
    pieces[8].at = content.size() - 100;
    readPieces(fd, pieces.data(), pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      const size_t want = pieces[i].at >= content.size() ? 0 : std::min<size_t>(700, content.size() - pieces[i].at);
      ASSERT_EQ(pieces[i].got, want) << i << (ring ? "" : " (pread)");
      if (want) {
        EXPECT_EQ(bufs[i].substr(0, want), content.substr(pieces[i].at, want)) << i;
      }
    }
  }
  setBatchReadRing(true);
  ::close(fd);
}
