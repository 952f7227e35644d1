#include "Table.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

#include "BatchRead.h"
#include "DbfCipher.h"
#include "DbfHeader.h"
#include "FileIo.h"
#include "HeadMap.h"
#include "Lock.h"
#include "MemoFile.h"
#include "PackGuard.h"
#include "RedoLog.h"

namespace xbase {

namespace {

std::atomic<int> gDefaultTimeoutMs{60000};

std::mutex gRepairMutex;
RepairHandler gRepairHandler;

bool sameIgnoringCase(const char* a, const std::string& b) {
  size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Bytes of `s` that fit `width` without splitting a two-byte character.
size_t fitWidth(std::string_view s, size_t width) {
  size_t i = 0;
  while (i < s.size()) {
    size_t w = (isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    if (i + w > width) break;
    i += w;
  }
  return i;
}

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\0')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\0')) --e;
  return std::string(s.substr(b, e - b));
}

std::string memoPathFor(const std::string& dbf) {
  size_t slash = dbf.find_last_of('/');
  size_t dot = dbf.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dbf.size() - dot == 4) {
    bool lower = std::islower(static_cast<unsigned char>(dbf[dot + 1])) != 0;
    return dbf.substr(0, dot) + (lower ? ".smt" : ".SMT");
  }
  return dbf + ".SMT";
}

bool fileExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The memo file of another dBASE family beside `dbf` (".DBT", ".FPT"),
// found without regard to letter case; empty when there is none.
std::string foreignMemoFile(const std::string& dbf, const char* ext) {
  size_t slash = dbf.find_last_of('/');
  size_t dot = dbf.find_last_of('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? dbf.substr(0, dot) : dbf;
  std::string p = resolvePath(base + ext);
  return fileExists(p) ? p : std::string();
}

// Refuses a table whose memos another dBASE family keeps (dBASE III/IV
// .DBT, FoxPro .FPT): this engine reads the .SMT block layout only.
void refuseForeignMemo(const std::string& path, uint8_t version, bool hasMemo) {
  const char* kind = nullptr;
  const char* ext = nullptr;
  if (version == 0xF5 || version == 0x30 || version == 0x31 || version == 0x32 || version == 0xFB) {
    kind = "FoxPro";
    ext = ".FPT";
  } else if (version == 0x8B || version == 0x8E) {
    kind = "dBASE IV";
    ext = ".DBT";
  }
  if (!kind && hasMemo && !fileExists(resolvePath(memoPathFor(path)))) {
    if (!foreignMemoFile(path, ".DBT").empty()) {
      kind = "dBASE III";
      ext = ".DBT";
    } else if (!foreignMemoFile(path, ".FPT").empty()) {
      kind = "FoxPro";
      ext = ".FPT";
    }
  }
  if (kind)
    throw Error("Table " + path + ": memo format " + kind + " (" + ext +
                ") not supported; this engine reads memo files of the .SMT layout only");
}

// A new side file beside `path` ("<path>.cut-YYYYMMDD-HHMMSS", a number
// added when that exists) holding `bytes`, written through to disk.
std::string keepCutBytes(const std::string& path, const std::string& bytes) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  for (int n = 1; n < 1000; ++n) {
    std::string side = path + ".cut-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string());
    FileGuard fd(::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
      if (errno == EEXIST) continue;
      throw Error("Cannot keep the cut bytes of table " + path + " in " + side + ": " + std::strerror(errno));
    }
    UnlinkGuard unfinished(side);
    writeFully(fd.get(), bytes.data(), bytes.size(), 0, side);
    flushFile(fd.get(), side);
    unfinished.keep();
    return side;
  }
  throw Error("Cannot keep the cut bytes of table " + path + ": too many side files");
}

}  // namespace

void setRepairHandler(RepairHandler handler) {
  std::lock_guard<std::mutex> g(gRepairMutex);
  gRepairHandler = std::move(handler);
}

void reportRepair(const Repair& repair) {
  RepairHandler h;
  {
    std::lock_guard<std::mutex> g(gRepairMutex);
    h = gRepairHandler;
  }
  if (h) h(repair);
}

std::string resolvePath(const std::string& path) {
  if (path.empty()) return path;
  std::string cur = path[0] == '/' ? "/" : "";
  bool scanning = true;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string comp = path.substr(pos, next - pos);
    pos = next + 1;
    if (comp.empty()) {
      if (next == path.size()) break;
      continue;
    }
    std::string base = cur.empty() ? "." : cur;
    std::string joined = cur.empty() ? comp : (cur.back() == '/' ? cur + comp : cur + "/" + comp);
    if (scanning && comp != "." && comp != ".." && !fileExists(joined)) {
      std::string found;
      if (DIR* dir = ::opendir(base.c_str())) {
        while (dirent* e = ::readdir(dir)) {
          if (sameIgnoringCase(e->d_name, comp)) {
            found = e->d_name;
            break;
          }
        }
        ::closedir(dir);
      }
      if (!found.empty())
        joined = cur.empty() ? found : (cur.back() == '/' ? cur + found : cur + "/" + found);
      else
        scanning = false;
    }
    cur = joined;
    if (next == path.size()) break;
  }
  if (path.size() > 1 && path.back() == '/') cur += '/';
  return cur;
}

struct Table::Impl {
  Table* self = nullptr;
  int fd = -1;
  std::string path, memoPath;
  bool exclusive = false, readOnly = false;
  DbfLayout layout;
  unsigned char head[kDbfHeadSize] = {};
  uint32_t count = 0;    // records known to exist (header count, bounded by the file)
  uint32_t counter = 0;  // change counter
  MemoFile memo;
  std::unique_ptr<RecordCipher> cipher;

  uint32_t recno = 0;
  bool atEof = true, atBof = true;
  std::string rec, orig, blank, scratch, scratchWrite;
  bool isDirty = false;
  std::map<int, std::string> pendingMemo;

  std::set<uint32_t> locks;
  uint32_t autoLock = 0;
  bool appendLocked = false;
  int headerDepth = 0;

  CommitLevel level = CommitLevel::Full;
  int timeoutMs = 60000;
  ChangeListener* listener = nullptr;
  std::shared_ptr<RecordOrder> order;
  std::shared_ptr<RecordOrder> physical;
  std::function<bool(const RecordView&)> filter;
  std::shared_ptr<const Expression> condition;  // what `filter` was made from, if a condition
  uint32_t filterSerial = 0;
  bool showDeleted = false;

  // Read-ahead of stored (enciphered) bytes: records cacheFirst..+cacheN-1.
  std::string cache;
  uint32_t cacheFirst = 0, cacheN = 0;  // cacheN == 0: empty
  // An exclusive table writes an appended record with its first commit:
  // its number until then (0: none).
  uint32_t pendingAppend = 0;
  // A shared appendBlank whose number is not taken yet: recno is 0 and rec
  // the record being made; the commit takes the number (see appendBlank).
  bool deferred = false;
  std::vector<Repair> repairs;

  int recLen() const { return layout.recordLength; }
  uint64_t offsetOf(uint32_t r) const {
    return static_cast<uint64_t>(layout.headerLength) + static_cast<uint64_t>(r - 1) * recLen();
  }

  void ensureOpen() const {
    if (fd < 0) throw Error(kErrClosed);
  }
  void ensureWritable() const {
    ensureOpen();
    if (readOnly) throw Error("Table " + path + " is opened read-only");
  }

  uint64_t fileSize() const {
    struct stat st;
    if (fstat(fd, &st) != 0) throw Error("Cannot read table " + path + ": " + std::strerror(errno));
    return static_cast<uint64_t>(st.st_size);
  }
  uint32_t physicalCount() const { return physicalCount(fileSize()); }
  uint32_t physicalCount(uint64_t size) const {
    if (size <= static_cast<uint64_t>(layout.headerLength)) return 0;
    uint64_t n = (size - layout.headerLength) / static_cast<uint64_t>(recLen());
    return n > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<uint32_t>(n);
  }

  // Re-reads count and change counter from the file (shared tables): from
  // the mapped header page, with no system call while the count stays
  // within the records the file was last seen to hold. Under the header
  // lock nobody else changes them: what this object holds is current.
  void reloadHeader() {
    if (exclusive || headerKnown) return;
    unsigned char buf[kDbfHeadSize];
    const unsigned char* h = headMap.bytes();
    if (h) {
      std::memcpy(buf, h, kDbfHeadSize);
    } else if (readFully(fd, buf, kDbfHeadSize, 0) != static_cast<size_t>(kDbfHeadSize)) {
      throw Error("Damaged table " + path + ": the header is too short", ErrorKind::TableDamaged, path);
    }
    std::memcpy(head, buf, kDbfHeadSize);
    counter = le32(buf + kDbfChangeCounterAt);
    uint32_t hc = le32(buf + kDbfCountAt);
    // Whole records are never taken out of a file someone else has open
    // (zap and pack need it to themselves): a count up to the records
    // last seen needs no new look at the file's size.
    if (hc > knownPhys) knownPhys = physicalCount();
    uint32_t n = std::min(hc, knownPhys);
    // Records another process changed may sit in the read-ahead.
    if (n < count || n < cacheFirst + cacheN || counter != seenCounter) dropCache();
    seenCounter = counter;
    count = n;
  }
  uint32_t seenCounter = 0;
  uint32_t knownPhys = 0;     // complete records the file was last seen to hold
  bool headerKnown = false;   // the header lock is held and the header read
  HeadMap headMap;            // the header page, for shared tables
  uint32_t cacheRun = 0;      // read-ahead blocks read in a row in one direction
  uint32_t justRead = 0;      // record read alone by readRecord, not yet looked at again
  std::string scanBuf;        // pieces of scanRecords

