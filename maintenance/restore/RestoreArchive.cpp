#include "restore/RestoreArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <isa-l/igzip_lib.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "backup/BackupZip.h"
#include "text/xCodePage.h"

namespace {

bool isFolder(const QString& part, const char* name) {
  return part.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}
bool hasExt(const QString& file, const char* ext) { return file.endsWith(QLatin1String(ext), Qt::CaseInsensitive); }

struct Closer {
  void operator()(zip_t* z) const {
    if (z) zip_discard(z);
  }
};
using ZipPtr = std::unique_ptr<zip_t, Closer>;

ZipPtr openZip(const QString& path, int* error) {
  return ZipPtr(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, error));
}

// The entry's name: UTF-8 when the archive says so, CP949 otherwise.
QString entryName(zip_t* za, zip_uint64_t i) {
  const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
  const char* strict = zip_get_name(za, i, ZIP_FL_ENC_STRICT);
  if (!raw) return QString();
  const QByteArray r(raw);
  if (strict && r == QByteArray(strict)) return QString::fromUtf8(r);  // flagged UTF-8, or plain ASCII
  return xFromCP949(r);
}

bool isLink(zip_t* za, zip_uint64_t i) {
  zip_uint8_t os = 0;
  zip_uint32_t attr = 0;
  if (zip_file_get_external_attributes(za, i, 0, &os, &attr) != 0) return false;
  return os == ZIP_OPSYS_UNIX && S_ISLNK(attr >> 16);
}

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// An entry's stored bytes, once deciphered, into its file: inflated by
// ISA-L (which sums the CRC as it writes) or as they are. Anything that
// disagrees with the archive's directory refuses the entry: a damaged
// stream, bytes after the stream's last block, a stream cut short, another
// size or CRC. The directory's size bounds the inflating: the stream is
// never asked for more than one byte past it, and no byte past it reaches
// the file, so an entry that states a few bytes and inflates to gigabytes
// (a bomb) costs at most its stated size on the disk.
class EntryOut {
 public:
  EntryOut(int fd, bool deflated, uint64_t stated, std::string& out)
      : m_fd(fd), m_deflated(deflated), m_stated(stated), m_out(out) {
    if (m_deflated) {
      m_zs = std::make_unique<inflate_state>();
      isal_inflate_init(m_zs.get());
      m_zs->crc_flag = ISAL_GZIP_NO_HDR;
      m_out.resize(1 << 20);
    }
    m_ended = !m_deflated;
  }

  // The next stored bytes; false when they cannot be right.
  bool take(char* p, size_t n) {
    if (n == 0) return true;
    if (!m_deflated) {
      m_crc = crc32(m_crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n));
      return deliver(p, n);
    }
    if (m_ended) return false;  // bytes after the end of the stream
    m_zs->next_in = reinterpret_cast<uint8_t*>(p);
    m_zs->avail_in = static_cast<uint32_t>(n);
    while (!m_ended) {
      // At most one byte more than the directory leaves room for.
      const size_t room = static_cast<size_t>(std::min<uint64_t>(m_out.size(), m_stated - m_written + 1));
      m_zs->next_out = reinterpret_cast<uint8_t*>(m_out.data());
      m_zs->avail_out = static_cast<uint32_t>(room);
      if (isal_inflate(m_zs.get()) != ISAL_DECOMP_OK) return false;
      if (!deliver(m_out.data(), room - m_zs->avail_out)) return false;
      m_ended = m_zs->block_state == ISAL_BLOCK_FINISH;
      if (m_zs->avail_in == 0 && m_zs->avail_out != 0) break;  // it needs the next bytes
    }
    // ISA-L keeps up to eight bytes it read past the last block in its bit
    // buffer instead of giving them back: more than the last byte's padding
    // there are bytes after the stream as well.
    return !(m_ended && (m_zs->avail_in > 0 || m_zs->read_in_length >= 8));
  }

  // After the last stored byte: the stream ended, and the size and (where
  // `crcStated`) the CRC are the directory's.
  bool finish(const zip_stat_t& st, bool crcStated) const {
    if (!m_ended || m_written != m_stated) return false;
    const uint32_t crc = m_deflated ? m_zs->crc : static_cast<uint32_t>(m_crc);
    return !(crcStated && (st.valid & ZIP_STAT_CRC) && st.crc != crc);
  }

  // The entry held more bytes than the directory states.
  bool larger() const { return m_larger; }

 private:
  bool deliver(const char* p, size_t n) {
    if (n > m_stated - m_written) {
      m_larger = true;
      return false;
    }
    m_written += n;
    return writeAll(m_fd, p, n);
  }
  int m_fd;
  bool m_deflated;
  uint64_t m_stated;
  std::string& m_out;
  std::unique_ptr<inflate_state> m_zs;
  bool m_ended = false;
  bool m_larger = false;
  uLong m_crc = crc32(0L, nullptr, 0);
  uint64_t m_written = 0;
};

