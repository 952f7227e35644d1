#pragma once
// Serial numbers of products shipped to companies (KVMODEL.DBF), without a
// window: the row written from the entry panel with its search text, the
// search by any part of that text, the settings of the screen, and the
// import of one sheet row.
#include <QString>
#include <QStringList>
#include <functional>

#include "excel/xSheetCheck.h"
#include "platform/xbase/Record.h"

class xDataSet;
class xLoadedRecord;

// KVMODEL01..KVMODEL09 in field order.
struct ModelRow {
  QString f[9];
  QString& operator[](int i) { return f[i]; }
  const QString& operator[](int i) const { return f[i]; }
};
QString xModelField(int i);  // "KVMODEL01".."KVMODEL09"

// KVMODEL01 + 04 + 05 + 06 + 08 + 09, each at its full field width, every
// blank removed, cut at 170 bytes between characters.
QString ModelSearchText(const ModelRow& r);
ModelRow ReadModelRow(const xDataSet& ds);

// Writes the nine fields and KVMODEL66 into a new row or the current one
// (with `loaded`, the row as the screen loaded it, only while it is live
// and as loaded). False (nothing written) when a text CP949 cannot hold
// (`refused` names it), or when the loaded row's check stopped it.
bool SaveModelRow(xDataSet& ds, const ModelRow& r, bool isNew, QString* refused = nullptr,
                  xLoadedRecord* loaded = nullptr);

// The rows whose KVMODEL66 holds the text with its blanks removed (letter
// case counts), and, when given, the caller's rows. Typed text stays text.
std::function<bool(const xbase::RecordView&)> xModelSearchPredicate(
    const QString& text, const std::function<bool(const xbase::RecordView&)>& caller = {});
// A search of the screens: the rows the predicate above accepts among the
// live rows of the table (and the caller's, when given), found by reading
// field KVMODEL66 in large blocks of the file, and how many they are (the
// count the screen shows). `filter` lets exactly those record numbers
// through. Any restriction the data set has now (an earlier search's) is
// lifted for the search; the screen sets `filter` as the new one. A text
// that is blank once its blanks are removed, or that CP949 cannot hold,
// finds nothing.
struct ModelSearch {
  std::function<bool(const xbase::RecordView&)> filter;
  uint32_t count = 0;
};
ModelSearch xModelSearch(xDataSet& ds, const QString& text,
                         const std::function<bool(const xbase::RecordView&)>& caller = {});
// KVMODEL07 equal to the company number right-aligned in 10.
std::function<bool(const xbase::RecordView&)> xModelCompanyPredicate(const QString& companyNo);

// KVMODEL.INI [FORM] in the PC's LOG folder.
struct ModelSettings {
  bool chk[3] = {false, false, false};  // CHK04..CHK06
  QString fld[3] = {QStringLiteral("기 기 명"), QStringLiteral("제조회사"), QStringLiteral("수 입 상")};
  bool eng[3] = {false, false, false};  // ENG04..ENG06
  static QString iniPath();
  static ModelSettings Load();
  bool Save() const;
  // The label ("*" + caption) and grid title of field 04, 05 or 06 (i 0..2).
  QString label(int i) const;
  QString title(int i) const;
};

// TKVModelimport: one sheet row of the standard layout (nine cells) into
// KVMODEL.DBF. The first serial is sought padded to its 22 bytes and must
// match exactly. Answers "E" (blank first serial, or a text CP949 cannot
// hold: named in Refused), "D" (exists, modes "skip" and "init") or "N".
class TKVModelimport {
 public:
  explicit TKVModelimport(xDataSet& table) : m_table(table) {}
  QString ImportRow(const QString& mode, const QStringList& cells);
  // What every row must hold before any is written: serial and company
  // number that fit their fields whole, a real date.
  TxSheetCheck Check() const;
  // The nine cells as stored.
  static ModelRow RowOfCells(const QStringList& cells);
  QStringList Refused;

 private:
  xDataSet& m_table;
};
