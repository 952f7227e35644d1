#pragma once
// What the journals in the data root (xActionJournal, xWriteJournal,
// xRestoreJournal) share at the level of the file: the path as the system
// spells it, a name a journal gives that must stay in the root, a whole
// write, a flush and a lock on one byte, each failure raised with the
// file's name. The data root's session lock takes its
// bytes' locks through the same.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <string>

// `p` as the file system spells it.
std::string xFsPath(const QString& p);

// Whether a file's name in a journal, relative to the data root, stays in
// the root: not empty, not from the top, no step up. A journal is a file of
// the shared folder that whoever can write the folder can write; a name
// that leaves the root would have the program that finishes or rolls back
// the journal write, move or remove a file of its own PC's disk.
bool xStaysInRoot(const QString& relative);

// Writes all of `bytes` at the file's position (again after a signal).
void xWriteWhole(int fd, const QByteArray& bytes, const QString& path);

// Flushes what was written to the disk (through the engine's flush, which
// the tests' flush seams see).
void xFlushFile(int fd, const QString& path);

// Flushes the folder's names to the disk, as well as the folder lets it.
void xSyncFolder(const QString& folder);

// Everything the open file holds, read from its start (its position stays).
QByteArray xReadWhole(int fd);

// Closes a descriptor when the scope ends.
struct xFdCloser {
  int fd;
  ~xFdCloser();
};

// Takes (F_RDLCK, F_WRLCK) or lets go (F_UNLCK) the open file's lock on
// byte `at`, waiting for it when `wait`; false when another holds it.
bool xLockFileByte(int fd, off_t at, short type, bool wait);
