#include "restore/RestoreArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "text/xCodePage.h"

namespace {

bool isFolder(const QString& part, const char* name) { return part.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }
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
  if ((isFolder(folder, "COIN") || isFolder(folder, "TIME") || isFolder(folder, "DATA")) && (table || memo)) return name;
  if (isFolder(folder, "MONTH") || isFolder(folder, "IMAGE")) return name;
  if ((isFolder(folder, "BILL") || isFolder(folder, "DocPay") || isFolder(folder, "DocMem")) && table) return name;
  if ((isFolder(folder, "SYS") || isFolder(folder, "MEMO")) && hasExt(file, ".TXT")) return name;
  if (isFolder(folder, "LOG") && hasExt(file, ".INI")) return name;
  return QString();
}

RestoreArchive::RestoreArchive(QString path) : path_(std::move(path)) {}

long long RestoreArchive::totalSize() const {
  long long n = 0;
  for (const Entry& e : entries_) n += e.size;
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
  const size_t before = entries_.size();
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), drop), entries_.end());
  skipped_ += static_cast<int>(before - entries_.size());
}

RestoreArchive::Result RestoreArchive::check(const QStringList& passwords, const std::function<QString()>& ask) {
  entries_.clear();
  skipped_ = 0;
  int err = 0;
  ZipPtr za = openZip(path_, &err);
  if (!za) return err == ZIP_ER_MULTIDISK ? MultiDisk : Damaged;
  const zip_int64_t n = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const auto idx = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    if (zip_stat_index(za.get(), idx, 0, &st) != 0) return Damaged;
    const QString raw = entryName(za.get(), idx);
    if (raw.endsWith('/')) continue;  // a folder entry
    const QString name = isLink(za.get(), idx) ? QString() : xRestoreEntryName(raw);
    if (name.isEmpty()) {
      ++skipped_;
      continue;
    }
    // A second entry for the same file (names differ only in letter case) is skipped.
    bool twin = false;
    for (const Entry& e : entries_) twin = twin || e.name.compare(name, Qt::CaseInsensitive) == 0;
    if (twin) {
      ++skipped_;
      continue;
    }
    entries_.push_back({idx, name, static_cast<long long>(st.size)});
  }
  if (entries_.empty()) return NotBackup;

  // The password is the first that reads the smallest entry whole (its CRC
  // checked at the end); every other entry is read, and its CRC checked,
  // as it is written into the staging folder.
  const Entry* probe = &entries_.front();
  for (const Entry& e : entries_)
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
      zip_int64_t got;
      while ((got = zip_fread(f, buf.data(), buf.size())) > 0) {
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
  QStringList tries = passwords;
  for (int i = 0;; ++i) {
    QString pw;
    if (i < tries.size()) {
      pw = tries[i];
      if (pw.isEmpty()) continue;
    } else {
      if (!ask) return WrongPassword;
      pw = ask();
      if (pw.isEmpty()) return Cancelled;
    }
    if (readsWith(pw, &wrong)) {
      password_ = pw;
      return Ok;
    }
    if (!wrong) return Damaged;
    if (i >= tries.size()) return WrongPassword;
  }
}

bool RestoreArchive::extractTo(const QString& staging, QString* why,
                               const std::function<void(int)>& afterEach) const {
  auto fail = [&](const QString& w) {
    if (why) *why = w;
    return false;
  };
  // Folders first, made one by one; none may be a link.
  for (const Entry& e : entries_) {
    const QStringList parts = e.name.split('/');
    QString dir = staging;
    for (int i = 0; i + 1 < parts.size(); ++i) {
      dir += QStringLiteral("/") + parts[i];
      QFileInfo fi(dir);
      if (fi.isSymLink()) return fail(dir + QStringLiteral(" is a link"));
      if (!fi.exists() && !QDir().mkdir(dir)) return fail(QStringLiteral("cannot make ") + dir);
    }
  }

  // Entries are unpacked (deciphered, inflated, CRC checked) by a few
  // workers, each with its own handle on the archive; this thread reports
  // each finished entry.
  std::mutex m;
  std::condition_variable changed;
  size_t next = 0, finished = 0;
  int running = 0;
  QString failure;
  auto unpack = [&](zip_t* za, const Entry& e, std::string& buf) -> QString {
    const QByteArray target = QFile::encodeName(staging + QStringLiteral("/") + e.name);
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return QStringLiteral("cannot write ") + e.name;
    zip_file_t* f = zip_fopen_index(za, e.index, 0);
    bool ok = f != nullptr;
    zip_int64_t got = 0;
    while (ok && (got = zip_fread(f, buf.data(), buf.size())) > 0)
      ok = ::write(fd, buf.data(), static_cast<size_t>(got)) == got;
    if (got < 0) ok = false;
    if (f) zip_fclose(f);
    // The disk write starts now; it is waited for once, after the last entry.
    if (ok) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(fd) != 0) ok = false;
    return ok ? QString() : QStringLiteral("cannot read ") + e.name;
  };
  auto work = [&] {
    int err = 0;
    ZipPtr za = openZip(path_, &err);
    if (za) zip_set_default_password(za.get(), password_.toLatin1().constData());
    std::string buf(1 << 18, '\0');
    std::unique_lock<std::mutex> lock(m);
    while (failure.isEmpty() && next < entries_.size()) {
      const Entry& e = entries_[next++];
      lock.unlock();
      const QString w = za ? unpack(za.get(), e, buf) : QStringLiteral("cannot open the archive");
      lock.lock();
      if (!w.isEmpty() && failure.isEmpty()) failure = w;
      ++finished;
      changed.notify_all();
    }
    --running;
    changed.notify_all();
  };
  const int workers = static_cast<int>(
      std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 4), 1, std::max<size_t>(entries_.size(), 1)));
  std::vector<std::thread> threads;
  running = workers;
  for (int i = 0; i < workers; ++i) threads.emplace_back(work);
  {
    std::unique_lock<std::mutex> lock(m);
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
  for (std::thread& t : threads) t.join();
  if (!failure.isEmpty()) return fail(failure);

  // Every staged file on the disk before anything of the data root moves.
  for (const Entry& e : entries_) {
    const int fd = ::open(QFile::encodeName(staging + QStringLiteral("/") + e.name).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!flushed) return fail(QStringLiteral("cannot flush ") + e.name);
  }
  return true;
}
