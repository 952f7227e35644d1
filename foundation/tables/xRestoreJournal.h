#pragma once
// What makes a restore of the data root all or nothing: a work folder
// inside the data root (its lock, the journal of the moves, the staging
// folder of the new files), the moves themselves, and their roll-back.
//
// The restore (maintenance) stages the archive's files in the work folder
// while its lock is held, writes every move it will make into the journal
// and flushes it, then moves the replaced files aside and the new ones in.
// Deleting the journal is the point of no return. A restore cut short (a
// crash, a power cut) leaves the journal: the next program to start finds
// its lock free, puts every file back where it was and removes what came
// in, before it opens any table.
//
//   xRestoreJournal j(root);
//   j.begin(&why);                    // work folder made, lock held
//   ... write the staged files below j.stagingFolder() ...
//   j.write(folders, moves, &why);    // flushed before the first move
//   j.apply({}, &why);                // false: already rolled back
//   j.close();                        // the restore stands
//   j.finish();                       // work folder gone, lock released
//
// At start, before any table is opened and before the first-start test:
//   if (!xRecoverRestoreAtStart(root)) return;   // the user gave up waiting
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The restore's work folder inside the data root.
QString xRestoreWorkFolder(const QString& root);

class xRestoreJournal {
 public:
  // One file: `target` (relative to the data root) gets the staged file
  // `staged` (relative to the data root; empty: nothing comes in), and the
  // file that was there goes to `aside` (relative; empty: nothing was
  // there, or it stays).
  struct Move {
    QString target;
    QString staged;
    QString aside;
  };

  // `workName`: the work folder's name in the root; empty: the restore's.
  // Other users of the journal (the imports that replace a table) name
  // their own, so that each start tells them apart.
  explicit xRestoreJournal(QString root, QString workName = QString());
  // Lets the lock go; a work folder not yet finished is rolled back and
  // removed first (an error path that forgot it).
  ~xRestoreJournal();
  xRestoreJournal(const xRestoreJournal&) = delete;
  xRestoreJournal& operator=(const xRestoreJournal&) = delete;

  // Makes the work folder and takes its lock. A work folder an earlier
  // restore left behind is rolled back first. False with `why` when
  // another restore is running or the folder cannot be made.
  bool begin(QString* why = nullptr);
  // Where the new files are written first (inside the work folder).
  QString stagingFolder() const;
  // Relative path of the staging folder below the data root.
  QString stagingRelative() const;

  // Writes the journal and flushes it: the folders to make (parents
  // first) and the moves, in their order.
  bool write(const QStringList& folders, const std::vector<Move>& moves, QString* why = nullptr);
  // Makes the folders and does the moves; `afterEach(i)` after each step
  // (folders first, then the moves). On an error every step done is
  // undone, and false is returned with `why`.
  bool apply(const std::function<void(int)>& afterEach = {}, QString* why = nullptr);
  // The restore stands: the journal goes (flushed).
  bool close();
  // Removes the work folder (after close, or to drop a restore before its
  // moves) and lets the lock go.
  void finish();

 private:
  QString m_root;
  QString m_workName;
  QString m_work;
  int m_lockFd = -1;
  bool m_written = false;
  bool m_closed = false;
  QStringList m_folders;
  std::vector<Move> m_moves;
};

enum class xRestoreRecovery {
  None,        // no restore was left behind
  Cleaned,     // a restore stopped before its moves: its work folder removed
  RolledBack,  // a restore cut short in its moves: every file put back
  Busy,        // a restore is running (its lock is held): nothing touched
  Failed,      // a file could not be put back (the journal stays for the next start)
};

// Looks for a restore left behind in the data root and rolls it back when
// its lock is free. Touches no table.
// `workName` as for xRestoreJournal.
xRestoreRecovery xRecoverRestore(const QString& root, QString* why = nullptr, const QString& workName = QString());

// Both programs at start: while a restore runs, waits with a message (the
// user may give up: false); a restore cut short is rolled back with
// "중단된 자료복구 작업을 되돌렸습니다.\r복구 전의 자료로 실행합니다.".
// `pollMs` is the wait between looks.
bool xRecoverRestoreAtStart(const QString& root, int pollMs = 250);
