#include "backup/BackupRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <numeric>
#include <map>
#include <memory>
#include <stdexcept>

#include "backup/BackupZip.h"
#include "platform/xbase/DbfHeader.h"
#include "platform/xbase/Table.h"
#include "platform/xbase/TableCopy.h"
#include "settings/xIniFile.h"
#include "settings/xSecret.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xYesNo.h"
#include "sync/xFtpUpload.h"
#include "sync/xHttpPost.h"
#include "tables/xActionJournal.h"
#include "tables/xBackupLeftovers.h"
#include "tables/uLibKV.h"
#include "widgets/xMessage.h"

namespace {

std::string local(const QString& p) { return QFile::encodeName(p).toStdString(); }

// Side files of the engine and of the pack, never archived.
bool isEngineSideFile(const QString& name) {
  const QString u = name.toUpper();
  return u.endsWith(QLatin1String(".NSX")) || u.endsWith(QLatin1String(".NSJ")) || u.endsWith(QLatin1String(".NSW")) ||
         u.endsWith(QLatin1String(".PACK")) || u.endsWith(QLatin1String(".PACK-NEW")) ||
         u.contains(QLatin1String(".DBF.CUT-"));
}

// Files of a folder (sorted, any letter case, zero-byte files and engine
// side files left out) whose names end in `ext` (empty: all).
QFileInfoList filesOf(const QString& folder, const QString& ext) {
  QFileInfoList out;
  QDir d(folder);
  if (!d.exists()) return out;
  for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
    if (fi.size() == 0 || fi.isSymLink() || isEngineSideFile(fi.fileName())) continue;
    if (!ext.isEmpty() && !fi.fileName().endsWith(ext, Qt::CaseInsensitive)) continue;
    out << fi;
  }
  return out;
}

// A side file of a table named by the engine's one rule (`name` a path or
// an archive entry name).
QString sideOf(const QString& name, xbase::SideFile kind) {
  return QFile::decodeName(QByteArray::fromStdString(xbase::sideFilePath(local(name), kind)));
}

// The memo file of a table as the engine opens it, found without regard to
// letter case.
QString memoOf(const QString& dbf) {
  return QFile::decodeName(QByteArray::fromStdString(xbase::resolvePath(local(sideOf(dbf, xbase::SideFile::Memo)))));
}

// Whether a file of the list is the memo file of the table before it (read
// with the table's moment into the work folder).
bool isTableMemo(const BackupRun::Entry& e, const std::vector<BackupRun::Entry>& all) {
  const auto at = std::find_if(all.begin(), all.end(), [&](const BackupRun::Entry& x) { return &x == &e; });
  if (at == all.begin() || at == all.end() || !std::prev(at)->table) return false;
  return e.name.compare(sideOf(std::prev(at)->name, xbase::SideFile::Memo), Qt::CaseInsensitive) == 0;
}

// Tables (text padded with blanks) shrink as far at level 4 as at zlib's
// usual 6, several times faster: 6 searches far longer for matches the
// records do not hold.
constexpr int kDeflateLevel = 4;

const QSet<QString>& suppliedTables() {
  static const QSet<QString> s = {"POSTCODE.DBF", "KVSONGCJ.DBF", "KVSONGHD.DBF", "KVSONGLG.DBF"};
  return s;
}

}  // namespace

QString xBackupPassword() { return xReadSecret(xBackupIni(), QStringLiteral("BACKUP"), QStringLiteral("PASSWORD")); }

bool xStoreBackupPassword(const QString& password) {
  return xWriteSecret(xBackupIni(), QStringLiteral("BACKUP"), QStringLiteral("PASSWORD"), password);
}

bool xIsValidBackupPassword(const QString& password) {
  if (password.size() < 8 || password.size() > 64) return false;
  for (QChar c : password)
    if (c.unicode() < 0x21 || c.unicode() > 0x7E) return false;
  return true;
}

