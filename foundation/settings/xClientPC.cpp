#include "settings/xClientPC.h"

#include <QFile>

#include <sys/statfs.h>

#include "settings/xSettings.h"

namespace {

xFileSystemKindProbe& probe() {
  static xFileSystemKindProbe p;
  return p;
}

unsigned long fileSystemKind(const QString& path) {
  if (probe()) return probe()(path);
  struct statfs fs;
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