  bool wroteAny = false;  // this object wrote to the table since it was opened
  void writeHeader() {
    wroteAny = true;
    stampHeader(head, count, counter);
    writeFully(fd, head, kDbfHeadSize, 0, "table " + path);
  }

  void report(const std::string& what, const std::string& keptIn = {}) {
    Repair r{path, path, "Table " + path + ": " + what, keptIn,
             keptIn.empty() ? RepairKind::CountMended : RepairKind::RecordCut};
    repairs.push_back(r);
    reportRepair(r);
  }

  // Brings the header's record count in line with the records in the file
  // (by an exclusive open, and by an append under the header lock): complete
  // records past the count are kept, a record cut short is moved into a side
  // file, and every such repair is reported. `headerCount` is the count the
  // header holds.
  void mend(uint32_t headerCount) {
    // The common case in one small read: the file ends right after the
    // records the header counts (with or without the end-of-file mark);
    // anything else is looked at in full below.
    // No look at the file's size: asking for it makes the kernel stamp the
    // next write with a fine-grained time, so every flush of the table or
    // its log would write the inode too.
    {
      const uint64_t end = offsetOf(headerCount + 1);
      char probe[3];
      ssize_t got;
      do {
        got = ::pread(fd, probe, sizeof probe, static_cast<off_t>(end - 1));
      } while (got < 0 && errno == EINTR);
      // The last byte of the last record, then the end-of-file mark or
      // nothing (a short read is the answer).
      if (got == 1 || (got == 2 && probe[1] == '\x1A')) return;
    }
    const uint64_t size = fileSize();
    const uint32_t phys = physicalCount(size);
    const uint64_t whole = offsetOf(phys + 1);
    if (headerCount == phys && size <= whole + 1) return;
    std::string cut;
    if (size > whole + 1) {
      cut.resize(static_cast<size_t>(size - whole));
      cut.resize(readFully(fd, cut.data(), cut.size(), whole));
    }
    bool changed = false;
    if (headerCount < phys) {
      report("the header counted " + std::to_string(headerCount) + " records but the file holds " +
             std::to_string(phys) + " complete records; all of them are kept");
      changed = true;
    } else if (headerCount > phys && cut.empty()) {
      report("the header counted " + std::to_string(headerCount) + " records but the file holds " +
             std::to_string(phys) + "; the count was set to " + std::to_string(phys));
    }
    if (!cut.empty()) {
      std::string side = keepCutBytes(path, cut);
      report("record " + std::to_string(phys + 1) + " was cut short (" + std::to_string(cut.size()) +
                 " bytes); the table keeps " + std::to_string(phys) + " records and the cut bytes were moved to " +
                 side,
             side);
      if (::ftruncate(fd, static_cast<off_t>(whole)) != 0)
        throw Error("Cannot mend table " + path + ": " + std::strerror(errno));
      char eofMark = '\x1A';
      writeFully(fd, &eofMark, 1, whole, "table " + path);
    }
    dropCache();
    count = phys;
    knownPhys = phys;
    // Lowering a count that ran ahead of the records, or cutting a record
    // nobody could read, shows nothing new; kept records are a change.
    if (changed) counter += 1;
    seenCounter = counter;
    writeHeader();
    flushFile(fd, path);
  }

  // A commit that threw: the listener that was told of it hears that it
  // failed, and the change counters go back when none of its bytes were
  // written.
  void changeFailed(bool told, bool written, uint32_t oldCounter, uint32_t oldQuiet) {
    if (told) {
      try {
        listener->changeFailed();
      } catch (...) {
      }
    }
    if (!written) {
      counter = oldCounter;
      put32(head + kDbfQuietChangesAt, oldQuiet);
    }
  }

  // Under the header lock: the number of a new record of a shared table
  // (after the records the file holds, whatever the header says), locked
  // for this object and made current; the count includes it.
  uint32_t takeNumber() {
    mend(le32(head + kDbfCountAt));
    const uint32_t n = count + 1;
    if (n == 0) throw Error("Table " + path + " is full");
    lock::waitLock(fd, lock::recordOffset(n), true, timeoutMs, "record " + std::to_string(n) + " of " + path, path);
    locks.insert(n);
    autoLock = n;
    recno = n;
    count = n;
    return n;
  }
  // A shared append whose bracket threw before it wrote a byte: the count
  // goes back, the number takeNumber() gave (0: none) and its lock go, and
  // the append is still to be made.
  void appendNotMade(uint32_t oldCount, uint32_t n) {
    count = oldCount;
    deferred = true;
    if (!n || autoLock != n) return;
    lock::unlock(fd, lock::recordOffset(n));
    locks.erase(n);
    autoLock = 0;
    recno = 0;
  }

  void dropCache() {
    cacheFirst = cacheN = 0;
    justRead = 0;
    ahead.recs.clear();
  }

  void syncIfFull(bool memoChanged) {
    if (level != CommitLevel::Full) return;
    if (memoChanged && memo.isOpen()) memo.sync();
    if (::fdatasync(fd) != 0) throw Error("Cannot write table " + path + ": " + std::strerror(errno));
  }

  // Stored bytes of record r, in the read-ahead (valid until the next
  // read); nullptr when r does not exist.
  const char* peekStored(uint32_t r) {
    if (r == 0) return nullptr;
    if (r > count) {
      reloadHeader();
      if (r > count) return nullptr;
    }
    const size_t len = static_cast<size_t>(recLen());
    if (pendingAppend && r == pendingAppend) {
      scratch = blank;
      if (cipher) cipher->encrypt(r, scratch.data() + 1, scratch.size() - 1);
      return scratch.data();
    }
    if (!(r >= cacheFirst && r < cacheFirst + cacheN)) {
      if (const char* held = fromAhead(r)) return held;
      uint32_t lastOnDisk = pendingAppend ? pendingAppend - 1 : count;
      if (r > lastOnDisk) return nullptr;
      // Read ahead only when walking record by record (physical order),
      // forwards or backwards; an index order jumps about and reads single
      // records. Blocks grow from 64 KB to 512 KB as a walk goes on.
      const bool forward = cacheN > 0 && r == cacheFirst + cacheN;
      const bool backward = cacheN > 0 && r + 1 == cacheFirst;
      cacheRun = (forward || backward) ? std::min<uint32_t>(cacheRun + 1, 3) : 0;
      const uint32_t block = std::max<uint32_t>(1, static_cast<uint32_t>((65536u << cacheRun) / len));
      uint32_t first = r, want = 1;
      if (forward) {
        want = std::min<uint32_t>(block, lastOnDisk - r + 1);
      } else if (backward) {
        want = std::min<uint32_t>(block, r);
        first = r - want + 1;
      }
      cache.resize(static_cast<size_t>(want) * len);
      size_t got = readFully(fd, cache.data(), cache.size(), offsetOf(first));
      uint32_t whole = static_cast<uint32_t>(got / len);
      if (whole == 0 || first + whole <= r) {
        dropCache();
        return nullptr;
      }
      cacheFirst = first;
      cacheN = whole;
    }
    return cache.data() + static_cast<size_t>(r - cacheFirst) * len;
  }

  bool readStored(uint32_t r, std::string& out) {
    const char* p = peekStored(r);
    if (!p) return false;
    out.assign(p, static_cast<size_t>(recLen()));
    return true;
  }

  bool readPlain(uint32_t r, std::string& out) {
    if (!readStored(r, out)) return false;
    if (cipher) cipher->decrypt(r, out.data() + 1, out.size() - 1);
    return true;
  }

  // Plain bytes of record r without a copy where the table is not
  // enciphered (valid until the next read); nullptr when r does not exist.
  const char* peekPlain(uint32_t r) {
    if (pendingAppend && r == pendingAppend) return blank.data();
    const char* p = peekStored(r);
    if (!p || !cipher) return p;
    if (p != scratch.data()) scratch.assign(p, static_cast<size_t>(recLen()));
    cipher->decrypt(r, scratch.data() + 1, scratch.size() - 1);
    return scratch.data();
  }

  // Writes record r; `last` adds the end-of-file mark after it (one write).
  void writePlain(uint32_t r, const std::string& plain, bool last = false) {
    wroteAny = true;
    const size_t len = static_cast<size_t>(recLen());
    scratchWrite = plain;
    if (cipher) cipher->encrypt(r, scratchWrite.data() + 1, scratchWrite.size() - 1);
    if (last) scratchWrite.push_back('\x1A');
    writeFully(fd, scratchWrite.data(), scratchWrite.size(), offsetOf(r), "table " + path);
    if (r > knownPhys) knownPhys = r;
    if (r >= cacheFirst && r < cacheFirst + cacheN)
      std::memcpy(cache.data() + static_cast<size_t>(r - cacheFirst) * len, scratchWrite.data(), len);
  }

  RecordView viewOf(const std::string& bytes, uint32_t r) const {
    RecordView v;
    v.fields = &layout.fields;
    v.data = bytes.data();
    v.recno = r;
    return v;
  }

  bool visibleAt(const char* bytes, uint32_t r) const {
    if (!showDeleted && bytes[0] == '*') return false;
    if (filter) {
      RecordView v;
      v.fields = &layout.fields;
      v.data = bytes;
      v.recno = r;
      if (!filter(v)) return false;
    }
    return true;
  }

  // Before the first edit of a clean record: what it was, for the index
  // and the memo pointers (only edits need it, so a walk copies nothing).
  void beginEdit() {
    if (!isDirty) orig = rec;
  }

