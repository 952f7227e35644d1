// SHA1_Init and friends: the key derivation hashes its pads once.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "backup/BackupZip.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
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

bool xWriteBackupZip(const QString& path, const std::vector<BackupZipFile>& files, const QString& password,
                     QString* why, const BackupZipOptions& options) {
  const std::string target = fsName(path);
  const std::string pw = password.toStdString();
  QString failure;
  auto fail = [&](const QString& w) {
    if (failure.isEmpty()) failure = w;
  };

  Output out(target);
  if (!out.ok()) fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + errnoText());
  std::vector<Written> written;
  written.reserve(files.size());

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

    uint64_t total = 0;
    std::vector<uint64_t> sizes(files.size(), 0);
    for (size_t i = 0; i < files.size(); ++i) {
      struct stat st;
      if (files[i].load || files[i].open)
        sizes[i] = files[i].size;
      else if (::stat(fsName(files[i].source).c_str(), &st) == 0)
        sizes[i] = static_cast<uint64_t>(st.st_size);
      total += sizes[i];
    }

    // The reader: the next piece of the entries, in archive order, from
    // the entry's file or from its bytes in memory.
    struct Reader {
      size_t entry = 0;
      bool opened = false;
      int fd = -1;
      BackupZipBytes bytes;  // an entry in memory
      bool inMemory = false;
      uint64_t at = 0, left = 0;
      std::shared_ptr<char[]> before;  // the last piece read from the file
      size_t beforeLen = 0;
      ~Reader() {
        if (fd >= 0) ::close(fd);
      }
      void done() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        bytes = {};
        before.reset();
        beforeLen = 0;
        opened = false;
        ++entry;
      }
    } reader;
    auto nextPiece = [&](std::unique_ptr<Job>* job) -> bool {
      auto j = std::make_unique<Job>();
      while (!reader.opened) {
        if (reader.entry >= files.size()) return false;
        const BackupZipFile& f = files[reader.entry];
        reader.at = 0;
        reader.inMemory = static_cast<bool>(f.load);
        if (reader.inMemory) {
          reader.bytes = {};
          if (!f.load(&reader.bytes)) {  // left out
            ++reader.entry;
            continue;
          }
          reader.left = reader.bytes.size;
        } else if (f.open) {
          reader.fd = f.open();
          if (reader.fd < 0) {  // left out
            ++reader.entry;
            continue;
          }
          struct stat st;
          reader.left = ::fstat(reader.fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        } else {
          reader.fd = ::open(fsName(f.source).c_str(), O_RDONLY | O_CLOEXEC);
          if (reader.fd < 0) {
            fail(f.name + QStringLiteral(": ") + errnoText());
            return false;
          }
          struct stat st;
          reader.left = ::fstat(reader.fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
        }
        total = total - sizes[reader.entry] + reader.left;
        sizes[reader.entry] = reader.left;
        reader.opened = true;
        j->first = true;
      }
      j->entry = reader.entry;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(reader.left, kPiece));
      if (reader.inMemory) {
        const char* base = reader.bytes.data.get();
        j->hold = reader.bytes.data;
        j->in = base + reader.at;
        j->inLen = want;
        j->primeLen = static_cast<size_t>(std::min<uint64_t>(reader.at, kWindow));
        j->prime = j->in - j->primeLen;
        if (j->primeLen > 0) j->holdPrime = reader.bytes.data;
      } else {
        std::shared_ptr<char[]> piece(new char[std::max<size_t>(want, 1)]);
        size_t got = 0;
        while (got < want) {
          const ssize_t n = ::read(reader.fd, piece.get() + got, want - got);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) {
            fail(files[reader.entry].name + QStringLiteral(": ") + errnoText());
            return false;
          }
          if (n == 0) break;  // the file got shorter: it ends here
          got += static_cast<size_t>(n);
        }
        if (got < want) reader.left = got;  // so that this piece is the last
        j->hold = piece;
        j->in = piece.get();
        j->inLen = got;
        // Every piece before the last is whole, so the one before holds the window.
        if (reader.before && reader.beforeLen >= kWindow) {
          j->holdPrime = reader.before;
          j->prime = reader.before.get() + reader.beforeLen - kWindow;
          j->primeLen = kWindow;
        }
        reader.before = piece;
        reader.beforeLen = got;
      }
      reader.at += j->inLen;
      reader.left -= j->inLen;
      if (reader.left == 0) {
        j->last = true;
        reader.done();
      }
      *job = std::move(j);
      return true;
    };

    // The writer: each piece in archive order, enciphered and written.
    xZipAesCipher cipher;
    Written current;
    uLong crc = 0;
    uint64_t deflated = 0, done = 0;
    const size_t inFlight = static_cast<size_t>(threads) * 3 + 2;
    bool more = failure.isEmpty();
    while (failure.isEmpty()) {
      while (more && order.size() < inFlight) {
        std::unique_ptr<Job> j;
        more = nextPiece(&j);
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
      const BackupZipFile& f = files[j.entry];
      if (j.first) {
        current = Written{};
        current.name = f.name.toUtf8();
        current.time = dosTime(f.time);
        current.offset = out.at();
        current.zip64Local = sizes[j.entry] >= kZip64Local;
        crc = 0;
        deflated = 0;
        out.write(localHeader(current));
        const xZipAesKeys& k = keys[j.entry];
        out.write(k.salt, kSalt);
        out.write(k.check(), 2);
        if (!cipher.start(k)) fail(QStringLiteral("cannot encipher ") + f.name);
      }
      crc = crc32_combine(crc, j.crc, static_cast<z_off_t>(j.inLen));
      current.size += j.inLen;
      deflated += j.outLen;
      done += j.inLen;
      if (!cipher.encrypt(j.out.get(), j.outLen)) fail(QStringLiteral("cannot encipher ") + f.name);
      out.write(j.out.get(), j.outLen);
      if (j.last && failure.isEmpty()) {
        unsigned char mac[xZipAesCipher::kMac];
        if (!cipher.finish(mac)) fail(QStringLiteral("cannot encipher ") + f.name);
        out.write(mac, sizeof mac);
        current.crc = static_cast<uint32_t>(crc);
        current.packed = kSalt + 2 + deflated + kMac;
        if (!current.zip64Local && (current.size >= kMax32 || current.packed >= kMax32))
          fail(f.name + QStringLiteral(": grew past 4 GB while it was archived"));
        out.writeAt(localHeader(current), current.offset);
        written.push_back(current);
      }
      order.pop_front();
      if (!out.ok()) fail(out.error());
      if (options.progress && total > 0) options.progress(static_cast<double>(done) / static_cast<double>(total));
    }
  } catch (const std::exception& e) {
    fail(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    fail(QStringLiteral("the archive could not be written"));
  }

  if (failure.isEmpty()) {
    const uint64_t start = out.at();
    std::string dir;
    for (const Written& w : written) dir += centralHeader(w);
    out.write(dir);
    out.write(directoryEnd(written.size(), start, dir.size()));
    if (!out.ok()) fail(out.error());
    // Renamed while still locked, so no sweep takes it for a killed run's.
    if (failure.isEmpty() && options.beforeRename) {
      try {
        options.beforeRename();
      } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
      }
    }
    if (failure.isEmpty() && !options.renameTo.isEmpty() &&
        ::rename(target.c_str(), fsName(options.renameTo).c_str()) != 0)
      fail(QStringLiteral("cannot rename ") + path + QStringLiteral(": ") + errnoText());
    if (failure.isEmpty() && !out.close()) {
      fail(out.error());
      if (!options.renameTo.isEmpty()) ::unlink(fsName(options.renameTo).c_str());
    }
  }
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

