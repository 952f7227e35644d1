#pragma once
// Whole tables replaced in one step. An import that replaces a table
// ("init", the postal imports) builds the new table in a work folder beside
// the old one, then swaps every file of it in at once through the journal
// the restore uses: a program stopped while the new table is built leaves
// the old one untouched, one stopped in the middle of the swap is put back
// by the next start. The old files are deleted only once the swap stands.
//
//   xTableSwap swap(folder);
//   swap.begin(&why);
//   swap.stageCopy({ds.filePath(), ...}, &why);   // or write new files there
//   ... build the tables in swap.stagingFolder() ...
//   swap.commit(&why);            // false: nothing was replaced
//
// At start, before any table of the folder is opened:
//   xRecoverTableSwap(folder);
#include <QString>
#include <QStringList>
#include <functional>

#include <vector>

#include "platform/xbase/Table.h"
#include "tables/xRestoreJournal.h"

class xDataSet;

// The work folder's name inside the tables' folder.
QString xTableSwapWorkName();

class xTableSwap {
 public:
  explicit xTableSwap(QString folder);
  // A swap not committed drops its staged files; the old tables stay.
  ~xTableSwap();
  xTableSwap(const xTableSwap&) = delete;
  xTableSwap& operator=(const xTableSwap&) = delete;

  // Makes the work folder and takes its lock (an earlier swap cut short is
  // put right first). False with `why` when another swap of the folder is
  // running or the folder cannot be written.
  bool begin(QString* why = nullptr);
  const QString& folder() const { return m_folder; }
  QString stagingFolder() const;
  // Copies files (of the folder) into the staging folder under their names.
  bool stageCopy(const QStringList& paths, QString* why = nullptr);
  // Every table file of the staging folder (.DBF and the memo and index
  // files beside it) takes the place of the file of its name; a memo or
  // index file of a replaced table that has no new one goes too. In one
  // step for all of them; `afterEach` after each move (the kill tests).
  // False with `why` when a move failed: every file is back as it was.
  bool commit(QString* why = nullptr, const std::function<void(int)>& afterEach = {});
  // Drops the staged files; the old tables stay.
  void abandon();
  // A new empty table `fileName` with `fields` in the staging folder, opened
  // in `ds` by the opener named `opener` as that opener opens the live one
  // (its tags built, the opener's tag selected), but exclusively: the new
  // table is the caller's alone. Raises the engine's error.
  void stageEmptyTable(const char* opener, const QString& fileName, const std::vector<xbase::Field>& fields,
                       xDataSet& ds);

 private:
  QString m_folder;
  xRestoreJournal m_journal;
  bool m_begun = false;
};

// Both programs at start, for the data root and the program's ZIPCODE
// folder: a swap cut short in its moves is rolled back (the old tables
// stand), one cut short before them loses only its staged files.
xRestoreRecovery xRecoverTableSwap(const QString& folder, QString* why = nullptr);

// Both programs at start, after the restore's own recovery: the data root
// and the program's ZIPCODE folder. A swap that cannot be put back is named
// in a message (its journal stays for the next start).
void xRecoverTableSwapsAtStart(const QString& dataRoot);
