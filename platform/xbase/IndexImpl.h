#pragma once
// The state behind an Index, internal to the engine. The members of each
// mechanism are declared together below; its code lives in its own source
// (DESIGN.md names each one):
//
//   the file, its page cache and lock, building, checking ... Index.cpp
//   the roll-back journal and the changes of the index,
//   the pieces it hands to the table's redo log .............. IndexJournal.cpp
//   looks at the trees, lock-free reads by generation,
//   walks, seeks and scopes .................................. IndexRead.cpp
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "Expression.h"
#include "HeadMap.h"
#include "Index.h"
#include "Lock.h"
#include "Nsx.h"
#include "FileIo.h"
#include "RedoLog.h"

namespace xbase {

// The byte of the .NSX file that readers lock shared and writers exclusive
// while they look at or change pages.
inline constexpr off_t kIndexLock = lock::kHeader;
// Pages kept per open index (64 MiB at most): the leaves of a telephone tag
// over a million customers fit, so look-ups stay off the disk as a table
// grows. The cache grows only as pages are read.
inline constexpr size_t kCachePages = 16384;

// The roll-back journal beside the index (<NAME>.NSJ): what one change of
// the index found before it wrote, so that whoever comes after a writer
// that died half-way puts the index back and carries the table's state
// into it again. Layout, invariants (J1-J4) and recovery: DESIGN.md, "The
// index journal". A zero magic marks it as spent. The checksum covers every
// byte after it, the page images too (J4).
inline constexpr char kJournalMagic[8] = {'O', 'D', 'N', 'S', 'J', '0', '2', '\n'};
// A journal of the first layout, whose checksum left the page images out:
// it cannot be told whole, so the index it names is rebuilt.
inline constexpr char kJournalMagicPagesUnsummed[8] = {'O', 'D', 'N', 'S', 'J', '0', '1', '\n'};
inline constexpr int kJournalTotalAt = 8;       // u32 length of the whole journal
inline constexpr int kJournalSumAt = 12;        // u32 checksum
inline constexpr int kJournalSummedFrom = 16;   // the checksum covers the rest of the journal from here
inline constexpr int kJournalRecnoAt = 16;      // u32 record number
inline constexpr int kJournalRecordLenAt = 20;  // u32 length of the record before (0: an append)
inline constexpr int kJournalHeaderLenAt = 24;  // u32 length of the index header bytes
inline constexpr int kJournalPagesAt = 28;      // u32 number of pages
inline constexpr size_t kJournalHead = 32;
inline constexpr size_t kJournalPageEntry = 4 + nsx::kPageSize;  // page number, page

inline std::string journalPathFor(const std::string& indexPath) {
  return resolvePath(sideFilePath(indexPath, SideFile::Journal));
}

inline std::string damagedText(const std::string& index, const std::string& table, const std::string& why) {
  return "Damaged index file " + index + " of table " + table + ": " + why +
         ". The index must be rebuilt: run the system check, or xbtool reindex " + table +
         "; it is rebuilt by itself when the table is opened while nobody else uses it";
}

// Pages held in memory, by page number. The map owns them; beside it a
// table by page number finds a held page without hashing (a seek walks
// some five pages, each found here, and a hashed find missed the
// processor's caches twice a page).
template <class Page>
class PageTable {
 public:
  using Map = std::unordered_map<uint32_t, Page>;
  using iterator = typename Map::iterator;

  iterator begin() { return m_pages.begin(); }
  iterator end() { return m_pages.end(); }
  size_t size() const { return m_pages.size(); }
  // The page held as `no`, or nullptr.
  Page* get(uint32_t no) const { return no < m_byNo.size() ? m_byNo[no] : nullptr; }
  iterator find(uint32_t no) { return get(no) ? m_pages.find(no) : m_pages.end(); }
  Page& operator[](uint32_t no) {
    if (Page* p = get(no)) return *p;
    Page& p = m_pages[no];
    note(no, &p);
    return p;
  }
  std::pair<iterator, bool> emplace(uint32_t no, Page&& page) {
    auto r = m_pages.emplace(no, std::move(page));
    note(no, &r.first->second);
    return r;
  }
  iterator erase(iterator it) {
    m_byNo[it->first] = nullptr;
    return m_pages.erase(it);
  }
  size_t erase(uint32_t no) {
    if (!get(no)) return 0;
    m_byNo[no] = nullptr;
    return m_pages.erase(no);
  }
  void clear() {
    m_pages.clear();
    m_byNo.clear();
  }

