/*
 * Restricts a file to its owner, creating it with that mode when missing.
 */
#include "settings/xOwnerOnly.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

bool xMakeOwnerOnly(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  ::close(fd);
  struct stat st {};
  if (::stat(p.constData(), &st) != 0) return false;
  // The mode passed to open applies only to a new file, so an existing one needs chmod.
  if ((st.st_mode & 077) != 0 && ::chmod(p.constData(), S_IRUSR | S_IWUSR) != 0) return false;
  return true;
}