BackupRun::BackupRun() : m_clock([] { return QDateTime::currentDateTime(); }) {}

void BackupRun::step(const QString& name) {
  if (m_hook) m_hook(name);
}

QString BackupRun::LocalName(const QDateTime& at) {
  return QStringLiteral("tolven-") + at.toString(QStringLiteral("yyyy-MM-dd-HHmm")) + QStringLiteral(".zip");
}

QString BackupRun::WebName(const QString& installId, const QDateTime& at, int customers) {
  return installId.trimmed() + QStringLiteral("-") + at.toString(QStringLiteral("yy-MM-dd-HHmm")) +
         QStringLiteral("-") + QStringLiteral("%1").arg(customers, 6, 10, QLatin1Char('0')) + QStringLiteral(".zip");
}

QString BackupRun::SizeText(qint64 bytes) {
  // A whole number of megabytes has no decimals; any other size shows one
  // decimal, cut (7.04 MB gives "7.0").
  constexpr qint64 mb = 1024 * 1024;
  if (bytes % mb == 0) return QString::number(bytes / mb);
  const qint64 tenths = bytes * 10 / mb;
  return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString BackupRun::UnfinishedText() {
  return QStringLiteral(
      "다른 컴퓨터에서 중간에 멈춘 작업을 마무리하지 못하여 백업을 하지 않았습니다.\r"
      "디스크가 가득 찼거나 읽히지 않는지, 다른 컴퓨터가 그 고객이나 주문을 열어 두고 있는지 확인한 뒤 "
      "다시 백업하여 주십시오.");
}

QString BackupRun::NoSpaceMessage(const QString& folder, qint64 neededBytes) {
  constexpr qint64 mb = 1024 * 1024;
  QString shown = QDir::cleanPath(folder);
  return QStringLiteral(
             "[ %1 ] 폴더의 디스크 공간이 부족하여 백업을 하지 않았습니다.\r\r"
             "백업에는 %2 MB 의 여유공간이 필요합니다.")
      .arg(shown)
      .arg((neededBytes + mb - 1) / mb);
}

QString BackupRun::GetBackupFileName(bool skip) {
  if (m_root.isEmpty()) m_root = xServerPath();
  const QString folder = xBackupFolder(m_root);
  const QString name = LocalName(m_clock());
  const QString path = QDir::cleanPath(folder + name);
  if (skip) return path;
  if (!m_save) return QString();
  QString chosen = m_save(QDir::cleanPath(folder), name).trimmed();
  if (chosen.isEmpty()) return QString();
  chosen.replace('\\', '/');
  // A name typed without the archive's extension gets it.
  if (!chosen.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) chosen += QStringLiteral(".zip");
  xIniWrite(xBackupIni(), QStringLiteral("BACKUP"), QStringLiteral("DIRECTORY"),
            QFileInfo(chosen).absolutePath() + QStringLiteral("/"));
  return chosen;
}

std::vector<BackupRun::Entry> BackupRun::CollectFiles() {
  if (m_root.isEmpty()) m_root = xServerPath();
  std::vector<Entry> out;
  auto sub = [&](const char* name) { return xResolvePath(QString::fromLatin1(name), m_root); };
  auto rel = [&](const QString& path) { return QDir(m_root).relativeFilePath(path); };
  // Root tables: upper-case names, read from their real files.
  for (const QFileInfo& fi : filesOf(m_root, QStringLiteral(".DBF"))) {
    const QString upper = fi.fileName().trimmed().toUpper();
    if (suppliedTables().contains(upper)) continue;
    out.push_back({upper, fi.absoluteFilePath(), true});
    const QString memo = memoOf(fi.absoluteFilePath());
    if (QFileInfo::exists(memo)) out.push_back({sideOf(upper, xbase::SideFile::Memo), memo, false});
  }
  for (const char* f : {"COIN", "TIME", "DATA"}) {
    for (const QFileInfo& fi : filesOf(sub(f), QStringLiteral(".DBF"))) {
      out.push_back({rel(fi.absoluteFilePath()), fi.absoluteFilePath(), true});
      const QString memo = memoOf(fi.absoluteFilePath());
      if (QFileInfo::exists(memo)) out.push_back({rel(memo), memo, false});
    }
  }
  for (const QFileInfo& fi : filesOf(sub("MONTH"), QString()))
    out.push_back({rel(fi.absoluteFilePath()), fi.absoluteFilePath(), false});
  if (Pictures)
    for (const QFileInfo& fi : filesOf(sub("IMAGE"), QString()))
      out.push_back({rel(fi.absoluteFilePath()), fi.absoluteFilePath(), false});
  for (const char* f : {"BILL", "DocPay", "DocMem"})
    for (const QFileInfo& fi : filesOf(sub(f), QStringLiteral(".DBF")))
      out.push_back({rel(fi.absoluteFilePath()), fi.absoluteFilePath(), true});
  for (const auto& [f, ext] : {std::pair{"SYS", ".TXT"}, {"MEMO", ".TXT"}, {"LOG", ".INI"}})
    for (const QFileInfo& fi : filesOf(sub(f), QLatin1String(ext)))
      out.push_back({rel(fi.absoluteFilePath()), fi.absoluteFilePath(), false});
  for (Entry& e : out) e.time = QFileInfo(e.source).lastModified();
  return out;
}

namespace {

// Every table of the data root shares one moment in the archive: actions
// write several tables (a delivery the ledger, the customer, the history
// and the day table; an order's save the customer, the day table and the
// history), and which ones differs from action to action, so no two tables
// can be read at moments of their own (orders/README.md, "Actions over
// several tables"). Sales report 8's work table, which its PC holds alone
// while it runs and which no action writes, is read on its own, so that it
// can be left out.
QString momentGroup(const QString& name) {
  if (name.compare(QLatin1String("DQP.DBF"), Qt::CaseInsensitive) == 0) return QStringLiteral("DQP.DBF");
  return QStringLiteral("tables");
}

// A file without a name in `folder` (O_TMPFILE; where the file system has
// none, a file unlinked as soon as it is made): it goes with its last
// descriptor, also when the program is killed.
int anonymousFile(const QString& folder) {
  const std::string dir = local(folder);
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = dir + "/.spill-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot make a work file in " + dir + ": " + std::strerror(errno));
  ::unlink(name.c_str());
  return fd;
}

// The whole of `path` as it is now into `to` (emptied first), copied by
// the kernel where it can: no buffer of ours holds the bytes. A file that
// grows meanwhile is copied on to its end.
void spillFile(const std::string& path, int to) {
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw std::runtime_error("Cannot read " + path + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closeIn{in};
  if (::ftruncate(to, 0) != 0 || ::lseek(to, 0, SEEK_SET) != 0)
    throw std::runtime_error("Cannot write a work file: " + std::string(std::strerror(errno)));
  bool kernel = true;
  for (;;) {
    ssize_t n = -1;
    if (kernel) {
      n = ::copy_file_range(in, nullptr, to, nullptr, 1 << 30, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernel = false;  // another file system: through sendfile or a small buffer
        continue;
      }
    } else {
      n = ::sendfile(to, in, nullptr, 1 << 30);
      if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
        static thread_local char buffer[1 << 16];
        n = ::read(in, buffer, sizeof buffer);
        if (n > 0 && ::write(to, buffer, static_cast<size_t>(n)) != n) n = -1;
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("Cannot read " + path + ": " + std::strerror(errno));
    if (n == 0) return;
  }
}

// The change counter in a table's own header.
uint32_t changeCounterOf(const std::string& path) {
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw std::runtime_error("Cannot read " + path + ": " + std::strerror(errno));
  unsigned char h[xbase::kDbfHeadSize];
  const ssize_t n = ::pread(in, h, sizeof h, 0);
  ::close(in);
  if (n != static_cast<ssize_t>(sizeof h)) throw std::runtime_error("Cannot read " + path + ": short header");
  const unsigned char* c = h + xbase::kDbfChangeCounterAt;
  return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// The tables of one moment group, read when the archive writer first comes
// to one of their files, each into a file without a name in the program
// folder's BackUp: the group's bytes never wait in memory, and nothing of
// them lies in the data root or beside the archive. The moment is the
// engine's (readTablesConsistently): each table's change counter is noted
// with the end of its redo log under a short hold of its header lock
// before its bytes are copied; what was committed meanwhile is then taken
// from the logs; then the header locks of all of them are taken in one
// fixed order (paths sorted, as every writer takes them), the tables whose
// counter moved are brought up to that moment from their logs (copied
// again where a log cannot tell: it was emptied or begun anew meanwhile),
// and the locks go. The copies' headers say that no redo log is pending. The writer reads each copy once and closes it,
// which frees it.
struct TableGroup {
  struct Member {
    xbase::TableCopySpec spec;
    std::string path, memoPath;  // real spellings; memoPath empty without memo fields
    int dbf = -1, memo = -1;
  };
  QString name;
  QString root;                              // the data root, whose action moment is held with the header locks
  std::function<void(const QString&)> step;  // told "moment <group>" and "held <group>" around asking for the moment
  std::vector<Member> members;
  bool read = false;
  bool leftOut = false;
  double momentMs = 0;  // from asking for the action moment to letting it go
  ~TableGroup() {
    for (Member& m : members)
      for (int fd : {m.dbf, m.memo})
        if (fd >= 0) ::close(fd);
  }

  void readAtOneMoment(const QString& workFolder, int lockWaitMs, xbase::TableReadStats* stats) {
    std::vector<std::unique_ptr<xbase::Table>> tables;
    for (Member& m : members) {
      auto t = std::make_unique<xbase::Table>();
      xbase::OpenOptions o;
      o.password = m.spec.password;
      t->open(m.spec.source, o);  // shared and writable: a dead writer's redo-log entry is replayed first
      t->setLockTimeoutMs(lockWaitMs);
      m.path = t->path();
      m.memoPath = t->memoPath();
      m.dbf = anonymousFile(workFolder);
      if (!m.memoPath.empty()) m.memo = anonymousFile(workFolder);
      tables.push_back(std::move(t));
    }
    // Each table copied whole, its change counter and the end of its redo
    // log noted first under a short hold of its header lock.
    std::vector<uint32_t> counters(members.size());
    std::vector<xbase::LogMark> marks(members.size());
    auto note = [&](size_t i) {
      xbase::Table::HeaderLock hold(*tables[i]);
      counters[i] = changeCounterOf(members[i].path);
      marks[i] = xbase::logMarkOf(members[i].path);
    };
    for (size_t i = 0; i < members.size(); ++i) {
      note(i);
      copy(members[i]);
    }
    // What was committed while they were copied is taken from the logs
    // (a table whose log cannot tell is copied again), so that under the
    // moment only the commits of the last moments are left to take.
    for (size_t i = 0; i < members.size(); ++i) {
      const uint32_t counter = counters[i];
      const xbase::LogMark was = marks[i];
      note(i);
      if (counters[i] != counter) catchUp(members[i], was, marks[i]);
    }
    std::vector<size_t> order(members.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return members[a].path < members[b].path; });
    {
      // No action is half-done while the moment is held: running ones end
      // first, new ones wait, dead ones are finished (xActionJournal.h).
      if (step) step(QStringLiteral("moment ") + name);
      const auto asked = std::chrono::steady_clock::now();
      xActionMoment moment(root);
      if (step) step(QStringLiteral("held ") + name);
      // An action a killed program left that the moment could not finish
      // is half-done in the tables; the archive has no journal to finish
      // it with, so no archive is made of them.
      if (moment.left() > 0) throw std::runtime_error(BackupRun::UnfinishedText().toLocal8Bit().toStdString());
      std::vector<std::unique_ptr<xbase::Table::HeaderLock>> locks;
      for (size_t i : order) locks.push_back(std::make_unique<xbase::Table::HeaderLock>(*tables[i]));
      const auto held = std::chrono::steady_clock::now();
      int again = 0;
      for (size_t i : order) {
        if (changeCounterOf(members[i].path) == counters[i]) continue;
        catchUp(members[i], marks[i], xbase::logMarkOf(members[i].path));
        ++again;
      }
      const auto done = std::chrono::steady_clock::now();
      stats->lockedMs = std::chrono::duration<double, std::milli>(done - held).count();
      momentMs = std::chrono::duration<double, std::milli>(done - asked).count();
      stats->readAgain = again;
    }
    for (auto& t : tables) t->close();
  }

  // The copy of a member's file for the writer, from its start; the writer
  // closes it.
  static int take(int& fd) {
    const int out = fd;
    fd = -1;
    if (out >= 0 && ::lseek(out, 0, SEEK_SET) != 0) {
      ::close(out);
      throw std::runtime_error("Cannot read a work file: " + std::string(std::strerror(errno)));
    }
    return out;
  }

 private:
  // Brings a member's copies, taken after its header said `from`, up to
  // the table as it stands while it says `to`: what was committed between
  // from the table's redo log, or (where the log cannot tell) the files
  // copied again.
  static void catchUp(Member& m, const xbase::LogMark& from, const xbase::LogMark& to) {
    if (xbase::catchUpCopy(m.path, from, to, m.dbf, m.memo))
      noLogPending(m);
    else
      copy(m);
  }
  static void copy(Member& m) {
    spillFile(m.path, m.dbf);
    noLogPending(m);
    if (m.memo >= 0) spillFile(m.memoPath, m.memo);
  }
  // No redo log is pending in the copy: what it held is in the bytes.
  static void noLogPending(Member& m) {
    unsigned char state = 0;
    if (::pread(m.dbf, &state, 1, xbase::kDbfLogStateAt) == 1 && (state & xbase::kDbfLogLive)) {
      state = static_cast<unsigned char>(state & ~xbase::kDbfLogLive);
      if (::pwrite(m.dbf, &state, 1, xbase::kDbfLogStateAt) != 1)
        throw std::runtime_error("Cannot write a work file: " + std::string(std::strerror(errno)));
    }
  }
};

// Tables open at once while a group is read: two or three files each.
void allowManyOpenFiles() {
  struct rlimit r;
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

}  // namespace

bool BackupRun::ZipFiles(const QString& path, const QString& password, QString* error) {
  m_leftOut.clear();
  m_shortOfSpace = false;
  m_longestHoldMs = 0;
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (m_root.isEmpty()) m_root = xServerPath();
  const QString target = QFileInfo(path).absolutePath();
  if (!QFileInfo(target).isDir() && !QDir().mkpath(target)) return fail(QStringLiteral("cannot make ") + target);
  xSweepBackupLeftovers(m_root, {target});
  allowManyOpenFiles();

  // Each moment group of tables is copied at its moment (its header locks
  // held only while the tables that changed during the first copy are
  // copied again) into files without names, and the archive is deflated
  // from those; no plain copy of a table ever has a name on the disk, and
  // memory holds only the pieces being deflated.
  std::vector<Entry> entries = CollectFiles();
  step(QStringLiteral("collected"));
  // Where the groups' copies wait for the writer, without names.
  const QString work = xProgramFolder() + QStringLiteral("BackUp");
  if (!QFileInfo(work).isDir() && !QDir().mkpath(work)) return fail(QStringLiteral("cannot make ") + work);

  // Room for the tables' copies in the work folder and for the archive
  // (no larger than what it holds) beside its target, both on one disk
  // when the two folders share it; checked before anything is written.
  qint64 staged = 0, archived = 0;
  for (const Entry& e : entries) {
    const qint64 size = QFileInfo(e.source).size();
    archived += size;
    if (e.table || (!e.name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive) && isTableMemo(e, entries)))
      staged += size;
  }
  auto refuseSpace = [&](const QString& folder, qint64 bytes) {
    m_shortOfSpace = true;
    return fail(NoSpaceMessage(folder, bytes));
  };
  auto freeOf = [this](const QString& folder) {
    return m_free ? m_free(folder) : QStorageInfo(folder).bytesAvailable();
  };
  const bool oneDisk = QStorageInfo(work).device() == QStorageInfo(target).device() || m_free;
  if (oneDisk) {
    if (freeOf(target) < staged + archived) return refuseSpace(target, staged + archived);
  } else {
    if (freeOf(work) < staged) return refuseSpace(work, staged);
    if (freeOf(target) < archived) return refuseSpace(target, archived);
  }
  std::map<QString, std::shared_ptr<TableGroup>> groups;
  std::vector<BackupZipFile> files;
  files.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    BackupZipFile f{e.name, e.source, e.time};
    if (e.table) {
      std::shared_ptr<TableGroup>& g = groups[momentGroup(e.name)];
      if (!g) {
        g = std::make_shared<TableGroup>();
        g->name = momentGroup(e.name);
        g->root = m_root;
        g->step = [this](const QString& name) { step(name); };
      }
      xbase::TableCopySpec s{local(e.source), {}, {}};
      if (e.name.compare(QLatin1String("KVPASS21.DBF"), Qt::CaseInsensitive) == 0)
        s.password = local(xUserTablePassword());
      const size_t member = g->members.size();
      g->members.push_back({s, {}, {}});
      auto ensureRead = [this, g, work] {
        if (g->read) return;
        g->read = true;
        xbase::TableReadStats stats;
        try {
          g->readAtOneMoment(work, 60000, &stats);
        } catch (const std::exception& ex) {
          const QString why = QString::fromLocal8Bit(ex.what());
          // Sales report 8's work table, held by the PC that runs it, is left out.
          if (g->name == QLatin1String("DQP.DBF") && why.contains(QStringLiteral("/DQP.DBF"), Qt::CaseInsensitive)) {
            g->leftOut = true;
            m_leftOut << QStringLiteral("DQP.DBF");
            return;
          }
          throw;
        }
        m_longestHoldMs = std::max(m_longestHoldMs, std::max(stats.lockedMs, g->momentMs));
        step(QStringLiteral("read ") + g->name);
      };
      f.size = static_cast<uint64_t>(QFileInfo(e.source).size());
      f.open = [g, member, ensureRead] {
        ensureRead();
        if (g->leftOut) return -1;
        return TableGroup::take(g->members[member].dbf);
      };
      files.push_back(f);
      // The memo of the table, from the same moment.
      if (i + 1 < entries.size() && !entries[i + 1].table &&
          entries[i + 1].name.compare(sideOf(e.name, xbase::SideFile::Memo), Qt::CaseInsensitive) == 0) {
        const Entry& m = entries[++i];
        BackupZipFile mf{m.name, m.source, m.time};
        mf.size = static_cast<uint64_t>(QFileInfo(m.source).size());
        mf.open = [g, member, ensureRead, source = m.source] {
          ensureRead();
          if (g->leftOut) return -1;
          TableGroup::Member& mm = g->members[member];
          if (mm.memoPath.empty()) {  // a memo file of a table without memo fields: as it lies
            const int fd = ::open(local(source).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) throw std::runtime_error(local(source) + ": cannot read");
            return fd;
          }
          return TableGroup::take(mm.memo);
        };
        files.push_back(mf);
      }
      continue;
    }
    files.push_back(f);
  }

  const QString part = path + QStringLiteral(".part");
  BackupZipOptions options;
  options.level = kDeflateLevel;
  options.renameTo = path;
  int shown = -1;
  options.progress = [this, &shown](double share) {
    const int percent = static_cast<int>(share * 100);
    if (percent == shown) return;
    shown = percent;
    if (m_progress) m_progress(percent, QStringLiteral("%.0f%% Compress"));
    step(QStringLiteral("compress %1").arg(percent));
  };
  options.beforeRename = [this] { step(QStringLiteral("rename")); };
  QString why;
  if (!xWriteBackupZip(part, files, password, &why, options)) {
    // A disk that filled meanwhile is told in Korean, not in the system's words.
    if (why.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))) || why.contains(QLatin1String("No space left")))
      return refuseSpace(target, staged + archived);
    return fail(why);
  }
  return true;
}

