#pragma once
// Many records of a shared table written as few commits: a pass that
// changes a field in thousands of records (marking every customer, a
// scheduled run) takes the records in batches. A batch is a run of record
// numbers locked with one range lock (it conflicts with any other handle's
// lock on one of its records, and theirs with it), read in one piece,
// edited in memory and written as ONE commit: the changed records in runs,
// the table header once, the index through its change hook once, all of
// it through the table's redo log, so a crash leaves the table and its
// index before or after the whole batch. Other handles see each batch once
// it is committed.
//
//   xbase::RecordBatch batch(table);
//   batch.run(recordNumbers, [&](xbase::RecordEdit& r) {
//     r.replace(markField, "0042");
//     return true;            // false stops the pass before this record
//   });
//
// A batch whose range lock cannot be had (another handle holds one of its
// records) is done record by record instead, each one waiting for its lock
// as a single write does; so is every record of a table that cannot write
// a batch as one commit (opened exclusively, or with a change listener that
// does not hand its writes to the redo log).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Record.h"
#include "Table.h"

namespace xbase {

// How much one batch may take: record numbers it spans and bytes of those
// records (the redo log is emptied past 4 MiB; a batch stays well below).
struct BatchLimits {
  uint32_t records = 2048;
  size_t bytes = 1u << 20;
};

// One record of a batch as read under its lock, edited in place with the
// encoding of Table::replace. Memo fields cannot be edited here.
class RecordEdit {
 public:
  RecordEdit(const std::vector<Field>& fields, const std::string& table, char* data, uint32_t recno)
      : m_fields(&fields), m_table(&table), m_data(data), m_recno(recno) {}
  uint32_t recno() const { return m_recno; }
  RecordView view() const { return RecordView{m_fields, m_data, m_recno}; }
  std::string_view raw(int field) const { return view().raw(static_cast<size_t>(checked(field))); }
  void replace(int field, std::string_view value);
  void replace(int field, double value);
  void replace(int field, const char* value) { replace(field, std::string_view(value)); }
  void replace(int field, int value) { replace(field, static_cast<double>(value)); }
  // Exact padded bytes (cut or blank-padded to the width).
  void replaceRaw(int field, std::string_view bytes);
  // Written (and counted as a change) even when its bytes stay the same.
  void rewrite() { m_forced = true; }
  bool forced() const { return m_forced; }
  // An edit so far changed a byte of the record, or rewrite() was called.
  bool changed() const { return m_changed || m_forced; }

 private:
  int checked(int field) const;
  char* at(int field) const;
  // Puts the field's new bytes (`width` bytes at `bytes`) in place.
  void put(int field, const char* bytes);
  const std::vector<Field>* m_fields;
  const std::string* m_table;
  char* m_data;
  uint32_t m_recno;
  bool m_forced = false;
  bool m_changed = false;
};

class RecordBatch {
 public:
  explicit RecordBatch(Table& table, BatchLimits limits = {});

  // Hands each of `records` (ascending record numbers; numbers past the
  // last record are skipped) to `edit`, under its lock, as read then.
  // Batches are committed at the normal level as they end, the last one at
  // `last`; a pass that ends with no change in its last batch writes its
  // last changed record again at `last`, so the whole pass is on the disk
  // at the full level. `edit` returning false stops the pass: that record
  // and the later ones stay as they were, the earlier ones are committed.
  // An error in `edit` does the same and is raised again. Returns how many
  // records `edit` accepted. The table's current record is kept (an edit
  // of it is seen); its uncommitted edits are committed first.
  uint32_t run(const std::vector<uint32_t>& records, const std::function<bool(RecordEdit&)>& edit,
               CommitLevel last = CommitLevel::Full);

  // Batches written as one commit, and records written alone, by the last run.
  uint32_t batchesWritten() const { return m_batches; }
  uint32_t recordsAlone() const { return m_alone; }

 private:
  struct Window;
  // One window of records: false when `edit` stopped the pass.
  bool batch(Window& w, const std::function<bool(RecordEdit&)>& edit);
  bool oneByOne(Window& w, const std::function<bool(RecordEdit&)>& edit);
  // Locks, reads, edits and writes records from..to of `w`; false when stopped.
  bool editRange(Window& w, size_t first, size_t end, uint32_t from, uint32_t to,
                 const std::function<bool(RecordEdit&)>& edit);
  // A table that cannot write a batch: the record through the table's own
  // lock, replace and commit.
  bool viaTable(uint32_t recno, const std::function<bool(RecordEdit&)>& edit, CommitLevel level);

  Table& m_table;
  BatchLimits m_limits;
  std::string m_before, m_after;
  std::vector<uint32_t> m_changed;
  uint32_t m_lastChanged = 0;
  bool m_lastFull = false;
  uint32_t m_accepted = 0, m_batches = 0, m_alone = 0;
};

}  // namespace xbase