namespace {

// PBKDF2-HMAC-SHA1 as SHA-1 compressions on words. Every block hashed after
// the pads is 20 bytes of data and the same padding (the salt and the
// block's index are 20 bytes too), so a round is two compressions of a
// block whose first five words change; the four output blocks of a key are
// four chains that are hashed side by side.
constexpr int kChains = 4;
constexpr int kRounds = 1000;

struct Sha1State {
  uint32_t h[5];
};

// The padded block of 20 bytes after one 64-byte block.
void padBlock(uint32_t w[16], const uint32_t first[5]) {
  for (int i = 0; i < 5; ++i) w[i] = first[i];
  w[5] = 0x80000000U;
  for (int i = 6; i < 15; ++i) w[i] = 0;
  w[15] = (64 + 20) * 8;
}

Sha1State compressPortable(const Sha1State& from, const uint32_t w[16]) {
  SHA_CTX c;
  c.h0 = from.h[0];
  c.h1 = from.h[1];
  c.h2 = from.h[2];
  c.h3 = from.h[3];
  c.h4 = from.h[4];
  unsigned char block[64];
  for (int i = 0; i < 16; ++i)
    for (int b = 0; b < 4; ++b) block[4 * i + b] = static_cast<unsigned char>(w[i] >> (24 - 8 * b));
  SHA1_Transform(&c, block);
  return Sha1State{{c.h0, c.h1, c.h2, c.h3, c.h4}};
}

// The 999 rounds after the first of each chain: `u` holds each chain's
// first HMAC and gets its last one; `t` gets the XOR of them all.
void roundsPortable(const Sha1State& inner0, const Sha1State& outer0, Sha1State u[kChains], Sha1State t[kChains]) {
  for (int c = 0; c < kChains; ++c) {
    t[c] = u[c];
    uint32_t w[16];
    for (int r = 1; r < kRounds; ++r) {
      padBlock(w, u[c].h);
      const Sha1State inner = compressPortable(inner0, w);
      padBlock(w, inner.h);
      u[c] = compressPortable(outer0, w);
      for (int i = 0; i < 5; ++i) t[c].h[i] ^= u[c].h[i];
    }
  }
}

#if defined(__x86_64__)
#define XZIP_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// A state in the SHA extensions' layout: A in the highest lane of abcd, E
// in the highest lane of e.
struct ShaLanes {
  __m128i abcd[kChains];
  __m128i e[kChains];
};

template <int F>
XZIP_SHA_TARGET inline void shaGroups(int from, int to, __m128i abcd[kChains], __m128i e[kChains],
                                      __m128i prev[kChains], const __m128i w[20][kChains]) {
#pragma GCC unroll 5
  for (int g = from; g < to; ++g)
#pragma GCC unroll 4
    for (int c = 0; c < kChains; ++c) {
      const __m128i x = g == 0 ? _mm_add_epi32(e[c], w[0][c]) : _mm_sha1nexte_epu32(prev[c], w[g][c]);
      prev[c] = abcd[c];
      abcd[c] = _mm_sha1rnds4_epu32(abcd[c], x, F);
    }
}

// One compression of each chain from `from`, the block's first five words
// being the lanes of `data` (A..D, then E).
XZIP_SHA_TARGET inline void shaCompress(const ShaLanes& from, const ShaLanes& data, ShaLanes* out) {
  alignas(16) __m128i w[20][kChains];
  const __m128i padding = _mm_set_epi32(0, 0, 0, (64 + 20) * 8);
  for (int c = 0; c < kChains; ++c) {
    w[0][c] = data.abcd[c];
    w[1][c] = _mm_blend_epi16(_mm_set_epi32(0, static_cast<int>(0x80000000U), 0, 0), data.e[c], 0xC0);
    w[2][c] = _mm_setzero_si128();
    w[3][c] = padding;
  }
#pragma GCC unroll 16
  for (int g = 4; g < 20; ++g)
#pragma GCC unroll 4
    for (int c = 0; c < kChains; ++c)
      w[g][c] =
          _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w[g - 4][c], w[g - 3][c]), w[g - 2][c]), w[g - 1][c]);
  __m128i abcd[kChains], e[kChains], prev[kChains];
  for (int c = 0; c < kChains; ++c) {
    abcd[c] = from.abcd[c];
    e[c] = from.e[c];
    prev[c] = _mm_setzero_si128();
  }
  shaGroups<0>(0, 5, abcd, e, prev, w);
  shaGroups<1>(5, 10, abcd, e, prev, w);
  shaGroups<2>(10, 15, abcd, e, prev, w);
  shaGroups<3>(15, 20, abcd, e, prev, w);
  for (int c = 0; c < kChains; ++c) {
    out->e[c] = _mm_sha1nexte_epu32(prev[c], from.e[c]);
    out->abcd[c] = _mm_add_epi32(abcd[c], from.abcd[c]);
  }
}