BackupOutcome BackupRun::RunBackup() {
  m_root = xServerPath();
  const QDateTime at = m_clock();
  int customers = 0;
  {
    const QString dqm = xResolvePath(QStringLiteral("DQM.DBF"), m_root);
    if (QFileInfo::exists(dqm)) {
      try {
        xbase::Table t;
        xbase::OpenOptions o;
        o.readOnly = true;
        t.open(local(dqm), o);
        customers = static_cast<int>(t.recCount());
      } catch (...) {
      }
    }
  }
  QString password = xBackupPassword();
  if (password.isEmpty()) {
    password = m_ask ? m_ask() : QString();
    if (password.isEmpty()) return {};
    xStoreBackupPassword(password);
  }
  if (m_progress) m_progress(0, QStringLiteral("%.0f%% Ready"));

  const QString userIni = xLogFile(QStringLiteral("KVUSER.INI"));
  const QString installId =
      xIniRead(userIni, QStringLiteral("BACKUP"), QStringLiteral("InstallId"), QString()).trimmed();
  QString path;
  QString webName;
  if (Web) {
    webName = WebName(installId, at, customers);
    QDir().mkpath(xProgramFolder() + QStringLiteral("BackUp"));
    path = xProgramFolder() + QStringLiteral("BackUp/") + webName;
  } else {
    path = GetBackupFileName(Skip).trimmed();
  }
  if (path.isEmpty()) return {};

  BackupOutcome out;
  QString why;
  if (!ZipFiles(path, password, &why)) {
    if (!why.isEmpty() &&
        (why.contains(QStringLiteral(".DBF"), Qt::CaseInsensitive) || m_shortOfSpace || why.contains(UnfinishedText())))
      out.messages << why;
    out.label = QStringLiteral("파일압축에 실패하였습니다");
    return out;
  }
  const QString computer = QSysInfo::machineHostName().left(256);
  const QString size = SizeText(QFileInfo(path).size());
  QString date = at.toString(QStringLiteral("yyyy.MM.dd")), time = at.toString(QStringLiteral("HH:mm"));
  QString result, where;
  if (Web) {
    xFtpAccount account;
    const QString host = xIniRead(userIni, QStringLiteral("BACKUP"), QStringLiteral("FtpHost"), QString()).trimmed();
    const QString port =
        xIniRead(userIni, QStringLiteral("BACKUP"), QStringLiteral("FtpPort"), QStringLiteral("3387")).trimmed();
    account.host =
        host.contains(QStringLiteral("://")) ? host : QStringLiteral("ftp://") + host + QStringLiteral(":") + port;
    account.user = xIniRead(userIni, QStringLiteral("BACKUP"), QStringLiteral("FtpUser"), QStringLiteral("user"));
    // The backup server's account unless this PC has its own.
    account.password = xIniHas(userIni, QStringLiteral("BACKUP"), QStringLiteral("FtpPass"))
                           ? xReadSecret(userIni, QStringLiteral("BACKUP"), QStringLiteral("FtpPass"))
                           : QStringLiteral("kelp8146");
    account.active = false;
    account.stallSeconds = 50;
    const QString tls = xIniRead(userIni, QStringLiteral("BACKUP"), QStringLiteral("FtpTLS"),
                                 xIniRead(userIni, QStringLiteral("Mail"), QStringLiteral("TLS"), QStringLiteral("N")));
    account.tls = xYes(tls.trimmed().toUpper());
    const QString folder = QStringLiteral("/WEB-BACK/") + at.toString(QStringLiteral("yyyy-MM-dd"));
    account.makeFolders = {QStringLiteral("/WEB-BACK"), folder};
    // Folder and name joined with "\", as the backup server expects.
    const QString remote = folder + QStringLiteral("\\") + webName;
    const xFtpResult r = host.isEmpty() ? xFtpResult{} : xFtpUpload(account, path, remote);
    if (!r.ok) {
      out.messages << QStringLiteral("백업서버 접속오류 : 0");
      out.label = QStringLiteral("웹서버에 연결이 되지 않습니다. 고객지원실로 문의하세요");
      return out;
    }
    result = QStringLiteral("웹서버에 [") + webName + QStringLiteral("] 보관하였습니다.") + QStringLiteral("\r");
    where = QStringLiteral("웹") + webName;
    QFile::remove(path);
  } else {
    QString shown = path;
    shown.replace('\\', '/');
    result = QStringLiteral("저장위치 [ ") + shown + QStringLiteral(" ] 파일을 보관하였습니다.") + QStringLiteral("\r");
    where = shown;
  }
  if (!m_leftOut.isEmpty())
    result += QStringLiteral("다른 컴퓨터가 사용중인 ") + m_leftOut.join(QStringLiteral(", ")) +
              QStringLiteral(" 은(는) 보관하지 않았습니다.") + QStringLiteral("\r");
  try {
    xDataSet ds;
    OpenKVBACK(m_root, ds, true);
    xbase::Table& t = ds.table();
    xLockedWrite(t, xWriteTo::NewRecord, [&] {
      ds.setFieldText(QStringLiteral("KVBACK01"), date);
      ds.setFieldText(QStringLiteral("KVBACK02"), time);
      ds.setFieldText(QStringLiteral("KVBACK03"), computer);
      ds.setFieldText(QStringLiteral("KVBACK04"), where);
      ds.setFieldText(QStringLiteral("KVBACK05"), size);
      t.replace("KVBACK11", customers);
    });
    ds.close();
  } catch (const std::exception& e) {
    out.messages << xEngineErrorText(e);
  }
  // The report of a good backup to the report host (none while it is blank).
  const QString reportHost =
      xIniRead(userIni, QStringLiteral("BACKUP"), QStringLiteral("ReportHost"), QString()).trimmed();
  if (!reportHost.isEmpty()) {
    QByteArray body;
    const std::vector<std::pair<const char*, QString>> fields = {{"DATE", date},
                                                                 {"TIME", time},
                                                                 {"USER", computer},
                                                                 {"FILE", where},
                                                                 {"SIZE", size},
                                                                 {"GCNT", QString::number(customers)},
                                                                 {"HCNT", QStringLiteral("0")}};
    for (const auto& [name, value] : fields) {
      if (!body.isEmpty()) body += '&';
      body += QByteArray(name) + '=' + xFormEncodeCP949(value);
    }
    const xFormAnswer a = xFormPostBody(reportHost, QStringLiteral("/call/csprogram/csBak.asp"), body);
    const QString reply = a.answered ? a.text.trimmed() : QStringLiteral("-21|접속오류|0");
    const int bar = reply.indexOf('|');
    const int code = bar < 0 ? -21 : reply.left(bar).trimmed().toInt();
    if (code != 9) out.messages << QStringLiteral("백업서버 접속오류 : ") + reply;
  }
  out.label = result;
  out.label.replace('\\', '/');
  return out;
}