// How an entry's unpacking ended.
enum class Unpacked { Whole, Refused, Larger };

// Whether the entry is one that unpackAes reads.
bool isOurAes(const zip_stat_t& st) {
  return st.encryption_method == ZIP_EM_AES_256 && (st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE);
}

// The salt an AES-256 entry starts with; false when it cannot be read.
bool readSalt(zip_t* za, zip_uint64_t index, unsigned char salt[sizeof xZipAesKeys::salt]) {
  zip_file_t* raw = zip_fopen_index(za, index, ZIP_FL_ENCRYPTED);
  if (!raw) return false;
  const zip_int64_t got = zip_fread(raw, salt, sizeof xZipAesKeys::salt);
  zip_fclose(raw);
  return got == static_cast<zip_int64_t>(sizeof xZipAesKeys::salt);
}

// An AES-256 entry read raw (salt, check bytes, data, authentication code)
// and deciphered here in large blocks: the HMAC of the enciphered bytes
// must match, and EntryOut checks the rest. `keys`, when given, were
// derived from the entry's salt beforehand.
Unpacked unpackAes(zip_t* za, zip_uint64_t index, const zip_stat_t& st, int fd, const std::string& password,
                   const xZipAesKeys* derived, std::string& in, std::string& out) {
  constexpr size_t kHead = sizeof xZipAesKeys::salt + 2, kMac = xZipAesCipher::kMac;
  if (!(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_SIZE) || st.comp_size < kHead + kMac)
    return Unpacked::Refused;
  struct Closer {
    zip_file_t* f;
    ~Closer() {
      if (f) zip_fclose(f);
    }
  } raw{zip_fopen_index(za, index, ZIP_FL_ENCRYPTED)};
  if (!raw.f) return Unpacked::Refused;
  auto readFully = [&](char* p, size_t n) {
    while (n > 0) {
      const zip_int64_t got = zip_fread(raw.f, p, n);
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  };
  char head[kHead];
  if (!readFully(head, kHead)) return Unpacked::Refused;
  xZipAesKeys keys;
  if (derived && std::memcmp(derived->salt, head, sizeof keys.salt) == 0) {
    keys = *derived;
  } else {
    std::memcpy(keys.salt, head, sizeof keys.salt);
    if (!xZipAesDerive(password, &keys)) return Unpacked::Refused;
  }
  if (std::memcmp(keys.check(), head + sizeof keys.salt, 2) != 0) return Unpacked::Refused;
  auto cipher = std::make_unique<xZipAesCipher>();
  if (!cipher->start(keys)) return Unpacked::Refused;
  EntryOut entry(fd, st.comp_method == ZIP_CM_DEFLATE, st.size, out);
  in.resize(1 << 20);
  uint64_t left = st.comp_size - kHead - kMac;
  while (left > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, in.size()));
    if (!readFully(in.data(), n) || !cipher->decrypt(in.data(), n)) return Unpacked::Refused;
    left -= n;
    if (!entry.take(in.data(), n)) return entry.larger() ? Unpacked::Larger : Unpacked::Refused;
  }
  unsigned char stored[kMac], computed[kMac];
  if (!readFully(reinterpret_cast<char*>(stored), kMac) || !cipher->finish(computed) ||
      std::memcmp(stored, computed, kMac) != 0)
    return Unpacked::Refused;
  // An AE-2 entry states no CRC (0): its authentication code stands for it.
  return entry.finish(st, st.crc != 0) ? Unpacked::Whole : Unpacked::Refused;
}

