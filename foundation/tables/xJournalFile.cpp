/*
 * Thin wrappers over the POSIX calls and the engine's flush. Failed writes and flushes are raised
 * with the path in the text, while a refused lock comes back as false.
 */
#include "tables/xJournalFile.h"

#include <QDir>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/xbase/Flush.h"

std::string xFsPath(const QString& p) { return QFile::encodeName(p).toStdString(); }

bool xStaysInRoot(const QString& relative) {
  // The check is on the text alone: "a/../b" is refused, while "a..b" passes because its dots are
  // not a whole part of the name.
  if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.contains(QLatin1Char('\\')) ||
      relative.contains(QChar(0)))
    return false;
  // No step up: ".." as a whole part of the name.
  return relative != QLatin1String("..") && !relative.startsWith(QLatin1String("../")) &&
         !relative.endsWith(QLatin1String("/..")) && !relative.contains(QLatin1String("/../"));
}

void xWriteWhole(int fd, const QByteArray& bytes, const QString& path) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    // write() may take only part of the bytes: of 10 with 4 taken, the next round offers the
    // remaining 6.
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("Cannot write " + xFsPath(path) + ": " + std::strerror(errno));
    p += n;
    left -= n;
  }
}

void xFlushFile(int fd, const QString& path) {
  if (const int e = xbase::tryFlushFile(fd, xFsPath(path)))
    throw std::runtime_error("Cannot flush " + xFsPath(path) + ": " + std::strerror(e));
}

void xSyncFolder(const QString& folder) {
  // A folder that cannot be flushed still holds its names.
  (void)xbase::trySyncFolder(xFsPath(folder));
}

QByteArray xReadWhole(int fd) {
  QByteArray text;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, n);
    at += n;
  }
  return text;
}

xFdCloser::~xFdCloser() { ::close(fd); }

bool xLockFileByte(int fd, off_t at, short type, bool wait) {
  // The braces zero l_pid, which the F_OFD commands require.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  for (;;) {
    // An OFD lock belongs to the open file, not the process, so closing another descriptor of the
    // same file does not drop it.
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    return false;
  }
}