XZIP_SHA_TARGET ShaLanes toLanes(const Sha1State* s, bool same) {
  ShaLanes l;
  for (int c = 0; c < kChains; ++c) {
    const Sha1State& x = s[same ? 0 : c];
    l.abcd[c] = _mm_set_epi32(static_cast<int>(x.h[0]), static_cast<int>(x.h[1]), static_cast<int>(x.h[2]),
                              static_cast<int>(x.h[3]));
    l.e[c] = _mm_set_epi32(static_cast<int>(x.h[4]), 0, 0, 0);
  }
  return l;
}

XZIP_SHA_TARGET void fromLanes(const ShaLanes& l, Sha1State* s) {
  for (int c = 0; c < kChains; ++c) {
    alignas(16) uint32_t a[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), l.abcd[c]);
    s[c].h[0] = a[3];
    s[c].h[1] = a[2];
    s[c].h[2] = a[1];
    s[c].h[3] = a[0];
    s[c].h[4] = static_cast<uint32_t>(_mm_extract_epi32(l.e[c], 3));
  }
}

XZIP_SHA_TARGET void roundsSha(const Sha1State& inner0, const Sha1State& outer0, Sha1State u[kChains],
                               Sha1State t[kChains]) {
  const ShaLanes in0 = toLanes(&inner0, true), out0 = toLanes(&outer0, true);
  ShaLanes cur = toLanes(u, false), sum = cur, inner;
  for (int r = 1; r < kRounds; ++r) {
    shaCompress(in0, cur, &inner);
    shaCompress(out0, inner, &cur);
    for (int c = 0; c < kChains; ++c) {
      sum.abcd[c] = _mm_xor_si128(sum.abcd[c], cur.abcd[c]);
      sum.e[c] = _mm_xor_si128(sum.e[c], cur.e[c]);
    }
  }
  fromLanes(cur, u);
  fromLanes(sum, t);
}