// Any other entry (unciphered, or under the old cipher, which libzip
// deciphers): deflated and stored ones read as stored through libzip and
// inflated and checked by EntryOut, since libzip reads past bytes after
// the stream and another stated size; other methods inflated by libzip,
// their size and CRC checked here as well.
Unpacked unpackOther(zip_t* za, zip_uint64_t index, const zip_stat_t& st, int fd, std::string& in, std::string& out) {
  if (!(st.valid & ZIP_STAT_SIZE)) return Unpacked::Refused;
  const bool asStored =
      (st.valid & ZIP_STAT_COMP_METHOD) && (st.comp_method == ZIP_CM_DEFLATE || st.comp_method == ZIP_CM_STORE);
  zip_file_t* f = zip_fopen_index(za, index, asStored ? ZIP_FL_COMPRESSED : 0);
  if (!f) return Unpacked::Refused;
  EntryOut entry(fd, asStored && st.comp_method == ZIP_CM_DEFLATE, st.size, out);
  in.resize(1 << 20);
  bool ok = true;
  zip_int64_t got = 0;
  while (ok && (got = zip_fread(f, in.data(), in.size())) > 0) ok = entry.take(in.data(), static_cast<size_t>(got));
  if (got < 0) ok = false;
  zip_fclose(f);
  if (entry.larger()) return Unpacked::Larger;
  return ok && entry.finish(st, true) ? Unpacked::Whole : Unpacked::Refused;
}

}  // namespace

QString xRestoreEntryName(const QString& name0) {
  QString name = name0;
  name.replace('\\', '/');
  if (name.isEmpty() || name.startsWith('/')) return QString();
  if (name.size() >= 2 && name.at(1) == ':') return QString();
  for (QChar c : name)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return QString();
  const QStringList parts = name.split('/');
  for (const QString& p : parts)
    if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..")) return QString();
  if (parts.size() == 1) return (hasExt(name, ".DBF") || hasExt(name, ".SMT")) ? name : QString();
  if (parts.size() != 2) return QString();
  const QString& folder = parts[0];
  const QString& file = parts[1];
  const bool table = hasExt(file, ".DBF"), memo = hasExt(file, ".SMT");
  if ((isFolder(folder, "COIN") || isFolder(folder, "TIME") || isFolder(folder, "DATA")) && (table || memo))
    return name;
  if (isFolder(folder, "MONTH") || isFolder(folder, "IMAGE")) return name;
  if ((isFolder(folder, "BILL") || isFolder(folder, "DocPay") || isFolder(folder, "DocMem")) && table) return name;
  if ((isFolder(folder, "SYS") || isFolder(folder, "MEMO")) && hasExt(file, ".TXT")) return name;
  if (isFolder(folder, "LOG") && hasExt(file, ".INI")) return name;
  return QString();
}

RestoreArchive::RestoreArchive(QString path) : m_path(std::move(path)) {}

long long RestoreArchive::totalSize() const {
  long long n = 0;
  for (const Entry& e : m_entries) n += e.size;
  return n;
}

std::vector<RestoreArchive::Listed> RestoreArchive::list(const QString& path, Result* result) {
  std::vector<Listed> out;
  int err = 0;
  ZipPtr za = openZip(path, &err);
  if (result) *result = za ? Ok : (err == ZIP_ER_MULTIDISK ? MultiDisk : Damaged);
  if (!za) return out;
  const zip_int64_t n = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    Listed l;
    l.name = entryName(za.get(), static_cast<zip_uint64_t>(i)).replace('\\', '/');
    if (st.valid & ZIP_STAT_MTIME) l.time = QDateTime::fromSecsSinceEpoch(st.mtime);
    if (st.valid & ZIP_STAT_COMP_SIZE) l.compressedSize = static_cast<long long>(st.comp_size);
    out.push_back(l);
  }
  return out;
}

