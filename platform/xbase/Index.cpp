#include "Index.h"
#include "IndexImpl.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <optional>
#include <sched.h>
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
#include "Threads.h"

namespace xbase {

namespace {

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

nsx::KeyType keyTypeOf(const Expression& e) {
  switch (e.type()) {
    case ValueType::Number:
      return nsx::KeyType::Number;
    case ValueType::Logical:
      return nsx::KeyType::Logical;
    default:
      return nsx::KeyType::Char;
  }
}

// An entry in sorting: its place in the buffer, and 8 bytes of it while
// they are being sorted on.
struct SortItem {
  uint64_t word;
  uint32_t pos;
};

// The 8 bytes of an entry of `w` bytes from `at` on as one number that sorts
// as they do (zeros past its end).
inline uint64_t wordAt(const unsigned char* e, size_t at, size_t w) {
  uint64_t v = 0;
  if (at + 8 <= w) {
    std::memcpy(&v, e + at, 8);
    return __builtin_bswap64(v);
  }
  for (size_t k = at; k < at + 8; ++k) v = (v << 8) | (k < w ? e[k] : 0);
  return v;
}

// Sorts the `n` items at `x` (all equal before byte `at` of their entries)
// by the bytes from `at` on; `spare` holds as many items. Groups of a few
// are sorted by comparing their entries; more are sorted by the 8 bytes at
// `at` a byte at a time (the least significant first, a byte every item
// shares skipped), and the items whose 8 bytes are equal again from at + 8.
void sortFrom(const char* b, size_t w, SortItem* x, SortItem* spare, size_t n, size_t at) {
  if (n < 2) return;
  if (n <= 48 || at >= w) {
    std::sort(x, x + n, [b, w, at](const SortItem& p, const SortItem& q) {
      return std::memcmp(b + size_t(p.pos) * w + at, b + size_t(q.pos) * w + at, w - at) < 0;
    });
    return;
  }
  uint32_t counts[8][256];
  std::memset(counts, 0, sizeof counts);
  constexpr size_t kAhead = 16;  // entries asked for from memory before they are read
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(b + size_t(x[i + kAhead].pos) * w + at);
    const uint64_t v = wordAt(reinterpret_cast<const unsigned char*>(b + size_t(x[i].pos) * w), at, w);
    x[i].word = v;
    for (int k = 0; k < 8; ++k) ++counts[k][(v >> (8 * k)) & 255];
  }
  SortItem *from = x, *to = spare;
  for (int k = 0; k < 8; ++k) {
    if (counts[k][(from[0].word >> (8 * k)) & 255] == n) continue;  // every item has this byte
    uint32_t place[256];
    uint32_t sum = 0;
    for (int v = 0; v < 256; ++v) {
      place[v] = sum;
      sum += counts[k][v];
    }
    for (size_t i = 0; i < n; ++i) to[place[(from[i].word >> (8 * k)) & 255]++] = from[i];
    std::swap(from, to);
  }
  if (from != x) std::memcpy(x, from, n * sizeof(SortItem));
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && x[j].word == x[i].word) ++j;
    sortFrom(b, w, x + i, spare + i, j - i, at + 8);
    i = j;
  }
}

// Room to sort a run of entries in: its items and as many spare ones.
struct SortRoom {
  PageBuffer items, spare;
  size_t capacity = 0;  // items each holds
};

// The rooms of one build. A run's sort borrows one and gives it back when
// its entries have been taken in order, so the tags sorted one after the
// other on a thread use the same memory (new memory is dear: PageMemory.h).
class SortRooms {
 public:
  class Lease {
   public:
    explicit Lease(SortRooms& rooms) : m_rooms(rooms), m_room(rooms.take()) {}
    ~Lease() { m_rooms.give(std::move(m_room)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SortRoom& room() { return *m_room; }

   private:
    SortRooms& m_rooms;
    std::unique_ptr<SortRoom> m_room;
  };

 private:
  std::unique_ptr<SortRoom> take() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_free.empty()) return std::make_unique<SortRoom>();
    std::unique_ptr<SortRoom> r = std::move(m_free.back());
    m_free.pop_back();
    return r;
  }
  void give(std::unique_ptr<SortRoom> r) {
    std::lock_guard<std::mutex> g(m_lock);
    m_free.push_back(std::move(r));
  }
  std::mutex m_lock;
  std::vector<std::unique_ptr<SortRoom>> m_free;
};