 private:
  void note(uint32_t no, Page* p) {
    if (no >= m_byNo.size()) m_byNo.resize(static_cast<size_t>(no) + 1, nullptr);
    m_byNo[no] = p;
  }
  Map m_pages;
  std::vector<Page*> m_byNo;
};

// ---- the open index -----------------------------------------------------------

class TagOrder;

// Page buffers of closed indexes, for the next index this process opens
// (fresh memory costs a page fault per page).
void takeSparePages(std::vector<std::unique_ptr<char[]>>& into);

struct Index::Impl : nsx::PageStore {
  Index* self;
  Table& table;
  std::string path;
  int fd = -1;
  bool readOnly = false;
  nsx::Header header;
  std::vector<Expression> exprs;  // one per tag

  struct Page {
    std::unique_ptr<char[]> buf;
    bool dirty = false;
    uint64_t used = 0;
  };
  PageTable<Page> cache;
  uint64_t tick = 0;
  uint64_t epoch = 1;     // changes whenever positions may have moved
  bool writing = false;   // inside a change of the table
  bool lockHeld = false;  // our lock byte of the .NSX file

  // Where the last navigation step left off.
  int curTag = 0;
  nsx::Cursor cur;
  uint32_t curRecno = 0;
  uint64_t curEpoch = 0;

  std::string rec, e1, e2, probe;
  std::shared_ptr<TagOrder> orderObj;

  Impl(Index* s, Table& t) : self(s), table(t) {}
  ~Impl() override {
    givePagesBack();
    if (fd >= 0) ::close(fd);
    if (jfd >= 0) ::close(jfd);
  }

  bool exclusive() const { return table.isOpen() && table.isExclusive(); }
  // A table opened exclusively at the normal level: index pages stay in
  // memory until close (or the cache is full) behind a mark in the file's
  // header, so a crash leaves an index that is rebuilt from the table. Its
  // records are written at every commit all the same.
  bool buffered() const { return exclusive() && table.commitLevel() == CommitLevel::Normal; }
  std::vector<uint32_t> dirtyList;
  bool diskUpdating = false;   // the file's header carries the update mark
  bool headerPending = false;  // the header in memory is ahead of the file's

  [[noreturn]] void damaged(const std::string& why) override;

  const char* read(uint32_t no) override;

  // Reading index pages ahead: a miss right after one a few pages before
  // it (leaves of a built tag lie in key order) reads the next pages too.
  uint32_t lastMiss = 0;
  uint32_t missRun = 0;
  const char* readMissing(uint32_t no);
  void givePagesBack();

  char* write(uint32_t no) override;

  uint32_t allocate(char** out) override;

  uint32_t pageLimit() const override { return header.pageCount; }

  // Buffers of pages the cache let go, used again: fresh memory costs a
  // page fault per page.
  std::vector<std::unique_ptr<char[]>> spare;
  std::unique_ptr<char[]> newPage() {
    if (spare.empty()) takeSparePages(spare);
    if (spare.empty()) return std::unique_ptr<char[]>(new char[nsx::kPageSize]);
    std::unique_ptr<char[]> p = std::move(spare.back());
    spare.pop_back();
    return p;
  }

  nsx::Tree tree(int tag) {
    nsx::TagEntry& t = header.tags[static_cast<size_t>(tag - 1)];
    return nsx::Tree(*this, tag, t.keyLength, &t.root);
  }

  // Key + record number of a record in a tag.
  void entryOf(int tag, std::string_view record, uint32_t recno, std::string& out) {
    out.resize(static_cast<size_t>(header.tags[static_cast<size_t>(tag - 1)].keyLength) + 4);
    writeEntry(tag, record, recno, out.data());
  }
  // The same entry written to `out` (the tag's key length + 4 bytes).
  void writeEntry(int tag, std::string_view record, uint32_t recno, char* out) {
    writeEntryBy(exprs[static_cast<size_t>(tag - 1)], tag, record, recno, out);
  }
  // The same by `e`, a copy of the tag's expression made for one thread.
  void writeEntryBy(const Expression& e, int tag, std::string_view record, uint32_t recno, char* out) {
    const nsx::TagEntry& t = header.tags[static_cast<size_t>(tag - 1)];
    RecordView v{&table.fields(), record.data(), recno};
    e.writeKey(v, out);
    if (t.descending)
      for (int i = 0; i < t.keyLength; ++i) out[i] = static_cast<char>(~static_cast<unsigned char>(out[i]));
    nsx::setBE32(out + t.keyLength, recno);
  }

