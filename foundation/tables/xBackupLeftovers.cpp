/*
 * Clears what interrupted backups left on disk and works out where archives are kept. The sweep
 * goes through the BackUp folders for work folders and spill files, then through those plus the
 * caller's folders and the configured archive folder for unfinished archives. All passes share one
 * list of removed paths, which stops a path from being counted twice and supplies both the log
 * lines and the return value. Entries that cannot be removed are passed over without an error.
 */
#include "tables/xBackupLeftovers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"

namespace {

QByteArray leftoverPath(const QString& p) { return QFile::encodeName(p); }

void logBackupLine(const QString& text) {
  // Logging is best effort: without the folder or the file the line is dropped and the sweep's
  // result stays the same.
  if (!xEnsureLogFolder()) return;
  QFile log(xLogFile(QStringLiteral("BACKUP.LOG")));
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  log.write(xToCP949(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss  ")) + text) + "\r\n");
}

}  // namespace

QString xBackupIni() {
  xEnsureLogFolder();
  return xLogFolder() + QStringLiteral("KVBACK.INI");
}

QString xBackupFolder(const QString& root) {
  QString stored =
      xIniRead(xBackupIni(), QStringLiteral("BACKUP"), QStringLiteral("DIRECTORY"), root + QStringLiteral("\\BackUp"));
  // Both separators are accepted: a stored D:\Keep\shop.zip becomes D:/Keep/. A value without a
  // separator gives an empty string, which the sweep skips.
  stored.replace('\\', '/');
  const int cut = stored.lastIndexOf('/');
  return cut >= 0 ? stored.left(cut + 1) : QString();
}

QStringList xSweepBackupLeftovers(const QString& root, const QStringList& moreFolders) {
  QStringList removed;
  QStringList backUps = {xProgramFolder() + QStringLiteral("BackUp")};
  if (!root.isEmpty()) backUps << xResolvePath(QStringLiteral("BackUp"), root);
  // Work folders of older versions, which staged plain copies of the tables.
  for (const QString& folder : backUps) {
    QDir d(folder);
    for (const QString& name : d.entryList({QStringLiteral(".work-*")}, QDir::Dirs | QDir::Hidden)) {
      const QString path = QDir::cleanPath(d.absoluteFilePath(name));
      if (removed.contains(path)) continue;
      if (QDir(path).removeRecursively()) removed << path;
    }
  }
  // Work files a run made where the file system has no files without
  // names: a kill between their making and their unlinking leaves one.
  for (const QString& folder : backUps) {
    QDir d(folder);
    for (const QFileInfo& fi : d.entryInfoList({QStringLiteral(".spill-*")}, QDir::Files | QDir::Hidden)) {
      const QString path = QDir::cleanPath(fi.absoluteFilePath());
      if (!removed.contains(path) && QFile::remove(path)) removed << path;
    }
  }
  // Unfinished archives; one another run is writing is locked and stays.
  QStringList folders = backUps + moreFolders;
  if (!root.isEmpty()) folders << xBackupFolder(root);
  for (const QString& folder : folders) {
    // An empty path makes QDir look in the current directory, so it must not get that far.
    if (folder.isEmpty()) continue;
    QDir d(folder);
    for (const QFileInfo& fi : d.entryInfoList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden)) {
      if (!fi.fileName().endsWith(QLatin1String(".zip.part"), Qt::CaseInsensitive)) continue;
      const QString path = QDir::cleanPath(fi.absoluteFilePath());
      if (removed.contains(path)) continue;
      const int fd = ::open(leftoverPath(path).constData(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      // LOCK_NB makes flock fail at once when another run holds the file, instead of waiting for
      // that backup to end. The unlink happens while the lock is still held; closing the
      // descriptor then releases it.
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(leftoverPath(path).constData()) == 0) removed << path;
      ::close(fd);
    }
  }
  for (const QString& path : removed)
    logBackupLine(QStringLiteral("중단된 백업이 남긴 ") + path + QStringLiteral(" 을(를) 지웠습니다."));
  return removed;
}
