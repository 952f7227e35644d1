#pragma once
// What one table object wrote while a journal watched it, so that a run of
// writes that fails half-way can be taken back: each record appended, and
// each record changed with its bytes as they were before the first change.
// The journal sits in front of the table's own change listener (its index)
// and hands every call on to it.
//
//   xWriteJournal journal(ds.table());
//   try { ...rows... } catch (...) { journal.undo(); throw; }
//
// Undo marks the appended records deleted (another PC may have appended
// behind them, so none is cut off) and writes the changed records back as
// they were, each under its lock; a memo keeps the block its pointer named
// before. Writes made through other table objects are not seen.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/xbase/Table.h"

class xWriteJournal : public xbase::ChangeListener {
 public:
  explicit xWriteJournal(xbase::Table& table);
  ~xWriteJournal() override;
  xWriteJournal(const xWriteJournal&) = delete;
  xWriteJournal& operator=(const xWriteJournal&) = delete;

  // Takes back every write seen, newest first, and stops watching; the
  // records it could not take back (their numbers; empty when none).
  std::vector<uint32_t> undo();
  // Records written (appended or changed) so far.
  size_t written() const { return m_entries.size(); }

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
  struct Entry {
    uint32_t recno = 0;
    bool appended = false;
    std::string before;  // the record before the first change (changed records)
  };
  void note(uint32_t recno, bool appended, std::string_view before);
  void detach();

  xbase::Table& m_table;
  xbase::ChangeListener* m_next = nullptr;
  bool m_attached = false;
  std::vector<Entry> m_entries;
};