  // ---- file and locks --------------------------------------------------------

  void lockIndex(bool write) {
    lock::waitLock(fd, kIndexLock, write, table.lockTimeoutMs(), "the index " + path, path);
    lockHeld = true;
  }
  void unlockIndex() {
    if (lockHeld) lock::unlock(fd, kIndexLock);
    lockHeld = false;
  }
  // Holds the index lock taken by lockIndex() until it goes out of scope
  // (or keep(): the owner lets it go later).
  struct IndexLock {
    Impl* d;
    bool held = true;
    explicit IndexLock(Impl* impl, bool write) : d(impl) { d->lockIndex(write); }
    ~IndexLock() {
      if (held) d->unlockIndex();
    }
    IndexLock(const IndexLock&) = delete;
    IndexLock& operator=(const IndexLock&) = delete;
    void keep() { held = false; }
  };

  uint64_t fileSize() const {
    const int64_t end = fileEnd(fd);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
  }

  // The fixed fields of the header (page count, generation, flags): from
  // the mapped header page of a shared index, else read.
  HeadMap headMap;
  bool readHead(char* h);

  // Sees another process's changes: when the file's generation moved, the
  // header is read again and every cached page dropped.
  void refresh();

  void trim();

  void writeHeader();

  void writeDirty();

  // The dirty pages named in `list` (sorted, each once), sealed, in page order.
  template <class Fn>
  void forEachDirtyPage(std::vector<uint32_t>& list, Fn fn) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    for (uint32_t no : list) {
      auto it = cache.find(no);
      if (it == cache.end() || !it->second.dirty) continue;
      nsx::sealPage(it->second.buf.get());
      fn(no, it->second);
    }
  }

  void flushAll();

  // ---- the journal -------------------------------------------------------------

  // The checksum of a journal: every byte from kJournalSummedFrom on.
  // The change under way: the journal's contents.
  int jfd = -1;
  std::string jpath;
  uint32_t pagesAtBegin = 0;
  std::unordered_map<uint32_t, std::string> beforePages;
  std::string headerBefore;
  uint32_t noteRecno = 0;
  std::string noteBefore;  // empty: the record was appended
  bool journalWritten = false;
  uint32_t journalFreeSpan = 0;  // Table::redoSpan() when recover() last found no journal
  uint32_t journalSum(const std::string& j);

  void openJournal(bool create);

  bool journalLive();

  void spendJournal();

  // A spent journal can never be applied to an index built afresh.
  void discardJournal();

  // Writes what the change found before it, before the index or the table
  // is touched; at the full level it is on the disk before either.
  void writeJournal(CommitLevel level);

  // A writer died in the middle of a change and left its journal: the pages
  // go back to what they were, then the change of the record the journal
  // names is made again from what the table now holds. The caller holds the
  // table's header lock and the index's write lock (or has the table to
  // itself). Killed here, the next one does the same again.
  void recover();

  // Recovery for a reader that found a journal: under the writers' locks.
  void recoverForReader();

  // Set by Index::open around its recovery: the opener rebuilds an index
  // that recovery could not prove whole and says so itself.
  bool opening = false;
  // Why the last recovery could not prove the index whole (empty: it did).
  std::string notWhole;
  // After a roll-back: every tag holds one entry per record the table
  // holds, else the index is marked damaged (rebuilt at the next open)
  // and `notWhole` says why.
  void proveWhole(uint32_t records);

  // ---- changes ---------------------------------------------------------------

  void beginChange();

  void note(uint32_t recno, std::string_view before);

  void endChange(CommitLevel level);

  // A change failed half-way: forget unwritten pages. A journal already
  // written stays: whoever changes or reads the index next rolls it back.
  void abandonChange();

  // ---- the table's redo log (full-level changes of a shared table) ----

  bool logged = false;  // this change's bytes went into the table's log

  // Bytes of this change in the order they are written: the header as the
  // file holds it with the update mark (so a look without the lock that
  // meets the pages in between is run again under the lock, and a reader
  // that finds the mark left by a writer that died has the log replayed),
  // the pages, then the new header.
  void collect(LogEntry& e);

  // Whether a change of a record from `before` to `after` moves a key.
  bool moves(std::string_view before, std::string_view after);