void RestoreArchive::dropEntries(const std::function<bool(const Entry&)>& drop) {
  const size_t before = m_entries.size();
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& e) {
                                   if (!drop(e)) return false;
                                   m_skippedNames << e.name;
                                   return true;
                                 }),
                  m_entries.end());
  m_skipped += static_cast<int>(before - m_entries.size());
}

RestoreArchive::Result RestoreArchive::check(const QStringList& passwords, const std::function<QString()>& ask) {
  m_entries.clear();
  m_skipped = 0;
  m_skippedNames.clear();
  int err = 0;
  ZipPtr za = openZip(m_path, &err);
  if (!za) return err == ZIP_ER_MULTIDISK ? MultiDisk : Damaged;
  const zip_int64_t n = zip_get_num_entries(za.get(), 0);
  QSet<QString> seen;  // the accepted names, case-folded
  for (zip_int64_t i = 0; i < n; ++i) {
    const auto idx = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    if (zip_stat_index(za.get(), idx, 0, &st) != 0) return Damaged;
    const QString raw = entryName(za.get(), idx);
    if (raw.endsWith('/')) continue;  // a folder entry
    const QString name = isLink(za.get(), idx) ? QString() : xRestoreEntryName(raw);
    if (name.isEmpty()) {
      ++m_skipped;
      m_skippedNames << raw;
      continue;
    }
    // A second entry for the same file (names differ only in letter case) is skipped.
    const QString folded = name.toCaseFolded();
    if (seen.contains(folded)) {
      ++m_skipped;
      m_skippedNames << raw;
      continue;
    }
    seen.insert(folded);
    m_entries.push_back({idx, name, static_cast<long long>(st.size)});
  }
  if (m_entries.empty()) return NotBackup;

  // The password is the first that reads the smallest entry whole (its CRC
  // checked at the end); every other entry is read, and its CRC checked,
  // as it is written into the staging folder.
  const Entry* probe = &m_entries.front();
  for (const Entry& e : m_entries)
    if (e.size < probe->size) probe = &e;
  auto readsWith = [&](const QString& pw, bool* wrong) {
    *wrong = false;
    zip_set_default_password(za.get(), pw.isNull() ? nullptr : pw.toLatin1().constData());
    std::string buf(1 << 16, '\0');
    for (const Entry& e : {*probe}) {
      zip_file_t* f = zip_fopen_index(za.get(), e.index, 0);
      if (!f) {
        const int code = zip_error_code_zip(zip_get_error(za.get()));
        *wrong = code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
        return false;
      }
      // Read no further than one byte past the stated size: an entry that
      // holds more is damaged (or a bomb), whatever the password.
      zip_int64_t got;
      long long total = 0;
      while ((got = zip_fread(f, buf.data(),
                              std::min<zip_uint64_t>(buf.size(), static_cast<zip_uint64_t>(e.size + 1 - total)))) > 0)
        if ((total += got) > e.size) {
          zip_fclose(f);
          return false;
        }
      if (got < 0) {
        const int code = zip_error_code_zip(zip_file_get_error(f));
        *wrong = code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
        zip_fclose(f);
        return false;
      }
      zip_fclose(f);
    }
    return true;
  };
  bool wrong = false;
  // The old cipher checks a password by one byte: a wrong one passes that
  // check once in 256 and then fails as a bad CRC or a broken stream, like a
  // damaged entry. So such a failure tries the other known passwords before
  // the archive is called damaged.
  bool damaged = false;
  QStringList tries = passwords;
  for (int i = 0;; ++i) {
    QString pw;
    if (i < tries.size()) {
      pw = tries[i];
      if (pw.isEmpty()) continue;
    } else {
      if (damaged) return Damaged;
      if (!ask) return WrongPassword;
      pw = ask();
      if (pw.isEmpty()) return Cancelled;
    }
    if (readsWith(pw, &wrong)) {
      m_password = pw;
      return Ok;
    }
    if (!wrong) {
      if (i >= tries.size()) return Damaged;
      damaged = true;
      continue;
    }
    if (i >= tries.size()) return WrongPassword;
  }
}

