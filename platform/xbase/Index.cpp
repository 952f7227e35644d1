#include "Index.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <optional>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "FileIo.h"
#include "HeadMap.h"
#include "Lock.h"
#include "Nsx.h"
#include "RedoLog.h"

namespace xbase {

namespace {

// The byte of the .NSX file that readers lock shared and writers exclusive
// while they look at or change pages.
constexpr off_t kIndexLock = lock::kHeader;
// Pages kept per open index (64 MiB at most): the leaves of a telephone tag
// over a million customers fit, so look-ups stay off the disk as a table
// grows. The cache grows only as pages are read.
constexpr size_t kCachePages = 16384;

// The roll-back journal beside the index (<NAME>.NSJ): what one change of
// the index found before it wrote, so that whoever comes after a writer
// that died half-way puts the index back and carries the table's state
// into it again. Layout, invariants (J1-J3) and recovery: DESIGN.md, "The
// index journal". A zero magic marks it as spent.
constexpr char kJournalMagic[8] = {'O', 'D', 'N', 'S', 'J', '0', '1', '\n'};
constexpr int kJournalTotalAt = 8;        // u32 length of the whole journal
constexpr int kJournalSumAt = 12;         // u32 checksum
constexpr int kJournalSummedFrom = 16;    // the checksum covers the head from here
constexpr int kJournalRecnoAt = 16;       // u32 record number
constexpr int kJournalRecordLenAt = 20;   // u32 length of the record before (0: an append)
constexpr int kJournalHeaderLenAt = 24;   // u32 length of the index header bytes
constexpr int kJournalPagesAt = 28;       // u32 number of pages
constexpr size_t kJournalHead = 32;
constexpr size_t kJournalPageEntry = 4 + nsx::kPageSize;  // page number, page

std::string journalPathFor(const std::string& indexPath) {
  size_t slash = indexPath.find_last_of('/');
  size_t dot = indexPath.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && indexPath.size() - dot == 4) {
    bool lower = std::islower(static_cast<unsigned char>(indexPath[dot + 1])) != 0;
    return resolvePath(indexPath.substr(0, dot) + (lower ? ".nsj" : ".NSJ"));
  }
  return resolvePath(indexPath + ".NSJ");
}

std::string damagedText(const std::string& index, const std::string& table, const std::string& why) {
  return "Damaged index file " + index + " of table " + table + ": " + why +
         ". The index must be rebuilt: run the system check, or xbtool reindex " + table +
         "; it is rebuilt by itself when the table is opened while nobody else uses it";
}

bool fileExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

nsx::KeyType keyTypeOf(const Expression& e) {
  switch (e.type()) {
    case ValueType::Number: return nsx::KeyType::Number;
    case ValueType::Logical: return nsx::KeyType::Logical;
    default: return nsx::KeyType::Char;
  }
}

// Sorts `n` entries of `es` bytes in place (key bytes, then record number).
void sortEntries(std::string& buf, size_t n, int es) {
  const char* b = buf.data();
  const size_t w = static_cast<size_t>(es);
  bool sorted = true;
  for (size_t i = 1; i < n && sorted; ++i) sorted = std::memcmp(b + (i - 1) * w, b + i * w, w) < 0;
  if (sorted) return;
  // Sort (16-byte prefix, position) items, the prefix taken after the bytes
  // every entry shares; ties fall back to the rest of the entry.
  size_t common = w;
  for (size_t i = 1; i < n && common > 0; ++i) {
    size_t k = 0;
    while (k < common && b[k] == b[i * w + k]) ++k;
    common = k;
  }
  struct Item {
    uint64_t hi, lo;
    uint32_t pos;
  };
  auto load = [&](const unsigned char* e, size_t from) {
    uint64_t p = 0;
    for (size_t k = from; k < from + 8; ++k) p = (p << 8) | (k < w ? e[k] : 0);
    return p;
  };
  std::vector<Item> items(n);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* e = reinterpret_cast<const unsigned char*>(b + i * w);
    items[i] = Item{load(e, common), load(e, common + 8), static_cast<uint32_t>(i)};
  }
  const size_t restAt = common + 16;
  std::sort(items.begin(), items.end(), [b, w, restAt](const Item& x, const Item& y) {
    if (x.hi != y.hi) return x.hi < y.hi;
    if (x.lo != y.lo) return x.lo < y.lo;
    if (restAt >= w) return x.pos < y.pos;
    return std::memcmp(b + x.pos * w + restAt, b + y.pos * w + restAt, w - restAt) < 0;
  });
  std::string out(n * w, '\0');
  for (size_t i = 0; i < n; ++i) std::memcpy(out.data() + i * w, b + static_cast<size_t>(items[i].pos) * w, w);
  buf.swap(out);
}

