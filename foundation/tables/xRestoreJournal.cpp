/*
 * Replaces a set of files under a root folder so that a break before close() can be undone.
 * begin() clears what an earlier run left and takes the lock, write() puts the list of moves on
 * disk, apply() carries them out, close() deletes the list, and finish() removes the work folder
 * and drops the lock; the calls belong in that order. doMove and undoMove are a pair: undoMove
 * reads from the files present how far a move got, so a roll-back can be repeated. The destructor
 * and xRecoverRestore both go back through rollBack.
 */
#include "tables/xRestoreJournal.h"
#include "tables/xJournalFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/xbase/Flush.h"
#include "platform/xbase/Lock.h"
#include "widgets/xMessage.h"

namespace {

const char* kMagic = "XRESTORE 1";
const QString kWorkName = QStringLiteral(".restore-work");

QByteArray fs(const QString& p) { return QFile::encodeName(p); }

bool present(const QString& p) {
  struct stat st;
  return ::lstat(fs(p).constData(), &st) == 0;
}

bool sameFile(const QString& a, const QString& b) {
  struct stat sa, sb;
  return ::lstat(fs(a).constData(), &sa) == 0 && ::lstat(fs(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

QString sysError(const QString& what, const QString& path) {
  return what + QStringLiteral(" ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

void syncDir(const QString& dir) {
  // Best effort: a folder that cannot be flushed still holds its names.
  (void)xbase::trySyncFolder(fs(dir).toStdString());
}

QString parentOf(const QString& p) {
  const int cut = p.lastIndexOf('/');
  return cut > 0 ? p.left(cut) : p;
}

// Takes the work folder's lock; -1 when another process holds it (or the
// file cannot be opened).
int takeLock(const QString& lockFile, bool* busy) {
  *busy = false;
  const int fd = ::open(fs(lockFile).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  try {
    // A lock held elsewhere sets busy; a failed open or an exception leaves it false.
    // xRecoverRestore tells Busy from Failed by this.
    if (!xbase::lock::tryLock(fd, 0, true, lockFile.toStdString())) {
      *busy = true;
      ::close(fd);
      return -1;
    }
  } catch (const std::exception&) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Percent-encoding turns tabs and line breaks inside a name into %09 and %0A, so the journal can
// use the raw characters as separators. KV/a b.DBF is stored as KV%2Fa%20b.DBF.
QByteArray enc(const QString& s) { return s.toUtf8().toPercentEncoding(); }
QString dec(const QByteArray& b) { return QString::fromUtf8(QByteArray::fromPercentEncoding(b)); }

QByteArray journalText(const QStringList& folders, const std::vector<xRestoreJournal::Move>& moves) {
  QByteArray out = QByteArray(kMagic) + '\n';
  for (const QString& f : folders) out += "D\t" + enc(f) + '\n';
  for (const auto& m : moves) out += "M\t" + enc(m.target) + '\t' + enc(m.staged) + '\t' + enc(m.aside) + '\n';
  out += "END\n";
  return out;
}

// False when the journal is not whole (written only in part: no move was
// made yet).
bool parseJournal(const QByteArray& text, QStringList* folders, std::vector<xRestoreJournal::Move>* moves) {
  const QList<QByteArray> lines = text.split('\n');
  if (lines.isEmpty() || lines.first() != kMagic) return false;
  bool ended = false;
  // Reading stops at END, so the empty piece after the last line break is not taken for a bad
  // line. A text cut off before END fails on its broken line or leaves ended false.
  for (int i = 1; i < lines.size() && !ended; ++i) {
    const QList<QByteArray> f = lines[i].split('\t');
    if (f.first() == "END")
      ended = true;
    else if (f.first() == "D" && f.size() == 2)
      *folders << dec(f[1]);
    else if (f.first() == "M" && f.size() == 4)
      moves->push_back({dec(f[1]), dec(f[2]), dec(f[3])});
    else
      return false;
  }
  // A name that leaves the root is no restore's (the journal is a file of
  // the shared folder): nothing of it is moved back.
  for (const QString& folder : *folders)
    if (!xStaysInRoot(folder)) return false;
  for (const xRestoreJournal::Move& m : *moves)
    if (!xStaysInRoot(m.target) || (!m.staged.isEmpty() && !xStaysInRoot(m.staged)) ||
        (!m.aside.isEmpty() && !xStaysInRoot(m.aside)))
      return false;
  return ended;
}

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    // A write broken off by a signal is tried again, and a short write goes on from done. Zero
    // bytes written counts as failure, so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

QString at(const QString& root, const QString& rel) { return root + QLatin1Char('/') + rel; }

// One move forward.
bool doMove(const QString& root, const xRestoreJournal::Move& m, QString* why) {
  const QString t = at(root, m.target);
  if (!m.aside.isEmpty()) {
    const QString a = at(root, m.aside);
    if (m.staged.isEmpty()) {
      // No staged file: the old one only moves away and the target name is left empty.
      if (::rename(fs(t).constData(), fs(a).constData()) != 0) {
        *why = sysError(QStringLiteral("cannot move"), t);
        return false;
      }
      return true;
    }
    // The old file keeps its place until the new one replaces it in one
    // step: it is first linked under its aside name (moved there where the
    // file system has no links).
    if (::link(fs(t).constData(), fs(a).constData()) != 0 && ::rename(fs(t).constData(), fs(a).constData()) != 0) {
      *why = sysError(QStringLiteral("cannot move"), t);
      return false;
    }
    if (::rename(fs(at(root, m.staged)).constData(), fs(t).constData()) != 0) {
      *why = sysError(QStringLiteral("cannot move into"), t);
      return false;
    }
    return true;
  }
  if (m.staged.isEmpty()) return true;
  // Nothing was there: nothing may be replaced now.
  if (::renameat2(AT_FDCWD, fs(at(root, m.staged)).constData(), AT_FDCWD, fs(t).constData(), RENAME_NOREPLACE) != 0) {
    *why = sysError(QStringLiteral("cannot move into"), t);
    return false;
  }
  return true;
}

// One move undone, whatever part of it was done.
bool undoMove(const QString& root, const xRestoreJournal::Move& m, QString* why) {
  const QString t = at(root, m.target);
  if (!m.aside.isEmpty()) {
    const QString a = at(root, m.aside);
    if (!present(a)) return true;  // never moved aside: the old file is in its place
    // Needed before the rename below: rename on two names of the same file succeeds without doing
    // anything, which would leave the aside name behind.
    if (sameFile(a, t)) {
      // Linked aside, the new file not yet in: the old one never left.
      if (::unlink(fs(a).constData()) != 0) {
        *why = sysError(QStringLiteral("cannot remove"), a);
        return false;
      }
      return true;
    }
    // Puts the old file over whatever holds the target name in one step, and works as well when
    // that name is empty because the new file did not come in.
    if (::rename(fs(a).constData(), fs(t).constData()) != 0) {
      *why = sysError(QStringLiteral("cannot put back"), t);
      return false;
    }
    return true;
  }
  // A staged file still in place means this move did not happen, so a file found at the target did
  // not come from it and stays.
  if (m.staged.isEmpty()) return true;
  // A new file came in where there was none: the staged file is gone.
  if (!present(at(root, m.staged)) && present(t) && ::unlink(fs(t).constData()) != 0) {
    *why = sysError(QStringLiteral("cannot remove"), t);
    return false;
  }
  return true;
}

QSet<QString> touchedFolders(const QString& root, const std::vector<xRestoreJournal::Move>& moves) {
  QSet<QString> dirs;
  for (const auto& m : moves) {
    dirs << parentOf(at(root, m.target));
    if (!m.aside.isEmpty()) dirs << parentOf(at(root, m.aside));
  }
  return dirs;
}

bool rollBack(const QString& root, const QStringList& folders, const std::vector<xRestoreJournal::Move>& moves,
              QString* why) {
  bool ok = true;
  // undoMove stands before && so that it runs for the remaining moves even after one failed; why
  // then holds the message of the last failure. Moves are undone in reverse, so a later move is
  // out of the way before an earlier one.
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) ok = undoMove(root, *it, why) && ok;
  for (const QString& d : touchedFolders(root, moves)) syncDir(d);
  // Folders are listed parents first, so going backwards takes children before their parents.
  // rmdir refuses a folder that still holds something, and its result is not checked, so such a
  // folder stays.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) ::rmdir(fs(at(root, *it)).constData());
  syncDir(root);
  return ok;
}

void removeTree(const QString& dir) {
  QFileInfo fi(dir);
  // A link is removed as a link; what it points to is left alone.
  if (fi.isSymLink())
    QFile::remove(dir);
  else if (fi.isDir())
    QDir(dir).removeRecursively();
}

}  // namespace

QString xRestoreWorkFolder(const QString& root) { return at(root, kWorkName); }

// m_work is built from m_root and m_workName, which works because the class declares those two
// first: members are set up in declaration order, not in the order of this list.
xRestoreJournal::xRestoreJournal(QString root, QString workName)
    : m_root(std::move(root)),
      m_workName(workName.isEmpty() ? kWorkName : std::move(workName)),
      m_work(at(m_root, m_workName)) {}

xRestoreJournal::~xRestoreJournal() {
  if (m_lockFd < 0) return;
  if (m_written && !m_closed) {
    QString why;
    if (!rollBack(m_root, m_folders, m_moves, &why)) {
      // The journal stays for the next start to finish the roll-back.
      ::close(m_lockFd);
      return;
    }
  }
  finish();
}

bool xRestoreJournal::begin(QString* why) {
  QString w;
  switch (xRecoverRestore(m_root, &w, m_workName)) {
    case xRestoreRecovery::Busy:
      if (why) *why = QStringLiteral("another restore is running");
      return false;
    case xRestoreRecovery::Failed:
      if (why) *why = w;
      return false;
    default:
      break;
  }
  // Made under another name with its lock taken, then put in place, so
  // that no program ever sees the work folder unlocked.
  const QString tmp = m_work + QStringLiteral(".") + QString::number(::getpid());
  // The process number keeps two running programs apart, as in .restore-work.4711. A folder
  // already under this name comes from an earlier run and is removed first; xRecoverRestore looks
  // for the same pattern.
  removeTree(tmp);
  if (!QDir().mkdir(tmp) || !QDir().mkdir(tmp + QStringLiteral("/files"))) {
    if (why) *why = QStringLiteral("cannot make ") + tmp;
    removeTree(tmp);
    return false;
  }
  bool busy = false;
  m_lockFd = takeLock(tmp + QStringLiteral("/LOCK"), &busy);
  // RENAME_NOREPLACE makes this fail if another program put its work folder there after the check
  // at the top, and the loser then drops its own folder. The descriptor stays open, so the lock is
  // kept through the rename.
  if (m_lockFd < 0 ||
      ::renameat2(AT_FDCWD, fs(tmp).constData(), AT_FDCWD, fs(m_work).constData(), RENAME_NOREPLACE) != 0) {
    if (why) *why = QStringLiteral("cannot make ") + m_work;
    if (m_lockFd >= 0) ::close(m_lockFd);
    m_lockFd = -1;
    removeTree(tmp);
    return false;
  }
  syncDir(m_root);
  return true;
}

QString xRestoreJournal::stagingFolder() const { return m_work + QStringLiteral("/files"); }
QString xRestoreJournal::stagingRelative() const { return m_workName + QStringLiteral("/files"); }

bool xRestoreJournal::write(const QStringList& folders, const std::vector<Move>& moves, QString* why) {
  m_folders = folders;
  m_moves = moves;
  const QString path = m_work + QStringLiteral("/JOURNAL");
  const int fd = ::open(fs(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (why) *why = sysError(QStringLiteral("cannot write"), path);
    return false;
  }
  bool ok = writeAll(fd, journalText(folders, moves));
  if (ok) {
    // The flush result goes into errno so that the message below can name the cause. Without this
    // flush a power cut could leave moves done and no journal to undo them.
    errno = xbase::tryFlushFile(fd, fs(path).toStdString());
    ok = errno == 0;
  }
  ::close(fd);
  if (!ok) {
    if (why) *why = sysError(QStringLiteral("cannot write"), path);
    ::unlink(fs(path).constData());
    return false;
  }
  syncDir(m_work);
  m_written = true;
  return true;
}

bool xRestoreJournal::apply(const std::function<void(int)>& afterEach, QString* why) {
  QString w;
  // Counts folders and moves as one run: with 2 folders and 3 moves afterEach gets 0 to 4. A
  // folder that already exists counts as a step too.
  int step = 0;
  bool ok = true;
  for (const QString& f : m_folders) {
    if (::mkdir(fs(at(m_root, f)).constData(), 0755) != 0 && errno != EEXIST) {
      w = sysError(QStringLiteral("cannot make"), at(m_root, f));
      ok = false;
      break;
    }
    if (afterEach) afterEach(step);
    ++step;
  }
  for (size_t i = 0; ok && i < m_moves.size(); ++i) {
    if (!doMove(m_root, m_moves[i], &w)) {
      ok = false;
      break;
    }
    if (afterEach) afterEach(step);
    ++step;
  }
  if (!ok) {
    QString undo;
    // The text of a failed roll-back is not passed on; why carries the first cause. A move not yet
    // undone gets another try in the destructor, as m_written stays true and m_closed false.
    rollBack(m_root, m_folders, m_moves, &undo);
    if (why) *why = w;
    return false;
  }
  // The moves are flushed here, before close() deletes the journal; the other way round a power
  // cut could lose moves with no journal left.
  for (const QString& d : touchedFolders(m_root, m_moves)) syncDir(d);
  return true;
}

bool xRestoreJournal::close() {
  // If the journal cannot be deleted, m_closed stays false and the destructor puts the old files
  // back.
  if (::unlink(fs(m_work + QStringLiteral("/JOURNAL")).constData()) != 0) return false;
  syncDir(m_work);
  m_closed = true;
  return true;
}

void xRestoreJournal::finish() {
  // Deletes the journal along with everything else and undoes nothing, so after apply() it must
  // follow a successful close(). The lock goes last.
  removeTree(m_work);
  syncDir(m_root);
  if (m_lockFd >= 0) ::close(m_lockFd);
  m_lockFd = -1;
}

xRestoreRecovery xRecoverRestore(const QString& root, QString* why, const QString& workName) {
  const QString name = workName.isEmpty() ? kWorkName : workName;
  // Work folders of a restore killed while it was making one.
  const QString prefix = name + QStringLiteral(".");
  for (const QString& n : QDir(root).entryList({prefix + QStringLiteral("*")}, QDir::Dirs | QDir::Hidden)) {
    bool busy = false;
    const int fd = takeLock(at(root, n) + QStringLiteral("/LOCK"), &busy);
    if (busy) continue;
    removeTree(at(root, n));
    if (fd >= 0) ::close(fd);
  }
  const QString work = at(root, name);
  QFileInfo fi(work);
  if (fi.isSymLink() || !fi.isDir()) return xRestoreRecovery::None;
  bool busy = false;
  const int fd = takeLock(work + QStringLiteral("/LOCK"), &busy);
  if (busy) return xRestoreRecovery::Busy;
  if (fd < 0) {
    if (why) *why = sysError(QStringLiteral("cannot open"), work + QStringLiteral("/LOCK"));
    return xRestoreRecovery::Failed;
  }
  QFile j(work + QStringLiteral("/JOURNAL"));
  QStringList folders;
  std::vector<xRestoreJournal::Move> moves;
  // A missing or cut journal gives false: moves start only after write() has flushed it, so
  // removing the work folder is enough.
  const bool whole = j.open(QIODevice::ReadOnly) && parseJournal(j.readAll(), &folders, &moves);
  j.close();
  if (whole) {
    QString w;
    if (!rollBack(root, folders, moves, &w)) {
      if (why) *why = w;
      ::close(fd);
      return xRestoreRecovery::Failed;
    }
  }
  removeTree(work);
  syncDir(root);
  ::close(fd);
  return whole ? xRestoreRecovery::RolledBack : xRestoreRecovery::Cleaned;
}

bool xRecoverRestoreAtStart(const QString& root, int pollMs) {
  std::unique_ptr<QProgressDialog> waiting;
  for (;;) {
    QString why;
    switch (xRecoverRestore(root, &why)) {
      case xRestoreRecovery::None:
      case xRestoreRecovery::Cleaned:
        return true;
      case xRestoreRecovery::RolledBack:
        waiting.reset();
        xMessage(QStringLiteral("중단된 자료복구 작업을 되돌렸습니다.\r복구 전의 자료로 실행합니다."));
        return true;
      case xRestoreRecovery::Failed:
        waiting.reset();
        xMessage(QStringLiteral("중단된 자료복구 작업을 되돌리지 못하였습니다.\r\r") + why +
                 QStringLiteral("\r\r프로그램을 다시 실행하십시오."));
        return false;
      case xRestoreRecovery::Busy:
        break;
    }
    // Another PC (or window) is restoring the data root: its tables are
    // half moved, so nothing may be opened until it is done.
    if (!waiting && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      waiting = std::make_unique<QProgressDialog>(
          QStringLiteral("자료복구 작업이 진행중입니다.\n작업이 끝날 때까지 기다립니다."), QStringLiteral("종료"), 0,
          0);
      waiting->setObjectName(QStringLiteral("RestoreWait"));
      waiting->setWindowTitle(QStringLiteral(" 자료복구"));
      waiting->setMinimumDuration(0);
      waiting->show();
    }
    if (waiting && waiting->wasCanceled()) return false;
    QElapsedTimer t;
    t.start();
    // Waits in slices of at most 20 ms and handles events in between, so the window stays alive
    // and its cancel button works.
    while (t.elapsed() < pollMs) {
      if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, pollMs);
      QThread::msleep(static_cast<unsigned long>(std::min(pollMs, 20)));
    }
  }
}