namespace {

// What one extraction made below the staging folder: its folders and the
// files it created. Removed again (files, then folders, deepest first)
// unless the extraction completes, also when an exception leaves it.
class MadeHere {
 public:
  explicit MadeHere(size_t files) : m_files(files) {}
  ~MadeHere() {
    if (m_kept) return;
    for (const QByteArray& f : m_files)
      if (!f.isEmpty()) ::unlink(f.constData());
    for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it) ::rmdir(it->constData());
  }
  MadeHere(const MadeHere&) = delete;
  MadeHere& operator=(const MadeHere&) = delete;
  void folder(const QString& path) { m_folders.push_back(QFile::encodeName(path)); }
  // Entry `i`'s file, once created; each slot is set by one worker only.
  void file(size_t i, QByteArray path) { m_files[i] = std::move(path); }
  void keep() { m_kept = true; }

 private:
  std::vector<QByteArray> m_folders;
  std::vector<QByteArray> m_files;
  bool m_kept = false;
};

// The unpacking threads: told to stop and joined on every way out of the
// extraction, also when a thread fails to start or the caller's progress
// callback throws.
class Unpackers {
 public:
  Unpackers(std::mutex& m, std::condition_variable& changed, bool& stop)
      : m_mutex(m), m_changed(changed), m_stop(stop) {}
  ~Unpackers() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads)
      if (t.joinable()) t.join();
  }
  Unpackers(const Unpackers&) = delete;
  Unpackers& operator=(const Unpackers&) = delete;
  template <class F>
  void start(F f) {
    m_threads.emplace_back(std::move(f));
  }

 private:
  std::mutex& m_mutex;
  std::condition_variable& m_changed;
  bool& m_stop;
  std::vector<std::thread> m_threads;
};

}  // namespace

