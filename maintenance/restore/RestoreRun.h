#pragma once
// One restore of a backup archive over the data root, without a window.
//
//   RestoreRun run(archivePath);
//   run.setAskPassword([] { return askUser(); });
//   if (run.Run()) label->setText(run.labelText());
//
// Nothing of the data root changes until the archive has been read whole
// (every CRC), the new files have been staged inside the data root and
// checked (every table opened by the engine), and every table concerned is
// held: the system check's tables, each table replaced and each table
// coming in. Then the moves run under a journal (tables/xRestoreJournal.h):
// the replaced files, with a replaced table's index, journals and other
// engine side files, go to "BackUp/before-restore-YYYY-MM-DD-HHMM/", and
// the new ones come into place. A crash in between is rolled back at the
// next start. Every refusal changes nothing and leaves its text in
// message() for the window to show.
// Before anything else the restore holds the data root alone
// (tables/xSessionLock.h): while any OrderDesk or CallDesk is in it, even
// one that holds no table, the restore is refused and names how many are.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class RestoreRun {
 public:
  // The stored archive password is tried first, then the old archives'
  // built-in one, then `askPassword` once.
  explicit RestoreRun(QString archive, QString root = QString());

  void setAskPassword(std::function<QString()> ask) { m_ask = std::move(ask); }
  // (percent 0..100, what is being done).
  void setProgress(std::function<void(int, const QString&)> progress) { m_progress = std::move(progress); }
  // Told each step by name ("stage 3", "checked", "held", "journal",
  // "move 12", "closed"): where a test stops the run.
  void setStepHook(std::function<void(const QString&)> hook) { m_hook = std::move(hook); }
  void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
  // Free bytes of the file system that holds the data root.
  void setFreeSpace(std::function<qint64(const QString&)> probe) { m_free = std::move(probe); }

  // The whole restore; shows nothing. True only when the restore is
  // complete (closingText() then says what it did); false with the
  // refusal's text in message().
  bool Run();
  // Why the last Run() refused; empty after a complete restore.
  const QString& message() const { return m_message; }

  int restored() const { return m_restored; }
  int skipped() const { return m_skipped; }
  // The names of the skipped entries, in the archive's order.
  const QStringList& skippedNames() const { return m_skippedNames; }
  // The folder the replaced files went to (full path); empty when none.
  const QString& asideFolder() const { return m_aside; }
  // archive + "  파일복구 갯수:  " + n + "개"
  QString labelText() const;
  // The closing message.
  QString closingText() const;

  // Free bytes of the file system that holds `path`.
  static qint64 FreeSpace(const QString& path);
  // The refusal while `others` programs are in the data root.
  static QString ProgramsInText(int others);

 private:
  bool refuse(const QString& text);
  void step(const QString& name);
  void progress(int percent, const QString& text);

  QString m_archive;
  QString m_root;
  std::function<QString()> m_ask;
  std::function<void(int, const QString&)> m_progress;
  std::function<void(const QString&)> m_hook;
  std::function<QDateTime()> m_clock;
  std::function<qint64(const QString&)> m_free;
  int m_restored = 0;
  int m_skipped = 0;
  QStringList m_skippedNames;
  QString m_aside;
  QString m_message;
};
