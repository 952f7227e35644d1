#pragma once
// Whether this PC is a client of the shop's data folder: its data root lies
// on a network file system (NFS, SMB/CIFS, or a FUSE network mount) or its
// text starts with "//".
#include <QString>
#include <functional>

bool xIsClientPath(const QString& path);
// The same for the data root of the settings (xServerPath()).
bool xIsClientPC();

// The file-system kind of a path as statfs gives it (f_type; 0 when the
// path cannot be looked at). Tests replace it to present a network mount;
// an empty function restores statfs.
using xFileSystemKindProbe = std::function<unsigned long(const QString& path)>;
void xSetFileSystemKindProbe(xFileSystemKindProbe probe);
// f_type of an NFS mount, for tests.
inline constexpr unsigned long kFileSystemNfs = 0x6969UL;

// The file-system type of the mount that holds `path` ("nfs4", "cifs",
// "fuse.sshfs", ...), from /proc/self/mountinfo (`mountInfo` stands in for
// it in tests); empty when it cannot be told.
QString xMountType(const QString& path, const QString& mountInfo = QString());

// When the data root lies on a network file system: says so once per data
// root and mount type in the program folder's LOG/DATAROOT.LOG (CP949, CR
// LF), with the advice to prove the locks with `xbtool locktest` on two PCs
// before several PCs share it. Returns the line written, empty when none
// was (a local data root, or the same note already there).
QString xNoteNetworkDataRoot(const QString& dataRoot);