// The order of `n` entries of `w` bytes (key bytes, then record number) at
// `b`: their places in key order, in `room`; nullptr when they are in order
// already.
const SortItem* sortedOrder(const char* b, size_t n, size_t w, SortRoom& room) {
  bool sorted = true;
  for (size_t i = 1; i < n && sorted; ++i) sorted = std::memcmp(b + (i - 1) * w, b + i * w, w) < 0;
  if (sorted) return nullptr;
  // The bytes every entry shares are passed over.
  size_t common = w;
  for (size_t i = 1; i < n && common > 0; ++i) {
    size_t k = 0;
    while (k < common && b[k] == b[i * w + k]) ++k;
    common = k;
  }
  if (room.capacity < n) {
    room.items = PageBuffer(n * sizeof(SortItem));
    room.spare = PageBuffer(n * sizeof(SortItem));
    room.capacity = n;
  }
  SortItem* items = reinterpret_cast<SortItem*>(room.items.data());
  for (size_t i = 0; i < n; ++i) items[i].pos = static_cast<uint32_t>(i);
  sortFrom(b, w, items, reinterpret_cast<SortItem*>(room.spare.data()), n, common);
  return items;
}

// Bytes of keys all tags being built may hold before they are sorted
// (the sort takes about as much again); tests make it small.
constexpr size_t kRunBytes = 256u << 20;
std::atomic<size_t> gRunBytes{0};

// The keys of one tag while it is built: runs of at most `runEntries`
// entries of `es` bytes, each sorted in memory; every full run goes to an
// unnamed file in the temporary folder, and merge() hands every entry over
// in order, merging the runs (the last one stays in memory). A table whose
// keys fit in one run is sorted once, in memory, and never touches a file.
class TagSorter {
 public:
  TagSorter(size_t es, size_t runEntries, size_t total, const std::string& index, SortRooms& rooms)
      : m_es(es), m_runEntries(runEntries), m_room(std::min(runEntries, total)), m_index(index), m_rooms(rooms) {}
  ~TagSorter() {
    if (m_file) std::fclose(m_file);
  }
  TagSorter(const TagSorter&) = delete;
  TagSorter& operator=(const TagSorter&) = delete;

  // Where the entry of the run's `k`th record (from 0) is to be written;
  // added() once the run's next `count` entries are there.
  char* slot(size_t k) {
    if (k >= m_room) throw Error("Cannot build index " + m_index + ": the table has more records than counted");
    return m_buf.data() + k * m_es;
  }
  void added(size_t count) {
    m_count += count;
    if (m_count == m_runEntries) spill();
  }

