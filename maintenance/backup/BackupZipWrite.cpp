// Writing a backup archive (BackupZip.h): the reader that cuts the entries
// into pieces, the deflating crew, the entry writer that enciphers and
// writes the pieces in archive order, and the central directory with the
// rename at the end.
#include "backup/BackupZip.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr size_t kPiece = 1 << 20;     // input deflated by one job
constexpr size_t kWindow = 32 * 1024;  // deflate's window: the priming of the next piece
constexpr size_t kSalt = sizeof xZipAesKeys::salt;
constexpr size_t kMac = xZipAesCipher::kMac;
constexpr uint64_t kZip64Local = 0xF0000000ULL;  // files from this size get ZIP64 sizes in their local header
constexpr uint32_t kMax32 = 0xFFFFFFFFU;

std::string fsName(const QString& p) { return QFile::encodeName(p).toStdString(); }

void put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void put64(std::string& b, uint64_t v) {
  put32(b, static_cast<uint32_t>(v));
  put32(b, static_cast<uint32_t>(v >> 32));
}

bool makeKeys(const std::string& password, xZipAesKeys* k) {
  return RAND_bytes(k->salt, sizeof k->salt) == 1 && xZipAesDerive(password, k);
}

// One piece of one file, deflated by a worker. Input and priming point
// into buffers the job shares (the piece read, the entry's bytes in
// memory); the output is sized to deflate's bound and never zero-filled.
struct Job {
  size_t entry = 0;
  bool first = false;
  bool last = false;
  std::shared_ptr<char[]> hold;  // keeps `in` alive
  const char* in = nullptr;
  size_t inLen = 0;
  std::shared_ptr<char[]> holdPrime;  // keeps `prime` alive
  const char* prime = nullptr;        // the 32 KB of the file before this piece
  size_t primeLen = 0;
  std::unique_ptr<char[]> out;
  size_t outLen = 0;
  uLong crc = 0;
  bool done = false;
  bool failed = false;
};