// Runs job(0..count-1) on up to `threads` threads (the caller's included);
// the first failure is raised once all have stopped.
template <class F>
void parallel(size_t count, size_t threads, F&& job) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (size_t k; (k = next++) < count;) {
      try {
        job(k);
      } catch (...) {
        std::lock_guard<std::mutex> g(failureLock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  for (size_t t = 1; t < std::min(threads, count); ++t) pool.emplace_back(work);
  work();
  for (std::thread& th : pool) th.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::string indexPathFor(const std::string& dbf) {
  size_t slash = dbf.find_last_of('/');
  size_t dot = dbf.find_last_of('.');
  std::string p;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    bool lower = dot + 1 < dbf.size() && std::islower(static_cast<unsigned char>(dbf[dot + 1]));
    p = dbf.substr(0, dot) + (lower ? ".nsx" : ".NSX");
  } else {
    p = dbf + ".NSX";
  }
  return resolvePath(p);
}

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
  std::unordered_map<uint32_t, Page> cache;
  uint64_t tick = 0;
  uint64_t epoch = 1;        // changes whenever positions may have moved
  bool writing = false;      // inside a change of the table
  bool lockHeld = false;     // our lock byte of the .NSX file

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

  bool exclusive() const { return table.isOpen() && table.isExclusive(); }
  // A table opened exclusively at the normal level: index pages stay in
  // memory until close (or the cache is full) behind a mark in the file's
  // header, so a crash leaves an index that is rebuilt from the table. Its
  // records are written at every commit all the same.
  bool buffered() const { return exclusive() && table.commitLevel() == CommitLevel::Normal; }
  std::vector<uint32_t> dirtyList;
  bool diskUpdating = false;   // the file's header carries the update mark
  bool headerPending = false;  // the header in memory is ahead of the file's

  [[noreturn]] void damaged(const std::string& why) override {
    // A look without the lock may have met pages of a change under way:
    // it is run again under the lock, which tells.
    if (lockFree) throw NeedLock{};
    // Remember the damage in the file so the next open rebuilds it.
    if (fd >= 0 && !readOnly) {
      header.flags |= nsx::kFlagDamaged;
      std::string h = nsx::buildHeader(header);
      // Unchecked: the damage is reported by the error thrown below
      // whether or not the mark reaches the file; without it the next
      // open finds the damage again by itself.
      (void)!::pwrite(fd, h.data(), h.size(), 0);
    }
    cache.clear();
    ++epoch;
    throw Error(damagedText(path, table.path(), why), ErrorKind::IndexDamaged, path);
  }

  const char* read(uint32_t no) override {
    if (no < nsx::kHeaderPages || no >= header.pageCount) damaged("page " + std::to_string(no) + " lies outside the file");
    auto it = cache.find(no);
    if (it != cache.end()) {
      it->second.used = ++tick;
      return it->second.buf.get();
    }
    // Without the lock the page is read all the same; the look is checked
    // afterwards (readLockFree) and run again under the lock when a writer
    // was busy meanwhile.
    return readMissing(no);
  }

  // Reading index pages ahead: a miss right after one a few pages before
  // it (leaves of a built tag lie in key order) reads the next pages too.
  uint32_t lastMiss = 0;
  uint32_t missRun = 0;
  const char* readMissing(uint32_t no);
  void givePagesBack();

  char* write(uint32_t no) override {
    read(no);
    Page& pg = cache[no];
    if (!pg.dirty) {
      if (writing && no < pagesAtBegin && !buffered())
        beforePages.emplace(no, std::string(pg.buf.get(), nsx::kPageSize));
      dirtyList.push_back(no);
      pg.dirty = true;
    }
    return pg.buf.get();
  }

  uint32_t allocate(char** out) override {
    uint32_t no = header.pageCount++;
    Page pg;
    pg.buf = newPage();
    std::memset(pg.buf.get(), 0, nsx::kPageSize);
    pg.dirty = true;
    pg.used = ++tick;
    *out = pg.buf.get();
    cache[no] = std::move(pg);
    dirtyList.push_back(no);
    return no;
  }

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
    out.clear();
    RecordView v{&table.fields(), record.data(), recno};
    exprs[static_cast<size_t>(tag - 1)].appendKey(v, out);
    if (header.tags[static_cast<size_t>(tag - 1)].descending)
      for (char& c : out) c = static_cast<char>(~static_cast<unsigned char>(c));
    char be[4];
    nsx::setBE32(be, recno);
    out.append(be, 4);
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
    struct stat st;
    if (::fstat(fd, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
  }

  // The fixed fields of the header (page count, generation, flags): from
  // the mapped header page of a shared index, else read.
  HeadMap headMap;
  bool readHead(char* h) {
    if (const unsigned char* m = headMap.bytes()) {
      std::memcpy(h, m, nsx::kHeaderFixed);
      return true;
    }
    return readFully(fd, h, nsx::kHeaderFixed, 0) == static_cast<size_t>(nsx::kHeaderFixed);
  }

  // Sees another process's changes: when the file's generation moved, the
  // header is read again and every cached page dropped.
  void refresh() {
    char h[nsx::kHeaderFixed];
    if (!readHead(h)) damaged("the header is missing");
    if (nsx::get32(h + nsx::kHeaderGenerationAt) == header.generation && nsx::get32(h + nsx::kHeaderPageCountAt) == header.pageCount) return;
    std::string bytes(nsx::kHeaderSize, '\0');
    readFully(fd, bytes.data(), bytes.size(), 0);
    nsx::Header fresh;
    std::string why;
    if (!nsx::parseHeader(bytes, fileSize(), fresh, why)) damaged(why);
    if (fresh.tags.size() != header.tags.size()) damaged("its tags changed while it was open");
    header = std::move(fresh);
    cache.clear();
    ++epoch;
  }

  void trim() {
    if (cache.size() <= kCachePages || writing) return;
    if (buffered()) writeDirty();
    std::vector<std::pair<uint64_t, uint32_t>> ages;
    for (auto& [no, pg] : cache)
      if (!pg.dirty) ages.emplace_back(pg.used, no);
    std::sort(ages.begin(), ages.end());
    size_t drop = std::min(ages.size(), cache.size() - kCachePages / 2);
    for (size_t i = 0; i < drop; ++i) {
      auto it = cache.find(ages[i].second);
      if (spare.size() < kCachePages / 4) spare.push_back(std::move(it->second.buf));
      cache.erase(it);
    }
  }

  void writeHeader() {
    std::string h = nsx::buildHeader(header, true);
    writeFully(fd, h.data(), h.size(), 0, "index file " + path);
  }

  void writeDirty() {
    if (dirtyList.empty()) return;
    if (buffered() && !diskUpdating) {
      // Pages reach the file before the header can say they are complete:
      // a crash before that leaves the mark, and the index is rebuilt.
      uint32_t keep = header.flags;
      header.flags |= nsx::kFlagUpdating;
      writeHeader();
      header.flags = keep;
      diskUpdating = true;
    }
    std::vector<uint32_t> dirty;
    dirty.swap(dirtyList);
    // Pages next to each other in one write; a page is clean once written.
    iovec run[64];
    Page* pages[64];
    int k = 0;
    uint32_t runFirst = 0;
    auto flushRun = [&] {
      writeRun(fd, run, k, static_cast<uint64_t>(runFirst) * nsx::kPageSize, path);
      for (int j = 0; j < k; ++j) pages[j]->dirty = false;
      k = 0;
    };
    forEachDirtyPage(dirty, [&](uint32_t no, Page& pg) {
      if (k && (no != runFirst + static_cast<uint32_t>(k) || k == 64)) flushRun();
      if (!k) runFirst = no;
      run[k].iov_base = pg.buf.get();
      run[k].iov_len = nsx::kPageSize;
      pages[k++] = &pg;
    });
    if (k) flushRun();
  }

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

  void flushAll() {
    if (fd < 0 || readOnly) return;
    writeDirty();
    if (headerPending || diskUpdating) {
      header.flags &= ~nsx::kFlagUpdating;
      writeHeader();
      headerPending = false;
      diskUpdating = false;
    }
  }

  // ---- the journal -------------------------------------------------------------

  // The checksum of a journal's own bytes (the pages carry theirs).
  std::string sumScratch;
  uint32_t journalSum(const std::string& j) {
    const uint32_t headLen = nsx::get32(j.data() + kJournalHeaderLenAt), pages = nsx::get32(j.data() + kJournalPagesAt);
    sumScratch.assign(j, kJournalSummedFrom, kJournalHead - kJournalSummedFrom + headLen);
    size_t at = kJournalHead + headLen;
    for (uint32_t i = 0; i < pages; ++i, at += kJournalPageEntry) sumScratch.append(j, at, 4);
    sumScratch.append(j, at, std::string::npos);
    return nsx::checksum(sumScratch.data(), sumScratch.size());
  }

  void openJournal(bool create) {
    if (jfd >= 0) return;
    if (jpath.empty()) jpath = journalPathFor(path);
    int flags = readOnly ? O_RDONLY : (O_RDWR | (create ? O_CREAT : 0));
    jfd = ::open(jpath.c_str(), flags | O_CLOEXEC, 0666);
  }

  bool journalLive() {
    openJournal(false);
    if (jfd < 0) return false;
    char m[8];
    return readFully(jfd, m, 8, 0) == 8 && std::memcmp(m, kJournalMagic, 8) == 0;
  }

  void spendJournal() {
    static const char zero[8] = {};
    if (jfd >= 0 && !readOnly) writeFully(jfd, zero, sizeof zero, 0, "index file " + jpath);
  }

  // A spent journal can never be applied to an index built afresh.
  void discardJournal() {
    openJournal(false);
    if (jfd >= 0 && !readOnly) spendJournal();
    journalWritten = false;
  }

  // Writes what the change found before it, before the index or the table
  // is touched; at the full level it is on the disk before either.
  void writeJournal(CommitLevel level) {
    if (journalWritten || !writing || buffered()) return;
    openJournal(true);
    if (jfd < 0) throw Error("Cannot write the journal " + jpath + " of index " + path + ": " + std::strerror(errno));
    std::string j(kJournalHead, '\0');
    std::memcpy(j.data(), kJournalMagic, 8);
    nsx::set32(j.data() + kJournalRecnoAt, noteRecno);
    nsx::set32(j.data() + kJournalRecordLenAt, static_cast<uint32_t>(noteBefore.size()));
    nsx::set32(j.data() + kJournalHeaderLenAt, static_cast<uint32_t>(headerBefore.size()));
    nsx::set32(j.data() + kJournalPagesAt, static_cast<uint32_t>(beforePages.size()));
    j.reserve(kJournalHead + headerBefore.size() + beforePages.size() * kJournalPageEntry + noteBefore.size());
    j += headerBefore;
    for (auto& [no, bytes] : beforePages) {
      char n[4];
      nsx::set32(n, no);
      j.append(n, 4);
      j += bytes;
    }
    j += noteBefore;
    nsx::set32(j.data() + kJournalTotalAt, static_cast<uint32_t>(j.size()));
    nsx::set32(j.data() + kJournalSumAt, journalSum(j));
    writeFully(jfd, j.data(), j.size(), 0, "index file " + jpath);
    if (level == CommitLevel::Full && ::fdatasync(jfd) != 0)
      throw Error("Cannot write the journal " + jpath + " of index " + path + ": " + std::strerror(errno));
    journalWritten = true;
  }

  // A writer died in the middle of a change and left its journal: the pages
  // go back to what they were, then the change of the record the journal
  // names is made again from what the table now holds. The caller holds the
  // table's header lock and the index's write lock (or has the table to
  // itself). Killed here, the next one does the same again.
  void recover() {
    if (!journalLive()) return;
    if (readOnly) damaged("an update was cut short; it is mended when the table is next opened for writing");
    struct stat st;
    if (::fstat(jfd, &st) != 0) return;
    char h[kJournalHead];
    readFully(jfd, h, sizeof h, 0);
    const uint32_t total = nsx::get32(h + kJournalTotalAt);
    const uint32_t recno = nsx::get32(h + kJournalRecnoAt), beforeLen = nsx::get32(h + kJournalRecordLenAt),
                   headLen = nsx::get32(h + kJournalHeaderLenAt), pages = nsx::get32(h + kJournalPagesAt);
    std::string j;
    bool ok = total >= kJournalHead && total <= static_cast<uint64_t>(st.st_size) && headLen >= nsx::kHeaderFixed &&
              headLen <= nsx::kHeaderSize &&
              static_cast<uint64_t>(kJournalHead) + headLen + static_cast<uint64_t>(pages) * kJournalPageEntry +
                      beforeLen ==
                  total;
    if (ok) {
      j.resize(total);
      ok = readFully(jfd, j.data(), total, 0) == total && journalSum(j) == nsx::get32(h + kJournalSumAt);
      std::string why;
      for (uint32_t i = 0; ok && i < pages; ++i) {
        const char* pg = j.data() + kJournalHead + headLen + static_cast<size_t>(i) * kJournalPageEntry + 4;
        ok = nsx::checkPage(pg, 0xFFFFFFFFu, why);
      }
    }
    if (ok) {
      // Only the index this journal was written for: its generation is the
      // one the journal found, or one more when the header was written.
      char disk[nsx::kHeaderFixed];
      if (readFully(fd, disk, sizeof disk, 0) == sizeof disk && nsx::hasHeaderMagic(disk)) {
        uint32_t was = nsx::get32(j.data() + kJournalHead + nsx::kHeaderGenerationAt), now = nsx::get32(disk + nsx::kHeaderGenerationAt);
        if (now != was && now != was + 1) ok = false;
      }
    }
    if (!ok) {
      // Cut short while it was written: the writer had not touched the
      // index yet.
      spendJournal();
      return;
    }
    size_t at = kJournalHead;
    writeFully(fd, j.data() + at, headLen, 0, "index file " + path);
    at += headLen;
    for (uint32_t i = 0; i < pages; ++i) {
      uint32_t no = nsx::get32(j.data() + at);
      writeFully(fd, j.data() + at + 4, nsx::kPageSize, static_cast<uint64_t>(no) * nsx::kPageSize, "index file " + path);
      at += kJournalPageEntry;
    }
    std::string before = j.substr(at, beforeLen);
    std::string bytes(nsx::kHeaderSize, '\0');
    bytes.resize(readFully(fd, bytes.data(), bytes.size(), 0));
    nsx::Header fresh;
    std::string why;
    cache.clear();
    ++epoch;
    if (!nsx::parseHeader(bytes, fileSize(), fresh, why) || fresh.tags.size() != exprs.size()) {
      spendJournal();
      damaged(why.empty() ? "its tags changed while it was open" : why);
    }
    header = std::move(fresh);
    writing = true;
    pagesAtBegin = header.pageCount;
    beforePages.clear();
    try {
      const uint32_t n = table.recCount();
      if (recno >= 1 && recno <= n && table.readRecord(recno, rec)) {
        for (int t = 1; t <= static_cast<int>(header.tags.size()); ++t) {
          entryOf(t, rec, recno, e2);
          if (!before.empty()) {
            entryOf(t, before, recno, e1);
            if (e1 == e2) continue;
            if (!tree(t).erase(e1.data())) header.flags |= nsx::kFlagDamaged;
          }
          tree(t).insert(e2.data());
        }
      }
      header.dbfCount = n;
      header.dbfCounter = table.keyCounter();
      ++header.generation;
      writeDirty();
      writeHeader();
      flushFile(fd, path);
    } catch (...) {
      writing = false;
      beforePages.clear();
      cache.clear();
      ++epoch;
      throw;
    }
    writing = false;
    beforePages.clear();
    spendJournal();
    Repair r{table.path(), path,
             "Index " + path + " of table " + table.path() +
                 ": an update that was cut short (a program stopped while it saved) was rolled back and "
                 "record " + std::to_string(recno) + " filed again from the table",
             {}, RepairKind::IndexRolledBack};
    reportRepair(r);
  }

  // Recovery for a reader that found a journal: under the writers' locks.
  void recoverForReader() {
    if (readOnly) damaged("an update was cut short; it is mended when the table is next opened for writing");
    Table::HeaderLock header(table);
    IndexLock index(this, true);
    recover();
  }

  // ---- changes ---------------------------------------------------------------

  void beginChange() {
    if (writing) return;
    if (readOnly) throw Error("Index file " + path + " is read-only");
    trim();
    std::optional<IndexLock> lock;
    if (!exclusive()) lock.emplace(this, true);
    // A journal is written only around the table's redo log: once this
    // index found none (or rolled it back) in a span of the log, there is
    // none until the span ends (DESIGN.md, "Around the log").
    const uint32_t span = table.redoSpan();
    if (!span || span != journalFreeSpan) {
      recover();
      journalFreeSpan = span;
    }
    if (!exclusive()) refresh();
    if (lock) lock->keep();  // held until the change ends
    writing = true;
    ++epoch;
    pagesAtBegin = header.pageCount;
    beforePages.clear();
    {
      // The header as the file holds it (with the update mark of pages
      // that are still in memory).
      nsx::Header onDisk = header;
      if (diskUpdating) onDisk.flags |= nsx::kFlagUpdating;
      headerBefore = nsx::buildHeader(onDisk, true);
    }
    noteRecno = 0;
    noteBefore.clear();
    journalWritten = false;
    // The table counts this change once it is written: anything else means
    // it was changed by someone who did not keep this index.
    if (header.dbfCounter != table.keyCounter()) header.flags |= nsx::kFlagDamaged;
  }

  void note(uint32_t recno, std::string_view before) {
    if (noteRecno) return;  // the append of this change already said it
    noteRecno = recno;
    noteBefore.assign(before);
  }

  void endChange(CommitLevel level) {
    if (!writing) return;
    if (logged) {
      // The table's log wrote the pages and the header.
      for (uint32_t no : dirtyList) {
        auto it = cache.find(no);
        if (it != cache.end()) it->second.dirty = false;
      }
      dirtyList.clear();
      logged = false;
      journalWritten = false;
      diskUpdating = false;
      headerPending = false;
      writing = false;
      beforePages.clear();
      unlockIndex();
      return;
    }
    try {
      header.dbfCount = table.recCount();
      header.dbfCounter = table.keyCounter();
      ++header.generation;
      if (buffered()) {
        headerPending = true;
        writing = false;
        beforePages.clear();
        return;
      }
      writeJournal(level);
      writeDirty();
      writeHeader();
      diskUpdating = false;
      headerPending = false;
      if (level == CommitLevel::Full && ::fdatasync(fd) != 0)
        throw Error("Cannot write index file " + path + ": " + std::strerror(errno));
      spendJournal();
      journalWritten = false;
    } catch (...) {
      abandonChange();
      throw;
    }
    writing = false;
    beforePages.clear();
    unlockIndex();
  }

  // A change failed half-way: forget unwritten pages. A journal already
  // written stays: whoever changes or reads the index next rolls it back.
  void abandonChange() {
    logged = false;
    beforePages.clear();
    dirtyList.clear();
    journalWritten = false;
    for (auto it = cache.begin(); it != cache.end();) {
      if (it->second.dirty)
        it = cache.erase(it);
      else
        ++it;
    }
    std::string bytes(nsx::kHeaderSize, '\0');
    if (readFully(fd, bytes.data(), bytes.size(), 0) == bytes.size()) {
      nsx::Header h;
      std::string why;
      if (nsx::parseHeader(bytes, fileSize(), h, why)) header = std::move(h);
    }
    cache.clear();
    ++epoch;
    writing = false;
    unlockIndex();
  }

  // ---- the table's redo log (full-level changes of a shared table) ----

  bool logged = false;  // this change's bytes went into the table's log

  // Bytes of this change in the order they are written: the header as the
  // file holds it with the update mark (so a look without the lock that
  // meets the pages in between is run again under the lock, and a reader
  // that finds the mark left by a writer that died has the log replayed),
  // the pages, then the new header.
  void collect(LogEntry& e) {
    if (!writing || buffered()) return;
    header.dbfCount = table.recCount();
    header.dbfCounter = table.keyCounter();
    ++header.generation;
    // Each piece is the range of bytes that changed (pages keep their
    // 24-byte head whole): after-images of byte ranges, replayed in order.
    std::string busy = headerBefore;
    nsx::set32(busy.data() + nsx::kHeaderFlagsAt, nsx::get32(busy.data() + nsx::kHeaderFlagsAt) | nsx::kFlagUpdating);
    nsx::set32(busy.data() + nsx::kHeaderChecksumAt, 0);
    nsx::set32(busy.data() + nsx::kHeaderChecksumAt, nsx::checksum(busy.data(), busy.size()));
    e.addChanged(LogEntry::kIndex, 0, headerBefore.data(), busy.data(), busy.size(), nsx::kHeaderFlagsAt, 12);
    forEachDirtyPage(dirtyList, [&](uint32_t no, Page& page) {
      const char* pg = page.buf.get();
      const uint64_t at = static_cast<uint64_t>(no) * nsx::kPageSize;
      auto before = beforePages.find(no);
      if (before == beforePages.end()) {
        e.add(LogEntry::kIndex, at, pg, nsx::kPageSize);
      } else {
        // The file gets the whole page (pages next to each other in one
        // write), the log its head and the bytes that changed.
        e.addWhole(LogEntry::kIndex, at, before->second.data(), pg, nsx::kPageSize, nsx::kPageHeader);
      }
    });
    std::string h = nsx::buildHeader(header, true);
    if (h.size() == headerBefore.size())
      e.addChanged(LogEntry::kIndex, 0, headerBefore.data(), h.data(), h.size(), nsx::kHeaderGenerationAt, 16);
    else
      e.add(LogEntry::kIndex, 0, h.data(), h.size());
    logged = true;
  }

  // Whether a change of a record from `before` to `after` moves a key.
  bool moves(std::string_view before, std::string_view after) {
    for (int t = 1; t <= static_cast<int>(header.tags.size()); ++t) {
      // A key is made of its fields only: alike there, it stays.
      bool alike = true;
      const std::vector<Field>& fields = table.fields();
      for (int i : exprs[static_cast<size_t>(t - 1)].fieldsUsed()) {
        const size_t at = i < 0 ? 0 : static_cast<size_t>(1 + fields[static_cast<size_t>(i)].offset);
        const size_t n = i < 0 ? 1 : static_cast<size_t>(fields[static_cast<size_t>(i)].width);
        if (std::memcmp(before.data() + at, after.data() + at, n) != 0) {
          alike = false;
          break;
        }
      }
      if (alike) continue;
      entryOf(t, before, 0, e1);
      entryOf(t, after, 0, e2);
      if (e1 != e2) return true;
    }
    return false;
  }

  // The update mark in the file's header of a shared index: a writer is
  // busy, or died after its log entry and before its header.
  bool markedUpdating() {
    char h[nsx::kHeaderFixed];
    return !exclusive() && readHead(h) && nsx::hasHeaderMagic(h) &&
           (nsx::get32(h + nsx::kHeaderFlagsAt) & nsx::kFlagUpdating) != 0;
  }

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
  bool cacheIsCurrent() {
    char h[nsx::kHeaderFixed];
    if (!readHead(h)) return false;
    return nsx::hasHeaderMagic(h) && nsx::get32(h + nsx::kHeaderGenerationAt) == header.generation &&
           nsx::get32(h + nsx::kHeaderPageCountAt) == header.pageCount && nsx::get32(h + nsx::kHeaderFlagsAt) == header.flags;
  }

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

  void forgetLockFreeReads() {
    for (uint32_t no : lockFreeReads) cache.erase(no);
    if (!lockFreeReads.empty()) ++epoch;
    lockFreeReads.clear();
  }

  void remember(int tag, const nsx::Cursor& c, nsx::Tree& t) {
    curTag = tag;
    cur = c;
    curEpoch = epoch;
    curRecno = c.page ? t.recno(c) : 0;
  }

  // Cursor at record r of a tag: exact when r's entry is there, else at the
  // first entry after where it would stand.
  bool position(int tag, uint32_t r, nsx::Tree& t, nsx::Cursor& c) {
    if (curTag == tag && curEpoch == epoch && cur.page && curRecno == r) {
      c = cur;
      return true;
    }
    if (!table.readRecord(r, rec)) {
      c = nsx::Cursor{};
      return false;
    }
    entryOf(tag, rec, r, e1);
    c = t.lowerBound(e1.data(), static_cast<int>(e1.size()));
    return c.page && std::memcmp(t.entry(c), e1.data(), e1.size()) == 0;
  }

  // The key range of one tag (setScope), as the tree holds its keys
  // (complemented and swapped for a descending tag); tag 0: none.
  int scopeTag = 0;
  std::string scopeLo, scopeHi;

  bool inScope(int tag, nsx::Tree& t, const nsx::Cursor& c) {
    if (tag != scopeTag || !c.page) return true;
    const char* e = t.entry(c);
    return std::memcmp(e, scopeLo.data(), scopeLo.size()) >= 0 &&
           std::memcmp(e, scopeHi.data(), scopeHi.size()) <= 0;
  }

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

  uint32_t first(int tag, bool top) {
    return reading([&] {
      nsx::Tree t = tree(tag);
      nsx::Cursor c;
      if (tag != scopeTag && impliedOn(tag)) {
        c = impliedFrom(t, top);
        if (c.page && (belowImplied(t, c) || aboveImplied(t, c))) c = nsx::Cursor{};
      } else if (tag != scopeTag) {
        c = top ? t.first() : t.last();
      } else if (top) {
        c = t.lowerBound(scopeLo.data(), static_cast<int>(scopeLo.size()));
      } else {
        // Past every entry that begins with the upper end, then one back.
        std::string probe = scopeHi;
        probe.resize(static_cast<size_t>(t.entrySize()), '\xFF');
        c = t.lowerBound(probe.data(), static_cast<int>(probe.size()));
        if (c.page)
          t.prev(c);
        else
          c = t.last();
      }
      if (!inScope(tag, t, c)) c = nsx::Cursor{};
      remember(tag, c, t);
      return curRecno;
    });
  }

  uint32_t step(int tag, uint32_t r, bool forward) {
    return reading([&] {
      nsx::Tree t = tree(tag);
      nsx::Cursor c;
      bool exact = position(tag, r, t, c);
      if (forward) {
        if (exact) t.next(c);
      } else if (!c.page) {
        // r would stand after the last entry (or does not exist).
        c = r > 0 && table.readRecord(r, rec) ? t.last() : nsx::Cursor{};
      } else {
        t.prev(c);
      }
      if (c.page && tag != scopeTag && impliedOn(tag)) {
        if (forward ? belowImplied(t, c) : aboveImplied(t, c)) c = impliedFrom(t, forward);
        if (c.page && (forward ? aboveImplied(t, c) : belowImplied(t, c))) c = nsx::Cursor{};
      }
      if (!inScope(tag, t, c)) c = nsx::Cursor{};
      remember(tag, c, t);
      return curRecno;
    });
  }

  size_t upcoming(int tag, uint32_t r, bool forward, uint32_t* out, size_t max);

  std::vector<uint32_t> matchKeys(int tag, const std::function<bool(std::string_view)>& match, size_t limit,
                                  size_t maxEntries, bool& complete, std::vector<std::string>* records) {
    return reading([&] {
      std::vector<uint32_t> out;  // anew when a lock-free pass is run again
      if (records) records->clear();
      complete = true;
      size_t seen = 0;
      nsx::Tree t = tree(tag);
      const nsx::TagEntry& te = header.tags[static_cast<size_t>(tag - 1)];
      const size_t keyLen = static_cast<size_t>(te.keyLength);
      std::string plain;
      for (nsx::Cursor c = t.first(); c.page && out.size() < limit; t.next(c)) {
        if (seen++ == maxEntries) {
          complete = false;
          break;
        }
        std::string_view key(t.entry(c), keyLen);
        if (te.descending) {
          plain.assign(key);
          for (char& ch : plain) ch = static_cast<char>(~static_cast<unsigned char>(ch));
          key = plain;
        }
        if (!match(key)) continue;
        const uint32_t r = t.recno(c);
        if (table.readRecord(r, rec) && table.isVisible(RecordView{&table.fields(), rec.data(), r})) {
          out.push_back(r);
          if (records) records->push_back(rec);
        }
      }
      return out;
    });
  }

  // First visible record at or after `probe` (key bytes as stored) in a
  // tag; exact when its key begins with the probe.
  uint32_t seek(int tag, const std::string& probe, bool soft, bool& exact) {
    return reading([&] {
      exact = false;
      nsx::Tree t = tree(tag);
      nsx::Cursor c = t.lowerBound(probe.data(), static_cast<int>(probe.size()));
      // Keys before the filter's range hold no visible record.
      const bool ranged = tag != scopeTag && impliedOn(tag);
      if (c.page && ranged && belowImplied(t, c)) c = impliedFrom(t, true);
      while (c.page && !(ranged && aboveImplied(t, c))) {
        bool matches = std::memcmp(t.entry(c), probe.data(), probe.size()) == 0;
        if (!matches && !soft) break;
        uint32_t r = t.recno(c);
        if (table.readRecord(r, rec) && table.isVisible(RecordView{&table.fields(), rec.data(), r})) {
          exact = matches;
          remember(tag, c, t);
          return r;
        }
        t.next(c);
      }
      return uint32_t{0};
    });
  }
};

class TagOrder : public RecordOrder {
 public:
  TagOrder(Index::Impl* d, int tag) : d_(d), tag_(tag) {}
  uint32_t first() override { return d_->first(tag_, true); }
  uint32_t last() override { return d_->first(tag_, false); }
  uint32_t next(uint32_t r) override { return d_->step(tag_, r, true); }
  uint32_t prev(uint32_t r) override { return d_->step(tag_, r, false); }
  size_t upcoming(uint32_t r, bool forward, uint32_t* out, size_t max) override;
  int tag() const { return tag_; }

 private:
  Index::Impl* d_;
  int tag_;
};

// ---- Index -------------------------------------------------------------------

std::string Index::indexFileFor(const std::string& dbfPath) const {
  return requested_.empty() ? indexPathFor(dbfPath) : resolvePath(requested_);
}

Index::Index(Table& table, std::string indexPath) : table_(table), requested_(std::move(indexPath)) {}

Index::~Index() {
  try {
    close();
  } catch (...) {
  }
}

bool Index::isOpen() const { return d && d->fd >= 0; }

void Index::close() {
  if (!d) return;
  std::exception_ptr failure;
  try {
    if (d->writing) d->abandonChange();
    d->flushAll();
  } catch (...) {
    failure = std::current_exception();
  }
  if (table_.changeListener() == this) table_.setChangeListener(nullptr);
  if (d->orderObj && table_.order() == d->orderObj.get()) table_.setOrder(nullptr);
  d.reset();
  order_ = 0;
  if (failure) std::rethrow_exception(failure);
}

void Index::open(const std::vector<TagDef>& tags) {
  close();
  problem_.clear();
  if (!table_.isOpen()) throw Error(kErrClosed);
  path_ = indexFileFor(table_.path());
  auto impl = std::make_unique<Impl>(this, table_);
  impl->path = path_;

  std::vector<TagDef> rebuildFrom;
  std::string why;
  if (!fileExists(path_)) {
    if (tags.empty()) return;  // a table without an index
    why = "missing";
    rebuildFrom = tags;
  } else {
    int fd = openNoAtime(path_.c_str(), (table_.isReadOnly() ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) throw Error("Cannot open index file " + path_ + ": " + std::strerror(errno));
    impl->fd = fd;
    impl->readOnly = table_.isReadOnly();
    // The table's header lock keeps writers out while counts are compared.
    std::optional<Table::HeaderLock> headerLock;
    if (!table_.isReadOnly()) headerLock.emplace(table_);
    {
      std::string bytes(nsx::kHeaderSize, '\0');
      bytes.resize(readFully(fd, bytes.data(), bytes.size(), 0));
      nsx::Header h;
      if (!nsx::parseHeader(bytes, impl->fileSize(), h, why)) {
        rebuildFrom = tags;
      } else {
        std::vector<TagDef> own;
        for (const nsx::TagEntry& t : h.tags) own.push_back(TagDef{t.name, t.expression, t.descending});
        impl->header = h;
        try {
          for (const nsx::TagEntry& t : h.tags) {
            Expression e(t.expression, table_.fields(), Expression::Purpose::Key);
            if (e.keyLength() != t.keyLength || keyTypeOf(e) != t.keyType) throw Error("key length");
            impl->exprs.push_back(std::move(e));
          }
        } catch (const Error&) {
          why = "its keys do not fit this table";
          rebuildFrom = tags;
          impl->exprs.clear();
        }
        if (why.empty()) {
          // A writer that died half-way left its journal: roll it back and
          // file its record again before anything is compared.
          try {
            if (table_.isReadOnly()) {
              if (impl->journalLive()) why = "an update was cut short";
            } else {
              std::optional<Impl::IndexLock> lock;
              if (!table_.isExclusive()) lock.emplace(impl.get(), true);
              impl->recover();
              h = impl->header;
            }
          } catch (const Error& e) {
            why = e.what();
          }
        }
        if (why.empty()) {
          if (h.flags & nsx::kFlagDamaged) {
            why = "damaged";
          } else if (h.flags & nsx::kFlagUpdating) {
            why = "an update was cut short";
          } else if (h.dbfCount != table_.recCount() || h.dbfCounter != table_.keyCounter()) {
            why = "stale";
          } else {
            try {
              for (const nsx::TagEntry& t : h.tags) impl->read(t.root);
            } catch (const Error& e) {
              why = e.what();
            }
          }
          if (!why.empty()) rebuildFrom = own;
        }
      }
    }
  }

  d = std::move(impl);
  problem_ = why;
  if (d->fd >= 0 && !table_.isExclusive()) d->headMap.map(d->fd, nsx::kHeaderFixed);
  if (!why.empty()) {
    if (rebuildFrom.empty()) {
      d.reset();
      throw Error("Damaged index file " + path_ + ": " + why + "; its tags are unknown");
    }
    if (!table_.isExclusive() || table_.isReadOnly()) {
      d.reset();
      throw Error(std::string(kErrExclusive) + ": the index file " + path_ + " of table " + table_.path() + " is " +
                  why + " and must be rebuilt; it is rebuilt by itself when the table is opened while nobody else "
                  "uses it, or run the system check or xbtool reindex " + table_.path());
    }
    rebuild(rebuildFrom);
    if (why != "missing") {
      Repair r{table_.path(), path_, "Index " + path_ + " of table " + table_.path() + " was rebuilt (" + why + ")",
               {}, RepairKind::IndexRebuilt};
      reportRepair(r);
    }
  }
  table_.setChangeListener(this);
}

int Index::tagCount() const { return d ? static_cast<int>(d->header.tags.size()) : 0; }

TagDef Index::tag(int n) const {
  if (n < 1 || n > tagCount()) throw Error("Tag number " + std::to_string(n) + " does not exist");
  const nsx::TagEntry& t = d->header.tags[static_cast<size_t>(n - 1)];
  return TagDef{t.name, t.expression, t.descending};
}

int Index::keyLength(int n) const {
  if (n < 1 || n > tagCount()) throw Error("Tag number " + std::to_string(n) + " does not exist");
  return d->header.tags[static_cast<size_t>(n - 1)].keyLength;
}

int Index::tagNumber(std::string_view name) const {
  std::string u = upper(name);
  for (int i = 1; i <= tagCount(); ++i)
    if (upper(d->header.tags[static_cast<size_t>(i - 1)].name) == u) return i;
  return 0;
}

void Index::setOrder(int n) {
  if (n < 0 || n > tagCount()) throw Error("Tag number " + std::to_string(n) + " does not exist");
  order_ = n;
  if (n == 0) {
    if (d && d->orderObj && table_.order() == d->orderObj.get()) table_.setOrder(nullptr);
    if (d) d->orderObj.reset();
    return;
  }
  d->orderObj = std::make_shared<TagOrder>(d.get(), n);
  table_.setOrder(d->orderObj);
}

void Index::setOrder(std::string_view name) {
  int n = tagNumber(name);
  if (n == 0) throw Error("Tag " + std::string(name) + " does not exist in " + path_);
  setOrder(n);
}

void Index::setScope(std::string_view low, std::string_view high) {
  if (!isOpen() || order_ == 0) throw Error("No index order is selected for " + table_.path());
  const nsx::TagEntry& t = d->header.tags[static_cast<size_t>(order_ - 1)];
  const size_t len = static_cast<size_t>(t.keyLength);
  std::string lo(low.substr(0, len)), hi(high.substr(0, len));
  if (t.descending) {
    for (char& c : lo) c = static_cast<char>(~static_cast<unsigned char>(c));
    for (char& c : hi) c = static_cast<char>(~static_cast<unsigned char>(c));
    std::swap(lo, hi);
  }
  d->scopeTag = order_;
  d->scopeLo = std::move(lo);
  d->scopeHi = std::move(hi);
}

void Index::clearScope() {
  if (!d) return;
  d->scopeTag = 0;
  d->scopeLo.clear();
  d->scopeHi.clear();
}

int Index::scopeTag() const { return d ? d->scopeTag : 0; }

std::string Index::currentKey(int n) {
  if (n < 1 || n > tagCount()) throw Error("Tag number " + std::to_string(n) + " does not exist");
  RecordView v = table_.current();
  std::string out;
  d->exprs[static_cast<size_t>(n - 1)].appendKey(v, out);
  return out;
}

bool Index::seek(std::string_view key, bool soft) {
  if (!isOpen() || order_ == 0) throw Error("No index order is selected for " + table_.path());
  const nsx::TagEntry& t = d->header.tags[static_cast<size_t>(order_ - 1)];
  if (t.keyType == nsx::KeyType::Number) {
    // A numeric tag sought with text: the number the text holds.
    char* end = nullptr;
    std::string s(key);
    double v = std::strtod(s.c_str(), &end);
    return seek(v, soft);
  }
  if (table_.dirty()) table_.commit();
  std::string probe(key.substr(0, static_cast<size_t>(t.keyLength)));
  if (t.descending)
    for (char& c : probe) c = static_cast<char>(~static_cast<unsigned char>(c));
  bool exact = false;
  uint32_t found = d->seek(order_, probe, soft, exact);
  table_.goTo(found);  // 0: eof
  return found && exact;
}

std::vector<uint32_t> Index::matchKeys(int number, const std::function<bool(std::string_view)>& match,
                                       size_t limit, size_t maxEntries, bool* complete,
                                       std::vector<std::string>* records) {
  if (!isOpen() || number < 1 || number > tagCount())
    throw Error("Index tag " + std::to_string(number) + " does not exist in " + path_);
  if (table_.dirty()) table_.commit();
  bool done = true;
  std::vector<uint32_t> out = d->matchKeys(number, match, limit, maxEntries, done, records);
  if (complete) *complete = done;
  return out;
}

bool Index::seek(double key, bool soft) {
  if (!isOpen() || order_ == 0) throw Error("No index order is selected for " + table_.path());
  const nsx::TagEntry& t = d->header.tags[static_cast<size_t>(order_ - 1)];
  if (t.keyType != nsx::KeyType::Number) {
    char buf[64];
    std::snprintf(buf, sizeof buf, key == static_cast<double>(static_cast<long long>(key)) ? "%.0f" : "%g", key);
    return seek(std::string_view(buf), soft);
  }
  // Numeric tags hold the number's key bytes.
  std::string probe;
  appendNumberKey(key, probe);
  if (t.descending)
    for (char& c : probe) c = static_cast<char>(~static_cast<unsigned char>(c));
  if (table_.dirty()) table_.commit();
  bool exact = false;
  uint32_t found = d->seek(order_, probe, soft, exact);
  table_.goTo(found);
  return found && exact;
}

// ---- building ------------------------------------------------------------------

void Index::createTag(const TagDef& tag) { createTags({tag}); }

void Index::createTags(const std::vector<TagDef>& tags) {
  if (!table_.isOpen()) throw Error(kErrClosed);
  if (!table_.isExclusive() || table_.isReadOnly()) throw Error(kErrExclusive);
  if (!isOpen()) {
    // No index file yet: the first tag creates it.
    path_ = indexFileFor(table_.path());
    if (fileExists(path_)) {
      open();
      if (!isOpen()) throw Error("Cannot open index file " + path_);
    } else {
      d = std::make_unique<Impl>(this, table_);
      d->path = path_;
      build(tags, {}, true);
      table_.setChangeListener(this);
      return;
    }
  }
  // Only the new (or replaced) tags are built; their pages go to the end of
  // the file and the other tags stay as they are.
  std::vector<TagDef> all;
  for (int i = 1; i <= tagCount(); ++i) all.push_back(tag(i));
  std::vector<size_t> which;
  for (const TagDef& t : tags) {
    size_t at = all.size();
    for (size_t i = 0; i < all.size(); ++i)
      if (upper(all[i].name) == upper(t.name)) at = i;
    if (at == all.size()) all.push_back(t);
    else all[at] = t;
    if (std::find(which.begin(), which.end(), at) == which.end()) which.push_back(at);
  }
  build(all, which, false);
}

void Index::rebuild(const std::vector<TagDef>& tags) {
  if (!table_.isOpen()) throw Error(kErrClosed);
  if (!table_.isExclusive() || table_.isReadOnly()) throw Error(kErrExclusive);
  if (!d) {
    path_ = indexFileFor(table_.path());
    d = std::make_unique<Impl>(this, table_);
    d->path = path_;
  }
  build(tags, {}, true);
}

void Index::build(const std::vector<TagDef>& tags0, std::vector<size_t> which, bool fresh) {
  if (!table_.isOpen()) throw Error(kErrClosed);
  if (!table_.isExclusive() || table_.isReadOnly()) throw Error(kErrExclusive);
  std::vector<TagDef> tags = tags0;
  if (tags.empty())
    for (int i = 1; i <= tagCount(); ++i) tags.push_back(tag(i));
  if (tags.size() > static_cast<size_t>(nsx::kMaxTags))
    throw Error("Too many index tags for " + path_ + " (at most " + std::to_string(nsx::kMaxTags) + ")");
  if (fresh || d->fd < 0 || d->header.tags.size() > tags.size()) {
    fresh = true;
    which.clear();
  }
  if (fresh)
    for (size_t i = 0; i < tags.size(); ++i) which.push_back(i);
  // Check every tag before the file is touched.
  std::vector<Expression> exprs;
  for (const TagDef& t : tags) {
    if (t.expression.size() > static_cast<size_t>(nsx::kMaxExpression))
      throw Error("Invalid index expression [" + t.expression + "]");
    if (t.name.empty() || t.name.size() > static_cast<size_t>(nsx::kMaxName) ||
        t.name.find('\0') != std::string::npos)
      throw Error("Invalid tag name [" + t.name + "]");
    exprs.emplace_back(t.expression, table_.fields(), Expression::Purpose::Key);
  }
  if (table_.dirty()) table_.commit();
  if (!fresh) d->flushAll();  // the tags that stay must be complete on disk
  const uint32_t n = table_.recCount();
  d->exprs = exprs;
  d->implied = Impl::Implied{};  // worked out again for the new keys
  d->header.tags.resize(tags.size());
  for (size_t i : which) {
    nsx::TagEntry e;
    e.name = tags[i].name;
    e.expression = tags[i].expression;
    e.descending = tags[i].descending;
    e.keyType = keyTypeOf(exprs[i]);
    e.keyLength = exprs[i].keyLength();
    d->header.tags[i] = std::move(e);
  }
  // One pass over the records: chunks of records are read in order, and
  // each tag's keys of a chunk are made on a thread of their own.
  const size_t threads = (static_cast<uint64_t>(n) * which.size() < 200000)
                             ? 1
                             : std::min<size_t>(which.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> entries(tags.size());
  for (size_t i : which) entries[i].reserve(static_cast<size_t>(n) * (d->header.tags[i].keyLength + 4));
  const size_t recLen = static_cast<size_t>(table_.recordLength());
  const uint32_t perChunk = 16384;
  std::string chunk, rec;
  for (uint32_t first = 1; first <= n; first += perChunk) {
    uint32_t last = std::min<uint32_t>(n, first + perChunk - 1);
    chunk.clear();
    for (uint32_t r = first; r <= last; ++r) {
      if (!table_.readRecord(r, rec)) throw Error("Cannot read record " + std::to_string(r) + " of " + table_.path());
      chunk += rec;
    }
    parallel(which.size(), threads, [&](size_t k) {
      size_t i = which[k];
      std::string one;
      for (uint32_t r = first; r <= last; ++r) {
        d->entryOf(static_cast<int>(i + 1), std::string_view(chunk).substr((r - first) * recLen, recLen), r, one);
        entries[i] += one;
      }
    });
  }
  if (d->fd < 0) {
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw Error("Cannot create index file " + path_ + ": " + std::strerror(errno));
    d->fd = fd;
  }
  d->cache.clear();
  ++d->epoch;
  d->discardJournal();
  // Pages first, the header last, so a cut-short build is never taken for
  // a good index.
  if (fresh) {
    if (::ftruncate(d->fd, 0) != 0) throw Error("Cannot write index file " + path_ + ": " + std::strerror(errno));
    d->header.pageCount = nsx::kHeaderPages;
  }
  // Each tag then sorts its keys and writes its tree on its own thread,
  // into a run of pages laid out beforehand.
  std::vector<uint32_t> firstPage(tags.size(), 0);
  uint32_t end = d->header.pageCount;
  for (size_t i : which) {
    firstPage[i] = end;
    uint64_t next = static_cast<uint64_t>(end) + nsx::Tree::pagesFor(d->header.tags[i].keyLength, n);
    if (next > 0xFFFFFFF0ULL) throw Error("Index file " + path_ + " would grow too large");
    end = static_cast<uint32_t>(next);
  }
  parallel(which.size(), threads, [&](size_t k) {
    size_t i = which[k];
    const int keyLength = d->header.tags[i].keyLength;
    sortEntries(entries[i], n, keyLength + 4);
    std::string pages;
    uint32_t root = nsx::Tree::build(static_cast<int>(i + 1), keyLength, entries[i].data(), n, firstPage[i], pages);
    std::string().swap(entries[i]);
    if (pages.size() != static_cast<size_t>(nsx::Tree::pagesFor(keyLength, n)) * nsx::kPageSize)
      throw Error("Index file " + path_ + ": the pages of a tag do not add up");
    writeFully(d->fd, pages.data(), pages.size(), static_cast<uint64_t>(firstPage[i]) * nsx::kPageSize, "index file " + path_);
    d->header.tags[i].root = root;
  });
  d->header.pageCount = end;
  d->header.dbfCount = n;
  d->header.dbfCounter = table_.keyCounter();
  d->header.flags = 0;
  ++d->header.generation;
  d->writeHeader();
  flushFile(d->fd, path_);
  if (order_ > tagCount()) setOrder(0);
}

// ---- the change hook -------------------------------------------------------------

void Index::insertRecord(uint32_t recno, std::string_view record, bool leavesSoon) {
  if (!isOpen()) return;
  d->change([&] {
    d->note(recno, {});
    for (int t = 1; t <= tagCount(); ++t) {
      d->entryOf(t, record, recno, d->e1);
      d->tree(t).insert(d->e1.data(), leavesSoon);
    }
  });
}

// The keys of a new blank record are moved by its first commit.
void Index::recordAppended(uint32_t recno, std::string_view record) { insertRecord(recno, record, true); }

// Written whole by one commit: its keys go in once, where they belong.
void Index::recordWritten(uint32_t recno, std::string_view, std::string_view record) {
  insertRecord(recno, record, false);
}

void Index::recordChanged(uint32_t recno, std::string_view before, std::string_view after) {
  if (!isOpen()) return;
  d->change([&] {
    d->note(recno, before);
    for (int t = 1; t <= tagCount(); ++t) {
      d->entryOf(t, before, recno, d->e1);
      d->entryOf(t, after, recno, d->e2);
      if (d->e1 == d->e2) continue;
      nsx::Tree tree = d->tree(t);
      if (!tree.erase(d->e1.data())) d->header.flags |= nsx::kFlagDamaged;  // was not kept right
      tree.insert(d->e2.data());
    }
  });
}

void Index::tableZapped() {
  if (!isOpen()) return;
  rebuild();
}

void Index::tablePacked() {
  if (!isOpen()) return;
  rebuild();
}

void Index::prepareWrite(CommitLevel level) {
  if (!isOpen() || !d->writing) return;
  try {
    d->writeJournal(level);
  } catch (...) {
    d->abandonChange();
    throw;
  }
}

void Index::flushed(CommitLevel level) {
  if (!isOpen()) return;
  d->endChange(level);
}

void Index::changeFailed() {
  if (isOpen() && d->writing) d->abandonChange();
}

void Index::tableClosing() { close(); }

bool Index::keysMoved(std::string_view before, std::string_view after) {
  if (!isOpen()) return true;
  return d->moves(before, after);
}

bool Index::logsWrites(std::string& file) {
  if (!isOpen() || d->readOnly || table_.isExclusive()) return false;
  file = path_;
  return true;
}

void Index::collectWrites(LogEntry& entry) {
  if (!isOpen()) return;
  try {
    d->collect(entry);
  } catch (...) {
    d->abandonChange();
    throw;
  }
}

// ---- verification -----------------------------------------------------------------

std::vector<std::string> Index::check() {
  if (!isOpen()) return {"the index is not open"};
  const uint32_t n = table_.recCount();
  return d->reading([&] {
    std::vector<std::string> faults;
    if (d->header.dbfCount != n || d->header.dbfCounter != table_.keyCounter())
      faults.push_back("the index header counts " + std::to_string(d->header.dbfCount) + " records (change " +
                       std::to_string(d->header.dbfCounter) + "), the table " + std::to_string(n) + " (change " +
                       std::to_string(table_.keyCounter()) + ")");
    if (d->header.flags) faults.push_back("the index header is marked as damaged or cut short");
    std::string rec;
    for (int t = 1; t <= tagCount(); ++t) {
      const std::string name = d->header.tags[static_cast<size_t>(t - 1)].name;
      size_t before = faults.size();
      auto fault = [&](const std::string& s) {
        if (faults.size() - before < 20) faults.push_back("tag " + name + ": " + s);
      };
      try {
        nsx::Tree tree = d->tree(t);
        std::vector<uint8_t> seen(static_cast<size_t>(n) + 1, 0);
        std::string prev, want;
        uint64_t entries = 0;
        for (nsx::Cursor c = tree.first(); c.page; tree.next(c)) {
          std::string e(tree.entry(c), static_cast<size_t>(tree.entrySize()));
          uint32_t r = tree.recno(c);
          if (++entries > static_cast<uint64_t>(n) + 100) {
            fault("the leaf chain does not end");
            break;
          }
          if (!prev.empty() && !(prev < e)) fault("entry of record " + std::to_string(r) + " is out of order");
          prev = e;
          if (r == 0 || r > n) {
            fault("entry for record " + std::to_string(r) + ", which does not exist");
            continue;
          }
          if (seen[r]++) fault("record " + std::to_string(r) + " has more than one entry");
          if (!table_.readRecord(r, rec)) continue;
          d->entryOf(t, rec, r, want);
          if (want != e) fault("record " + std::to_string(r) + " is filed under a wrong key");
        }
        for (uint32_t r = 1; r <= n; ++r) {
          if (!seen[r]) fault("record " + std::to_string(r) + " has no entry");
          if (!table_.readRecord(r, rec)) continue;
          d->entryOf(t, rec, r, want);
          nsx::Cursor c = tree.lowerBound(want.data(), static_cast<int>(want.size()));
          if (!c.page || std::memcmp(tree.entry(c), want.data(), want.size()) != 0)
            fault("record " + std::to_string(r) + " is not found by seek");
        }
      } catch (const Error& e) {
        fault(e.what());
      }
    }
    return faults;
  });
}

// ---- the opener's pattern --------------------------------------------------------------

void openIndexed(Table& table, Index& index, const std::string& path, const std::vector<TagDef>& tags,
                 const OpenOptions& options, bool rebuild, int selected) {
  index.close();
  table.close();
  OpenOptions excl = options;
  excl.exclusive = true;
  excl.readOnly = false;
  auto buildExclusively = [&](bool deleteFirst) {
    try {
      table.open(path, excl);
    } catch (const Error&) {
      throw Error(std::string(kErrExclusive) + ": the index file " + index.indexFileFor(resolvePath(path)) +
                  " of table " + resolvePath(path) +
                  " must be rebuilt while nobody else uses the table; it is rebuilt by itself at the next open "
                  "that finds the table free, or run the system check or xbtool reindex " + resolvePath(path));
    }
    try {
      if (deleteFirst) {
        std::string nsxPath = index.indexFileFor(table.path());
        if (fileExists(nsxPath)) ::unlink(nsxPath.c_str());
      }
      index.open(tags);
      index.close();
      table.close();
    } catch (...) {
      index.close();
      table.close();
      throw;
    }
  };
  std::string nsxPath = index.indexFileFor(resolvePath(path));
  bool missing = !fileExists(nsxPath);
  if ((rebuild || missing) && !tags.empty()) buildExclusively(rebuild && !missing);

  table.open(path, options);
  try {
    index.open(tags);
  } catch (const Error& e) {
    if (options.exclusive || std::string_view(e.what()).substr(0, std::strlen(kErrExclusive)) != kErrExclusive)
      throw;
    // Stale or damaged, found while opening shared: rebuild exclusively.
    table.close();
    buildExclusively(false);
    table.open(path, options);
    index.open(tags);
  }
  if (index.isOpen() && selected >= 1 && selected <= index.tagCount()) index.setOrder(selected);
  table.goTop();
}

// ---- reading ahead in key order ----------------------------------------------------

// The record numbers of the entries after (or before) record r's entry in a
// tag, inside the key range, without moving the remembered position.
size_t Index::Impl::upcoming(int tag, uint32_t r, bool forward, uint32_t* out, size_t max) {
  return reading([&] {
    nsx::Tree t = tree(tag);
    nsx::Cursor c;
    size_t n = 0;
    if (!position(tag, r, t, c)) return n;
    const bool ranged = tag != scopeTag && impliedOn(tag);
    while (n < max && (forward ? t.next(c) : t.prev(c)) && inScope(tag, t, c)) {
      if (ranged && (belowImplied(t, c) || aboveImplied(t, c))) break;
      out[n++] = t.recno(c);
    }
    return n;
  });
}

size_t TagOrder::upcoming(uint32_t r, bool forward, uint32_t* out, size_t max) {
  return d_->upcoming(tag_, r, forward, out, max);
}

// ---- the key range of the table's filter ------------------------------------------

bool Index::Impl::impliedOn(int tag) {
  const uint32_t serial = table.filterSerial();
  if (implied.serial == serial && implied.tag == tag) return implied.any;
  implied = Implied{};
  implied.serial = serial;
  implied.tag = tag;
  const Expression* cond = table.filterCondition();
  Expression::KeyRange range;
  if (!cond || !cond->keyRange(exprs[static_cast<size_t>(tag - 1)], range)) return false;
  const nsx::TagEntry& te = header.tags[static_cast<size_t>(tag - 1)];
  const size_t len = static_cast<size_t>(te.keyLength);
  std::string lo = range.low.substr(0, len), hi = range.high.substr(0, len);
  bool hasLo = range.hasLow, hasHi = range.hasHigh;
  if (te.descending) {
    for (char& ch : lo) ch = static_cast<char>(~static_cast<unsigned char>(ch));
    for (char& ch : hi) ch = static_cast<char>(~static_cast<unsigned char>(ch));
    std::swap(lo, hi);
    std::swap(hasLo, hasHi);
  }
  implied.any = true;
  implied.hasLo = hasLo;
  implied.hasHi = hasHi;
  implied.lo = std::move(lo);
  implied.hi = std::move(hi);
  return true;
}

// The first entry of the range (top), or its last.
nsx::Cursor Index::Impl::impliedFrom(nsx::Tree& t, bool top) {
  if (top) return implied.hasLo ? t.lowerBound(implied.lo.data(), static_cast<int>(implied.lo.size())) : t.first();
  if (!implied.hasHi) return t.last();
  std::string probe = implied.hi;
  probe.resize(static_cast<size_t>(t.entrySize()), '\xFF');
  nsx::Cursor c = t.lowerBound(probe.data(), static_cast<int>(probe.size()));
  if (c.page)
    t.prev(c);
  else
    c = t.last();
  return c;
}

bool Index::Impl::belowImplied(nsx::Tree& t, const nsx::Cursor& c) {
  return implied.hasLo && std::memcmp(t.entry(c), implied.lo.data(), implied.lo.size()) < 0;
}

bool Index::Impl::aboveImplied(nsx::Tree& t, const nsx::Cursor& c) {
  return implied.hasHi && std::memcmp(t.entry(c), implied.hi.data(), implied.hi.size()) > 0;
}

// ---- reading pages ---------------------------------------------------------------

namespace {
std::mutex gSpareMutex;
std::vector<std::unique_ptr<char[]>> gSparePages;
constexpr size_t kSparePages = 8192;  // 32 MiB kept for indexes opened later
}  // namespace

void takeSparePages(std::vector<std::unique_ptr<char[]>>& into) {
  std::lock_guard<std::mutex> guard(gSpareMutex);
  const size_t n = std::min<size_t>(gSparePages.size(), 256);
  for (size_t i = 0; i < n; ++i) {
    into.push_back(std::move(gSparePages.back()));
    gSparePages.pop_back();
  }
}

void Index::Impl::givePagesBack() {
  std::lock_guard<std::mutex> guard(gSpareMutex);
  for (auto& [no, pg] : cache)
    if (pg.buf && gSparePages.size() < kSparePages) gSparePages.push_back(std::move(pg.buf));
  for (auto& p : spare)
    if (gSparePages.size() < kSparePages) gSparePages.push_back(std::move(p));
  cache.clear();
  spare.clear();
}

const char* Index::Impl::readMissing(uint32_t no) {
  const bool near = lastMiss != 0 && no > lastMiss && no - lastMiss <= 16;
  missRun = near ? std::min<uint32_t>(missRun + 1, 4) : 0;
  lastMiss = no;
  // 1 page alone; then 4, 8, 16 and 32 pages while the misses go on ahead.
  uint32_t want = missRun == 0 ? 1 : (2u << missRun);
  want = std::min(want, header.pageCount - no);
  uint32_t n = 1;
  while (n < want && cache.find(no + n) == cache.end()) ++n;
  std::vector<std::unique_ptr<char[]>> bufs(n);
  std::vector<iovec> iov(n);
  for (uint32_t i = 0; i < n; ++i) {
    bufs[i] = newPage();
    iov[i] = iovec{bufs[i].get(), nsx::kPageSize};
  }
  size_t got = 0;
  const uint64_t at = static_cast<uint64_t>(no) * nsx::kPageSize;
  while (got < static_cast<size_t>(n) * nsx::kPageSize) {
    // Whole pages only: a short read is completed page by page below.
    ssize_t r = ::preadv(fd, iov.data(), static_cast<int>(n), static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    got = r > 0 ? static_cast<size_t>(r) : 0;
    break;
  }
  if (got < nsx::kPageSize &&
      readFully(fd, bufs[0].get(), nsx::kPageSize, at) != nsx::kPageSize)
    damaged("page " + std::to_string(no) + " is missing");
  std::string why;
  if (!nsx::checkPage(bufs[0].get(), header.pageCount, why)) damaged("page " + std::to_string(no) + ": " + why);
  const char* p = bufs[0].get();
  for (uint32_t i = 0; i < n; ++i) {
    // A page read ahead that came short or does not check is simply not
    // kept: it is read (and judged) again if a look needs it.
    if (i > 0 && ((i + 1) * static_cast<size_t>(nsx::kPageSize) > got ||
                  !nsx::checkPage(bufs[i].get(), header.pageCount, why))) {
      spare.push_back(std::move(bufs[i]));
      continue;
    }
    Page pg;
    pg.buf = std::move(bufs[i]);
    pg.used = ++tick;
    cache.emplace(no + i, std::move(pg));
    if (lockFree) lockFreeReads.push_back(no + i);
  }
  return p;
}

}  // namespace xbase
