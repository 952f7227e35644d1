#pragma once
// What the money books' Excel imports share: the foundation's import
// screen (TFormExcel2DBF) with the book's row writer, the rows refused for
// text CP949 cannot hold and the note that names them at the end.
#include <QString>
#include <QStringList>

#include "excel/xSheetCheck.h"

class QWidget;
class xDataSet;

class TSheetImport {
 public:
  virtual ~TSheetImport() = default;
  xDataSet* Table = nullptr;  // the screen's book (not owned)

  // One sheet row in mode "skip", "over" or "init": "E", "D" or "N".
  virtual QString ImportRow(const QString& mode, const QStringList& cells) = 0;
  // What every row must hold before any is written (widths of the book's
  // fields).
  virtual TxSheetCheck Check() const = 0;

  // The rows refused for their text, and the note that names them (ten,
  // then how many more).
  QStringList Refused;
  QString RefusedNote() const;

 protected:
  // Selects `tag`, shows the import screen under `title`, gives the tag
  // back; returns when the screen has closed.
  void run(QWidget* parent, const QString& title, const QString& tag);
  // Counts the sheet row; the first call of every ImportRow.
  void beginRow() { ++m_row; }
  // True (and the row named by `name`) when CP949 cannot hold a text of
  // `cells`.
  bool refused(const QStringList& cells, const QString& name);
  // A memo cell with CR LF line ends.
  static QString memoText(QString cell);

 private:
  int m_row = 0;
};