bool hasShaExtensions() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const bool sha = (b >> 29) & 1;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return sha && ((c >> 19) & 1) && ((c >> 9) & 1);  // SSE4.1, SSSE3
  }();
  return has;
}
#endif


#if defined(__x86_64__)
#define XZIP_AVX512_TARGET __attribute__((target("avx512f")))
constexpr int kLanes = 16;  // four entries' chains
constexpr int kLaneEntries = kLanes / kChains;

// A rotation of 16 lanes (through the zero-masking form: the plain one
// trips GCC 12's uninitialized-value warning in its own header).
template <int N>
XZIP_AVX512_TARGET inline __m512i laneRol(__m512i x) {
  return _mm512_maskz_rol_epi32(static_cast<__mmask16>(0xFFFF), x, N);
}

// SHA-1's round function on 16 lanes (F: the truth table of choose,
// parity or majority).
template <int F>
XZIP_AVX512_TARGET inline __m512i laneRound(__m512i b, __m512i c, __m512i d) {
  return _mm512_ternarylogic_epi32(b, c, d, F);
}

// Round t of the compression: the message word (t from 16 made from the
// words before it), then the state moved on.
XZIP_AVX512_TARGET inline void laneStep(int t, __m512i w[16], __m512i& a, __m512i& b, __m512i& c, __m512i& d,
                                        __m512i& e, __m512i f, int k) {
  if (t >= 16) {
    const __m512i x = _mm512_xor_si512(
        _mm512_ternarylogic_epi32(w[(t - 3) & 15], w[(t - 8) & 15], w[(t - 14) & 15], 0x96), w[t & 15]);
    w[t & 15] = laneRol<1>(x);
  }
  const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(laneRol<5>(a), f),
                                       _mm512_add_epi32(_mm512_add_epi32(e, _mm512_set1_epi32(k)), w[t & 15]));
  e = d;
  d = c;
  c = laneRol<30>(b);
  b = a;
  a = sum;
}