  // The update mark in the file's header of a shared index: a writer is
  // busy, or died after its log entry and before its header.
  bool markedUpdating();

  template <class F>
  void change(F&& body) {
    beginChange();
    try {
      body();
    } catch (...) {
      abandonChange();
      throw;
    }
  }

  // ---- reading ----------------------------------------------------------------

  // A look at the trees (shared tables). When the file's generation is the
  // one the cached pages were read at, the look runs on the cache without
  // a lock (those pages are a consistent state even while a writer is busy);
  // a page missing from the cache sends it round again under the shared
  // lock, which waits for writers and reloads what changed.
  struct NeedLock {};
  bool lockFree = false;
  std::vector<uint32_t> lockFreeReads;  // pages read by the look without the lock

  // Why a look that ran without the lock may keep its result: DESIGN.md,
  // "Lock-free index reads".
  bool cacheIsCurrent();

  template <class F>
  auto reading(F&& look) -> decltype(look()) {
    if (fd < 0) throw Error("Index " + path + " is not open");
    if (writing || lockHeld) return look();
    trim();
    if (exclusive()) return look();
    if (cacheIsCurrent()) {
      lockFree = true;
      lockFreeReads.clear();
      try {
        auto result = look();
        lockFree = false;
        // Pages it read belong to the state the cache holds when no writer
        // has begun since (a writer's journal is live from before its first
        // page until after its header) and the header is still the same.
        if (lockFreeReads.empty() || (!journalLive() && cacheIsCurrent())) return result;
      } catch (const NeedLock&) {
        lockFree = false;
      } catch (...) {
        lockFree = false;
        forgetLockFreeReads();
        throw;
      }
      forgetLockFreeReads();
    }
    IndexLock lock(this, false);
    if (journalLive() || markedUpdating()) {
      unlockIndex();
      recoverForReader();
      lockIndex(false);
    }
    refresh();
    return look();
  }

  void forgetLockFreeReads();

  void remember(int tag, const nsx::Cursor& c, nsx::Tree& t);

  // Cursor at record r of a tag: exact when r's entry is there, else at the
  // first entry after where it would stand.
  bool position(int tag, uint32_t r, nsx::Tree& t, nsx::Cursor& c);

  // The key range of one tag (setScope), as the tree holds its keys
  // (complemented and swapped for a descending tag); tag 0: none.
  int scopeTag = 0;
  std::string scopeLo, scopeHi;

  bool inScope(int tag, nsx::Tree& t, const nsx::Cursor& c);

  // The key range the table's filter condition implies on a tag (in the
  // tree's form, like the scope), for tags without a scope of their own.
  // Records outside it never pass the filter, so walks jump over them:
  // they start at its first key and end after its last.
  struct Implied {
    uint32_t serial = 0;
    int tag = -1;
    bool any = false, hasLo = false, hasHi = false;
    std::string lo, hi;
  } implied;
  bool impliedOn(int tag);
  nsx::Cursor impliedFrom(nsx::Tree& t, bool top);
  bool belowImplied(nsx::Tree& t, const nsx::Cursor& c);
  bool aboveImplied(nsx::Tree& t, const nsx::Cursor& c);

  uint32_t first(int tag, bool top);

  uint32_t step(int tag, uint32_t r, bool forward);

  size_t upcoming(int tag, uint32_t r, bool forward, uint32_t* out, size_t max);

  std::vector<uint32_t> matchKeys(int tag, const std::function<bool(std::string_view)>& match, size_t limit,
                                  size_t maxEntries, bool& complete, std::vector<std::string>* records);

  // First visible record at or after `probe` (key bytes as stored) in a
  // tag; exact when its key begins with the probe.
  uint32_t seek(int tag, const std::string& probe, bool soft, bool& exact);
};

class TagOrder : public RecordOrder {
 public:
  TagOrder(Index::Impl* d, int tag) : m_d(d), m_tag(tag) {}
  uint32_t first() override { return m_d->first(m_tag, true); }
  uint32_t last() override { return m_d->first(m_tag, false); }
  uint32_t next(uint32_t r) override { return m_d->step(m_tag, r, true); }
  uint32_t prev(uint32_t r) override { return m_d->step(m_tag, r, false); }
  size_t upcoming(uint32_t r, bool forward, uint32_t* out, size_t max) override;
  int tag() const { return m_tag; }

 private:
  Index::Impl* m_d;
  int m_tag;
};

}  // namespace xbase