  void merge(const std::function<void(const char*)>& take) {
    SortRooms::Lease lease(m_rooms);
    const SortItem* order = sortedOrder(m_buf.data(), m_count, m_es, lease.room());
    auto inOrder = [&](size_t i) { return m_buf.data() + (order ? order[i].pos : i) * m_es; };
    if (m_runs.empty()) {
      // The entries are taken out of the buffer's order: each is asked for
      // from memory a few entries before it is taken.
      constexpr size_t kAhead = 8;
      for (size_t i = 0; i < m_count; ++i) {
        if (order && i + kAhead < m_count) {
          const char* e = inOrder(i + kAhead);
          __builtin_prefetch(e);
          __builtin_prefetch(e + m_es - 1);
        }
        take(inOrder(i));
      }
      return;
    }
    // One cursor per run: a block of a run read from the file at a time.
    struct Cursor {
      uint64_t at = 0;   // the run's next unread byte in the file
      size_t left = 0;   // entries of the run not yet read
      PageString block;  // entries read, not yet taken
      size_t pos = 0, have = 0;
      const char* mem = nullptr;  // the run in memory
    };
    const size_t blockEntries = std::max<size_t>(1, (256u << 10) / m_es);
    std::vector<Cursor> cursors(m_runs.size() + 1);
    auto refill = [&](Cursor& c) {
      const size_t k = std::min(blockEntries, c.left);
      c.block.resize(k * m_es);
      if (readFully(fileno(m_file), c.block.data(), k * m_es, c.at) != k * m_es)
        throw Error("Cannot build index " + m_index + ": a temporary file of its keys came back short");
      c.at += k * m_es;
      c.left -= k;
      c.pos = 0;
      c.have = k;
    };
    auto current = [&](const Cursor& c) { return c.mem ? inOrder(c.pos) : c.block.data() + c.pos * m_es; };
    for (size_t r = 0; r < m_runs.size(); ++r) {
      cursors[r].at = m_runs[r].first;
      cursors[r].left = m_runs[r].second;
      refill(cursors[r]);
    }
    cursors.back().mem = m_buf.data();  // taken through `order`
    cursors.back().have = m_count;
    auto later = [&](size_t a, size_t b) { return std::memcmp(current(cursors[a]), current(cursors[b]), m_es) > 0; };
    std::vector<size_t> heap;
    for (size_t r = 0; r < cursors.size(); ++r)
      if (cursors[r].have > 0) heap.push_back(r);
    std::make_heap(heap.begin(), heap.end(), later);
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), later);
      Cursor& c = cursors[heap.back()];
      take(current(c));
      if (++c.pos == c.have) {
        if (c.mem || c.left == 0) {
          heap.pop_back();
          continue;
        }
        refill(c);
      }
      std::push_heap(heap.begin(), heap.end(), later);
    }
  }

 private:
  void spill() {
    SortRooms::Lease lease(m_rooms);
    const SortItem* order = sortedOrder(m_buf.data(), m_count, m_es, lease.room());
    if (!m_file) {
      m_file = std::tmpfile();
      if (!m_file)
        throw Error("Cannot build index " + m_index + ": no temporary file for its keys: " + std::strerror(errno));
    }
    // The run in key order, a block at a time.
    const std::string what = "a temporary file of index " + m_index;
    if (!order) {
      writeFully(fileno(m_file), m_buf.data(), m_count * m_es, m_fileEnd, what);
    } else {
      const size_t per = std::max<size_t>(1, (1u << 20) / m_es);
      PageString block;
      for (size_t i = 0; i < m_count; i += per) {
        const size_t k = std::min(per, m_count - i);
        block.resize(k * m_es);
        for (size_t j = 0; j < k; ++j)
          std::memcpy(block.data() + j * m_es, m_buf.data() + order[i + j].pos * m_es, m_es);
        writeFully(fileno(m_file), block.data(), block.size(), m_fileEnd + i * m_es, what);
      }
    }
    m_runs.emplace_back(m_fileEnd, m_count);
    m_fileEnd += m_count * m_es;
    m_count = 0;
  }

  const size_t m_es, m_runEntries, m_room;
  const std::string m_index;
  SortRooms& m_rooms;
  PageBuffer m_buf{m_room * m_es};
  size_t m_count = 0;
  std::FILE* m_file = nullptr;
  uint64_t m_fileEnd = 0;
  std::vector<std::pair<uint64_t, size_t>> m_runs;  // where each run lies, its entries
};

// Tells a build's progress: steps added from any thread, one call at a time.
class BuildReport {
 public:
  BuildReport(const BuildProgress& fn, uint64_t total) : m_fn(fn), m_total(total) { add(0); }
  void add(uint64_t steps) {
    if (!m_fn) return;
    std::lock_guard<std::mutex> g(m_mutex);
    m_done = std::min(m_total, m_done + steps);
    m_fn(m_done, m_total);
  }
  void finish() { add(m_total); }

 private:
  const BuildProgress& m_fn;
  std::mutex m_mutex;
  uint64_t m_done = 0;
  const uint64_t m_total;
};

