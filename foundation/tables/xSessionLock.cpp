/*
 * Tracks the programs in a data root, and shuts them out, through byte locks on one file there.
 * Joining takes the gate and then a slot, and keeps the descriptor in a process-wide record under
 * a mutex; both locks last until that descriptor is closed. Counting and holding reuse the
 * descriptor when the root is the same, so this process does not meet its own locks as another's.
 */
#include "tables/xSessionLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "tables/xJournalFile.h"

namespace {

// Byte 0 is the gate (shared for a program, exclusive for a restore); each
// program holds one of the slots after it exclusively, so they can be
// counted.
constexpr off_t kGate = 0;
constexpr off_t kFirstSlot = 1;
constexpr int kSlots = 512;

struct Joined {
  std::mutex m;
  QString root;
  int fd = -1;
};
Joined& joined() {
  static Joined j;
  return j;
}

QString lockPath(const QString& root) {
  return QDir::cleanPath(root) + QLatin1Char('/') + QString::fromLatin1(kSessionLockFile);
}

// Two spellings of one folder, a link for instance, compare equal; a path that does not exist has
// no canonical form and is only made absolute.
QString canonical(const QString& root) {
  const QString c = QFileInfo(root).canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(QFileInfo(root).absoluteFilePath()) : c;
}

int openLockFile(const QString& root) {
  return ::open(QFile::encodeName(lockPath(root)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

bool setLock(int fd, short type, off_t at) { return xLockFileByte(fd, at, type, false); }

// Whether another open file (this process's or another's) holds `at`.
bool heldByOther(int fd, off_t at) {
  // The braces also zero l_pid, which the OFD commands require.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  // Locks held through `fd` itself never conflict, so the caller's own slot is not counted.
  return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

int countOthers(int fd) {
  int n = 0;
  for (int i = 0; i < kSlots; ++i)
    if (heldByOther(fd, kFirstSlot + i)) ++n;
  return n;
}

}  // namespace

bool xJoinDataRoot(const QString& root, int waitMs) {
  Joined& j = joined();
  std::lock_guard<std::mutex> lock(j.m);
  const QString key = canonical(root);
  if (j.fd >= 0 && j.root == key) return true;
  // The former root is given up first: if the new join fails, the process is in none.
  if (j.fd >= 0) {
    ::close(j.fd);
    j.fd = -1;
    j.root.clear();
  }
  const int fd = openLockFile(root);
  if (fd < 0) return false;
  QElapsedTimer waited;
  waited.start();
  while (!setLock(fd, F_RDLCK, kGate)) {
    if (waited.elapsed() >= waitMs) {
      ::close(fd);
      return false;
    }
    QThread::msleep(100);
  }
  // A slot of its own; with every slot taken the program still counts
  // through the gate, only not in the number a restore names.
  for (int i = 0; i < kSlots; ++i)
    if (setLock(fd, F_WRLCK, kFirstSlot + i)) break;
  j.fd = fd;
  j.root = key;
  return true;
}

void xLeaveDataRoot() {
  Joined& j = joined();
  std::lock_guard<std::mutex> lock(j.m);
  if (j.fd >= 0) ::close(j.fd);
  j.fd = -1;
  j.root.clear();
}

QString xJoinedDataRoot() {
  Joined& j = joined();
  std::lock_guard<std::mutex> lock(j.m);
  return j.root;
}

int xProgramsInDataRoot(const QString& root) {
  {
    Joined& j = joined();
    std::lock_guard<std::mutex> lock(j.m);
    if (j.fd >= 0 && j.root == canonical(root)) return countOthers(j.fd);
  }
  // Opened without O_CREAT, so asking leaves no file behind.
  const int fd = ::open(QFile::encodeName(lockPath(root)).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int n = countOthers(fd);
  ::close(fd);
  return n;
}

xDataRootHold::xDataRootHold(const QString& root) {
  {
    Joined& j = joined();
    std::lock_guard<std::mutex> lock(j.m);
    if (j.fd >= 0 && j.root == canonical(root)) m_fd = j.fd;
  }
  if (m_fd < 0) {
    m_fd = openLockFile(root);
    m_ownFd = true;
  }
  if (m_fd < 0) return;
  m_held = setLock(m_fd, F_WRLCK, kGate);
  // May stay 0 although the gate is taken, when its holder got no slot.
  if (!m_held) m_others = countOthers(m_fd);
}

xDataRootHold::~xDataRootHold() {
  if (m_fd < 0) return;
  // A borrowed descriptor stays open, since closing it would drop this process's slot too.
  if (m_ownFd) {
    ::close(m_fd);
  } else if (m_held) {
    setLock(m_fd, F_RDLCK, kGate);
  }
}