class Deflater {
 public:
  explicit Deflater(int level) { m_ok = deflateInit2(&m_zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Deflater() {
    if (m_ok) deflateEnd(&m_zs);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  // The piece as a part of its file's deflate stream: byte-aligned at its
  // end, the last one closing the stream.
  bool run(Job& j) {
    if (!m_ok || deflateReset(&m_zs) != Z_OK) return false;
    if (j.primeLen > 0 &&
        deflateSetDictionary(&m_zs, reinterpret_cast<const Bytef*>(j.prime), static_cast<uInt>(j.primeLen)) != Z_OK)
      return false;
    j.crc = crc32(0L, reinterpret_cast<const Bytef*>(j.in), static_cast<uInt>(j.inLen));
    size_t cap = deflateBound(&m_zs, j.inLen) + 64;
    j.out.reset(new char[cap]);
    m_zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(j.in));
    m_zs.avail_in = static_cast<uInt>(j.inLen);
    size_t done = 0;
    for (;;) {
      m_zs.next_out = reinterpret_cast<Bytef*>(j.out.get() + done);
      m_zs.avail_out = static_cast<uInt>(cap - done);
      const int rc = deflate(&m_zs, j.last ? Z_FINISH : Z_SYNC_FLUSH);
      done = cap - m_zs.avail_out;
      if (rc == Z_STREAM_ERROR) return false;
      if (j.last ? rc == Z_STREAM_END : (m_zs.avail_in == 0 && m_zs.avail_out != 0)) break;
      std::unique_ptr<char[]> bigger(new char[cap * 2]);
      std::memcpy(bigger.get(), j.out.get(), done);
      j.out = std::move(bigger);
      cap *= 2;
    }
    j.outLen = done;
    return true;
  }

 private:
  z_stream m_zs{};
  bool m_ok = false;
};

struct DosTime {
  uint16_t time = 0, date = 0;
};

DosTime dosTime(const QDateTime& at) {
  QDateTime t = at.isValid() ? at.toLocalTime() : QDateTime::currentDateTime();
  if (t.date().year() < 1980) t = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
  DosTime d;
  d.date = static_cast<uint16_t>(((t.date().year() - 1980) << 9) | (t.date().month() << 5) | t.date().day());
  d.time = static_cast<uint16_t>((t.time().hour() << 11) | (t.time().minute() << 5) | (t.time().second() / 2));
  return d;
}

bool plainAscii(const QByteArray& b) {
  for (char c : b)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// What the central directory needs of an entry.
struct Written {
  QByteArray name;
  DosTime time;
  uint32_t crc = 0;
  uint64_t size = 0;
  uint64_t packed = 0;
  uint64_t offset = 0;
  bool zip64Local = false;
};

constexpr uint16_t kMadeBy = 0x033F;  // Unix, 6.3
constexpr uint16_t kNeeded = 51;      // AES
constexpr uint16_t kAesMethod = 99;

uint16_t flagsOf(const QByteArray& name) { return static_cast<uint16_t>(1 | (plainAscii(name) ? 0 : 0x0800)); }

void putAesExtra(std::string& b) {
  put16(b, 0x9901);
  put16(b, 7);
  put16(b, 2);  // AE-2
  b += "AE";
  b += static_cast<char>(3);  // 256 bits
  put16(b, Z_DEFLATED);
}

// Flags, method, time and CRC: the same in the local and the central header.
void putCommonFields(std::string& b, const Written& w) {
  put16(b, flagsOf(w.name));
  put16(b, kAesMethod);
  put16(b, w.time.time);
  put16(b, w.time.date);
  put32(b, w.crc);
}

// The local header; its sizes and CRC are filled in once the entry is written.
std::string localHeader(const Written& w) {
  std::string b;
  put32(b, 0x04034b50);
  put16(b, kNeeded);
  putCommonFields(b, w);
  put32(b, w.zip64Local ? kMax32 : static_cast<uint32_t>(w.packed));
  put32(b, w.zip64Local ? kMax32 : static_cast<uint32_t>(w.size));
  put16(b, static_cast<uint32_t>(w.name.size()));
  put16(b, (w.zip64Local ? 20 : 0) + 11);
  b.append(w.name.constData(), static_cast<size_t>(w.name.size()));
  if (w.zip64Local) {
    put16(b, 0x0001);
    put16(b, 16);
    put64(b, w.size);
    put64(b, w.packed);
  }
  putAesExtra(b);
  return b;
}

std::string centralHeader(const Written& w) {
  std::string z64;
  const bool bigSize = w.zip64Local || w.size >= kMax32;
  const bool bigPacked = w.zip64Local || w.packed >= kMax32;
  const bool bigOffset = w.offset >= kMax32;
  if (bigSize) put64(z64, w.size);
  if (bigPacked) put64(z64, w.packed);
  if (bigOffset) put64(z64, w.offset);
  std::string b;
  put32(b, 0x02014b50);
  put16(b, kMadeBy);
  put16(b, kNeeded);
  putCommonFields(b, w);
  put32(b, bigPacked ? kMax32 : static_cast<uint32_t>(w.packed));
  put32(b, bigSize ? kMax32 : static_cast<uint32_t>(w.size));
  put16(b, static_cast<uint32_t>(w.name.size()));
  put16(b, static_cast<uint32_t>((z64.empty() ? 0 : 4 + z64.size()) + 11));
  put16(b, 0);  // comment
  put16(b, 0);  // disk
  put16(b, 0);  // internal attributes
  put32(b, static_cast<uint32_t>(S_IFREG | 0644) << 16);
  put32(b, bigOffset ? kMax32 : static_cast<uint32_t>(w.offset));
  b.append(w.name.constData(), static_cast<size_t>(w.name.size()));
  if (!z64.empty()) {
    put16(b, 0x0001);
    put16(b, static_cast<uint32_t>(z64.size()));
    b += z64;
  }
  putAesExtra(b);
  return b;
}

std::string directoryEnd(uint64_t entries, uint64_t start, uint64_t size) {
  std::string b;
  const bool big = entries >= 0xFFFF || start >= kMax32 || size >= kMax32;
  if (big) {
    const uint64_t at = start + size;
    put32(b, 0x06064b50);
    put64(b, 44);
    put16(b, kMadeBy);
    put16(b, 45);
    put32(b, 0);
    put32(b, 0);
    put64(b, entries);
    put64(b, entries);
    put64(b, size);
    put64(b, start);
    put32(b, 0x07064b50);
    put32(b, 0);
    put64(b, at);
    put32(b, 1);
  }
  put32(b, 0x06054b50);
  put16(b, 0);
  put16(b, 0);
  put16(b, big ? 0xFFFF : static_cast<uint32_t>(entries));
  put16(b, big ? 0xFFFF : static_cast<uint32_t>(entries));
  put32(b, big ? kMax32 : static_cast<uint32_t>(size));
  put32(b, big ? kMax32 : static_cast<uint32_t>(start));
  put16(b, 0);
  return b;
}

class Output {
 public:
  // Locked before it is emptied: a file another run is writing is left alone.
  explicit Output(const std::string& path) : m_path(path) {
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(m_fd);
      m_fd = -1;
      return;
    }
    m_owned = true;
    if (::ftruncate(m_fd, 0) != 0) fail();
  }
  // Whether the file is ours (locked by this run): only then may a failure remove it.
  bool owned() const { return m_owned; }
  ~Output() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool ok() const { return m_fd >= 0 && m_error.isEmpty(); }
  const QString& error() const { return m_error; }
  uint64_t at() const { return m_at; }
  void write(const void* data, size_t n) {
    if (!ok()) return;
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      const ssize_t w = ::write(m_fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return fail();
      p += w;
      n -= static_cast<size_t>(w);
      m_at += static_cast<uint64_t>(w);
    }
  }
  void write(const std::string& s) { write(s.data(), s.size()); }
  void writeAt(const std::string& s, uint64_t offset) {
    if (!ok()) return;
    if (::pwrite(m_fd, s.data(), s.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(s.size())) fail();
  }
  bool close() {
    if (m_fd >= 0 && ::close(m_fd) != 0 && m_error.isEmpty()) fail();
    m_fd = -1;
    return m_error.isEmpty();
  }

 private:
  void fail() {
    if (m_error.isEmpty())
      m_error = QStringLiteral("cannot write ") + QFile::decodeName(m_path.c_str()) + QStringLiteral(": ") +
                QString::fromLocal8Bit(std::strerror(errno));
  }
  std::string m_path;
  int m_fd = -1;
  bool m_owned = false;
  uint64_t m_at = 0;
  QString m_error;
};

}  // namespace

namespace {

// The deflating threads: stopped and joined on every way out of the
// writer, also when an exception leaves it.
class Crew {
 public:
  Crew(std::mutex& m, std::condition_variable& toWork, bool& stop) : m_mutex(m), m_toWork(toWork), m_stop(stop) {}
  ~Crew() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_toWork.notify_all();
    for (std::thread& t : m_threads)
      if (t.joinable()) t.join();
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;
  template <class F>
  void start(F f) {
    m_threads.emplace_back(std::move(f));
  }

 private:
  std::mutex& m_mutex;
  std::condition_variable& m_toWork;
  bool& m_stop;
  std::vector<std::thread> m_threads;
};

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

namespace {

using Fail = std::function<void(const QString&)>;

// The reader: the next piece of the entries, in archive order, from the
// entry's file, from the descriptor its opener gives or from its bytes in
// memory. Each entry's size is learnt when it is opened, and the total
// (for the progress) follows it.
class PieceReader {
 public:
  PieceReader(const std::vector<BackupZipFile>& files, Fail fail) : m_files(files), m_fail(std::move(fail)) {
    m_sizes.assign(files.size(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
      struct stat st;
      if (files[i].load || files[i].open)
        m_sizes[i] = files[i].size;
      else if (::stat(fsName(files[i].source).c_str(), &st) == 0)
        m_sizes[i] = static_cast<uint64_t>(st.st_size);
      m_total += m_sizes[i];
    }
  }
  ~PieceReader() {
    if (m_fd >= 0) ::close(m_fd);
  }
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  uint64_t total() const { return m_total; }
  uint64_t size(size_t entry) const { return m_sizes[entry]; }

  // False at the end of the entries or on a failure (told to `fail`).
  bool next(std::unique_ptr<Job>* job) {
    auto j = std::make_unique<Job>();
    while (!m_opened) {
      if (m_entry >= m_files.size()) return false;
      if (!open(m_files[m_entry])) {
        if (m_failed) return false;
        ++m_entry;  // left out
        continue;
      }
      m_total = m_total - m_sizes[m_entry] + m_left;
      m_sizes[m_entry] = m_left;
      m_opened = true;
      j->first = true;
    }
    j->entry = m_entry;
    const size_t want = static_cast<size_t>(std::min<uint64_t>(m_left, kPiece));
    if (m_inMemory) {
      const char* base = m_bytes.data.get();
      j->hold = m_bytes.data;
      j->in = base + m_at;
      j->inLen = want;
      j->primeLen = static_cast<size_t>(std::min<uint64_t>(m_at, kWindow));
      j->prime = j->in - j->primeLen;
      if (j->primeLen > 0) j->holdPrime = m_bytes.data;
    } else if (!readPiece(*j, want)) {
      return false;
    }
    m_at += j->inLen;
    m_left -= j->inLen;
    if (m_left == 0) {
      j->last = true;
      done();
    }
    *job = std::move(j);
    return true;
  }

 private:
  // Opens an entry; false when it is left out (or failed: m_failed).
  bool open(const BackupZipFile& f) {
    m_at = 0;
    m_inMemory = static_cast<bool>(f.load);
    if (m_inMemory) {
      m_bytes = {};
      if (!f.load(&m_bytes)) return false;
      m_left = m_bytes.size;
      return true;
    }
    m_fd = f.open ? f.open() : ::open(fsName(f.source).c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
      // A file gone since the listing (a memo an action renamed or removed
      // meanwhile) is left out, as it would be had the listing come later.
      if (f.open || errno == ENOENT) return false;
      m_fail(f.name + QStringLiteral(": ") + errnoText());
      m_failed = true;
      return false;
    }
    struct stat st;
    m_left = ::fstat(m_fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return true;
  }

  bool readPiece(Job& j, size_t want) {
    std::shared_ptr<char[]> piece(new char[std::max<size_t>(want, 1)]);
    size_t got = 0;
    while (got < want) {
      const ssize_t n = ::read(m_fd, piece.get() + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        m_fail(m_files[m_entry].name + QStringLiteral(": ") + errnoText());
        return false;
      }
      if (n == 0) break;  // the file got shorter: it ends here
      got += static_cast<size_t>(n);
    }
    if (got < want) m_left = got;  // so that this piece is the last
    j.hold = piece;
    j.in = piece.get();
    j.inLen = got;
    // Every piece before the last is whole, so the one before holds the window.
    if (m_before && m_beforeLen >= kWindow) {
      j.holdPrime = m_before;
      j.prime = m_before.get() + m_beforeLen - kWindow;
      j.primeLen = kWindow;
    }
    m_before = piece;
    m_beforeLen = got;
    return true;
  }

  void done() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_bytes = {};
    m_before.reset();
    m_beforeLen = 0;
    m_opened = false;
    ++m_entry;
  }

  const std::vector<BackupZipFile>& m_files;
  Fail m_fail;
  std::vector<uint64_t> m_sizes;
  uint64_t m_total = 0;
  size_t m_entry = 0;
  bool m_opened = false, m_failed = false;
  int m_fd = -1;
  BackupZipBytes m_bytes;  // an entry in memory
  bool m_inMemory = false;
  uint64_t m_at = 0, m_left = 0;
  std::shared_ptr<char[]> m_before;  // the last piece read from the file
  size_t m_beforeLen = 0;
};

// The entry writer: each deflated piece in archive order, enciphered and
// written; an entry's local header first, written again with its sizes
// and CRC after its last piece.
class EntryWriter {
 public:
  EntryWriter(Output& out, const std::vector<BackupZipFile>& files, Fail fail)
      : m_out(out), m_files(files), m_fail(std::move(fail)) {}

  void write(Job& j, const xZipAesKeys& k, uint64_t entrySize) {
    const BackupZipFile& f = m_files[j.entry];
    if (j.first) {
      m_current = Written{};
      m_current.name = f.name.toUtf8();
      m_current.time = dosTime(f.time);
      m_current.offset = m_out.at();
      m_current.zip64Local = entrySize >= kZip64Local;
      m_crc = 0;
      m_deflated = 0;
      m_out.write(localHeader(m_current));
      m_out.write(k.salt, kSalt);
      m_out.write(k.check(), 2);
      if (!m_cipher.start(k)) m_fail(QStringLiteral("cannot encipher ") + f.name);
    }
    m_crc = crc32_combine(m_crc, j.crc, static_cast<z_off_t>(j.inLen));
    m_current.size += j.inLen;
    m_deflated += j.outLen;
    if (!m_cipher.encrypt(j.out.get(), j.outLen)) m_fail(QStringLiteral("cannot encipher ") + f.name);
    m_out.write(j.out.get(), j.outLen);
    if (!j.last) return;
    unsigned char mac[xZipAesCipher::kMac];
    if (!m_cipher.finish(mac)) m_fail(QStringLiteral("cannot encipher ") + f.name);
    m_out.write(mac, sizeof mac);
    m_current.crc = static_cast<uint32_t>(m_crc);
    m_current.packed = kSalt + 2 + m_deflated + kMac;
    if (!m_current.zip64Local && (m_current.size >= kMax32 || m_current.packed >= kMax32))
      m_fail(f.name + QStringLiteral(": grew past 4 GB while it was archived"));
    m_out.writeAt(localHeader(m_current), m_current.offset);
    m_written.push_back(m_current);
  }

  const std::vector<Written>& written() const { return m_written; }

 private:
  Output& m_out;
  const std::vector<BackupZipFile>& m_files;
  Fail m_fail;
  xZipAesCipher m_cipher;
  Written m_current;
  uLong m_crc = 0;
  uint64_t m_deflated = 0;
  std::vector<Written> m_written;
};

// The directory: the central directory and its end after the last entry,
// then the rename to the archive's name while the file is still locked (so
// that no sweep takes it for a killed run's), then the close.
void writeDirectory(Output& out, const std::vector<Written>& written, const QString& path,
                    const BackupZipOptions& options, const Fail& fail, const QString& failure) {
  const uint64_t start = out.at();
  std::string dir;
  for (const Written& w : written) dir += centralHeader(w);
  out.write(dir);
  out.write(directoryEnd(written.size(), start, dir.size()));
  if (!out.ok()) return fail(out.error());
  if (options.beforeRename) {
    try {
      options.beforeRename();
    } catch (const std::exception& e) {
      return fail(QString::fromLocal8Bit(e.what()));
    }
  }
  if (!failure.isEmpty()) return;
  if (!options.renameTo.isEmpty() && ::rename(fsName(path).c_str(), fsName(options.renameTo).c_str()) != 0)
    return fail(QStringLiteral("cannot rename ") + path + QStringLiteral(": ") + errnoText());
  if (!out.close()) {
    fail(out.error());
    if (!options.renameTo.isEmpty()) ::unlink(fsName(options.renameTo).c_str());
  }
}

}  // namespace

bool xWriteBackupZip(const QString& path, const std::vector<BackupZipFile>& files, const QString& password,
                     QString* why, const BackupZipOptions& options) {
  const std::string target = fsName(path);
  const std::string pw = password.toStdString();
  QString failure;
  const Fail fail = [&](const QString& w) {
    if (failure.isEmpty()) failure = w;
  };

  Output out(target);
  if (!out.ok()) fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + errnoText());
  EntryWriter writer(out, files, fail);

  try {
    // Declared before the crew: the workers are joined before the jobs go.
    std::mutex m;
    std::condition_variable toWork, toWrite;
    std::deque<Job*> queue;
    std::deque<std::unique_ptr<Job>> order;
    std::vector<xZipAesKeys> keys(files.size());
    bool stop = false;
    Crew crew(m, toWork, stop);

    // The workers: deflate the pieces; the first piece of a file also makes
    // its keys (the key derivation is deliberately slow).
    auto work = [&] {
      Deflater d(options.level);
      std::unique_lock<std::mutex> lock(m);
      for (;;) {
        toWork.wait(lock, [&] { return stop || !queue.empty(); });
        if (stop) return;
        Job* j = queue.front();
        queue.pop_front();
        lock.unlock();
        bool ok = false;
        try {
          if (options.beforePiece) options.beforePiece(j->entry);
          ok = d.run(*j);
          if (ok && j->first) ok = makeKeys(pw, &keys[j->entry]);
        } catch (...) {
          ok = false;
        }
        lock.lock();
        j->failed = !ok;
        j->done = true;
        toWrite.notify_all();
      }
    };
    int threads = options.threads;
    if (threads <= 0) threads = static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4));
    for (int i = 0; i < threads; ++i) crew.start(work);

    // A few pieces ahead of the writer are read and deflating.
    PieceReader reader(files, fail);
    uint64_t done = 0;
    const size_t inFlight = static_cast<size_t>(threads) * 3 + 2;
    bool more = failure.isEmpty();
    while (failure.isEmpty()) {
      while (more && order.size() < inFlight) {
        std::unique_ptr<Job> j;
        more = reader.next(&j);
        if (!more) break;
        {
          std::lock_guard<std::mutex> lock(m);
          queue.push_back(j.get());
        }
        toWork.notify_one();
        order.push_back(std::move(j));
      }
      if (!failure.isEmpty() || order.empty()) break;
      Job& j = *order.front();
      {
        std::unique_lock<std::mutex> lock(m);
        toWrite.wait(lock, [&] { return j.done; });
      }
      if (j.failed) {
        fail(files[j.entry].name + QStringLiteral(": cannot deflate or encipher"));
        break;
      }
      writer.write(j, keys[j.entry], reader.size(j.entry));
      done += j.inLen;
      order.pop_front();
      if (!out.ok()) fail(out.error());
      if (options.progress && reader.total() > 0)
        options.progress(static_cast<double>(done) / static_cast<double>(reader.total()));
    }
  } catch (const std::exception& e) {
    fail(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    fail(QStringLiteral("the archive could not be written"));
  }

  if (failure.isEmpty()) writeDirectory(out, writer.written(), path, options, fail, failure);
  if (!failure.isEmpty()) {
    if (out.owned()) ::unlink(target.c_str());  // still locked: nobody else has begun on it
    out.close();
    if (why) *why = failure;
    return false;
  }
  try {
    if (options.progress) options.progress(1.0);
  } catch (...) {
  }
  return true;
}
