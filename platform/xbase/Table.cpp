#include "Table.h"

#include "ActionJournals.h"
#include "Checkpoint.h"
#include "TableImpl.h"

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
#include <set>
#include <mutex>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>
#include <vector>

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

std::string sideFilePath(const std::string& file, SideFile kind) {
  if (kind == SideFile::Pack) return file + ".pack";
  if (kind == SideFile::PackInProgress) return file + ".pack-new";
  const size_t slash = file.find_last_of('/');
  const size_t dot = file.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const bool lower = hasExtension && dot + 1 < file.size() && std::islower(static_cast<unsigned char>(file[dot + 1]));
  const char* ext = kind == SideFile::Memo      ? ".SMT"
                    : kind == SideFile::Index   ? ".NSX"
                    : kind == SideFile::Journal ? ".NSJ"
                                                : ".NSW";
  std::string out = hasExtension ? file.substr(0, dot) : file;
  out += ext;
  if (lower)
    for (size_t i = out.size() - 3; i < out.size(); ++i) out[i] = static_cast<char>(std::tolower(out[i]));
  return out;
}

namespace {

// Empties the live log of the table at `path`, which its last writer here
// left to the checkpoint that flushes it: on the checkpoint's thread, as
// the table's next writable opener would (alone, it replays and empties
// the log). A writer that holds the table by then keeps it live, and an
// opener that came first has emptied it; at the program's end it is left
// to the next program's first opener.
std::mutex gEmptyingMutex;
std::multiset<std::string> gEmptying;  // tables whose log waits to be emptied so

bool logWaitsToBeEmptied(const std::string& path) {
  std::lock_guard<std::mutex> g(gEmptyingMutex);
  return gEmptying.count(path) > 0;
}

void emptyLogAfterCheckpoint(const std::string& path) {
  {
    std::lock_guard<std::mutex> g(gEmptyingMutex);
    gEmptying.insert(path);
  }
  afterCheckpoint([path] {
    struct Done {
      const std::string& path;
      ~Done() {
        std::lock_guard<std::mutex> g(gEmptyingMutex);
        if (auto it = gEmptying.find(path); it != gEmptying.end()) gEmptying.erase(it);
      }
    } done{path};
    if (checkpointAtProgramEnd()) return;
    try {
      JournalQuiet quiet;  // what this open would settle is left to the writers
      Table t;
      t.open(path);
      t.close();
    } catch (const std::exception&) {
      // Left live (a table removed or replaced since, one that needs its
      // password): its next opener empties it.
    }
  });
}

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


std::string memoPathFor(const std::string& dbf) { return sideFilePath(dbf, SideFile::Memo); }

// The memo file of another dBASE family beside `dbf` (".DBT", ".FPT"),
// found without regard to letter case; empty when there is none.
std::string foreignMemoFile(const std::string& dbf, const char* ext) {
  size_t slash = dbf.find_last_of('/');
  size_t dot = dbf.find_last_of('.');
  std::string base =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? dbf.substr(0, dot) : dbf;
  std::string p = resolvePath(base + ext);
  return pathExists(p) ? p : std::string();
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
  if (!kind && hasMemo && !pathExists(resolvePath(memoPathFor(path)))) {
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

namespace {

// The names in the folders resolvePath looked into, each listed once and
// listed again only when its folder changed since: a name missing as
// spelled (a customer without a memo file, a settings file not made yet)
// then costs one look at the folder, not a listing of its thousands of
// names on every look-up. A listing is kept only when its folder had not
// changed for a while before it was made, so that a name added in the same
// tick of the folder's clock is never missed.
struct Listing {
  struct timespec changed {};
  ino_t inode = 0;
  dev_t device = 0;
  std::vector<std::string> names;
};
std::mutex gListingsMutex;
std::map<std::string, Listing> gListings;
constexpr size_t kMaxListings = 64;
constexpr time_t kSettledSeconds = 2;

bool sameFolder(const Listing& l, const struct stat& st) {
  return l.inode == st.st_ino && l.device == st.st_dev && l.changed.tv_sec == st.st_mtim.tv_sec &&
         l.changed.tv_nsec == st.st_mtim.tv_nsec;
}

// The name in folder `dir` that equals `name` but for letter case; empty
// when there is none.
std::string nameInFolder(const std::string& dir, const std::string& name) {
  struct stat st;
  const bool known = ::stat(dir.c_str(), &st) == 0;
  {
    std::lock_guard<std::mutex> g(gListingsMutex);
    auto it = gListings.find(dir);
    if (known && it != gListings.end() && sameFolder(it->second, st)) {
      for (const std::string& n : it->second.names)
        if (sameIgnoringCase(n.c_str(), name)) return n;
      return {};
    }
  }
  Listing l;
  std::string found;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (found.empty() && sameIgnoringCase(e->d_name, name)) found = e->d_name;
      l.names.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::lock_guard<std::mutex> g(gListingsMutex);
  if (known && now.tv_sec - st.st_mtim.tv_sec > kSettledSeconds) {
    l.changed = st.st_mtim;
    l.inode = st.st_ino;
    l.device = st.st_dev;
    if (gListings.size() >= kMaxListings) gListings.clear();
    gListings[dir] = std::move(l);
  } else {
    gListings.erase(dir);
  }
  return found;
}

}  // namespace

std::string resolvePath(const std::string& path) {
  if (path.empty()) return path;
  // The usual case in one look: the name exists as written (and has no
  // empty component, which the walk below would drop). Else, when its
  // folder exists as written, only the last name is looked for.
  if (path.find("//") == std::string::npos) {
    if (pathExists(path)) return path;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && slash + 1 < path.size()) {
      const std::string dir = path.substr(0, slash);
      const std::string name = path.substr(slash + 1);
      if (name != "." && name != ".." && pathExists(dir)) {
        const std::string found = nameInFolder(dir, name);
        return found.empty() ? path : dir + "/" + found;
      }
    }
  }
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
    if (scanning && comp != "." && comp != ".." && !pathExists(joined)) {
      const std::string found = nameInFolder(base, comp);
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

uint64_t Table::Impl::fileSize() const {
  const int64_t end = fileEnd(fd);
  if (end < 0) throw Error("Cannot read table " + path + ": " + std::strerror(errno));
  return static_cast<uint64_t>(end);
}

uint64_t Table::Impl::dataEnd(uint64_t size) const {
  const uint64_t floor = static_cast<uint64_t>(layout.headerLength);
  char chunk[64 << 10];
  for (uint64_t end = size; end > floor;) {
    const uint64_t from = end - std::min<uint64_t>(sizeof chunk, end - floor);
    const size_t n = readOrFail(fd, chunk, static_cast<size_t>(end - from), from, "table " + path);
    if (n != end - from) return size;  // the file changed under us: as it stands
    for (size_t i = n; i > 0; --i)
      if (chunk[i - 1] != 0) return from + i;
    end = from;
  }
  return std::min(size, floor);
}

void Table::Impl::reloadHeader() {
  if (exclusive || headerKnown) return;
  unsigned char buf[kDbfHeadSize];
  const unsigned char* h = headMap.look();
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
  // last seen needs no new look at the file's size. Past a lagging count
  // every whole record counts.
  const bool lags = dbfCountLags(buf);
  if (hc > knownPhys || lags) knownPhys = physicalCount();
  uint32_t n = lags ? knownPhys : std::min(hc, knownPhys);
  // Records another process changed may sit in the read-ahead.
  if (n < count || n < cacheFirst + cacheN || counter != seenCounter) dropCache();
  seenCounter = counter;
  count = n;
}

void Table::Impl::writeHeader() {
  wroteAny = true;
  stampHeader(head, count, counter);
  writeFully(fd, head, kDbfHeadSize, 0, "table " + path);
  countWritten = count;
  counterWritten = counter;
}

void Table::Impl::report(const std::string& what, const std::string& keptIn) {
  Repair r{path, path, "Table " + path + ": " + what, keptIn,
           keptIn.empty() ? RepairKind::CountMended : RepairKind::RecordCut};
  repairs.push_back(r);
  reportRepair(r);
}

bool Table::Impl::wholeOnDisk(uint64_t at, size_t len) const {
  // A sector is written whole or not at all; one that holds only zeros was
  // never written. A record's own bytes may hold a few zeros (a memo
  // pointer's high bytes), but no sector of records is zeros throughout.
  constexpr uint64_t kSector = 512;
  char sector[kSector];
  for (uint64_t s = at / kSector * kSector; s < at + len; s += kSector) {
    const size_t got = readOrFail(fd, sector, kSector, s, "table " + path);
    if (std::all_of(sector, sector + got, [](char c) { return c == '\0'; })) return false;
  }
  return true;
}

uint32_t Table::Impl::writtenThrough(uint32_t counted, uint32_t phys) const {
  const size_t len = static_cast<size_t>(recLen());
  std::string rec(len, '\0');
  for (uint32_t r = counted + 1; r <= phys; ++r) {
    const uint64_t at = offsetOf(r);
    if (readOrFail(fd, rec.data(), len, at, "table " + path) != len) return r - 1;
    if ((rec[0] != ' ' && rec[0] != '*') || !wholeOnDisk(at, len)) return r - 1;
  }
  return phys;
}

void Table::Impl::mend(uint32_t headerCount) {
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
    // nothing (a short read is the answer; a failed one none).
    if (got < 0) throw Error("Cannot read table " + path + ": " + std::strerror(errno));
    if ((got == 1 || (got == 2 && probe[1] == '\x1A')) && !dbfCountLags(head)) return;
  }
  // Records past a count marked as lagging are an exclusive writer's
  // appends whose header was to follow (DESIGN.md, "Appends of an exclusive
  // table"): they are counted in without a report.
  const bool lagged = dbfCountLags(head);
  setDbfCountLags(head, false);
  const uint64_t physical = fileSize();
  const uint64_t size = lagged ? dataEnd(physical) : physical;
  uint32_t phys = physicalCount(size);
  // Records past the count count only where the disk got every sector of
  // them: after a power cut the kernel may have written back a later page
  // of appends without an earlier one, and the file then reaches past
  // records that hold zeros (or the old end mark) where their bytes never
  // arrived. From the first such record on the bytes go aside as a record
  // cut short.
  if (headerCount < phys) phys = writtenThrough(headerCount, phys);
  const uint64_t whole = offsetOf(phys + 1);
  if (headerCount == phys && size <= whole + 1 && !lagged) return;
  // The zeros an exclusive writer's mapped appends left past the records
  // go; the end mark stands after the last one.
  if (size < physical && size <= whole + 1) {
    if (::ftruncate(fd, static_cast<off_t>(whole)) != 0)
      throw Error("Cannot mend table " + path + ": " + std::strerror(errno));
    char eofMark = '\x1A';
    writeFully(fd, &eofMark, 1, whole, "table " + path);
  }
  std::string cut;
  if (size > whole + 1) {
    cut.resize(static_cast<size_t>(size - whole));
    cut.resize(readOrFail(fd, cut.data(), cut.size(), whole, "table " + path));
  }
  bool changed = false;
  if (headerCount < phys) {
    if (!lagged)
      report("the header counted " + std::to_string(headerCount) + " records but the file holds " +
             std::to_string(phys) + " complete records; all of them are kept");
    changed = true;
  } else if (headerCount > phys && cut.empty()) {
    report("the header counted " + std::to_string(headerCount) + " records but the file holds " + std::to_string(phys) +
           "; the count was set to " + std::to_string(phys));
  }
  if (!cut.empty()) {
    std::string side = keepCutBytes(path, cut);
    report("record " + std::to_string(phys + 1) + " was cut short (" + std::to_string(cut.size()) +
               " bytes); the table keeps " + std::to_string(phys) + " records and the cut bytes were moved to " + side,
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

void Table::Impl::closeFiles() {
  wroteAny = false;
  unmapTail();
  tailRefused = false;
  countLags = false;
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
  ownEndCount = ownEndCounter = 0;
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
  bulk.clear();
  bulkFirst = bulkRecords = bulkLimit = 0;
}

namespace {
// Field names are ASCII: a-z fold to A-Z, whatever the locale.
std::string fieldKey(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  return key;
}
}  // namespace

void Table::Impl::numberFields() {
  fieldNumbers.clear();
  for (size_t i = 0; i < layout.fields.size(); ++i)
    fieldNumbers.emplace(fieldKey(layout.fields[i].name), static_cast<int>(i));
}

int Table::Impl::findField(std::string_view name) const {
  const auto it = fieldNumbers.find(fieldKey(name));
  return it == fieldNumbers.end() ? -1 : it->second;
}

int Table::Impl::fieldByName(std::string_view name) const {
  int i = findField(name);
  if (i < 0) throw Error("Field " + std::string(name) + " does not exist in " + path);
  return i;
}

namespace {
class PhysicalOrder : public RecordOrder {
 public:
  explicit PhysicalOrder(Table::Impl* d) : m_d(d) {}
  uint32_t first() override {
    m_d->reloadHeader();
    return m_d->count > 0 ? 1 : 0;
  }
  uint32_t last() override {
    m_d->reloadHeader();
    return m_d->count;
  }
  uint32_t next(uint32_t r) override {
    if (r < m_d->count) return r + 1;
    m_d->reloadHeader();
    return r < m_d->count ? r + 1 : 0;
  }
  uint32_t prev(uint32_t r) override {
    if (r <= 1) return 0;
    return std::min(r - 1, m_d->count);
  }

 private:
  Table::Impl* m_d;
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

void clearCreationLeftovers(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (std::strncmp(e->d_name, kCreationTempPrefix, sizeof kCreationTempPrefix - 1) == 0)
      names.emplace_back(e->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::string p = folder + "/" + name;
    FileGuard fd(::open(p.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat held, named;
    // An empty file may be a creator's between its making and its lock;
    // one whose creator holds the lock is being written.
    if (fd.get() < 0 || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_size == 0) continue;
    try {
      if (!lock::tryLock(fd.get(), lock::kCreating, true, p)) continue;
    } catch (const Error&) {
      continue;  // a file that cannot be locked is left alone
    }
    // Still the file looked at (its creator may have given it its name and
    // let the temporary one go meanwhile).
    if (::lstat(p.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      ::unlink(p.c_str());
  }
}

void Table::create(const std::string& path0, const std::vector<Field>& fields, const CreateOptions& options) {
  const std::string path = resolvePath(path0);
  if (pathExists(path)) throw Error("Table " + path + " already exists");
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
  // A table made again under a name starts at a stamp of its own, so that
  // a record number kept from the table before names nothing in it.
  L.layoutStamp = RecordCipher::randomSalt()[0];
  std::string bytes = buildDbfHeader(L);
  bytes.push_back('\x1A');

  const std::string folder = folderOf(path);
  clearCreationLeftovers(folder);
  // Each temporary file is locked (kCreating) by its creator from before
  // its first byte until it has its name or is gone: an unlocked one that
  // holds bytes belongs to a creator that died (clearCreationLeftovers).
  auto writeTemp = [&](const std::string& content, const std::string& finalName, FileGuard& held) {
    std::string tmpl = folder + "/" + kCreationTempPrefix + "XXXXXX";
    held.reset(::mkstemp(tmpl.data()));
    if (held.get() < 0) throw Error("Cannot create table " + finalName + ": " + std::strerror(errno));
    UnlinkGuard gone(tmpl);
    // Free at once but for a clearer that looks at the empty file just now.
    lock::waitLock(held.get(), lock::kCreating, true, gDefaultTimeoutMs, "table " + finalName, tmpl);
    ::fchmod(
        held.get(), 0666 & ~[] {
          mode_t m = ::umask(0);
          ::umask(m);
          return m;
        }());
    writeFully(held.get(), content.data(), content.size(), 0, "table " + finalName);
    try {
      flushFile(held.get(), tmpl);
    } catch (const Error& e) {
      throw Error("Cannot create table " + finalName + ": " + e.what());
    }
    gone.keep();
    return tmpl;
  };

  std::string memoPath;
  FileGuard memoHold;  // kept, locked, until the table exists
  if (L.hasMemo) {
    memoPath = resolvePath(memoPathFor(path));
    const std::string tmp = writeTemp(MemoFile::emptyFile(memoPath, options.memoBlockSize), memoPath, memoHold);
    UnlinkGuard tmpGone(tmp);
    // Never replace the memo file of a table another PC is creating or has
    // just created; a memo file without its table is a leftover and is
    // replaced. A creator keeps its memo file locked until its table
    // exists, so one that finds a memo file waits for that lock and then
    // looks for the table, and replaces the file only while it holds it.
    int rc = ::link(tmp.c_str(), memoPath.c_str());
    int err = errno;
    if (rc != 0 && err == EEXIST) {
      FileGuard other(::open(memoPath.c_str(), O_RDWR | O_CLOEXEC));
      if (other.get() >= 0)
        lock::waitLock(other.get(), lock::kCreating, true, gDefaultTimeoutMs, "memo file " + memoPath, memoPath);
      if (pathExists(resolvePath(path))) throw Error("Table " + path + " already exists");
      rc = ::rename(tmp.c_str(), memoPath.c_str());
      err = errno;
    }
    if (rc != 0) throw Error("Cannot create memo file " + memoPath + ": " + std::strerror(err));
  }
  FileGuard tableHold;
  std::string tmp = writeTemp(bytes, path, tableHold);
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

bool Table::createIfMissing(const std::string& path, const std::vector<Field>& fields, const CreateOptions& options) {
  if (pathExists(resolvePath(path))) return false;
  try {
    create(path, fields, options);
  } catch (const Error&) {
    if (pathExists(resolvePath(path))) return false;  // another PC was first
    throw;
  }
  return true;
}

void Table::open(const std::string& path0, const OpenOptions& options) {
  if (isOpen()) close();
  const std::string path = resolvePath(path0);
  // A table whose log this program's close left to the checkpoint is
  // opened for a moment by the checkpoint's thread to empty it: an
  // exclusive open here (a pack, a zap, an import's) lets that happen
  // first instead of finding the table in use.
  if (options.exclusive && logWaitsToBeEmptied(path)) checkpointOwed();
  // A pack cut short by a crash is undone before anything is read.
  if (pathExists(packguard::sideFile(path))) packguard::recover(path);
  int fd = openNoAtime(path.c_str(), (options.readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) throw Error("Cannot open table " + path + ": " + std::strerror(errno));
  d->fd = fd;
  d->path = path;
  d->actionRoot.clear();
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
    // The header with its descriptors in one read (a table of a hundred
    // fields has a header of some 3 KB).
    uint64_t size = 0;
    auto readLayout = [&] {
      size = d->fileSize();
      constexpr size_t kFirstRead = 4096;
      std::string head(static_cast<size_t>(std::min<uint64_t>(size, kFirstRead)), '\0');
      head.resize(readOrFail(fd, head.data(), head.size(), 0, "table " + path));
      if (head.size() >= static_cast<size_t>(kDbfHeadSize)) {
        size_t hlen = le16(reinterpret_cast<const unsigned char*>(head.data()) + kDbfHeaderLengthAt);
        if (hlen <= kDbfHeadSize || hlen > size) {
          head.resize(kDbfHeadSize);
        } else if (hlen <= head.size()) {
          head.resize(hlen);
        } else {
          const size_t had = head.size();
          head.resize(hlen);
          head.resize(had + readOrFail(fd, head.data() + had, hlen - had, had, "table " + path));
        }
      }
      if (!head.empty()) refuseForeignMemo(path, static_cast<uint8_t>(head[kDbfVersionAt]), false);
      d->layout = parseDbfHeader(head, size, path);
      d->numberFields();
      std::memcpy(d->head, head.data(), kDbfHeadSize);
    };
    readLayout();
    if (d->layout.hasMemo) {
      // The memo file's name as the rule makes it, found by letter case
      // only when that name is missing.
      d->memoPath = memoPathFor(path);
      if (!pathExists(d->memoPath)) {
        d->memoPath = resolvePath(d->memoPath);
        refuseForeignMemo(path, d->layout.version, true);
      }
    } else {
      refuseForeignMemo(path, d->layout.version, false);
      d->memoPath.clear();
    }
    if (!options.readOnly) {
      d->log.attach(path);
      d->log.setMemoFile(d->memoPath);
      if (!options.exclusive) lock::tryLock(fd, lock::kWriters, false, path);
      // Whether this is the only writer matters only for a log to replay.
      auto alone = [&] { return options.exclusive || !lock::heldByOthers(fd, lock::kWriters, true, path); };
      if (d->recoverLogAtOpen(alone)) readLayout();
      lock::unlock(fd, lock::kOpenGate);
      gate.keep();
    }
    d->counter = d->layout.changeCounter;
    d->blank.assign(static_cast<size_t>(d->layout.recordLength), ' ');
    if (d->layout.hasMemo) d->memo.open(d->memoPath, options.readOnly);
    if (d->layout.enciphered) {
      if (options.password.empty()) throw Error("Table " + path + " needs its password");
      auto c = std::make_unique<RecordCipher>(options.password, d->layout.salt, d->layout.iterations);
      if (c->check() != d->layout.check) throw Error("Invalid password for table " + path);
      d->cipher = std::move(c);
    }
    uint32_t phys = d->physicalCount(dbfCountLags(d->head) ? d->dataEnd(size) : size);
    d->knownPhys = phys;
    // Whole records past a lagging count are committed ones.
    d->count = dbfCountLags(d->head) ? phys : std::min(d->layout.recCount, phys);
    if (!options.exclusive) d->headMap.watch(fd, kDbfHeadSize);
    d->seenCounter = d->counter;
    d->repairs.clear();
    if (options.exclusive && !options.readOnly) d->mend(d->layout.recCount);
    // An exclusive writer that died before it set the count: the first
    // writable opener sets it.
    if (!options.exclusive && !options.readOnly && dbfCountLags(d->head)) {
      HeaderLock header(*this);
      if (dbfCountLags(d->head)) d->mend(le32(d->head + kDbfCountAt));
    }
  } catch (...) {
    gate.keep();
    d->closeFiles();  // closing the file lets every lock of it go
    throw;
  }
  d->atEof = d->atBof = false;
  goTop();
  if (!options.readOnly) {
    // A dead action journal that may name this table is dealt with before
    // the caller can write (DESIGN.md, "Action journals").
    try {
      d->actionRoot = actionRootOf(path);
      settleJournalsOf(d->actionRoot, path, options.exclusive ? this : nullptr);
    } catch (...) {
      close();
      throw;
    }
    goTop();
  }
}

void Table::close() {
  if (d->fd < 0) return;
  std::exception_ptr failure;
  try {
    if (d->isDirty && (d->exclusive || d->deferred || d->locks.count(d->recno))) commit();
    // Commits whose flush waits for a checkpoint stay its: a window closed
    // after its action's save waits for no flush of the logs it wrote (the
    // action's journal covers them until then).
    const bool shared = !d->exclusive && !d->readOnly;
    const bool owed = shared && owesFlush(d->log.path());
    d->writeBulk();
    d->settleCount();
    if (shared) d->reloadHeader();
    // Only a table this object wrote has anything to flush (a read-only
    // look costs no device flush), and only one written without a live
    // log: a live log holds every byte written since it went live (flushed
    // with each commit, or owed to the checkpoint), and making it live
    // flushed the files.
    if (d->level == CommitLevel::Full && d->wroteAny && !(shared && d->logLive())) flushFile(d->fd, d->path);
    // The last writer empties the log; one still owed a flush is emptied
    // after the checkpoint that makes it, off this thread.
    if (shared) {
      if (d->logLive() && !lock::heldByOthers(d->fd, lock::kWriters, true, d->path)) {
        if (owed) {
          emptyLogAfterCheckpoint(d->path);
        } else {
          HeaderLock header(*this);
          if (!lock::heldByOthers(d->fd, lock::kWriters, true, d->path)) d->emptyLog(true);
        }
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

int Table::fieldIndex(std::string_view name) const { return d->findField(name); }

int Table::recordLength() const { return d->layout.recordLength; }

int Table::headerLength() const { return d->layout.headerLength; }

uint32_t Table::recCount() {
  d->ensureOpen();
  if (d->deferred) appendShared();
  d->reloadHeader();
  return d->count;
}

uint32_t Table::recCountWithoutPending() {
  d->ensureOpen();
  d->reloadHeader();
  return d->count;
}

uint32_t Table::changeCounter() {
  d->ensureOpen();
  d->reloadHeader();
  return d->counter;
}

uint8_t Table::layoutStamp() {
  d->ensureOpen();
  d->reloadHeader();
  return d->head[kDbfLayoutAt];
}

uint32_t Table::keyCounter() {
  d->ensureOpen();
  d->reloadHeader();
  return d->counter - d->quietChanges();
}

void Table::zap() {
  d->ensureWritable();
  if (!d->exclusive) throw Error(kErrExclusive);
  settleJournalsBeforeRewrite(d->actionRoot, d->path, this);
  d->writeBulk();
  d->settleCount();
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
  // Every record number now names nothing it named before.
  d->head[kDbfLayoutAt] = static_cast<unsigned char>(d->head[kDbfLayoutAt] + 1);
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
  settleJournalsBeforeRewrite(d->actionRoot, d->path, this);
  d->settle();
  d->writeBulk();
  d->settleCount();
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
  // Records moved: their numbers name other records than before.
  if (guarded) d->head[kDbfLayoutAt] = static_cast<unsigned char>(d->head[kDbfLayoutAt] + 1);
  stampHeader(d->head, d->count, d->counter);
  writeFully(d->fd, d->head, kDbfHeadSize, 0, "table " + d->path);
  if (guarded) {
    // The packed table reaches the disk before the saved bytes are let go.
    flushFile(d->fd, d->path);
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

void Table::setCommitLevel(CommitLevel level) {
  if (level != d->level && d->fd >= 0) {
    d->writeBulk();
    d->settleCount();
  }
  d->level = level;
}

CommitLevel Table::commitLevel() const { return d->level; }

void Table::setLockTimeoutMs(int ms) { d->timeoutMs = ms; }

int Table::lockTimeoutMs() const { return d->timeoutMs; }

void Table::setChangeListener(ChangeListener* listener) { d->listener = listener; }

ChangeListener* Table::changeListener() const { return d->listener; }

const std::vector<Repair>& Table::repairs() const { return d->repairs; }

}  // namespace xbase
