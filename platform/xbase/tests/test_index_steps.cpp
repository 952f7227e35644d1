// A writer stopped at each named step of an index change (the engine's
// step seam), right after it committed a record whose keys sort beside
// the new one's, so both sit in one leaf of every tag. Whoever opens the
// table next must find every committed record under every tag.
//
// A writer killed inside the write of its journal leaves a prefix of the
// new journal over the bytes of the one before (the file is written over
// in place, and the kernel stops a write that a kill lands in at a page of
// the cache): the cases "journal cut after ..." rebuild exactly that from
// the two journals the writer wrote.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Index.h"
#include "IndexImpl.h"
#include "RedoLog.h"
#include "Table.h"
#include "testsupport/TestHome.h"

using namespace xbase;

namespace {

const std::vector<Field> kStepFields = {{"KEY", 'C', 16}, {"OWNER", 'N', 6}, {"SEQ", 'N', 8}, {"TEL", 'C', 12}};
const std::vector<TagDef> kStepTags = {{"KEY", "KEY"}, {"OWNER", "STR(OWNER,6)+STR(SEQ,8)"}, {"TEL", "TEL", true}};
// Records before the two of the stopped writer: several leaves in each
// tag, so that one change writes pages that are not next to each other.
constexpr int kStepPrefill = 400;

struct StepCase {
  const char* name;
  CommitLevel level;     // of the writer that is stopped
  IndexStep step;        // where it stops in its second change
  int nth;               // at the nth time it reaches that step
  int journalPagesKept;  // >= 0: its journal cut after the header and this many pages
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAt(const std::string& path, const std::string& bytes, size_t at) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

void appendStepRecord(Table& t, const std::string& key, int owner, int seq) {
  t.appendBlank();
  t.replace("KEY", key);
  t.replace("OWNER", owner);
  t.replace("SEQ", seq);
  t.replace("TEL", std::to_string(100000 + seq * 7));
  t.commit();
  t.unlockRecord(t.recNo());
}

// A new table at `p` with its tags and the records "B-1001" ... of owner 3,
// `count` of them, each committed at the normal level; returns each
// record's number and key.
std::vector<std::pair<uint32_t, std::string>> prefilledStepTable(const std::string& p, int count) {
  Table::create(p, kStepFields);
  std::vector<std::pair<uint32_t, std::string>> committed;
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kStepTags);
  t.setCommitLevel(CommitLevel::Normal);
  for (int i = 1; i <= count; ++i) {
    appendStepRecord(t, "B-" + std::to_string(1000 + i), 3, i);
    committed.emplace_back(t.recNo(), "B-" + std::to_string(1000 + i));
  }
  return committed;
}

// Every record under every tag, found by its key where it is.
void expectWhole(Table& t, Index& idx, const std::vector<std::pair<uint32_t, std::string>>& committed) {
  for (const std::string& f : idx.check()) ADD_FAILURE() << f;
  idx.setOrder("KEY");
  for (const auto& [r, key] : committed) {
    EXPECT_TRUE(idx.seek(key, false)) << "committed key " << key << " is not found";
    EXPECT_EQ(t.recNo(), r) << key;
  }
}

}  // namespace