// One compression in each of 16 lanes from `from`, the block's first five
// words being `data`.
XZIP_AVX512_TARGET void laneCompress(const __m512i from[5], const __m512i data[5], __m512i out[5]) {
  __m512i w[16];
  for (int i = 0; i < 5; ++i) w[i] = data[i];
  w[5] = _mm512_set1_epi32(static_cast<int>(0x80000000U));
  for (int i = 6; i < 15; ++i) w[i] = _mm512_setzero_si512();
  w[15] = _mm512_set1_epi32((64 + 20) * 8);
  __m512i a = from[0], b = from[1], c = from[2], d = from[3], e = from[4];
#pragma GCC unroll 20
  for (int t = 0; t < 20; ++t) laneStep(t, w, a, b, c, d, e, laneRound<0xCA>(b, c, d), 0x5A827999);
#pragma GCC unroll 20
  for (int t = 20; t < 40; ++t) laneStep(t, w, a, b, c, d, e, laneRound<0x96>(b, c, d), 0x6ED9EBA1);
#pragma GCC unroll 20
  for (int t = 40; t < 60; ++t) laneStep(t, w, a, b, c, d, e, laneRound<0xE8>(b, c, d), static_cast<int>(0x8F1BBCDCU));
#pragma GCC unroll 20
  for (int t = 60; t < 80; ++t) laneStep(t, w, a, b, c, d, e, laneRound<0x96>(b, c, d), static_cast<int>(0xCA62C1D6U));
  out[0] = _mm512_add_epi32(from[0], a);
  out[1] = _mm512_add_epi32(from[1], b);
  out[2] = _mm512_add_epi32(from[2], c);
  out[3] = _mm512_add_epi32(from[3], d);
  out[4] = _mm512_add_epi32(from[4], e);
}

// The keys of up to four entries (lane 4 * entry + chain), whole.
XZIP_AVX512_TARGET void deriveLanes(const Sha1State& inner0, const Sha1State& outer0, xZipAesKeys* const* keys,
                                    size_t n) {
  alignas(64) uint32_t words[5][kLanes] = {};
  for (size_t k = 0; k < n; ++k)
    for (int c = 0; c < kChains; ++c) {
      const unsigned char* salt = keys[k]->salt;
      for (int i = 0; i < 4; ++i)
        words[i][4 * k + static_cast<size_t>(c)] = static_cast<uint32_t>(salt[4 * i]) << 24 |
                                                   static_cast<uint32_t>(salt[4 * i + 1]) << 16 |
                                                   static_cast<uint32_t>(salt[4 * i + 2]) << 8 | salt[4 * i + 3];
      words[4][4 * k + static_cast<size_t>(c)] = static_cast<uint32_t>(c + 1);
    }
  __m512i in0[5], out0[5], u[5], inner[5], sum[5];
  for (int i = 0; i < 5; ++i) {
    in0[i] = _mm512_set1_epi32(static_cast<int>(inner0.h[i]));
    out0[i] = _mm512_set1_epi32(static_cast<int>(outer0.h[i]));
    u[i] = _mm512_load_si512(words[i]);
  }
  laneCompress(in0, u, inner);
  laneCompress(out0, inner, u);
  for (int i = 0; i < 5; ++i) sum[i] = u[i];
  for (int r = 1; r < kRounds; ++r) {
    laneCompress(in0, u, inner);
    laneCompress(out0, inner, u);
    for (int i = 0; i < 5; ++i) sum[i] = _mm512_xor_si512(sum[i], u[i]);
  }
  for (int i = 0; i < 5; ++i) _mm512_store_si512(words[i], sum[i]);
  for (size_t k = 0; k < n; ++k)
    for (size_t at = 0; at < sizeof keys[k]->derived; ++at)
      keys[k]->derived[at] = static_cast<unsigned char>(words[at % 20 / 4][4 * k + at / 20] >> (24 - 8 * (at % 4)));
}

