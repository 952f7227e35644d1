#pragma once
// What a backup cut short leaves behind, and where backups are kept: shared
// by the backup itself (maintenance) and by the start of OrderDesk and
// CallDesk, which sweep it before they open any table.
//
//   xSweepBackupLeftovers(root);   // at start, after the restore's recovery
#include <QString>
#include <QStringList>

// The backup settings of this PC (the program folder's LOG/KVBACK.INI).
QString xBackupIni();
// The folder of the last local archive (the folder part of KVBACK.INI
// [BACKUP] DIRECTORY, with its closing "/"); by default the data root's
// BackUp.
QString xBackupFolder(const QString& root);
// Removes what a killed backup left behind: the work folders older versions
// made (BackUp/.work-*, in the program folder and the data root), a work
// file a run could not make without a name (the program folder's
// BackUp/.spill-*) and unfinished archives ("*.zip.part") in the backup
// folders and `moreFolders`; a .part another run is still writing (locked)
// stays. Each removal is one line in the program folder's LOG/BACKUP.LOG.
// OrderDesk and CallDesk call it at start, every backup before it begins.
// Returns what went.
QStringList xSweepBackupLeftovers(const QString& root, const QStringList& moreFolders = {});
