#pragma once
// A company's twenty free detail fields (one row of KVCOM.DBF per company),
// their captions shared by every PC (KVCOM.INI [FORM] FLD02..FLD21 in the
// data root's LOG folder) and the preset lists of the first twelve fields
// (columns KVCOMT02..KVCOMT13 of KVCOMT.DBF, in record order), without a
// window.
#include <QString>
#include <QStringList>
#include <cstdint>

class xDataSet;
class xLoadedRecord;

inline constexpr int kComFields = 20;

// The caption file of the data root: <data root>/LOG/KVCOM.INI.
QString xComCaptionsPath();
// The twenty captions FLD02..FLD21 with their defaults.
QStringList LoadComCaptions();
QStringList xComDefaultCaptions();
// Writes the twenty keys; false (nothing written) when a caption CP949
// cannot hold.
bool SaveComCaptions(const QStringList& captions);

// The twenty values of the owner's live row (trimmed), or twenty blanks.
// With `loaded`, the row is noted as the screen loads it (`what` names it
// in the answers, `captions` the twenty fields), or forgotten when there is
// none.
QStringList LoadComDetails(xDataSet& kvcom, const QString& ownerKey, xLoadedRecord* loaded = nullptr,
                           const QString& what = QString(), const QStringList& captions = {});
// Writes the owner's row: the one `loaded` holds only as it was loaded
// (false, nothing written, when another PC deleted or changed it: the
// check says which), else the live one, or one appended under the table's
// append lock after a second look, so the owner keeps one row. False when a
// value CP949 cannot hold (nothing written; `refused` names it).
bool SaveComDetails(xDataSet& kvcom, const QString& ownerKey, const QStringList& values, QString* refused = nullptr,
                    xLoadedRecord* loaded = nullptr);

// One column of a preset table. Both shifts hold the table's append lock
// from reading the column to the last write, commit row by row, and work on
// columns of any length. `row` is a 1-based record number.
class PresetColumn {
 public:
  PresetColumn(xDataSet& table, const QString& column) : m_table(table), m_column(column) {}
  // Row `row` and every later row take the value of the row after it; the
  // last row becomes blank. The row count stays. False on an empty table.
  bool DeletePresetValue(uint32_t row);
  // A blank row is appended; rows after `row` move one down and row + 1
  // becomes blank. An empty table gets one blank row. Returns the record
  // number of the opened slot.
  uint32_t InsertPresetBlank(uint32_t row);
  QStringList Values();

 private:
  void writeFrom(uint32_t first, const QStringList& values);
  xDataSet& m_table;
  QString m_column;
};