  void setEof() {
    recno = count + 1;
    rec = blank;
    orig = blank;
    atEof = true;
    isDirty = false;
    pendingMemo.clear();
  }

  // A walk in an index order under a filter that passes few records would
  // read one record for every key. Once a walk has passed over kSetAfter
  // records, the table is read through once in large pieces instead and
  // every record the filter turns away is marked, so the rest of the walk
  // reads only the records it shows. A new walk, a change of the filter or
  // the deleted-record rule, and any change of the table (its change
  // counter) drop the marks.
  static constexpr uint32_t kSetAfter = 1000;
  struct HiddenSet {
    bool built = false;
    uint32_t counter = 0, count = 0;
    std::vector<uint8_t> hidden;  // per record number; kept allocated for the next walk
  } vis;
  uint32_t passedOver = 0;  // records the current walk passed over

  void dropSet() { vis.built = false; }
  void newWalk() {
    passedOver = 0;
    aheadRun = 0;
    dropSet();
  }

  void buildSet() {
    dropSet();
    reloadHeader();
    const uint32_t c = counter, n = count;
    vis.hidden.assign(static_cast<size_t>(n) + 1, 0);
    self->scanRecords(1, n, [&](const RecordView& r) {
      vis.hidden[r.recno] = !visibleAt(r.data, r.recno);
      return true;
    });
    reloadHeader();
    if (counter != c) return;  // changed while it was read
    vis.counter = c;
    vis.count = n;
    vis.built = true;
  }

  // Reading ahead in an index order: the records of the next keys, taken
  // from the order in a batch, are read in ascending record order (records
  // next to each other in one piece, the pieces in few system calls) and
  // handed out as the walk comes to them. The walk itself still takes every
  // step through the order and judges every record, so this changes only
  // where the bytes come from. The first record of a walk is read alone (a
  // seek or a goBottom often wants only that one); batches grow from 8 to
  // 64 records while the walk goes on. The batch is held while the change
  // counter stays (a commit of this object moves it, another process's is
  // seen at the next batch, as with the read-ahead in record order) and is
  // dropped with the read-ahead.
  static constexpr uint32_t kAheadMax = 64;
  struct Ahead {
    std::vector<uint32_t> recs;  // ascending
    std::string bytes;           // stored bytes, recs.size() records
    uint32_t counter = 0;
  } ahead;
  uint32_t aheadRun = 0;  // steps of the current walk that needed a read
  bool aheadForward = true;
  std::vector<uint32_t> aheadIds;
  std::vector<ReadPiece> aheadPieces;

  const char* fromAhead(uint32_t r) const {
    if (ahead.recs.empty() || ahead.counter != counter) return nullptr;
    auto it = std::lower_bound(ahead.recs.begin(), ahead.recs.end(), r);
    if (it == ahead.recs.end() || *it != r) return nullptr;
    return ahead.bytes.data() + static_cast<size_t>(it - ahead.recs.begin()) * static_cast<size_t>(recLen());
  }

  bool hiddenByMarks(uint32_t r) const {
    return vis.built && vis.counter == counter && r <= vis.count && vis.hidden[r];
  }

  void prefetch(RecordOrder* o, uint32_t r, bool forward) {
    if ((r >= cacheFirst && r < cacheFirst + cacheN) || fromAhead(r)) return;
    if (forward != aheadForward) {
      aheadForward = forward;
      aheadRun = std::min<uint32_t>(aheadRun, 1);
    }
    if (aheadRun++ == 0) return;
    const uint32_t want = std::min<uint32_t>(kAheadMax, 4u << std::min<uint32_t>(aheadRun, 5));
    reloadHeader();
    aheadIds.resize(want);
    aheadIds[0] = r;
    size_t n = 1;
    const uint32_t keepJustRead = justRead;
    try {
      n += o->upcoming(r, forward, aheadIds.data() + 1, want - 1);
    } catch (const Error&) {
      // Only a hint: the step itself meets (and reports) what went wrong.
    }
    justRead = keepJustRead;
    const uint32_t lastOnDisk = pendingAppend ? pendingAppend - 1 : count;
    aheadIds.resize(n);
    std::erase_if(aheadIds, [&](uint32_t id) { return id == 0 || id > lastOnDisk || hiddenByMarks(id); });
    std::sort(aheadIds.begin(), aheadIds.end());
    aheadIds.erase(std::unique(aheadIds.begin(), aheadIds.end()), aheadIds.end());
    if (aheadIds.size() < 2) return;
    const size_t len = static_cast<size_t>(recLen());
    ahead.recs.clear();
    ahead.bytes.resize(aheadIds.size() * len);
    aheadPieces.clear();
    for (size_t i = 0; i < aheadIds.size();) {
      size_t j = i + 1;
      while (j < aheadIds.size() && aheadIds[j] == aheadIds[j - 1] + 1) ++j;
      ReadPiece piece;
      piece.at = offsetOf(aheadIds[i]);
      piece.into = ahead.bytes.data() + i * len;
      piece.len = static_cast<uint32_t>((j - i) * len);
      aheadPieces.push_back(piece);
      i = j;
    }
    readPieces(fd, aheadPieces.data(), aheadPieces.size());
    // Only records read whole are held; the rest is read alone if wanted.
    size_t at = 0, keep = 0;
    for (const ReadPiece& piece : aheadPieces) {
      const size_t records = piece.len / len, whole = piece.got / len;
      for (size_t k = 0; k < records; ++k, ++at) {
        if (k >= whole) continue;
        if (keep != at) {
          aheadIds[keep] = aheadIds[at];
          std::memmove(ahead.bytes.data() + keep * len, ahead.bytes.data() + at * len, len);
        }
        ++keep;
      }
    }
    aheadIds.resize(keep);
    ahead.recs.swap(aheadIds);
    ahead.counter = counter;
  }

  // A new walk keeps what was read ahead while the change counter says
  // nothing changed: an exclusive table changes only through this object,
  // and a shared one on a disk of this machine shows every commit's
  // counter in its mapped header before the record is written. On a
  // network share the read-ahead is dropped: a read there is what sees
  // another PC's writes.
  void freshWalk() {
    if (exclusive || headMap.bytes())
      reloadHeader();
    else
      dropCache();
  }

  void land(uint32_t r) {
    recno = r;
    atEof = false;
    isDirty = false;
    pendingMemo.clear();
  }

  // Walks from r in one direction until a visible record; false when none.
  // The record is copied once, into the current record, and only when it
  // is visible (the filter looks at the read-ahead's bytes in place).
  bool walk(uint32_t r, bool forward) {
    RecordOrder* o = order ? order.get() : physical.get();
    justRead = 0;
    const size_t len = static_cast<size_t>(recLen());
    while (r != 0) {
      if (vis.built) {
        reloadHeader();
        if (counter != vis.counter) {
          dropSet();
        } else if (r <= vis.count && vis.hidden[r]) {
          r = forward ? o->next(r) : o->prev(r);
          continue;
        }
      }
      if (order) prefetch(o, r, forward);
      const char* p = peekPlain(r);
      if (p && visibleAt(p, r)) {
        if (p == scratch.data())
          rec.swap(scratch);
        else
          rec.assign(p, len);
        land(r);
        return true;
      }
      if (order && filter && !vis.built && ++passedOver == kSetAfter) buildSet();
      r = forward ? o->next(r) : o->prev(r);
    }
    dropSet();
    return false;
  }

  RecordOrder* ord() { return order ? order.get() : physical.get(); }

  // Writes pending edits before the table moves off the record.
  void settle() {
    if (isDirty) self->commit();
  }

  void requireLocked() const {
    if (deferred) return;  // locked by the commit that takes its number
    if (atEof || recno == 0) throw Error("No current record in " + path);
    if (!exclusive && !locks.count(recno))
      throw Error("Record " + std::to_string(recno) + " of " + path + " is not locked");
  }