bool hasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
#endif

// The key's pads, each hashed once.
void padStates(const std::string& password, Sha1State* inner0, Sha1State* outer0) {
  unsigned char key[64] = {};
  if (password.size() > sizeof key)
    SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
  else
    std::memcpy(key, password.data(), password.size());
  unsigned char pad[64];
  auto padState = [&](unsigned char x) {
    for (int i = 0; i < 64; ++i) pad[i] = static_cast<unsigned char>(key[i] ^ x);
    SHA_CTX c;
    SHA1_Init(&c);
    SHA1_Transform(&c, pad);
    return Sha1State{{c.h0, c.h1, c.h2, c.h3, c.h4}};
  };
  *inner0 = padState(0x36);
  *outer0 = padState(0x5c);
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(pad, sizeof pad);
}

void deriveOne(const Sha1State& inner0, const Sha1State& outer0, xZipAesKeys* k, bool shaExtensions) {
  static_assert(sizeof xZipAesKeys::salt == 16 && sizeof xZipAesKeys::derived <= 20 * kChains);
  Sha1State u[kChains], t[kChains];
  for (int c = 0; c < kChains; ++c) {
    uint32_t w[16], first[5];
    for (int i = 0; i < 4; ++i)
      first[i] = static_cast<uint32_t>(k->salt[4 * i]) << 24 | static_cast<uint32_t>(k->salt[4 * i + 1]) << 16 |
                 static_cast<uint32_t>(k->salt[4 * i + 2]) << 8 | k->salt[4 * i + 3];
    first[4] = static_cast<uint32_t>(c + 1);
    padBlock(w, first);
    const Sha1State inner = compressPortable(inner0, w);
    padBlock(w, inner.h);
    u[c] = compressPortable(outer0, w);
  }
#if defined(__x86_64__)
  if (shaExtensions && hasShaExtensions())
    roundsSha(inner0, outer0, u, t);
  else
#endif
    roundsPortable(inner0, outer0, u, t);
  for (size_t at = 0; at < sizeof k->derived; ++at)
    k->derived[at] = static_cast<unsigned char>(t[at / 20].h[at % 20 / 4] >> (24 - 8 * (at % 4)));
}

}  // namespace

bool xZipAesDerive(const std::string& password, xZipAesKeys* k, bool shaExtensions) {
  // The HMAC key's pads are hashed once; then each of the four 20-byte
  // blocks of the output is the XOR of a chain of 1000 HMACs.
  Sha1State inner0, outer0;
  padStates(password, &inner0, &outer0);
  deriveOne(inner0, outer0, k, shaExtensions);
  return true;
}