bool RestoreArchive::extractTo(const QString& staging, QString* why, const std::function<void(int)>& afterEach) const {
  auto fail = [&](const QString& w) {
    if (why) *why = w;
    return false;
  };
  MadeHere made(m_entries.size());
  // Folders first, made one by one; none may be a link.
  for (const Entry& e : m_entries) {
    const QStringList parts = e.name.split('/');
    QString dir = staging;
    for (int i = 0; i + 1 < parts.size(); ++i) {
      dir += QStringLiteral("/") + parts[i];
      QFileInfo fi(dir);
      if (fi.isSymLink()) return fail(dir + QStringLiteral(" is a link"));
      if (fi.exists()) continue;
      if (!QDir().mkdir(dir)) return fail(QStringLiteral("cannot make ") + dir);
      made.folder(dir);
    }
  }

  // Entries are unpacked (deciphered, inflated, CRC checked) by a few
  // workers, each with its own handle on the archive; this thread reports
  // each finished entry.
  std::mutex m;
  std::condition_variable changed;
  size_t next = 0, finished = 0;
  int running = 0;
  bool stop = false;
  QString failure;
  const std::string password = m_password.toLatin1().toStdString();
  auto unpack = [&](zip_t* za, size_t at, const zip_stat_t& st, const xZipAesKeys* keys, std::string& buf,
                    std::string& plain) -> QString {
    const Entry& e = m_entries[at];
    const QByteArray target = QFile::encodeName(staging + QStringLiteral("/") + e.name);
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return QStringLiteral("cannot write ") + e.name;
    made.file(at, target);
    Unpacked got = isOurAes(st) ? unpackAes(za, e.index, st, fd, password, keys, buf, plain)
                                : unpackOther(za, e.index, st, fd, buf, plain);
    // The disk write starts now; it is waited for once, after the last entry.
    if (got == Unpacked::Whole) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(fd) != 0 && got == Unpacked::Whole) got = Unpacked::Refused;
    switch (got) {
      case Unpacked::Whole:
        return QString();
      case Unpacked::Larger:
        return e.name + QStringLiteral(" holds more than the archive states");
      case Unpacked::Refused:
        break;
    }
    return QStringLiteral("cannot read ") + e.name;
  };
  // The largest entries first, so that no worker is left with a long one
  // at the end; the small ones after them in archive order, a few at a
  // time, their keys derived together (the derivation is deliberately
  // slow, and a small entry's bytes take far less).
  std::vector<size_t> order(m_entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return m_entries[a].size > m_entries[b].size; });
  constexpr size_t kBatch = 4;
  constexpr long long kBatchBytes = 1 << 20;
  auto work = [&] {
    int err = 0;
    ZipPtr za = openZip(m_path, &err);
    if (za) zip_set_default_password(za.get(), password.c_str());
    std::string buf(1 << 18, '\0'), plain;
    std::unique_lock<std::mutex> lock(m);
    while (!stop && failure.isEmpty() && next < order.size()) {
      // A batch: up to four entries of together at most 1 MB, or one larger.
      size_t end = next + 1;
      long long bytes = m_entries[order[next]].size;
      while (end < order.size() && end - next < kBatch && bytes + m_entries[order[end]].size <= kBatchBytes)
        bytes += m_entries[order[end++]].size;
      const size_t from = next;
      next = end;
      lock.unlock();
      QString w;
      size_t done = 0;
      try {
        zip_stat_t st[kBatch];
        bool stated[kBatch] = {};
        xZipAesKeys keys[kBatch];
        xZipAesKeys* toDerive[kBatch];
        size_t deriving = 0;
        for (size_t i = from; za && i < end; ++i) {
          const size_t k = i - from;
          stated[k] = zip_stat_index(za.get(), m_entries[order[i]].index, 0, &st[k]) == 0;
          if (stated[k] && isOurAes(st[k]) && readSalt(za.get(), m_entries[order[i]].index, keys[k].salt))
            toDerive[deriving++] = &keys[k];
        }
        if (deriving > 0) xZipAesDeriveMany(password, toDerive, deriving);
        for (size_t i = from; i < end && w.isEmpty(); ++i, ++done) {
          const size_t k = i - from;
          const bool derived = std::find(toDerive, toDerive + deriving, &keys[k]) != toDerive + deriving;
          w = !za          ? QStringLiteral("cannot open the archive")
              : !stated[k] ? QStringLiteral("cannot read ") + m_entries[order[i]].name
                           : unpack(za.get(), order[i], st[k], derived ? &keys[k] : nullptr, buf, plain);
          if (w.isEmpty()) {
            // Each finished entry is reported at once.
            std::lock_guard<std::mutex> g(m);
            ++finished;
            changed.notify_all();
          }
        }
      } catch (const std::exception& x) {
        w = QStringLiteral("cannot read ") + m_entries[order[from + done]].name + QStringLiteral(": ") +
            QString::fromLocal8Bit(x.what());
      }
      lock.lock();
      if (!w.isEmpty() && failure.isEmpty()) failure = w;
      changed.notify_all();
    }
    --running;
    changed.notify_all();
  };
  const int workers = static_cast<int>(std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 4), 1,
                                                          std::max<size_t>(m_entries.size(), 1)));
  {
    Unpackers unpackers(m, changed, stop);
    // A thread the system refuses leaves the work to those that started.
    int started = 0;
    for (int i = 0; i < workers; ++i, ++started) {
      {
        std::lock_guard<std::mutex> lock(m);
        ++running;
      }
      try {
        unpackers.start(work);
      } catch (const std::system_error&) {
        std::lock_guard<std::mutex> lock(m);
        --running;
        break;
      }
    }
    std::unique_lock<std::mutex> lock(m);
    if (started == 0) return fail(QStringLiteral("cannot start the unpacking"));
    size_t reported = 0;
    while (running > 0 || reported < finished) {
      changed.wait(lock, [&] { return running == 0 || reported < finished; });
      while (reported < finished && failure.isEmpty()) {
        const int i = static_cast<int>(reported++);
        lock.unlock();
        if (afterEach) afterEach(i);
        lock.lock();
      }
      if (!failure.isEmpty()) break;
    }
  }
  if (!failure.isEmpty()) return fail(failure);

  // Every staged file on the disk before anything of the data root moves:
  // one flush of the file system that holds them (the staging folder lies
  // inside the data root) instead of one per file.
  const int dir = ::open(QFile::encodeName(staging).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const bool flushed = dir >= 0 && ::syncfs(dir) == 0;
  if (dir >= 0) ::close(dir);
  if (!flushed) return fail(QStringLiteral("cannot flush ") + staging);
  made.keep();
  return true;
}
