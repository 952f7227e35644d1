#pragma once
// The shop's pick lists: KVWITH.DBF in the data root holds every list side
// by side, one column per list, record n holding the n-th entry of each.
// A list is its column's values from record 1 down, blank values included.
//
// TxKVList is one list (one column, or the two columns KVB0211/KVB0212 of
// the cash-book summaries) on an open KVWITH dataset, callable without a
// window: find, change, insert a blank entry, delete an entry, fill from
// sheet rows. Insert, delete and import rewrite many records; they hold the
// table's append lock from reading the list to the last write, so two PCs
// never interleave their rewrites. Lists of any length are handled.
//
// Refusals and failures are shown through xMessage and the call returns
// false: without xCanRep insert, change and import are refused, without
// xCanDel delete; engine errors (a lock time-out) show the engine's text.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "excel/xXlsWriter.h"

class xDataSet;
class xLoadedRecord;

inline constexpr int kKVImportMaxRows = 3000;

// The list name a screen asks for ("KVB021") as the columns it covers
// ("KVB0211", "KVB0212"); any other name is its own single column.
QStringList xKVListColumns(const QString& name);
// Caption of the pick dialog for a list name (" 테이블" for names without one).
QString xKVTableCaption(const QString& name);
// Opens KVWITH.DBF of the data root (preset, full commit asked) on `ds`.
// Raises the engine's error when it cannot be opened.
void xOpenKVWith(xDataSet& ds);

class TxKVList {
 public:
  // `columns`: one column name, or two for the two-column list.
  TxKVList(xDataSet& ds, const QStringList& columns);

  bool TwoColumns() const { return m_columns.size() > 1; }
  const QStringList& Columns() const { return m_columns; }
  uint32_t Count();
  // Value of column `col` (0 or 1) of a record, right-trimmed.
  QString Value(uint32_t recno, int col = 0);

  // First record from `from` on whose first column holds `text` (trimmed):
  // at its beginning when `prefixOnly`, anywhere otherwise; 0 when none.
  uint32_t Find(const QString& text, uint32_t from, bool prefixOnly);

  // Writes `values` (one per column) into record `recno`. With `loaded`
  // (the entry as the editor loaded it, at `recno`) only while it still
  // holds what was loaded: an entry another PC moved or changed meanwhile
  // is not written (false, nothing shown: the check's answer is in
  // `loaded`).
  bool Change(uint32_t recno, const QStringList& values, xLoadedRecord* loaded = nullptr);
  // A blank entry below record `n` (0: at the top) of this list only: the
  // entries below move down one record, the table gains a record whose
  // other columns are blank. The table ends on record n + 1.
  bool Insert(uint32_t n);
  // Removes entry `n`: the entries below move up one record and the last
  // record's entry becomes blank; no record is removed. The table ends on
  // record n.
  bool Delete(uint32_t n);
  // Sheet rows 0 .. at most 3,000 into records 1 .. (column A, and B for
  // the two-column list), appending records as needed; later records keep
  // their values. Nothing is written when a cell cannot be stored in CP949
  // or is longer than its column (the refusal names the rows, "3행 A열").
  bool Import(const TxXlsRows& rows);

  // Told the count of records written so far while a rewrite runs.
  std::function<void(int written)> Progress;

 private:
  using Row = std::vector<std::string>;  // padded bytes per column
  // The list's columns of every record.
  std::vector<Row> readAll();
  // The values cut and padded to the columns; `ok` false when CP949 cannot
  // hold one of them.
  Row rowOf(const QStringList& values, bool* ok) const;
  Row blankRow() const;
  void writeRecords(const std::vector<std::pair<uint32_t, Row>>& writes);

  xDataSet& m_ds;
  QStringList m_columns;
  std::vector<int> m_fields;
};
