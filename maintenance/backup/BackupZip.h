#pragma once
// Writes a backup archive: every entry deflated and enciphered with AES-256
// (the WinZip AE-2 layout that libzip, 7-Zip and the restore read), names
// in UTF-8 with the language flag when they are not plain ASCII, each
// entry with its file's time; ZIP64 records where sizes or offsets need
// them.
//
// The work is spread over a few threads: each file is cut into pieces of
// 1 MB that are deflated side by side (each piece primed with the 32 KB
// before it, so the entry stays one deflate stream and shrinks as far as
// when deflated whole); the calling thread reads the files, enciphers the
// deflated pieces in archive order and writes them. Each entry has its own
// salt and keys.
//
//   std::vector<BackupZipFile> files = {{"DQM.DBF", "/work/T1.DBF", time}, ...};
//   if (!xWriteBackupZip(partPath, files, password, &why)) ...  // nothing left at partPath
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

struct BackupZipFile {
  QString name;    // in the archive: relative, "/" between folders
  QString source;  // the file read
  QDateTime time;  // kept in the archive
};

struct BackupZipOptions {
  int level = 6;    // deflate level
  int threads = 0;  // deflating threads; 0: up to 4, as the machine has cores
  // Share of the input written so far (0..1), from the calling thread.
  std::function<void(double)> progress;
};

// Writes a new archive at `path` (an older file there is replaced). False
// with `why` on any failure; then nothing is left at `path`.
bool xWriteBackupZip(const QString& path, const std::vector<BackupZipFile>& files, const QString& password,
                     QString* why = nullptr, const BackupZipOptions& options = {});
