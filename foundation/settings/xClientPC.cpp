/*
 * Decides whether a path is on a network file system, first from its spelling and then from the
 * kind number statfs reports, and logs a warning about such a data root. xNoteNetworkDataRoot ties
 * the parts together: it stops early for a local path, looks up the mount type by longest matching
 * mount point, and searches the log so that the same root and type are not noted twice. One
 * replaceable probe is shared by every kind lookup.
 */
#include "settings/xClientPC.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statfs.h>

#include "settings/xSettings.h"
#include "text/xCodePage.h"

namespace {

// Built on first use and returned by reference, so the setter can replace it in place.
xFileSystemKindProbe& probe() {
  static xFileSystemKindProbe p;
  return p;
}

unsigned long fileSystemKind(const QString& path) {
  if (probe()) return probe()(path);
  struct statfs fs;
  // The 0 of a failed lookup matches no case in xIsClientPath, so a path that cannot be examined
  // counts as local.
  if (::statfs(QFile::encodeName(path).constData(), &fs) != 0) return 0;
  return static_cast<unsigned long>(fs.f_type);
}

}  // namespace

void xSetFileSystemKindProbe(xFileSystemKindProbe p) { probe() = std::move(p); }

bool xIsClientPath(const QString& path) {
  if (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"))) return true;
  switch (fileSystemKind(path)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE (sshfs and other network mounts)
      return true;
    default:
      return false;
  }
}

bool xIsClientPC() { return xIsClientPath(xServerPath()); }

namespace {
// mountinfo escapes blanks, tabs, new lines and backslashes as \ooo.
QString unescapeMountField(const QString& field) {
  QString out;
  for (int i = 0; i < field.size(); ++i) {
    // All three digits must lie inside the field: "\040" has size 4, so 0 + 3 < 4 holds and octal
    // 040 becomes character 32, a blank. A backslash without a valid number after it is copied as
    // it stands.
    if (field[i] == QLatin1Char('\\') && i + 3 < field.size()) {
      bool ok = false;
      const int code = field.mid(i + 1, 3).toInt(&ok, 8);
      if (ok) {
        out += QChar(code);
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}
}  // namespace

QString xMountType(const QString& path, const QString& mountInfo) {
  QString info = mountInfo;
  if (info.isNull()) {
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    info = QString::fromUtf8(f.readAll());
  }
  // Links are resolved because mount points are compared as text; the result is empty for a path
  // that does not exist, hence the cleaned absolute path below.
  QString target = QFileInfo(path).canonicalFilePath();
  if (target.isEmpty()) target = QDir::cleanPath(QDir(path).absolutePath());
  QString best, type;
  for (const QString& line : info.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const QStringList f = line.split(QLatin1Char(' '));
    const int dash = f.indexOf(QStringLiteral("-"));
    if (f.size() < 5 || dash < 0 || dash + 1 >= f.size()) continue;
    const QString point = unescapeMountField(f[4]);
    // The added slash keeps /mnt/a from covering /mnt/ab. The root is tested separately because
    // adding a slash to it would give "//".
    const bool covers = point == QLatin1String("/") || target == point || target.startsWith(point + QLatin1Char('/'));
    // The last mount over the longest matching point is the one in force.
    if (covers && point.size() >= best.size()) {
      best = point;
      type = f[dash + 1];
    }
  }
  return type;
}

QString xNoteNetworkDataRoot(const QString& dataRoot) {
  if (!xIsClientPath(dataRoot)) return {};
  QString type = xMountType(dataRoot);
  if (type.isEmpty()) type = QStringLiteral("network");
  // This text is both the search key and the middle of the logged line, so its form must stay the
  // same in both uses. The blanks around it keep /data from matching inside /srv/data.
  const QString key = QStringLiteral("  %1  (%2)  ").arg(dataRoot, type);
  if (!xEnsureLogFolder()) return {};
  QFile log(xLogFile(QStringLiteral("DATAROOT.LOG")));
  if (log.open(QIODevice::ReadOnly)) {
    const QByteArray have = log.readAll();
    log.close();
    if (have.contains(xToCP949(key))) return {};
  }
  const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + key +
                       QStringLiteral(
                           "데이터 폴더가 네트워크 파일 시스템에 있습니다. 여러 PC가 함께 쓰기 전에 "
                           "두 PC에서 xbtool locktest 로 잠금이 전달되는지 확인하십시오.");
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return {};
  log.write(xToCP949(line) + "\r\n");
  return line;
}