TEST(IndexSteps, AWriterStoppedAtAnyStepOfAChangeLeavesTheKeyItCommittedBeforeInEveryTag) {
  const StepCase cases[] = {
      {"normal, journal cut after its header", CommitLevel::Normal, IndexStep::RecordWritten, 1, 0},
      {"normal, journal cut after its first page", CommitLevel::Normal, IndexStep::RecordWritten, 1, 1},
      {"normal, journal cut after its second page", CommitLevel::Normal, IndexStep::RecordWritten, 1, 2},
      {"normal, after the journal is written", CommitLevel::Normal, IndexStep::RecordWritten, 1, -1},
      {"normal, after the first page write", CommitLevel::Normal, IndexStep::PagesWritten, 1, -1},
      {"normal, after the second page write", CommitLevel::Normal, IndexStep::PagesWritten, 2, -1},
      {"normal, before the journal is spent", CommitLevel::Normal, IndexStep::AllWritten, 1, -1},
      {"full, after the log entry is written", CommitLevel::Full, IndexStep::RecordWritten, 1, -1},
      {"full, after the first page write", CommitLevel::Full, IndexStep::PagesWritten, 1, -1},
      {"full, after the second page write", CommitLevel::Full, IndexStep::PagesWritten, 2, -1},
      {"full, after everything is written", CommitLevel::Full, IndexStep::AllWritten, 1, -1},
  };
  int n = 0;
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = odtest::home() + "/STEP" + std::to_string(++n) + ".DBF";
    const std::string before = odtest::home() + "/step-journal-" + std::to_string(n);
    std::vector<std::pair<uint32_t, std::string>> committed = prefilledStepTable(p, kStepPrefill);
    // The writer: record N is committed, then it stops inside the change of
    // N+1, whose keys sort right after N's in every tag.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      Table t;
      Index idx(t);
      openIndexed(t, idx, p, kStepTags);
      t.setCommitLevel(c.level);
      bool armed = false;
      int seen = 0;
      const std::string journal = journalPathFor(indexPathFor(p));
      setIndexStepObserver([&](IndexStep s, const std::string&) {
        if (!armed) {
          // The journal of the change before, as the file holds it.
          if (s == IndexStep::RecordWritten && c.level == CommitLevel::Normal) {
            std::string j = readAll(journal);
            std::ofstream(before, std::ios::binary) << j;
          }
          return;
        }
        if (s == c.step && ++seen == c.nth) _exit(0);
      });
      appendStepRecord(t, "K27-160", 27, 160);
      armed = true;
      appendStepRecord(t, "K27-161", 27, 161);
      _exit(9);  // the step never came
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    committed.emplace_back(kStepPrefill + 1, "K27-160");

    if (c.journalPagesKept >= 0) {
      // What a kill inside the journal's write leaves: the new journal up
      // to the cut, then the bytes of the one before (spent).
      const std::string jpath = journalPathFor(indexPathFor(p));
      std::string now = readAll(jpath), old = readAll(before);
      ASSERT_GE(old.size(), kJournalHead);
      ASSERT_GE(now.size(), kJournalHead);
      std::memset(old.data(), 0, 8);
      const uint32_t headLen = nsx::get32(now.data() + kJournalHeaderLenAt);
      const uint32_t pages = nsx::get32(now.data() + kJournalPagesAt);
      ASSERT_GT(pages, static_cast<uint32_t>(c.journalPagesKept));
      const size_t cut = kJournalHead + headLen + static_cast<size_t>(c.journalPagesKept) * kJournalPageEntry;
      ASSERT_LT(cut, old.size());
      writeAt(jpath, old.substr(cut), cut);
    }

    // The next user: opens the table (and rolls back or completes what the
    // stopped writer left) and writes at the other level.
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kStepTags);
    EXPECT_EQ(idx.problem(), "");
    t.setCommitLevel(c.level == CommitLevel::Normal ? CommitLevel::Full : CommitLevel::Normal);
    t.goTo(kStepPrefill + 2);
    if (!t.eof()) committed.emplace_back(kStepPrefill + 2, "K27-161");
    expectWhole(t, idx, committed);
    appendStepRecord(t, "K27-162", 27, 162);
    committed.emplace_back(t.recNo(), "K27-162");
    expectWhole(t, idx, committed);
  }
}

namespace {

// A journal of the second change whose page image of the first tag is the
// one from before the first change (a roll-back older than a committed
// key), with a checksum that holds: what no write of the engine leaves,
// but what recovery must never trust blindly. `early` (when given) opens
// the table before the writer stops. Returns the table's path.
std::string tableWithAnOlderJournal(const std::string& name, Table* early = nullptr, Index* earlyIndex = nullptr) {
  const std::string p = odtest::home() + "/" + name;
  const std::string first = p + ".journal-1";
  prefilledStepTable(p, 20);
  if (early) openIndexed(*early, *earlyIndex, p, kStepTags);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kStepTags);
    t.setCommitLevel(CommitLevel::Normal);
    int journals = 0;
    const std::string journal = journalPathFor(indexPathFor(p));
    setIndexStepObserver([&](IndexStep s, const std::string&) {
      if (s != IndexStep::RecordWritten) return;
      if (++journals == 1) {
        std::ofstream(first, std::ios::binary) << readAll(journal);
        return;
      }
      _exit(0);
    });
    appendStepRecord(t, "K27-160", 27, 160);
    appendStepRecord(t, "K27-161", 27, 161);
    _exit(9);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::string jpath = journalPathFor(indexPathFor(p));
  std::string now = readAll(jpath), old = readAll(first);
  const size_t headLen = nsx::get32(now.data() + kJournalHeaderLenAt);
  const uint32_t pages = nsx::get32(now.data() + kJournalPagesAt);
  for (uint32_t i = 0; i < pages; ++i) {
    const size_t at = kJournalHead + headLen + i * kJournalPageEntry;
    const char* page = now.data() + at + 4;
    if (nsx::get16(page + 4) != 1) continue;  // not the first tag's
    // The same page as the first journal held it.
    for (size_t k = kJournalHead + headLen; k + kJournalPageEntry <= old.size(); k += kJournalPageEntry)
      if (nsx::get32(old.data() + k) == nsx::get32(now.data() + at))
        now.replace(at + 4, nsx::kPageSize, old, k + 4, nsx::kPageSize);
  }
  nsx::set32(now.data() + kJournalSumAt,
             nsx::checksum(now.data() + kJournalSummedFrom, now.size() - kJournalSummedFrom));
  writeAt(jpath, now, 0);
  return p;
}

}  // namespace

