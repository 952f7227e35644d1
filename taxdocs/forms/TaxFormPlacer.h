#pragma once
// The placement interpreter of the pre-printed forms: a form is a table of
// places (which value, the line counted from the copy's first line S, the
// column, a shift in fractions of a line and a column or in whole dots, an
// amount mask, a condition) with its copies, rows and copy end. The
// printers prepare the values of one record; the interpreter prints every
// copy through the job. Fitting a form to its paper is an edit of its
// table alone.
#include <QHash>
#include <QString>
#include <QVector>
#include <vector>

class TxPrtOn;

// The values of one record (or of one row of it): texts, amounts and
// conditions by key.
class TFormValues {
 public:
  void Set(const QString& key, const QString& text) { m_text.insert(key, text); }
  void SetAmount(const QString& key, qint64 value) { m_amount.insert(key, value); }
  void SetFlag(const QString& key, bool on) { m_flag.insert(key, on); }
  // Cells "key1".."keyN" from a list.
  void SetCells(const QString& key, const QStringList& cells);

  QString Text(const QString& key) const { return m_text.value(key); }
  qint64 Amount(const QString& key) const { return m_amount.value(key); }
  // "" is always true; "!key" negates; an unknown key is false.
  bool Holds(const QString& condition) const;

 private:
  QHash<QString, QString> m_text;
  QHash<QString, qint64> m_amount;
  QHash<QString, bool> m_flag;
};

// One value of a form.
struct TFormPlace {
  QString Value;  // key of the text, or of the amount when Mask is set
  int Line = 0;   // S + Line
  int Col = 0;
  double DLine = 0;  // fractions of a line and a column (added to the copy's shifts)
  double DCol = 0;
  int DotsDown = 0;  // whole dots (forms whose cells need them)
  int DotsRight = 0;
  bool Dots = false;  // print with the dot shifts instead of the fractions
  QString Mask;       // amount mask: every digit kept (a wider value widens it)
  QString When;       // condition: see TFormValues::Holds
};

// A copy: where it starts (lines below the current line for the first,
// below the previous copy's end for the others) and its line shift.
struct TFormCopy {
  int Advance = 0;
  double LineShift = 0;
};

struct TTaxFormLayout {
  QVector<TFormCopy> Copies;
  int End = 0;          // a copy ends at S + End
  double ColShift = 0;  // every value of a copy, in columns
  QVector<TFormPlace> Head;
  // Rows: the line of row k from S, its extra line shift and its dot shift
  // down (the row cells with Dots set take the dot shift).
  QVector<int> RowLines;
  QVector<double> RowShift;
  QVector<int> RowDots;
  QVector<TFormPlace> Row;
};

// Prints one place at S with the copy's shifts.
void xPlace(TxPrtOn& job, int s, const TFormPlace& place, const TFormValues& values, double lineShift, double colShift,
            int rowDots = 0);

// Prints every copy of the form: the head with `head`, row k with rows[k]
// (rows beyond the vector are not printed). Returns the line the last
// copy ended at.
int xPlaceForm(TxPrtOn& job, const TTaxFormLayout& form, const TFormValues& head, const std::vector<TFormValues>& rows);

// A place shifted in fractions of a line and a column.
TFormPlace xFormAt(const char* value, int line, int col, double dLine = 0, double dCol = 0, const char* when = "",
                   const char* mask = "");
// A place shifted in whole dots (right, down).
TFormPlace xFormDots(const char* value, int line, int col, int right = 0, int down = 0, const char* when = "",
                     const char* mask = "");

// A text in the size-9 markup "#F09" ... "#L" ("" stays "").
QString xFormSize9(const QString& text);

// Cells at columns first, first + step, ... for "key1".."keyN".
QVector<TFormPlace> xCellPlaces(const QString& key, int line, const QVector<int>& cols,
                                const QString& when = QString());
