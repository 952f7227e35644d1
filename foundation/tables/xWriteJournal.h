#pragma once
// What one table object wrote while a journal watched it, so that a run of
// writes that fails half-way can be taken back: each record appended, and
// each record changed with its bytes as they were before the first change,
// and as the run last wrote them. The journal sits in front of the table's
// own change listener (its index) and hands every call on to it.
//
//   xWriteJournal journal(ds.table(), root);
//   try { ...rows... } catch (...) { journal.undo(); throw; }
//
// Given the data root, the journal is also a file in the root's ACTION
// folder (".UND"), locked by its writer while it runs: each write's line
// reaches the file before the table writes a byte of it (flushed to the
// disk first when the table commits at the full level). The file goes when
// the journal ends: the writes stand. A program killed half-way leaves it,
// and xUndoDeadWrites takes the writes back at the next start or the next
// import, on any PC.
//
// Undo marks the appended records deleted (another PC may have appended
// behind them, so none is cut off) and writes the changed records back as
// they were, each under its lock; a memo keeps the block its pointer named
// before (memo blocks in use are never written over). A record that no
// longer holds what the run wrote (another PC changed it since) is left as
// it is and counted as not taken back. Writes made through other table
// objects are not seen.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/Table.h"
#include "tables/xActionJournal.h"

class xWriteJournal : public xbase::ChangeListener {
 public:
  // `root` empty: the journal is kept in memory only. Otherwise its file is
  // made (and flushed) now; std::runtime_error when it cannot be.
  explicit xWriteJournal(xbase::Table& table, const QString& root = QString());
  ~xWriteJournal() override;
  xWriteJournal(const xWriteJournal&) = delete;
  xWriteJournal& operator=(const xWriteJournal&) = delete;

  // Takes back every write seen, newest first, and stops watching; the
  // records it could not take back (their numbers; empty when none).
  std::vector<uint32_t> undo();
  // Records written (appended or changed) so far.
  size_t written() const { return m_entries.size(); }
  // The journal's file (empty when kept in memory only, or once ended).
  const QString& file() const { return m_path; }

  // Test seam: told the number of each write's line (1, 2, ...) once it is
  // in the file and before the table writes it: where a test kills the
  // writer.
  static void setStepHook(std::function<void(int)> hook);

  // One record the journal knows: its state before the first write of the
  // run (appended: none) and after the last.
  struct Entry {
    uint32_t recno = 0;
    bool appended = false;
    std::string before;  // the whole record (mark and fields); changed records
    std::string after;   // the whole record as last written
  };

  void recordAppended(uint32_t recno, std::string_view record) override;
  void recordWritten(uint32_t recno, std::string_view blank, std::string_view record) override;
  void recordChanged(uint32_t recno, std::string_view before, std::string_view after) override;
  void tableZapped() override;
  void tablePacked() override;
  void prepareWrite(xbase::CommitLevel level) override;
  void flushed(xbase::CommitLevel level) override;
  void changeFailed() override;
  void tableClosing() override;
  bool keysMoved(std::string_view before, std::string_view after) override;
  bool logsWrites(std::string& file) override;
  void collectWrites(xbase::LogEntry& entry) override;

 private:
  void note(uint32_t recno, bool appended, std::string_view before, std::string_view after);
  void detach();
  void endFile();
  void sync();

  xbase::Table& m_table;
  xbase::ChangeListener* m_next = nullptr;
  bool m_attached = false;
  std::vector<Entry> m_entries;
  // The last note, so that a write the table could not make is forgotten.
  struct LastNote {
    bool valid = false;
    bool made = false;  // the note made its entry
    uint32_t recno = 0;
    std::string after;  // the entry's after-image before the note
  } m_last;
  QString m_path;
  int m_fd = -1;
  int m_lines = 0;
};

// Takes back the writes of every journal in the data root's ACTION folder
// whose writer is gone (its lock is free), then removes the journal.
// `tables`: open tables of the caller to write through (the others are
// opened with their index). Returns how many journals were taken back;
// `notTakenBack` (when given) adds the records left as they were. Engine
// errors go on to the caller; the journal then stays for the next time.
int xUndoDeadWrites(const QString& root, const xActionTables& tables = {}, int* notTakenBack = nullptr);

// The journals of writes in the data root now (file names), for tests.
QStringList xWriteJournals(const QString& root);

// The same at the program's start, after the restore's and the swaps'
// recovery: a failure is said in Korean and the journal waits for the next
// start or import.
void xUndoDeadWritesAtStart(const QString& root);