bool xZipAesDeriveMany(const std::string& password, xZipAesKeys* const* keys, size_t n, bool wide) {
  Sha1State inner0, outer0;
  padStates(password, &inner0, &outer0);
  size_t done = 0;
#if defined(__x86_64__)
  // Four entries at a time in the 16 lanes of the wide registers; a last
  // one or two alone, where the SHA extensions are quicker.
  if (wide && hasAvx512())
    for (; n - done >= 3 || (n - done > 0 && !hasShaExtensions()); done += std::min<size_t>(n - done, kLaneEntries))
      deriveLanes(inner0, outer0, keys + done, std::min<size_t>(n - done, kLaneEntries));
#else
  (void)wide;
#endif
  for (; done < n; ++done) deriveOne(inner0, outer0, keys[done], true);
  return true;
}

xZipAesPaths xZipAesPathsHere() {
  xZipAesPaths p;
#if defined(__x86_64__)
  p.shaExtensions = hasShaExtensions();
  p.wide = hasAvx512();
#endif
  return p;
}

xZipAesCipher::xZipAesCipher() = default;
xZipAesCipher::~xZipAesCipher() { reset(); }

void xZipAesCipher::reset() {
  EVP_CIPHER_CTX_free(m_aes);
  EVP_MAC_CTX_free(m_macCtx);
  EVP_MAC_free(m_mac);
  m_aes = nullptr;
  m_macCtx = nullptr;
  m_mac = nullptr;
}

bool xZipAesCipher::start(const xZipAesKeys& k) {
  reset();
  m_counter = 1;
  m_spare = 0;
  m_aes = EVP_CIPHER_CTX_new();
  if (!m_aes || EVP_EncryptInit_ex(m_aes, EVP_aes_256_ecb(), nullptr, k.aes(), nullptr) != 1) return false;
  EVP_CIPHER_CTX_set_padding(m_aes, 0);
  m_mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  m_macCtx = m_mac ? EVP_MAC_CTX_new(m_mac) : nullptr;
  char sha1[] = "SHA1";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha1, 0),
                               OSSL_PARAM_construct_end()};
  return m_macCtx && EVP_MAC_init(m_macCtx, k.mac(), 32, params) == 1;
}

bool xZipAesCipher::crypt(unsigned char* p, size_t n) {
  // What is left of the last block's key stream first.
  while (n > 0 && m_spare > 0) {
    *p++ ^= m_stream[16 - m_spare--];
    --n;
  }
  while (n > 0) {
    const size_t blocks = std::min<size_t>((n + 15) / 16, kBlocks);
    for (size_t b = 0; b < blocks; ++b) {
      unsigned char* c = m_counters + 16 * b;
      uint64_t v = m_counter++;
      for (int i = 0; i < 8; ++i, v >>= 8) c[i] = static_cast<unsigned char>(v);
      std::memset(c + 8, 0, 8);
    }
    int len = 0;
    if (EVP_EncryptUpdate(m_aes, m_keys, &len, m_counters, static_cast<int>(16 * blocks)) != 1) return false;
    const size_t use = std::min(n, 16 * blocks);
    for (size_t i = 0; i < use; ++i) p[i] ^= m_keys[i];
    if (use < 16 * blocks) {  // the rest of the last block serves the next bytes
      m_spare = 16 * blocks - use;
      std::memcpy(m_stream + 16 - m_spare, m_keys + use, m_spare);
    }
    p += use;
    n -= use;
  }
  return true;
}

bool xZipAesCipher::encrypt(char* data, size_t n) {
  auto* p = reinterpret_cast<unsigned char*>(data);
  return crypt(p, n) && EVP_MAC_update(m_macCtx, p, n) == 1;
}

bool xZipAesCipher::decrypt(char* data, size_t n) {
  auto* p = reinterpret_cast<unsigned char*>(data);
  return EVP_MAC_update(m_macCtx, p, n) == 1 && crypt(p, n);
}

bool xZipAesCipher::finish(unsigned char out[kMac]) {
  unsigned char full[EVP_MAX_MD_SIZE];
  size_t len = 0;
  if (EVP_MAC_final(m_macCtx, full, &len, sizeof full) != 1 || len < kMac) return false;
  std::memcpy(out, full, kMac);
  return true;
}
