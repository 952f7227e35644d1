/*
 * Prints a form from its table of places, taking the values by key from the record. xPlaceForm
 * works out each copy's first line and passes every head and row place to xPlace, which checks the
 * condition, picks text or masked amount and sends it to the job. The helper functions only build
 * places for such tables.
 */
#include "forms/TaxFormPlacer.h"

#include "print/xPrtOn.h"
#include "reports/uDQPrtFrame.h"

void TFormValues::SetCells(const QString& key, const QStringList& cells) {
  // Key numbers start at 1, as in xCellPlaces, so the two must change together.
  for (int i = 0; i < cells.size(); ++i) Set(key + QString::number(i + 1), cells[i]);
}

bool TFormValues::Holds(const QString& condition) const {
  if (condition.isEmpty()) return true;
  if (condition.startsWith(QLatin1Char('!'))) return !Holds(condition.mid(1));
  return m_flag.value(condition, false);
}

void xPlace(TxPrtOn& job, int s, const TFormPlace& place, const TFormValues& values, double lineShift, double colShift,
            int rowDots) {
  if (!values.Holds(place.When)) return;
  // A key that was never set prints as empty text, or as a masked 0 when the place has a mask.
  const QString text =
      place.Mask.isEmpty() ? values.Text(place.Value) : xDQMask(values.Amount(place.Value), place.Mask);
  // A place with Dots ignores the line and column shifts of the copy, row and form; a place
  // without it ignores the row's dots.
  if (place.Dots)
    job.PrintOffset(s + place.Line, place.Col, text, place.DotsDown + rowDots, place.DotsRight);
  else
    job.PrintScaled(s + place.Line, place.Col, text, lineShift + place.DLine, colShift + place.DCol);
}

int xPlaceForm(TxPrtOn& job, const TTaxFormLayout& form, const TFormValues& head,
               const std::vector<TFormValues>& rows) {
  int end = job.GetLine();
  for (const TFormCopy& copy : form.Copies) {
    const int s = end + copy.Advance;
    for (const TFormPlace& p : form.Head) xPlace(job, s, p, head, copy.LineShift, form.ColShift);
    // The shorter of the two lists sets the number of rows. RowShift and RowDots may be shorter
    // still, and a missing entry means no shift.
    for (int k = 0; k < form.RowLines.size() && size_t(k) < rows.size(); ++k) {
      const double shift = copy.LineShift + (k < form.RowShift.size() ? form.RowShift[k] : 0.0);
      const int dots = k < form.RowDots.size() ? form.RowDots[k] : 0;
      for (const TFormPlace& p : form.Row)
        xPlace(job, s + form.RowLines[k], p, rows[size_t(k)], shift, form.ColShift, dots);
    }
    end = s + form.End;
  }
  return end;
}

QVector<TFormPlace> xCellPlaces(const QString& key, int line, const QVector<int>& cols, const QString& when) {
  QVector<TFormPlace> out;
  for (int i = 0; i < cols.size(); ++i) {
    TFormPlace p;
    p.Value = key + QString::number(i + 1);
    p.Line = line;
    p.Col = cols[i];
    p.When = when;
    out << p;
  }
  return out;
}

TFormPlace xFormAt(const char* value, int line, int col, double dLine, double dCol, const char* when,
                   const char* mask) {
  TFormPlace p;
  p.Value = QString::fromLatin1(value);
  p.Line = line;
  p.Col = col;
  p.DLine = dLine;
  p.DCol = dCol;
  p.When = QString::fromLatin1(when);
  p.Mask = QString::fromLatin1(mask);
  return p;
}

TFormPlace xFormDots(const char* value, int line, int col, int right, int down, const char* when, const char* mask) {
  TFormPlace p = xFormAt(value, line, col, 0, 0, when, mask);
  p.Dots = true;
  p.DotsRight = right;
  p.DotsDown = down;
  return p;
}

QString xFormSize9(const QString& text) {
  // Empty text stays empty so that a blank value does not send bare markup to the job.
  return text.isEmpty() ? QString() : QStringLiteral("#F09") + text + QStringLiteral("#L");
}