// Recovery that cannot prove the index whole after its roll-back (a tag
// holds fewer keys than the table records) never leaves it trusted: the
// opener rebuilds it and says so once; a writer that found it goes on and
// says that the index is rebuilt at the next open.
TEST(IndexSteps, AnIndexARollBackCouldNotMakeWholeIsRebuiltAtOpenWithOneMessage) {
  std::vector<Repair> repairs;
  setRepairHandler([&](const Repair& r) { repairs.push_back(r); });
  struct Reset {
    ~Reset() { setRepairHandler(nullptr); }
  } reset;

  {
    SCOPED_TRACE("found by the opener");
    const std::string p = tableWithAnOlderJournal("WHOLE1.DBF");
    repairs.clear();
    Table t;
    Index idx(t);
    openIndexed(t, idx, p, kStepTags);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].kind, RepairKind::IndexRebuilt);
    EXPECT_NE(repairs[0].what.find("rebuilt"), std::string::npos) << repairs[0].what;
    expectWhole(t, idx, {{21, "K27-160"}});
  }
  {
    SCOPED_TRACE("found by a writer that had the table open");
    Table t;
    Index idx(t);
    // Open before the journal is left behind: the writer finds it at its
    // next change.
    const std::string p = tableWithAnOlderJournal("WHOLE2.DBF", &t, &idx);
    repairs.clear();
    appendStepRecord(t, "C-1", 5, 1);
    const uint32_t c1 = t.recNo();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].kind, RepairKind::IndexRolledBack);
    EXPECT_NE(repairs[0].what.find("could not be made whole"), std::string::npos) << repairs[0].what;
    idx.close();
    t.close();
    repairs.clear();
    Table t2;
    Index idx2(t2);
    openIndexed(t2, idx2, p, kStepTags);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].kind, RepairKind::IndexRebuilt);
    expectWhole(t2, idx2, {{21, "K27-160"}, {c1, "C-1"}});
  }
}

// A seek with an edit pending commits it first; that commit rolls back
// the journal another writer left (reading the index's header afresh), and
// the seek then looks the key up in the header as it is now.
TEST(IndexSteps, ASeekWhoseCommitRollsBackAJournalFindsTheKey) {
  const std::string p = odtest::home() + "/READER.DBF";
  prefilledStepTable(p, 30);
  Table t;
  Index idx(t);
  openIndexed(t, idx, p, kStepTags);
  t.appendBlank();
  t.replace("KEY", "R-1");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    Table w;
    Index wi(w);
    openIndexed(w, wi, p, kStepTags);
    w.setCommitLevel(CommitLevel::Normal);
    setIndexStepObserver([](IndexStep s, const std::string&) {
      if (s == IndexStep::PagesWritten) _exit(0);
    });
    appendStepRecord(w, "K27-160", 27, 160);
    _exit(9);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  std::vector<Repair> repairs;
  setRepairHandler([&](const Repair& r) { repairs.push_back(r); });
  struct Reset {
    ~Reset() { setRepairHandler(nullptr); }
  } reset;
  EXPECT_TRUE(idx.seek("K27-160", false));
  EXPECT_EQ(t.recNo(), 31u);
  EXPECT_EQ(repairs.size(), 1u);
  t.unlockRecord(32);
  expectWhole(t, idx, {{31, "K27-160"}, {32, "R-1"}});
}
