#pragma once
// One backup run without a window: the data root's tables (each moment
// group read at one moment), memos, pictures, templates and shared settings go
// into one password-protected archive (every entry AES-256, deflated),
// written under a temporary name beside its target and renamed only when
// complete; a good run appends its history row to KVBACK.DBF.
//
//   BackupRun run;
//   run.Skip = true;
//   run.setAskPassword([] { return askTwice(); });   // when none is stored
//   const BackupOutcome done = run.RunBackup();
//   for (const QString& m : done.messages) xMessage(m);
//   label->setText(done.label);
//
// The run shows nothing: it answers with its outcome, which the dialog
// shows. The clock, the save dialog, the password question and the
// progress are seams the dialog (and tests) fill.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "tables/xBackupLeftovers.h"  // xBackupFolder, xSweepBackupLeftovers

// The archive password of this PC (KVBACK.INI [BACKUP] PASSWORD, through
// the secret store); blank when none is stored or it cannot be opened.
QString xBackupPassword();
bool xStoreBackupPassword(const QString& password);
// 8 to 64 printable ASCII characters.
bool xIsValidBackupPassword(const QString& password);

// What a backup run answers for the dialog to show.
struct BackupOutcome {
  // The text of the dialog's label ("\" as "/"): where the archive went,
  // or why there is none. Empty when the run ended without one (the save
  // dialog or the password question cancelled).
  QString label;
  // The messages to show before it, in order: the engine's text naming the
  // table that failed the archive, the backup server's refusal, a history
  // row that could not be written, the report host's refusal.
  QStringList messages;
};

class BackupRun {
 public:
  // One file of the archive: its name in the archive (relative, "/") and
  // the file it is read from.
  struct Entry {
    QString name;
    QString source;
    bool table = false;  // a .DBF of the consistent copy (its .SMT follows it)
    QDateTime time{};    // the original file's time, kept in the archive
  };

  bool Skip = false;  // "마지막 저장위치에 백업을 합니다"
  bool Web = false;   // "웹서버에 백업을 합니다"
  bool Pictures = true;

  BackupRun();

  void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
  // The save dialog: (folder, suggested file name) -> chosen path, or empty
  // when cancelled.
  void setSaveDialog(std::function<QString(const QString&, const QString&)> dialog) { m_save = std::move(dialog); }
  // Asks for a new archive password (typed twice); empty when cancelled.
  void setAskPassword(std::function<QString()> ask) { m_ask = std::move(ask); }
  // (percent 0..100, what is being done).
  void setProgress(std::function<void(int, const QString&)> progress) { m_progress = std::move(progress); }
  // Free bytes of the file system that holds a folder (a test's stand-in
  // for a full disk); the system's figure when not set.
  void setFreeSpace(std::function<qint64(const QString&)> probe) { m_free = std::move(probe); }
  // Told each step by name ("collected", "moment tables" and "held tables"
  // around taking the data root's action moment, "read tables",
  // "compress 57", "rename"): where a test stops the run.
  void setStepHook(std::function<void(const QString&)> hook) { m_hook = std::move(hook); }

  // The whole run; shows nothing.
  BackupOutcome RunBackup();

  QString GetBackupFileName(bool skip);
  // Every file that goes into the archive, in the archive's order.
  std::vector<Entry> CollectFiles();
  // Writes the archive at `path` (temporary name first); each moment group
  // of tables is read at one moment into files without names in the
  // program folder's BackUp (gone with the run, also a killed one), which
  // the writer reads and frees one by one. Before anything is staged the
  // free space of that folder and of the archive's is checked: short of
  // it, false with NoSpaceMessage. False with `error` (the engine's or the
  // archive library's text; a full disk's as NoSpaceMessage) on any
  // failure: then no archive is left at `path` and an older file there is
  // kept.
  bool ZipFiles(const QString& path, const QString& password, QString* error = nullptr);

  // "tolven-YYYY-MM-DD-HHMM.zip"
  static QString LocalName(const QDateTime& at);
  // installation id + "-YY-MM-DD-HHMM-" + customers (6 digits) + ".zip"
  static QString WebName(const QString& installId, const QDateTime& at, int customers);
  // Megabytes cut (not rounded) to one decimal: 5,000,000 bytes "4.7",
  // 7,381,975 "7.0"; a whole number of megabytes without decimals ("7").
  static QString SizeText(qint64 bytes);

  // The refusal of a backup short of space: the folder and the megabytes
  // it needs there.
  static QString NoSpaceMessage(const QString& folder, qint64 neededBytes);
  // The refusal of a backup whose moment could not finish what a killed
  // program left half-done (the disk full or failing, a record held).
  static QString UnfinishedText();

  // Tables left out of the last archive (DQP.DBF while another PC holds it).
  const QStringList& leftOut() const { return m_leftOut; }
  // The longest time the last archive held a group's header locks (ms).
  double longestHoldMs() const { return m_longestHoldMs; }

 private:
  void step(const QString& name);

  QString m_root;
  std::function<QDateTime()> m_clock;
  std::function<QString(const QString&, const QString&)> m_save;
  std::function<QString()> m_ask;
  std::function<void(int, const QString&)> m_progress;
  std::function<void(const QString&)> m_hook;
  std::function<qint64(const QString&)> m_free;
  bool m_shortOfSpace = false;  // the last ZipFiles refused for want of space
  QStringList m_leftOut;
  double m_longestHoldMs = 0;
};