  const Field& field(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= layout.fields.size())
      throw Error("Field number " + std::to_string(i) + " does not exist in " + path);
    return layout.fields[static_cast<size_t>(i)];
  }
  int fieldByName(std::string_view name) const {
    int i = viewOf(rec, recno).find(name);
    if (i < 0) throw Error("Field " + std::string(name) + " does not exist in " + path);
    return i;
  }

  // ---- the redo log of full-level shared changes (RedoLog.h) ----
  RedoLog log;
  LogEntry entry;
  std::string logIndex;  // how the entry names the listener's file

  bool logLive() const { return dbfLogLive(head); }
  uint32_t logGeneration() const { return dbfLogGeneration(head); }
  // Where the next entry goes (DESIGN.md, "The table header").
  uint32_t logEnd() const { return dbfLogEnd(head); }
  void setLogMark(uint32_t gen, uint32_t end) { setDbfLogMark(head, gen, end); }
  uint32_t quietChanges() const { return le32(head + kDbfQuietChangesAt); }

  // Whether this change goes through the log: a shared table written at
  // the full level, without a listener or with one that can hand over its
  // writes. (The log's place on the disk is used again after each
  // checkpoint, so its flush carries no change of the file's size, which a
  // growing table's own flush does.)
  bool usesLog() {
    if (exclusive || readOnly || level != CommitLevel::Full) return false;
    logIndex.clear();
    if (!listener) return true;
    std::string file;
    if (!listener->logsWrites(file)) return false;
    logIndex = log.nameFor(file);
    return true;
  }

  // Before the first entry after a checkpoint: table and index reach the
  // disk, then the header says that the log may hold entries (so no write
  // of those files that the log does not know of can be lost under an
  // entry). A log past its size is emptied first.
  void prepareLog() {
    if (!logLive()) {
      setDbfLogLive(head, true);
      setLogMark(log.generation(), RedoLog::kFirst);
      writeHeader();
      log.syncFiles(fd, logIndex);
    } else if (logEnd() > redoLogLimit()) {
      // The header names the new generation on the disk before any entry
      // of it is written over the old ones: a replay after a power loss
      // goes by the header's generation.
      setLogMark(log.checkpoint(fd, logGeneration()), RedoLog::kFirst);
      writeHeader();
      flushFile(fd, path);
    }
  }

  // Before a write that does not go through the log: what the log holds
  // is flushed into the files and the log emptied.
  void emptyLog(bool shrink = false) {
    if (!logLive()) return;
    log.checkpoint(fd, logGeneration(), shrink);
    setDbfLogLive(head, false);
    writeHeader();
  }

  // The header and record r go through the log with the listener's bytes
  // (flushed once when `sync`; a memo that changed is flushed before).
  void writeLogged(uint32_t r, const std::string& plain, bool last, bool sync, bool memoChanged) {
    entry.clear(logIndex);
    const size_t len = static_cast<size_t>(recLen());
    scratchWrite = plain;
    if (cipher) cipher->encrypt(r, scratchWrite.data() + 1, scratchWrite.size() - 1);
    if (last) scratchWrite.push_back('\x1A');
    entry.add(LogEntry::kTable, offsetOf(r), scratchWrite.data(), scratchWrite.size());
    if (listener) listener->collectWrites(entry);
    // The header last, saying where the next entry goes: it moves past
    // this entry only once the rest of it is written.
    const uint32_t at = logEnd();
    setLogMark(logGeneration(), at + static_cast<uint32_t>(entry.size() + LogEntry::kPieceHead + kDbfHeadSize));
    stampHeader(head, count, counter);
    entry.add(LogEntry::kTable, 0, reinterpret_cast<const char*>(head), kDbfHeadSize);
    if (sync && memoChanged && memo.isOpen()) memo.sync();
    log.write(entry, fd, logGeneration(), at, sync);
    if (r > knownPhys) knownPhys = r;
    if (r >= cacheFirst && r < cacheFirst + cacheN)
      std::memcpy(cache.data() + static_cast<size_t>(r - cacheFirst) * len, scratchWrite.data(), len);
  }

  // A writable open that finds the log possibly holding entries while no
  // other writer has the table open (after a crash or a power loss, or
  // when the last writer was killed): every entry is applied again, then
  // the log is emptied. The caller holds the open gate and has checked the
  // header. True when the files were written.
  bool recoverLogAtOpen(bool alone) {
    unsigned char h[kDbfHeadSize];
    if (readFully(fd, h, kDbfHeadSize, 0) != static_cast<size_t>(kDbfHeadSize) || !dbfLogLive(h) || !alone) return false;
    const uint32_t gen = dbfLogGeneration(h);
    log.forget();
    log.replay(fd, gen, RedoLog::kFirst);
    log.checkpoint(fd, gen, true);
    if (readFully(fd, h, kDbfHeadSize, 0) != static_cast<size_t>(kDbfHeadSize)) return true;
    setDbfLogLive(h, false);
    writeFully(fd, h + kDbfLogStateAt, 1, kDbfLogStateAt, "table " + path);
    return true;
  }

  void closeFiles() {
    wroteAny = false;
    log.close();
    memo.close();
    if (fd >= 0) ::close(fd);  // releases every OFD lock of this table
    fd = -1;
    cipher.reset();
    locks.clear();
    autoLock = 0;
    appendLocked = false;
    headerDepth = 0;
    headerKnown = false;
    headMap.unmap();
    knownPhys = 0;
    cacheRun = 0;
    pendingAppend = 0;
    deferred = false;
    dropCache();
    newWalk();
    recno = 0;
    atEof = atBof = true;
    isDirty = false;
    pendingMemo.clear();
  }
};

namespace {
class PhysicalOrder : public RecordOrder {
 public:
  explicit PhysicalOrder(Table::Impl* d) : d_(d) {}
  uint32_t first() override {
    d_->reloadHeader();
    return d_->count > 0 ? 1 : 0;
  }
  uint32_t last() override {
    d_->reloadHeader();
    return d_->count;
  }
  uint32_t next(uint32_t r) override {
    if (r < d_->count) return r + 1;
    d_->reloadHeader();
    return r < d_->count ? r + 1 : 0;
  }
  uint32_t prev(uint32_t r) override {
    if (r <= 1) return 0;
    return std::min(r - 1, d_->count);
  }

 private:
  Table::Impl* d_;
};
}  // namespace

Table::Table() : d(std::make_unique<Impl>()) {
  d->self = this;
  d->physical = std::make_shared<PhysicalOrder>(d.get());
}

Table::~Table() {
  try {
    close();
  } catch (...) {
    d->closeFiles();
  }
}

void Table::setDefaultLockTimeoutMs(int ms) { gDefaultTimeoutMs = ms; }

