#pragma once
// What a sheet row must hold before an import writes any row: every import
// describes its columns once (sheet column, the caption the clerk knows,
// the field it goes into, what kind of value), and the import screen checks
// every data row against them before the first write. A row that cannot be
// stored refuses the whole sheet, named by its row, its column's caption
// and what is wrong.
//
//   TxSheetCheck check({{3, "지 출", "KVB12", TxCell::Number},
//                       {0, "일", "KVB01", TxCell::Day, true}},
//                      &table, {0, 1});   // rows blank in A and B are left out
//   const QString why = check.Problem(cells);   // "'지 출' 칸: 9자리를 넘는 숫자입니다 (99999999999)"
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace xbase {
class Table;
}

enum class TxCell {
  Text,    // any text; cut to its field between characters when longer
  Code,    // a text that must fit its field whole (a number or key kept as text)
  Number,  // a whole number (blanks, commas and a leading "-" allowed) that fits its field
  Date,    // a date xNormalizeDate makes "YYYY.MM.DD" of, and that exists
  Day,     // a day of the month, 1 to 31
  Mail,    // an e-mail address: one "@" with text on both sides, no blank or list separator, within its width
};

struct TxSheetColumn {
  int cell = 0;     // sheet column, 0 for A
  QString caption;  // the column's caption as the clerk knows it
  QString field;    // the field it goes into (its width limits the cell); empty: none
  TxCell kind = TxCell::Text;
  bool required = false;  // a blank cell refuses the row
  int width = 0;          // bytes (digits and sign for numbers) when no field gives them
};

class TxSheetCheck {
 public:
  TxSheetCheck() = default;
  // `table` (not owned, may be null) gives the widths of the columns'
  // fields; a row whose `keyCells` are all blank is one the import leaves
  // out as blank, and is not checked.
  TxSheetCheck(QList<TxSheetColumn> columns, const xbase::Table* table = nullptr, QList<int> keyCells = {});

  // The first problem of a row ("'지 출' 칸: ..."); empty when the row can
  // be stored or is left out as blank.
  QString Problem(const QStringList& cells) const;
  // The Text columns of a row whose value is longer than their field, each
  // as "'적 요' 칸: 12바이트까지만 저장합니다 (…)"; empty when none is.
  QStringList Cuts(const QStringList& cells) const;
  // Whether a Text column goes into the field (its cut is one Cuts names).
  bool CutsField(const QString& field) const;
  // The field captions of the columns, for the engine's messages.
  QList<std::pair<QString, QString>> Captions() const;
  bool IsEmpty() const { return m_columns.isEmpty(); }

 private:
  int widthOf(const TxSheetColumn& c) const;
  QList<TxSheetColumn> m_columns;
  const xbase::Table* m_table = nullptr;
  QList<int> m_keyCells;
};

// The problem of one cell against its column and width (0: no limit);
// empty when it can be stored.
QString xSheetCellProblem(const TxSheetColumn& column, const QString& cell, int width);

// A whole number as an import reads a number cell: blanks and thousands
// commas left out, a leading "-", digits, and a decimal part that is
// dropped. False for anything else (and for an empty cell).
bool xSheetWholeNumber(const QString& cell, QString* digits, bool* negative);

// A cell's value as a message quotes it: trimmed, at most 20 characters.
QString xSheetShortCell(const QString& cell);

// The refusal of a sheet: the rows that cannot be stored (sheet row number,
// problem), up to ten, then how many more.
QString xSheetRefusalText(const QList<std::pair<int, QString>>& rows);
// A note naming rows left out: the heading, up to ten lines, then how many more.
QString xNamedRowsNote(const QString& heading, const QStringList& lines);