// The cores this process may run on (all of the machine's unless it was
// bound to some).
size_t coresToUse() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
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
  {
    JoinedThreads pool;
    for (size_t t = 1; t < std::min(threads, count) && pool.start(work); ++t) {
    }
    work();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::string indexPathFor(const std::string& dbf) { return resolvePath(sideFilePath(dbf, SideFile::Index)); }

void Index::Impl::damaged(const std::string& why) {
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

const char* Index::Impl::read(uint32_t no) {
  if (no < nsx::kHeaderPages || no >= header.pageCount)
    damaged("page " + std::to_string(no) + " lies outside the file");
  if (Page* pg = cache.get(no)) {
    pg->used = ++tick;
    return pg->buf.get();
  }
  // Without the lock the page is read all the same; the look is checked
  // afterwards (readLockFree) and run again under the lock when a writer
  // was busy meanwhile.
  return readMissing(no);
}

char* Index::Impl::write(uint32_t no) {
  read(no);
  Page& pg = cache[no];
  if (!pg.dirty) {
    if (writing && no < pagesAtBegin && !buffered()) beforePages.emplace(no, std::string(pg.buf.get(), nsx::kPageSize));
    dirtyList.push_back(no);
    pg.dirty = true;
  }
  return pg.buf.get();
}

uint32_t Index::Impl::allocate(char** out) {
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

bool Index::Impl::readHead(char* h) {
  if (const unsigned char* m = headMap.look()) {
    std::memcpy(h, m, nsx::kHeaderFixed);
    return true;
  }
  return readFully(fd, h, nsx::kHeaderFixed, 0) == static_cast<size_t>(nsx::kHeaderFixed);
}

void Index::Impl::refresh() {
  char h[nsx::kHeaderFixed];
  if (!readHead(h)) damaged("the header is missing");
  if (nsx::get32(h + nsx::kHeaderGenerationAt) == header.generation &&
      nsx::get32(h + nsx::kHeaderPageCountAt) == header.pageCount)
    return;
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

void Index::Impl::trim() {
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

void Index::Impl::writeHeader() {
  std::string h = nsx::buildHeader(header, true);
  writeFully(fd, h.data(), h.size(), 0, "index file " + path);
}

void Index::Impl::writeDirty() {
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
    indexStep(IndexStep::PagesWritten, path);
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

void Index::Impl::flushAll() {
  if (fd < 0 || readOnly) return;
  writeDirty();
  if (headerPending || diskUpdating) {
    header.flags &= ~nsx::kFlagUpdating;
    writeHeader();
    headerPending = false;
    diskUpdating = false;
  }
}

// ---- Index -------------------------------------------------------------------

std::string Index::indexFileFor(const std::string& dbfPath) const {
  return m_requested.empty() ? indexPathFor(dbfPath) : resolvePath(m_requested);
}

Index::Index(Table& table, std::string indexPath) : m_table(table), m_requested(std::move(indexPath)) {}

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
  if (m_table.changeListener() == this) m_table.setChangeListener(nullptr);
  if (d->orderObj && m_table.order() == d->orderObj.get()) m_table.setOrder(nullptr);
  d.reset();
  m_order = 0;
  if (failure) std::rethrow_exception(failure);
}

void Index::open(const std::vector<TagDef>& tags, const BuildProgress& progress) {
  close();
  m_problem.clear();
  if (!m_table.isOpen()) throw Error(kErrClosed);
  m_path = indexFileFor(m_table.path());
  auto impl = std::make_unique<Impl>(this, m_table);
  impl->path = m_path;

  std::vector<TagDef> rebuildFrom;
  std::string why;
  if (!pathExists(m_path)) {
    if (tags.empty()) return;  // a table without an index
    why = "missing";
    rebuildFrom = tags;
  } else {
    int fd = openNoAtime(m_path.c_str(), (m_table.isReadOnly() ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) throw Error("Cannot open index file " + m_path + ": " + std::strerror(errno));
    impl->fd = fd;
    impl->readOnly = m_table.isReadOnly();
    // The table's header lock keeps writers out while counts are compared.
    std::optional<Table::HeaderLock> headerLock;
    if (!m_table.isReadOnly()) headerLock.emplace(m_table);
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
            Expression e(t.expression, m_table.fields(), Expression::Purpose::Key);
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
            if (m_table.isReadOnly()) {
              if (impl->journalLive()) why = "an update was cut short";
            } else {
              std::optional<Impl::IndexLock> lock;
              if (!m_table.isExclusive()) lock.emplace(impl.get(), true);
              struct Opening {
                bool& flag;
                ~Opening() { flag = false; }
              } opening{impl->opening = true};
              impl->recover();
              h = impl->header;
              // A roll-back that could not be proved whole: never trusted.
              if (!impl->notWhole.empty())
                why = "an update that was cut short could not be rolled back whole: " + impl->notWhole;
            }
          } catch (const Error& e) {
            why = e.what();
          }
          if (!why.empty()) rebuildFrom = own;
        }
        if (why.empty()) {
          if (h.flags & nsx::kFlagDamaged) {
            why = "damaged";
          } else if (h.flags & nsx::kFlagUpdating) {
            why = "an update was cut short";
          } else if (h.dbfCount != m_table.recCount() || h.dbfCounter != m_table.keyCounter()) {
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
  m_problem = why;
  if (d->fd >= 0 && !m_table.isExclusive()) d->headMap.watch(d->fd, nsx::kHeaderFixed);
  if (!why.empty()) {
    if (rebuildFrom.empty()) {
      d.reset();
      throw Error("Damaged index file " + m_path + ": " + why + "; its tags are unknown");
    }
    if (!m_table.isExclusive() || m_table.isReadOnly()) {
      d.reset();
      throw Error(std::string(kErrExclusive) + ": the index file " + m_path + " of table " + m_table.path() + " is " +
                  why +
                  " and must be rebuilt; it is rebuilt by itself when the table is opened while nobody else "
                  "uses it, or run the system check or xbtool reindex " +
                  m_table.path());
    }
    rebuild(rebuildFrom, progress);
    if (why != "missing") {
      Repair r{m_table.path(),
               m_path,
               "Index " + m_path + " of table " + m_table.path() + " was rebuilt (" + why + ")",
               {},
               RepairKind::IndexRebuilt};
      reportRepair(r);
    }
  }
  m_table.setChangeListener(this);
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

OrderEnd orderEndWithoutIndex(Table& table, const TagDef& tag, bool last) {
  const Expression key(tag.expression, table.fields(), Expression::Purpose::Key);
  // The tag's entry as a leaf holds it (see Impl::writeEntryBy): the key,
  // complemented for a descending tag, then the record number big-endian,
  // so one memcmp orders two records as the tag does.
  const size_t length = static_cast<size_t>(key.keyLength());
  std::string entry(length + 4, '\0'), end;
  OrderEnd found;
  table.scanRecords(1, table.recCount(), [&](const RecordView& r) {
    if (!table.isVisible(r)) return true;
    ++found.shown;
    key.writeKey(r, entry.data());
    if (tag.descending)
      for (size_t i = 0; i < length; ++i) entry[i] = static_cast<char>(~static_cast<unsigned char>(entry[i]));
    nsx::setBE32(entry.data() + length, r.recno);
    const int order = found.recno == 0 ? 0 : std::memcmp(entry.data(), end.data(), entry.size());
    if (found.recno == 0 || (last ? order > 0 : order < 0)) {
      end = entry;
      found.recno = r.recno;
    }
    return true;
  });
  return found;
}

// ---- building ------------------------------------------------------------------

void setIndexBuildRunBytes(size_t bytes) { gRunBytes = bytes; }

void Index::createTag(const TagDef& tag, const BuildProgress& progress) { createTags({tag}, progress); }

void Index::createTags(const std::vector<TagDef>& tags, const BuildProgress& progress) {
  if (!m_table.isOpen()) throw Error(kErrClosed);
  if (!m_table.isExclusive() || m_table.isReadOnly()) throw Error(kErrExclusive);
  if (!isOpen()) {
    // No index file yet: the first tag creates it.
    m_path = indexFileFor(m_table.path());
    if (pathExists(m_path)) {
      open({}, progress);
      if (!isOpen()) throw Error("Cannot open index file " + m_path);
    } else {
      d = std::make_unique<Impl>(this, m_table);
      d->path = m_path;
      build(tags, {}, true, progress);
      m_table.setChangeListener(this);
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
    if (at == all.size())
      all.push_back(t);
    else
      all[at] = t;
    if (std::find(which.begin(), which.end(), at) == which.end()) which.push_back(at);
  }
  build(all, which, false, progress);
}

void Index::rebuild(const std::vector<TagDef>& tags, const BuildProgress& progress) {
  if (!m_table.isOpen()) throw Error(kErrClosed);
  if (!m_table.isExclusive() || m_table.isReadOnly()) throw Error(kErrExclusive);
  if (!d) {
    m_path = indexFileFor(m_table.path());
    d = std::make_unique<Impl>(this, m_table);
    d->path = m_path;
  }
  build(tags, {}, true, progress);
}

void Index::build(const std::vector<TagDef>& tags0, std::vector<size_t> which, bool fresh,
                  const BuildProgress& progress) {
  if (!m_table.isOpen()) throw Error(kErrClosed);
  if (!m_table.isExclusive() || m_table.isReadOnly()) throw Error(kErrExclusive);
  std::vector<TagDef> tags = tags0;
  if (tags.empty())
    for (int i = 1; i <= tagCount(); ++i) tags.push_back(tag(i));
  if (tags.size() > static_cast<size_t>(nsx::kMaxTags))
    throw Error("Too many index tags for " + m_path + " (at most " + std::to_string(nsx::kMaxTags) + ")");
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
    if (t.name.empty() || t.name.size() > static_cast<size_t>(nsx::kMaxName) || t.name.find('\0') != std::string::npos)
      throw Error("Invalid tag name [" + t.name + "]");
    exprs.emplace_back(t.expression, m_table.fields(), Expression::Purpose::Key);
  }
  if (m_table.dirty()) m_table.commit();
  if (!fresh) d->flushAll();  // the tags that stay must be complete on disk
  const uint32_t n = m_table.recCount();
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
  uint64_t totalPages = 0;
  for (size_t i : which) totalPages += nsx::Tree::pagesFor(d->header.tags[i].keyLength, n);
  BuildReport report(progress, n + totalPages);
  // One pass over the records: chunks of records are read in order (the
  // next chunk while the keys of this one are made). A chunk is cut into a
  // part for each core, and a part makes every tag's keys of a few records
  // before it goes on to the next few, so a record is fetched from memory
  // once, not once for each tag.
  const size_t cores = coresToUse();
  const size_t threads = (static_cast<uint64_t>(n) * which.size() < 200000) ? 1 : cores;
  // Each tag sorts its keys in runs of a bounded size (see TagSorter).
  const size_t budget = gRunBytes.load() ? gRunBytes.load() : kRunBytes;
  // Every tag gets the same number of entries per run: its share of the
  // bytes follows the length of its entries.
  size_t entryBytes = 0;
  for (size_t i : which) entryBytes += static_cast<size_t>(d->header.tags[i].keyLength) + 4;
  const uint32_t runEntries =
      static_cast<uint32_t>(std::clamp<size_t>(budget / std::max<size_t>(1, entryBytes), 64, UINT32_MAX));
  SortRooms rooms;
  std::vector<std::unique_ptr<TagSorter>> sorters(tags.size());
  for (size_t i : which) {
    const size_t es = static_cast<size_t>(d->header.tags[i].keyLength) + 4;
    sorters[i] = std::make_unique<TagSorter>(es, runEntries, n, m_path, rooms);
  }
  // An expression keeps what it is working on: each part evaluates copies
  // of its own.
  std::vector<std::vector<Expression>> partExprs(threads);
  for (std::vector<Expression>& e : partExprs)
    for (size_t i : which) e.emplace_back(tags[i].expression, m_table.fields(), Expression::Purpose::Key);
  const size_t recLen = static_cast<size_t>(m_table.recordLength());
  const uint32_t perChunk = static_cast<uint32_t>(std::clamp<size_t>((8u << 20) / recLen, 1, std::max<uint32_t>(n, 1)));
  // A chunk ends where a run does.
  auto chunkLast = [&](uint32_t first) {
    const uint32_t runLast =
        static_cast<uint32_t>(std::min<uint64_t>(n, (static_cast<uint64_t>(first - 1) / runEntries + 1) * runEntries));
    return static_cast<uint32_t>(std::min<uint64_t>(runLast, static_cast<uint64_t>(first) + perChunk - 1));
  };
  PageString chunks[2];
  auto readChunk = [&](uint32_t first, PageString& into) {
    const uint32_t last = chunkLast(first);
    into.resize(static_cast<size_t>(last - first + 1) * recLen);
    m_table.readRange(first, last, into.data());
  };
  if (n > 0) readChunk(1, chunks[0]);
  for (uint32_t first = 1, c = 0; first <= n; ++c) {
    const uint32_t last = chunkLast(first);
    const PageString& chunk = chunks[c % 2];
    std::thread reader;
    std::exception_ptr readFailure;
    auto readNext = [&] {
      try {
        readChunk(last + 1, chunks[(c + 1) % 2]);
      } catch (...) {
        readFailure = std::current_exception();
      }
    };
    if (last < n && threads > 1) reader = std::thread(readNext);
    std::exception_ptr keyFailure;
    try {
      const uint32_t runFirst = static_cast<uint32_t>((first - 1) / runEntries * runEntries + 1);
      const uint32_t records = last - first + 1;
      const uint32_t parts = static_cast<uint32_t>(std::min<size_t>(threads, records));
      parallel(parts, threads, [&](size_t part) {
        const std::vector<Expression>& exprs = partExprs[part];
        const uint32_t from = first + static_cast<uint32_t>(uint64_t(records) * part / parts);
        const uint32_t to = first + static_cast<uint32_t>(uint64_t(records) * (part + 1) / parts);
        constexpr uint32_t kFew = 32;
        for (uint32_t r0 = from; r0 < to; r0 += kFew) {
          const uint32_t r1 = std::min(to, r0 + kFew);
          {  // the next few records are asked for from memory meanwhile
            const char* next = chunk.data() + (r1 - first) * recLen;
            const char* end = chunk.data() + (std::min(to, r1 + kFew) - first) * recLen;
            for (; next < end; next += 64) __builtin_prefetch(next);
          }
          for (size_t k = 0; k < which.size(); ++k) {
            const size_t i = which[k];
            TagSorter& sorter = *sorters[i];
            for (uint32_t r = r0; r < r1; ++r)
              d->writeEntryBy(exprs[k], static_cast<int>(i + 1),
                              std::string_view(chunk).substr((r - first) * recLen, recLen), r,
                              sorter.slot(r - runFirst));
          }
        }
      });
      // Each tag's run now holds the chunk; a full run is sorted and goes
      // to its file.
      parallel(which.size(), threads, [&](size_t k) { sorters[which[k]]->added(records); });
    } catch (...) {
      keyFailure = std::current_exception();
    }
    if (reader.joinable()) reader.join();
    if (keyFailure) std::rethrow_exception(keyFailure);
    if (last < n && threads <= 1) readNext();
    if (readFailure) std::rethrow_exception(readFailure);
    report.add(last - first + 1);
    first = last + 1;
  }
  PageString().swap(chunks[0]);
  PageString().swap(chunks[1]);
  if (d->fd < 0) {
    int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw Error("Cannot create index file " + m_path + ": " + std::strerror(errno));
    d->fd = fd;
  }
  d->cache.clear();
  ++d->epoch;
  d->discardJournal();
  // Pages first, the header last, so a cut-short build is never taken for
  // a good index.
  if (fresh) {
    if (::ftruncate(d->fd, 0) != 0) throw Error("Cannot write index file " + m_path + ": " + std::strerror(errno));
    d->header.pageCount = nsx::kHeaderPages;
  }
  // Each tag then merges its runs into its tree on its own thread, the
  // pages written in order into a run of pages laid out beforehand.
  std::vector<uint32_t> firstPage(tags.size(), 0);
  uint32_t end = d->header.pageCount;
  for (size_t i : which) {
    firstPage[i] = end;
    uint64_t next = static_cast<uint64_t>(end) + nsx::Tree::pagesFor(d->header.tags[i].keyLength, n);
    if (next > 0xFFFFFFF0ULL) throw Error("Index file " + m_path + " would grow too large");
    end = static_cast<uint32_t>(next);
  }
  parallel(which.size(), threads, [&](size_t k) {
    const size_t i = which[k];
    const int keyLength = d->header.tags[i].keyLength;
    const uint32_t pages = nsx::Tree::pagesFor(keyLength, n);
    uint64_t written = 0;
    nsx::TreeWriter tree(
        static_cast<int>(i + 1), keyLength, n, firstPage[i], [&](const char* p, size_t bytes, uint32_t at) {
          if (at < firstPage[i] || at + bytes / nsx::kPageSize > firstPage[i] + pages)
            throw Error("Index file " + m_path + ": the pages of a tag do not add up");
          writeFully(d->fd, p, bytes, static_cast<uint64_t>(at) * nsx::kPageSize, "index file " + m_path);
          written += bytes / nsx::kPageSize;
          report.add(bytes / nsx::kPageSize);
        });
    sorters[i]->merge([&](const char* entry) { tree.add(entry); });
    sorters[i].reset();
    d->header.tags[i].root = tree.finish();
    if (written != pages) throw Error("Index file " + m_path + ": the pages of a tag do not add up");
  });
  d->header.pageCount = end;
  d->header.dbfCount = n;
  d->header.dbfCounter = m_table.keyCounter();
  d->header.flags = 0;
  ++d->header.generation;
  d->writeHeader();
  flushFile(d->fd, m_path);
  report.finish();
  if (m_order > tagCount()) setOrder(0);
}

// ---- verification -----------------------------------------------------------------

std::vector<std::string> Index::check() {
  if (!isOpen()) return {"the index is not open"};
  const uint32_t n = m_table.recCount();
  return d->reading([&] {
    std::vector<std::string> faults;
    if (d->header.dbfCount != n || d->header.dbfCounter != m_table.keyCounter())
      faults.push_back("the index header counts " + std::to_string(d->header.dbfCount) + " records (change " +
                       std::to_string(d->header.dbfCounter) + "), the table " + std::to_string(n) + " (change " +
                       std::to_string(m_table.keyCounter()) + ")");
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
          if (!m_table.readRecord(r, rec)) continue;
          d->entryOf(t, rec, r, want);
          if (want != e) fault("record " + std::to_string(r) + " is filed under a wrong key");
        }
        for (uint32_t r = 1; r <= n; ++r) {
          if (!seen[r]) fault("record " + std::to_string(r) + " has no entry");
          if (!m_table.readRecord(r, rec)) continue;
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
                 const OpenOptions& options, bool rebuild, int selected, const BuildProgress& progress) {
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
                  "that finds the table free, or run the system check or xbtool reindex " +
                  resolvePath(path));
    }
    try {
      if (deleteFirst) {
        std::string nsxPath = index.indexFileFor(table.path());
        if (pathExists(nsxPath)) ::unlink(nsxPath.c_str());
      }
      index.open(tags, progress);
      index.close();
      table.close();
    } catch (...) {
      index.close();
      table.close();
      throw;
    }
  };
  std::string nsxPath = index.indexFileFor(resolvePath(path));
  bool missing = !pathExists(nsxPath);
  if ((rebuild || missing) && !tags.empty()) buildExclusively(rebuild && !missing);

  table.open(path, options);
  try {
    index.open(tags, progress);
  } catch (const Error& e) {
    if (options.exclusive || std::string_view(e.what()).substr(0, std::strlen(kErrExclusive)) != kErrExclusive) throw;
    // Stale or damaged, found while opening shared: rebuild exclusively.
    table.close();
    buildExclusively(false);
    table.open(path, options);
    index.open(tags);
  }
  if (index.isOpen() && selected >= 1 && selected <= index.tagCount()) index.setOrder(selected);
  table.goTop();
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
  if (got < nsx::kPageSize && readFully(fd, bufs[0].get(), nsx::kPageSize, at) != nsx::kPageSize)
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