void Table::create(const std::string& path0, const std::vector<Field>& fields, const CreateOptions& options) {
  const std::string path = resolvePath(path0);
  if (fileExists(path)) throw Error("Table " + path + " already exists");
  DbfLayout L;
  L.fields = checkFields(fields, path);
  L.recordLength = 1;
  for (const Field& f : L.fields) {
    L.recordLength += f.width;
    if (f.type == 'M') L.hasMemo = true;
  }
  L.version = L.hasMemo ? kVersionMemo : kVersionPlain;
  if (!options.password.empty()) {
    if (L.hasMemo) throw Error("Table " + path + ": an enciphered table cannot have memo fields");
    if (L.recordLength - 1 < RecordCipher::kMinRecordData)
      throw Error("Table " + path + ": an enciphered table needs records of at least 16 bytes");
    L.enciphered = true;
    L.salt = RecordCipher::randomSalt();
    L.iterations = kCipherIterations;
    RecordCipher c(options.password, L.salt, L.iterations);
    L.check = c.check();
  }
  std::string bytes = buildDbfHeader(L);
  bytes.push_back('\x1A');

  size_t slash = path.find_last_of('/');
  auto writeTemp = [&](const std::string& content, const std::string& finalName) {
    std::string tmpl = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".xbtmpXXXXXX";
    FileGuard fd(::mkstemp(tmpl.data()));
    if (fd.get() < 0) throw Error("Cannot create table " + finalName + ": " + std::strerror(errno));
    UnlinkGuard gone(tmpl);
    ::fchmod(fd.get(), 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
    writeFully(fd.get(), content.data(), content.size(), 0, "table " + finalName);
    try {
      flushFile(fd.get(), tmpl);
    } catch (const Error& e) {
      throw Error("Cannot create table " + finalName + ": " + e.what());
    }
    gone.keep();
    return tmpl;
  };

  std::string memoPath;
  FileGuard memoHold;  // kept until the table exists
  if (L.hasMemo) {
    memoPath = resolvePath(memoPathFor(path));
    const std::string tmp = writeTemp(std::string(), memoPath);
    UnlinkGuard tmpGone(tmp);
    try {
      MemoFile::create(tmp, options.memoBlockSize);
    } catch (const Error& e) {
      throw Error("Cannot create memo file " + memoPath + ": " + e.what());
    }
    // Never replace the memo file of a table another PC is creating or has
    // just created; a memo file without its table is a leftover and is
    // replaced. A creator keeps its memo file locked until its table
    // exists, so one that finds a memo file waits for that lock and then
    // looks for the table, and replaces the file only while it holds it.
    memoHold.reset(::open(tmp.c_str(), O_RDWR | O_CLOEXEC));
    if (memoHold.get() >= 0) lock::tryLock(memoHold.get(), lock::kCreating, true, tmp);
    int rc = ::link(tmp.c_str(), memoPath.c_str());
    int err = errno;
    if (rc != 0 && err == EEXIST) {
      FileGuard other(::open(memoPath.c_str(), O_RDWR | O_CLOEXEC));
      if (other.get() >= 0)
        lock::waitLock(other.get(), lock::kCreating, true, gDefaultTimeoutMs, "memo file " + memoPath, memoPath);
      if (fileExists(resolvePath(path))) throw Error("Table " + path + " already exists");
      rc = ::rename(tmp.c_str(), memoPath.c_str());
      err = errno;
    }
    if (rc != 0) throw Error("Cannot create memo file " + memoPath + ": " + std::strerror(err));
  }
  std::string tmp = writeTemp(bytes, path);
  int rc = ::link(tmp.c_str(), path.c_str());
  int err = errno;
  ::unlink(tmp.c_str());
  if (rc != 0) {
    if (err == EEXIST) throw Error("Table " + path + " already exists");
    throw Error("Cannot create table " + path + ": " + std::strerror(err));
  }
  // The new names reach the disk with the directory.
  syncFolderOf(path, "table " + path);
}

bool Table::createIfMissing(const std::string& path, const std::vector<Field>& fields,
                            const CreateOptions& options) {
  if (fileExists(resolvePath(path))) return false;
  try {
    create(path, fields, options);
  } catch (const Error&) {
    if (fileExists(resolvePath(path))) return false;  // another PC was first
    throw;
  }
  return true;
}

void Table::open(const std::string& path0, const OpenOptions& options) {
  if (isOpen()) close();
  const std::string path = resolvePath(path0);
  // A pack cut short by a crash is undone before anything is read.
  if (fileExists(packguard::sideFile(path))) packguard::recover(path);
  int fd = openNoAtime(path.c_str(), (options.readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) throw Error("Cannot open table " + path + ": " + std::strerror(errno));
  d->fd = fd;
  d->path = path;
  d->exclusive = options.exclusive;
  d->readOnly = options.readOnly;
  d->timeoutMs = gDefaultTimeoutMs;
  d->level = CommitLevel::Full;
  d->count = 0;
  lock::Held gate;
  try {
    // Writable opens pass one at a time while they look for a log to replay.
    if (!options.readOnly) {
      lock::waitLock(fd, lock::kOpenGate, true, d->timeoutMs, "table " + path, path);
      gate.hold(fd, lock::kOpenGate);
    }
    if (options.exclusive) {
      if (!lock::tryLock(fd, lock::kUsage, true, path))
        throw Error("Table " + path + " is in use and cannot be opened exclusively", ErrorKind::InUse, path);
    } else if (!lock::tryLock(fd, lock::kUsage, false, path)) {
      throw Error("Table " + path + " is opened exclusively by another user", ErrorKind::InUse, path);
    }
    // The header is read and checked before anything is written: a table
    // found damaged is only read (nothing of it changes until a repair
    // that reports itself).
    auto readLayout = [&] {
      uint64_t size = d->fileSize();
      std::string head(kDbfHeadSize, '\0');
      size_t got = readFully(fd, head.data(), kDbfHeadSize, 0);
      head.resize(got);
      if (got == static_cast<size_t>(kDbfHeadSize)) {
        size_t hlen = le16(reinterpret_cast<const unsigned char*>(head.data()) + kDbfHeaderLengthAt);
        if (hlen > kDbfHeadSize && hlen <= size) {
          head.resize(hlen);
          head.resize(kDbfHeadSize + readFully(fd, head.data() + kDbfHeadSize, hlen - kDbfHeadSize, kDbfHeadSize));
        }
      }
      if (!head.empty()) refuseForeignMemo(path, static_cast<uint8_t>(head[kDbfVersionAt]), false);
      d->layout = parseDbfHeader(head, size, path);
      std::memcpy(d->head, head.data(), kDbfHeadSize);
    };
    readLayout();
    if (!options.readOnly) {
      d->log.attach(path);
      bool alone = options.exclusive;
      if (!options.exclusive) {
        lock::tryLock(fd, lock::kWriters, false, path);
        alone = !lock::heldByOthers(fd, lock::kWriters, true, path);
      }
      if (d->recoverLogAtOpen(alone)) readLayout();
      lock::unlock(fd, lock::kOpenGate);
      gate.keep();
    }
    refuseForeignMemo(path, d->layout.version, d->layout.hasMemo);
    d->counter = d->layout.changeCounter;
    d->blank.assign(static_cast<size_t>(d->layout.recordLength), ' ');
    if (d->layout.hasMemo) {
      d->memoPath = resolvePath(memoPathFor(path));
      d->memo.open(d->memoPath, options.readOnly);
    } else {
      d->memoPath.clear();
    }
    if (d->layout.enciphered) {
      if (options.password.empty()) throw Error("Table " + path + " needs its password");
      auto c = std::make_unique<RecordCipher>(options.password, d->layout.salt, d->layout.iterations);
      if (c->check() != d->layout.check) throw Error("Invalid password for table " + path);
      d->cipher = std::move(c);
    }
    uint32_t phys = d->physicalCount();
    d->knownPhys = phys;
    d->count = std::min(d->layout.recCount, phys);
    if (!options.exclusive) d->headMap.map(fd, kDbfHeadSize);
    d->seenCounter = d->counter;
    d->repairs.clear();
    if (options.exclusive && !options.readOnly) d->mend(d->layout.recCount);
  } catch (...) {
    gate.keep();
    d->closeFiles();  // closing the file lets every lock of it go
    throw;
  }
  d->atEof = d->atBof = false;
  goTop();
}

void Table::close() {
  if (d->fd < 0) return;
  std::exception_ptr failure;
  try {
    if (d->isDirty && (d->exclusive || d->deferred || d->locks.count(d->recno))) commit();
    // Only a table this object wrote has anything to flush (a read-only
    // look costs no device flush).
    if (d->level == CommitLevel::Full && d->wroteAny) flushFile(d->fd, d->path);
    // The last writer empties the log.
    if (!d->exclusive && !d->readOnly) {
      d->reloadHeader();
      if (d->logLive() && !lock::heldByOthers(d->fd, lock::kWriters, true, d->path)) {
        HeaderLock header(*this);
        if (!lock::heldByOthers(d->fd, lock::kWriters, true, d->path)) d->emptyLog(true);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (d->listener) {
    try {
      d->listener->tableClosing();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  d->closeFiles();
  if (failure) std::rethrow_exception(failure);
}

bool Table::isOpen() const { return d->fd >= 0; }
bool Table::isExclusive() const { return d->exclusive; }
bool Table::isReadOnly() const { return d->readOnly; }
bool Table::isEnciphered() const { return d->cipher != nullptr; }
const std::string& Table::path() const { return d->path; }
const std::string& Table::memoPath() const { return d->memoPath; }

const std::vector<Field>& Table::fields() const { return d->layout.fields; }
int Table::fieldIndex(std::string_view name) const { return d->viewOf(d->rec, 0).find(name); }
int Table::recordLength() const { return d->layout.recordLength; }
int Table::headerLength() const { return d->layout.headerLength; }

uint32_t Table::recCount() {
  d->ensureOpen();
  if (d->deferred) appendShared();
  d->reloadHeader();
  return d->count;
}

uint32_t Table::changeCounter() {
  d->ensureOpen();
  d->reloadHeader();
  return d->counter;
}

uint32_t Table::keyCounter() {
  d->ensureOpen();
  d->reloadHeader();
  return d->counter - d->quietChanges();
}

uint32_t Table::recNo() const {
  // Asked for the number of a new record: it is taken now.
  if (d->deferred) d->self->appendShared();
  return d->recno;
}
bool Table::eof() const { return d->atEof; }
bool Table::bof() const { return d->atBof; }

void Table::goTop() {
  d->ensureOpen();
  d->settle();
  d->newWalk();
  d->freshWalk();
  d->atBof = false;
  if (!d->walk(d->ord()->first(), true)) {
    d->setEof();
    d->atBof = true;
  }
}

void Table::goBottom() {
  d->ensureOpen();
  d->settle();
  d->newWalk();
  d->freshWalk();
  d->atBof = false;
  if (!d->walk(d->ord()->last(), false)) {
    d->setEof();
    d->atBof = true;
  }
}

void Table::skip(long n) {
  d->ensureOpen();
  d->settle();
  if (n == 0) {
    refresh();
    return;
  }
  if (n > 0) {
    d->atBof = false;
    for (long i = 0; i < n && !d->atEof; ++i) {
      if (!d->walk(d->ord()->next(d->recno), true)) d->setEof();
    }
    return;
  }
  for (long i = 0; i < -n; ++i) {
    if (d->atEof) {
      d->atBof = false;
      if (!d->walk(d->ord()->last(), false)) {
        d->setEof();
        d->atBof = true;
        return;
      }
      continue;
    }
    if (!d->walk(d->ord()->prev(d->recno), false)) {
      d->atBof = true;
      // Stay on the first visible record, as dBASE does.
      d->readPlain(d->recno, d->rec);
      return;
    }
    d->atBof = false;
  }
}

void Table::goTo(uint32_t r) {
  d->ensureOpen();
  d->settle();
  // A record readRecord() has just read (a seek looks at it before it
  // lands there) is not read a second time, unless the table changed since.
  const bool justRead = r != 0 && d->justRead == r && r >= d->cacheFirst && r < d->cacheFirst + d->cacheN;
  d->newWalk();
  d->justRead = 0;
  if (!justRead) d->dropCache();
  d->reloadHeader();
  d->atBof = false;
  if (r == 0 || !d->readPlain(r, d->rec)) {
    d->setEof();
    return;
  }
  d->recno = r;
  d->atEof = false;
  d->isDirty = false;
  d->pendingMemo.clear();
}

void Table::refresh() {
  d->ensureOpen();
  if (d->deferred || (d->pendingAppend && d->recno == d->pendingAppend && !d->atEof)) {
    // The appended record exists: it is written blank.
    d->rec = d->blank;
    d->pendingMemo.clear();
    commit();
    return;
  }
  d->dropCache();
  d->isDirty = false;
  d->pendingMemo.clear();
  if (d->atEof) {
    d->reloadHeader();
    d->setEof();
    return;
  }
  if (!d->readPlain(d->recno, d->rec)) d->setEof();
}

void Table::setOrder(std::shared_ptr<RecordOrder> order) {
  d->order = std::move(order);
  d->newWalk();
}
RecordOrder* Table::order() const { return d->order ? d->order.get() : d->physical.get(); }
void Table::setFilter(std::function<bool(const RecordView&)> visible) {
  setFilter(std::move(visible), nullptr);
}
void Table::setFilter(std::function<bool(const RecordView&)> visible, std::shared_ptr<const Expression> condition) {
  d->filter = std::move(visible);
  d->condition = d->filter ? std::move(condition) : nullptr;
  ++d->filterSerial;
  d->newWalk();
}
const Expression* Table::filterCondition() const { return d->condition.get(); }
uint32_t Table::filterSerial() const { return d->filterSerial; }
bool Table::hasFilter() const { return static_cast<bool>(d->filter); }
const std::function<bool(const RecordView&)>& Table::filter() const { return d->filter; }
void Table::setShowDeleted(bool show) {
  d->showDeleted = show;
  d->newWalk();
}
bool Table::showDeleted() const { return d->showDeleted; }
bool Table::isVisible(const RecordView& r) const {
  if (!d->showDeleted && r.deleted()) return false;
  return !d->filter || d->filter(r);
}

RecordView Table::current() const {
  if (d->deferred) d->self->appendShared();
  const std::string& bytes = d->atEof ? d->blank : d->rec;
  return d->viewOf(bytes, d->atEof ? 0 : d->recno);
}

std::string Table::rawField(int i) const {
  d->ensureOpen();
  const Field& f = d->field(i);
  const std::string& bytes = d->atEof ? d->blank : d->rec;
  return bytes.substr(static_cast<size_t>(1 + f.offset), static_cast<size_t>(f.width));
}

std::string Table::text(int i) const {
  std::string s = rawField(i);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
std::string Table::text(std::string_view name) const { return text(d->fieldByName(name)); }

double Table::number(int i) const {
  std::string s = trimmed(rawField(i));
  if (s.empty()) return 0;
  return std::strtod(s.c_str(), nullptr);
}
double Table::number(std::string_view name) const { return number(d->fieldByName(name)); }

std::string Table::memo(int i) {
  d->ensureOpen();
  const Field& f = d->field(i);
  if (f.type != 'M') throw Error("Field " + f.name + " of " + d->path + " is not a memo field");
  auto it = d->pendingMemo.find(i);
  if (it != d->pendingMemo.end()) return it->second;
  if (d->atEof) return {};
  return d->memo.read(std::string_view(d->rec).substr(static_cast<size_t>(1 + f.offset), 10));
}
std::string Table::memo(std::string_view name) { return memo(d->fieldByName(name)); }

void Table::appendBlank() {
  d->ensureWritable();
  d->settle();
  if (d->autoLock && !d->exclusive) {
    lock::unlock(d->fd, lock::recordOffset(d->autoLock));
    d->locks.erase(d->autoLock);
  }
  d->autoLock = 0;
  d->rec = d->blank;
  d->orig = d->blank;
  d->atEof = d->atBof = false;
  d->isDirty = true;
  d->pendingMemo.clear();
  if (d->exclusive) {
    // Nobody else sees the table: the record is written by its commit,
    // with its index entries, in one go.
    uint32_t n = d->count + 1;
    if (n == 0) throw Error("Table " + d->path + " is full");
    d->pendingAppend = n;
    d->count = n;
    d->recno = n;
    return;
  }
  // Shared: the record is written whole by its first commit, which takes
  // its number, its lock and its index entries in one bracket (other
  // processes never see it blank, and a writer killed before it leaves
  // nothing). Whoever asks for the number first has it taken at once.
  d->recno = 0;
  d->deferred = true;
}

// The blank record of a shared appendBlank written in a bracket of its own
// (its number was asked for before its commit). Edits made since stay
// pending for the commit.
void Table::appendShared() {
  d->deferred = false;
  HeaderLock header(*this);
  uint32_t n = 0;
  bool told = false, written = false;
  const uint32_t oldCount = d->count, oldCounter = d->counter;
  try {
    const bool logged = d->usesLog();
    if (logged)
      d->prepareLog();
    else
      d->emptyLog();
    n = d->takeNumber();
    if (d->listener) {
      told = true;
      d->listener->recordAppended(n, d->blank);
      if (!logged) d->listener->prepareWrite(CommitLevel::Normal);
    }
    // The header first: a crash before the record leaves a count one
    // ahead of the records, which every reader bounds and the next append
    // fills; never a record past the count.
    written = true;
    d->counter += 1;
    if (logged) {
      // Into the log unflushed: the commit that fills the slot flushes it.
      d->writeLogged(n, d->blank, true, false, false);
    } else {
      d->writeHeader();
      d->writePlain(n, d->blank, true);
    }
    // No write-through here: the blank slot holds nothing yet, and the
    // commit that fills it writes everything through.
    if (d->listener) d->listener->flushed(CommitLevel::Normal);
    d->orig = d->blank;
    d->isDirty = d->rec != d->blank || !d->pendingMemo.empty();
  } catch (...) {
    d->changeFailed(told, written, oldCounter, d->quietChanges());
    if (!written) d->appendNotMade(oldCount, n);
    throw;
  }
}

void Table::replaceRaw(int i, std::string_view bytes) {
  d->ensureWritable();
  const Field& f = d->field(i);
  d->requireLocked();
  d->beginEdit();
  std::string v(bytes.substr(0, static_cast<size_t>(f.width)));
  v.resize(static_cast<size_t>(f.width), ' ');
  if (f.type == 'M') d->pendingMemo.erase(i);
  std::memcpy(d->rec.data() + 1 + f.offset, v.data(), v.size());
  d->isDirty = true;
}

void Table::replace(int i, std::string_view value) {
  d->ensureWritable();
  const Field& f = d->field(i);
  d->requireLocked();
  d->beginEdit();
  if (f.type == 'M') {
    d->pendingMemo[i] = std::string(value);
    d->isDirty = true;
    return;
  }
  encodeField(f, value, d->rec.data() + 1 + f.offset, d->path);
  d->isDirty = true;
}

void Table::replace(std::string_view name, std::string_view value) { replace(d->fieldByName(name), value); }

void Table::replace(int i, double value) {
  d->ensureWritable();
  const Field& f = d->field(i);
  d->requireLocked();
  d->beginEdit();
  encodeNumber(f, value, d->rec.data() + 1 + f.offset, d->path);
  d->isDirty = true;
}

void Table::replace(std::string_view name, double value) { replace(d->fieldByName(name), value); }

void Table::deleteRecord() {
  d->ensureWritable();
  d->requireLocked();
  d->beginEdit();
  if (d->rec[0] != '*') {
    d->rec[0] = '*';
    d->isDirty = true;
  }
}

void Table::recall() {
  d->ensureWritable();
  d->requireLocked();
  d->beginEdit();
  if (d->rec[0] != ' ') {
    d->rec[0] = ' ';
    d->isDirty = true;
  }
}

bool Table::deleted() const { return !d->atEof && d->rec[0] == '*'; }
bool Table::dirty() const { return d->isDirty; }

void Table::commit() {
  d->ensureOpen();
  if (!d->isDirty) return;
  d->ensureWritable();
  d->requireLocked();
  HeaderLock header(*this);
  const bool deferred = d->deferred;
  const bool appending = deferred || (d->pendingAppend != 0 && d->recno == d->pendingAppend);
  const uint32_t oldCounter = d->counter, oldQuiet = d->quietChanges(), oldCount = d->count;
  uint32_t taken = 0;
  bool told = false, written = false;
  const bool memoChanged = !d->pendingMemo.empty();
  try {
    const bool logged = d->usesLog();
    if (logged)
      d->prepareLog();
    else
      d->emptyLog();
    // A shared append takes its number here, in the bracket that writes it.
    if (deferred) {
      d->deferred = false;
      taken = d->takeNumber();
    }
    for (auto& [i, text] : d->pendingMemo) {
      const Field& f = d->field(i);
      std::string ptr = d->memo.write(std::string_view(d->orig).substr(static_cast<size_t>(1 + f.offset), 10), text);
      std::memcpy(d->rec.data() + 1 + f.offset, ptr.data(), 10);
    }
    d->pendingMemo.clear();
    // The index works the change out (and makes it safe with its journal)
    // before the table writes a byte: a failure there leaves the table as
    // it was.
    // A change that moves no key of the listener is not told to it; the
    // header counts it apart, so the listener's files stay right untouched.
    const bool quiet = d->listener && !appending && !d->listener->keysMoved(d->orig, d->rec);
    if (d->listener && !quiet) {
      told = true;
      if (appending) {
        d->listener->recordWritten(d->recno, d->blank, d->rec);
      } else {
        d->listener->recordChanged(d->recno, d->orig, d->rec);
      }
      if (!logged) d->listener->prepareWrite(d->level);
    }
    // The header (count and change counter) goes to the file before the
    // record: a crash between the two leaves a changed counter (an index
    // never trusts a record that changed behind it) and a count no reader
    // trusts past the records.
    written = true;
    d->counter += appending ? 2 : 1;  // the append and its first commit
    if (quiet) put32(d->head + kDbfQuietChangesAt, oldQuiet + 1);
    if (logged) {
      d->writeLogged(d->recno, d->rec, appending, true, memoChanged);
    } else {
      d->writeHeader();
      d->writePlain(d->recno, d->rec, appending);
    }
    if (appending) d->pendingAppend = 0;
    if (!logged) d->syncIfFull(memoChanged);
    if (d->listener) d->listener->flushed(d->level);
  } catch (...) {
    d->changeFailed(told, written, oldCounter, oldQuiet);
    if (deferred && !written) d->appendNotMade(oldCount, taken);
    throw;
  }
  d->orig = d->rec;
  d->isDirty = false;
}

void Table::lockRecord(uint32_t r) {
  d->ensureOpen();
  if (!d->exclusive && !d->locks.count(r)) {
    lock::waitLock(d->fd, lock::recordOffset(r), true, d->timeoutMs,
                   "record " + std::to_string(r) + " of " + d->path, d->path);
  }
  d->locks.insert(r);
  if (r == d->autoLock) d->autoLock = 0;  // now held on purpose
  if (r == d->recno && !d->atEof && !d->isDirty) {
    d->dropCache();
    d->readPlain(r, d->rec);
  }
}

void Table::unlockRecord(uint32_t r) {
  d->ensureOpen();
  if (r == d->recno && d->isDirty) commit();
  if (d->locks.erase(r) && !d->exclusive) lock::unlock(d->fd, lock::recordOffset(r));
  if (r == d->autoLock) d->autoLock = 0;
}

void Table::unlockAll() {
  d->ensureOpen();
  if (d->isDirty) commit();
  if (!d->exclusive)
    for (uint32_t r : d->locks) lock::unlock(d->fd, lock::recordOffset(r));
  d->locks.clear();
  d->autoLock = 0;
}

bool Table::appendPending() const { return d->deferred; }

void Table::dropPendingAppend() {
  if (!d->deferred) return;
  d->deferred = false;
  d->setEof();
}

bool Table::isLocked(uint32_t r) const {
  if (d->deferred) d->self->appendShared();  // a new record is locked once it has its number
  return d->locks.count(r) != 0;
}

void Table::lockAppend() {
  d->ensureOpen();
  if (d->appendLocked) return;
  if (!d->exclusive)
    lock::waitLock(d->fd, lock::kAppend, true, d->timeoutMs, "table " + d->path, d->path);
  d->appendLocked = true;
}

void Table::unlockAppend() {
  d->ensureOpen();
  if (!d->appendLocked) return;
  if (!d->exclusive) lock::unlock(d->fd, lock::kAppend);
  d->appendLocked = false;
}

void Table::lockHeader() {
  d->ensureOpen();
  if (d->headerDepth++ > 0) return;
  if (d->exclusive) return;
  struct Depth {  // a lockHeader that throws leaves no depth behind
    int& depth;
    bool done = false;
    ~Depth() {
      if (!done) depth = 0;
    }
  } depth{d->headerDepth};
  lock::waitLock(d->fd, lock::kHeader, true, d->timeoutMs, "the header of " + d->path, d->path);
  lock::Held held(d->fd, lock::kHeader);
  d->headerKnown = false;
  d->reloadHeader();
  if (d->logLive())
    d->log.keepIf(d->logGeneration());
  else
    d->log.forget();
  // A writer killed after its log entry reached the disk left the rest of
  // its change to whoever comes next (DESIGN.md, "Commits step by step").
  if (!d->readOnly && d->logLive() && d->log.replay(d->fd, d->logGeneration(), d->logEnd())) {
    d->dropCache();
    d->reloadHeader();
  }
  d->headerKnown = true;
  held.keep();
  depth.done = true;
}

void Table::unlockHeader() {
  if (d->fd < 0 || d->headerDepth == 0) return;
  if (--d->headerDepth > 0) return;
  d->headerKnown = false;
  if (!d->exclusive) lock::unlock(d->fd, lock::kHeader);
}

void Table::zap() {
  d->ensureWritable();
  if (!d->exclusive) throw Error(kErrExclusive);
  d->isDirty = false;
  d->pendingMemo.clear();
  d->pendingAppend = 0;
  d->dropCache();
  if (::ftruncate(d->fd, d->layout.headerLength) != 0)
    throw Error("Cannot empty table " + d->path + ": " + std::strerror(errno));
  char eofMark = '\x1A';
  writeFully(d->fd, &eofMark, 1, static_cast<uint64_t>(d->layout.headerLength), "table " + d->path);
  d->count = 0;
  d->counter += 1;
  stampHeader(d->head, d->count, d->counter);
  writeFully(d->fd, d->head, kDbfHeadSize, 0, "table " + d->path);
  if (d->memo.isOpen()) d->memo.truncateAll();
  if (d->listener) {
    d->listener->tableZapped();
    d->listener->flushed(d->level);
  }
  d->syncIfFull(true);
  d->setEof();
  d->atBof = true;
}

void Table::pack() {
  d->ensureWritable();
  if (!d->exclusive) throw Error(kErrExclusive);
  d->settle();
  d->dropCache();
  std::string buf;
  const uint32_t n = d->count;
  // The first record that goes: nothing before it moves.
  uint32_t first = 0;
  scanRecords(1, n, [&](const RecordView& r) {
    if (r.data[0] != '*') return true;
    first = r.recno;
    return false;
  });
  const uint64_t size = d->fileSize();
  const bool guarded = first != 0;
  if (guarded) packguard::save(d->fd, d->path, d->offsetOf(first), size);
  uint32_t kept = guarded ? first - 1 : n;
  if (guarded && !d->cipher) {
    // Plain records move as bytes, many at a time; the writes never pass
    // the reads.
    const size_t len = static_cast<size_t>(d->recLen());
    const uint32_t chunk = static_cast<uint32_t>(std::max<size_t>(1, (4u << 20) / len));
    std::string in, out;
    uint64_t writeAt = d->offsetOf(first);
    for (uint32_t r = first; r <= n; r += chunk) {
      const uint32_t m = std::min(chunk, n - r + 1);
      in.resize(static_cast<size_t>(m) * len);
      const size_t got = readFully(d->fd, in.data(), in.size(), d->offsetOf(r)) / len;
      out.clear();
      for (size_t i = 0; i < got; ++i)
        if (in[i * len] != '*') out.append(in, i * len, len);
      if (!out.empty()) writeFully(d->fd, out.data(), out.size(), writeAt, "table " + d->path);
      writeAt += out.size();
      kept += static_cast<uint32_t>(out.size() / len);
      if (got < m) break;
    }
    d->wroteAny = true;
  } else {
    for (uint32_t r = guarded ? first : n + 1; r <= n; ++r) {
      if (!d->readPlain(r, buf)) break;
      if (buf[0] == '*') continue;
      ++kept;
      if (kept != r) d->writePlain(kept, buf);
    }
  }
  d->dropCache();
  uint64_t end = d->offsetOf(kept + 1);
  if (::ftruncate(d->fd, static_cast<off_t>(end)) != 0)
    throw Error("Cannot pack table " + d->path + ": " + std::strerror(errno));
  char eofMark = '\x1A';
  writeFully(d->fd, &eofMark, 1, end, "table " + d->path);
  d->count = kept;
  d->knownPhys = kept;
  d->counter += 1;
  stampHeader(d->head, d->count, d->counter);
  writeFully(d->fd, d->head, kDbfHeadSize, 0, "table " + d->path);
  if (guarded) {
    // The packed table reaches the disk before the saved bytes are let go.
    if (::fdatasync(d->fd) != 0) throw Error("Cannot pack table " + d->path + ": " + std::strerror(errno));
    packguard::finish(d->path);
  }
  if (d->listener) {
    d->listener->tablePacked();
    d->listener->flushed(d->level);
  }
  d->syncIfFull(true);
  goTop();
}

uint32_t Table::redoSpan() const {
  if (d->fd < 0 || d->exclusive || d->readOnly || !d->logLive()) return 0;
  return d->logGeneration() | 0x1000000u;
}

void Table::setCommitLevel(CommitLevel level) { d->level = level; }
CommitLevel Table::commitLevel() const { return d->level; }
void Table::setLockTimeoutMs(int ms) { d->timeoutMs = ms; }
int Table::lockTimeoutMs() const { return d->timeoutMs; }

void Table::setChangeListener(ChangeListener* listener) { d->listener = listener; }
ChangeListener* Table::changeListener() const { return d->listener; }

bool Table::readRecord(uint32_t r, std::string& out) {
  d->ensureOpen();
  const bool ok = d->readPlain(r, out);
  d->justRead = ok ? r : 0;
  return ok;
}

void Table::scanRecords(uint32_t from, uint32_t to, const std::function<bool(const RecordView&)>& visit) {
  d->ensureOpen();
  d->reloadHeader();
  const uint32_t n = d->count;
  if (n == 0 || (from == 0 && to == 0)) return;
  from = std::clamp<uint32_t>(from, 1, n);
  to = std::clamp<uint32_t>(to, 1, n);
  const bool forward = from <= to;
  const uint32_t lo = forward ? from : to, hi = forward ? to : from;
  // An exclusive table's appended record is in the file from its commit on.
  const uint32_t pending = d->pendingAppend;
  const uint32_t lastOnDisk = std::min(hi, pending && pending <= hi ? pending - 1 : hi);
  const size_t len = static_cast<size_t>(d->recLen());
  RecordView v;
  v.fields = &d->layout.fields;
  auto one = [&](uint32_t r, const char* bytes) {
    v.data = bytes;
    v.recno = r;
    return visit(v);
  };
  auto pendingOne = [&](uint32_t r) { return r == pending ? one(r, d->blank.data()) : true; };
  if (!forward && pending >= lo && pending <= hi && !pendingOne(pending)) return;

  std::string& piece = d->scanBuf;  // kept: a fresh megabyte costs its page faults each time
  const uint32_t per = std::max<uint32_t>(1, static_cast<uint32_t>((1u << 20) / len));
  uint32_t done = 0;
  const uint32_t total = lastOnDisk >= lo ? lastOnDisk - lo + 1 : 0;
  while (done < total) {
    const uint32_t k = std::min(per, total - done);
    const uint32_t first = forward ? lo + done : lastOnDisk - done - k + 1;
    piece.resize(static_cast<size_t>(k) * len);
    const size_t got = readFully(d->fd, piece.data(), piece.size(), d->offsetOf(first)) / len;
    if (got < k) throw Error("Cannot read table " + d->path + ": the file ends before record " + std::to_string(first + got));
    for (uint32_t i = 0; i < k; ++i) {
      const uint32_t at = forward ? i : k - 1 - i;
      char* rec = piece.data() + static_cast<size_t>(at) * len;
      if (d->cipher) d->cipher->decrypt(first + at, rec + 1, len - 1);
      if (!one(first + at, rec)) return;
    }
    done += k;
  }
  if (forward && pending >= lo && pending <= hi) pendingOne(pending);
}

const std::vector<Repair>& Table::repairs() const { return d->repairs; }

// ---- field encoding (shared by replace and batch edits) ----------------------

void encodeNumber(const Field& f, double value, char* dst, const std::string& table) {
  if (f.type != 'N' && f.type != 'F')
    throw Error("Data type mismatch: field " + f.name + " of " + table + " is not numeric");
  if (!std::isfinite(value)) throw Error("Numeric overflow in field " + f.name + " of " + table);
  if (f.decimals == 0 && std::fabs(value) < 1e15 && value == std::floor(value)) {
    // Whole numbers (every table of the system): no floating-point formatting.
    long long v = static_cast<long long>(value);
    char digits[24];
    int n = 0;
    unsigned long long u = v < 0 ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) digits[n++] = '-';
    if (n > f.width) throw Error("Numeric overflow in field " + f.name + " of " + table);
    std::memset(dst, ' ', static_cast<size_t>(f.width - n));
    for (int k = 0; k < n; ++k) dst[f.width - 1 - k] = digits[k];
    return;
  }
  // Half away from zero on the decimal digits (12.675 -> 12.68), which the
  // binary value alone would round down.
  double scale = std::pow(10.0, f.decimals);
  double x = value * scale;
  x = std::round(x + std::copysign(std::fabs(x) * 1e-12, x)) / scale;
  if (x == 0) x = 0;  // no "-0"
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%*.*f", f.width, f.decimals, x);
  if (n < 0 || n > f.width) throw Error("Numeric overflow in field " + f.name + " of " + table);
  std::memcpy(dst, buf, static_cast<size_t>(n));
  std::memset(dst + n, ' ', static_cast<size_t>(f.width - n));
}

void encodeField(const Field& f, std::string_view value, char* dst, const std::string& table) {
  switch (f.type) {
    case 'M':
      throw Error("Field " + f.name + " of " + table + " is a memo field");
    case 'N':
    case 'F': {
      std::string t = trimmed(value);
      if (t.empty()) {
        std::memset(dst, ' ', static_cast<size_t>(f.width));
        return;
      }
      char* end = nullptr;
      double v = std::strtod(t.c_str(), &end);
      if (end == t.c_str() || *end != '\0')
        throw Error("Data type mismatch: [" + t + "] for field " + f.name + " of " + table);
      encodeNumber(f, v, dst, table);
      return;
    }
    default: {
      const size_t n = fitWidth(value, static_cast<size_t>(f.width));
      std::memcpy(dst, value.data(), n);
      std::memset(dst + n, ' ', static_cast<size_t>(f.width) - n);
      return;
    }
  }
}

// ---- batch writes (RecordBatch) -----------------------------------------------

bool Table::batchable() {
  d->ensureWritable();
  if (d->exclusive) return false;
  std::string file;
  return !d->listener || d->listener->logsWrites(file);
}

bool Table::lockRange(uint32_t from, uint32_t to, bool wait) {
  d->ensureWritable();
  d->settle();
  if (d->exclusive) return true;
  if (wait && from == to) {
    if (!d->locks.count(from))
      lock::waitLock(d->fd, lock::recordOffset(from), true, d->timeoutMs,
                     "record " + std::to_string(from) + " of " + d->path, d->path);
    return true;
  }
  return lock::tryLockRange(d->fd, lock::recordOffset(from), static_cast<off_t>(to - from) + 1, d->path);
}

void Table::unlockRange(uint32_t from, uint32_t to) {
  if (d->fd < 0 || d->exclusive) return;
  // Records this object holds one by one stay locked.
  uint32_t at = from;
  for (auto it = d->locks.lower_bound(from); it != d->locks.end() && *it <= to; ++it) {
    if (*it > at) lock::unlockRange(d->fd, lock::recordOffset(at), static_cast<off_t>(*it - at));
    at = *it + 1;
  }
  if (at <= to) lock::unlockRange(d->fd, lock::recordOffset(at), static_cast<off_t>(to - at) + 1);
}

void Table::readRange(uint32_t from, uint32_t to, std::string& plain) {
  d->ensureOpen();
  const size_t len = static_cast<size_t>(d->recLen());
  plain.resize(static_cast<size_t>(to - from + 1) * len);
  if (readFully(d->fd, plain.data(), plain.size(), d->offsetOf(from)) != plain.size())
    throw Error("Cannot read table " + d->path + ": the file ends before record " + std::to_string(to));
  if (d->cipher)
    for (uint32_t r = from; r <= to; ++r)
      d->cipher->decrypt(r, plain.data() + static_cast<size_t>(r - from) * len + 1, len - 1);
}

void Table::writeRange(uint32_t from, uint32_t to, const std::string& before, const std::string& after,
                       const std::vector<uint32_t>& changed, CommitLevel level) {
  d->ensureWritable();
  if (changed.empty()) return;
  const size_t len = static_cast<size_t>(d->recLen());
  auto at = [&](const std::string& range, uint32_t r) { return range.data() + static_cast<size_t>(r - from) * len; };
  HeaderLock header(*this);
  const uint32_t oldCounter = d->counter, oldQuiet = d->quietChanges();
  bool told = false, written = false;
  try {
    std::string file;
    d->logIndex.clear();
    if (d->listener && d->listener->logsWrites(file)) d->logIndex = d->log.nameFor(file);
    d->prepareLog();
    // The index works the changes out before a byte is written; changes
    // that move no key are counted apart, as a commit counts them.
    uint32_t quiet = 0;
    for (uint32_t r : changed) {
      const std::string_view was(at(before, r), len), now(at(after, r), len);
      if (d->listener && !d->listener->keysMoved(was, now)) {
        ++quiet;
        continue;
      }
      if (d->listener) {
        told = true;
        d->listener->recordChanged(r, was, now);
      }
    }
    written = true;
    d->counter += static_cast<uint32_t>(changed.size());
    if (quiet) put32(d->head + kDbfQuietChangesAt, oldQuiet + quiet);
    // The entry holds the bytes of each record that changed; the records
    // themselves go into the table in runs (one write per run).
    LogEntry& e = d->entry;
    e.clear(d->logIndex);
    std::string& was = d->scratch;
    std::string& now = d->scratchWrite;
    if (d->cipher) {
      for (uint32_t r : changed) {
        was.assign(at(before, r), len);
        now.assign(at(after, r), len);
        d->cipher->encrypt(r, was.data() + 1, len - 1);
        d->cipher->encrypt(r, now.data() + 1, len - 1);
        e.addChanged(LogEntry::kTable, d->offsetOf(r), was.data(), now.data(), len);
      }
    } else {
      // A record alone: the stretches of it that changed; records next to
      // each other: one piece with the bytes where any of them changed.
      for (size_t i = 0; i < changed.size();) {
        size_t j = i + 1, lo = len, hi = 0, a = 0, b = 0;
        while (j < changed.size() && changed[j] == changed[j - 1] + 1) ++j;
        if (j - i == 1) {
          e.addDiffs(LogEntry::kTable, d->offsetOf(changed[i]), at(before, changed[i]), at(after, changed[i]), len);
          i = j;
          continue;
        }
        for (size_t k = i; k < j; ++k)
          if (changedSpan(at(before, changed[k]), at(after, changed[k]), len, a, b)) {
            lo = std::min(lo, a);
            hi = std::max(hi, b);
          }
        if (lo < hi)
          e.addRun(d->offsetOf(changed[i]) + lo, static_cast<uint32_t>(len), static_cast<uint32_t>(hi - lo),
                   static_cast<uint32_t>(j - i), at(after, changed[i]) + lo);
        i = j;
      }
    }
    const size_t own = e.size();
    if (d->listener) d->listener->collectWrites(e);
    const uint32_t mark = d->logEnd();
    d->setLogMark(d->logGeneration(), mark + static_cast<uint32_t>(e.size() + LogEntry::kPieceHead + kDbfHeadSize));
    stampHeader(d->head, d->count, d->counter);
    e.add(LogEntry::kTable, 0, reinterpret_cast<const char*>(d->head), kDbfHeadSize);
    // Records a few apart go in one run with the (unchanged, locked)
    // records between them.
    const uint32_t gap = std::max<uint32_t>(1, static_cast<uint32_t>(8192 / len));
    auto writeRuns = [&] {
      d->wroteAny = true;
      for (size_t i = 0; i < changed.size();) {
        size_t j = i + 1;
        while (j < changed.size() && changed[j] - changed[j - 1] <= gap) ++j;
        const uint32_t a = changed[i], b = changed[j - 1];
        const size_t n = static_cast<size_t>(b - a + 1) * len;
        const char* bytes = at(after, a);
        if (d->cipher) {
          now.assign(bytes, n);
          for (uint32_t r = a; r <= b; ++r)
            d->cipher->encrypt(r, now.data() + static_cast<size_t>(r - a) * len + 1, len - 1);
          bytes = now.data();
        }
        writeFully(d->fd, bytes, n, d->offsetOf(a), "table " + d->path);
        i = j;
      }
    };
    d->log.write(e, d->fd, d->logGeneration(), mark, level == CommitLevel::Full, writeRuns, own);
    d->dropCache();
    if (d->recno >= from && d->recno <= to && !d->atEof && !d->isDirty) {
      d->rec.assign(at(after, d->recno), len);
      d->orig = d->rec;
    }
    if (d->listener) d->listener->flushed(level);
  } catch (...) {
    d->changeFailed(told, written, oldCounter, oldQuiet);
    throw;
  }
}

}  // namespace xbase
