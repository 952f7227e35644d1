#pragma once
// Pieces the planner's screens share: their buttons, list grids, the
// function keys that press a button (widgets/xKeyButtons.h), and the grid's
// font item.
#include <QColor>
#include <QHash>
#include <QString>

#include "widgets/xKeyButtons.h"

class QKeyEvent;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;
class xTableModel;

// A button that takes no focus (the keys press it), with its object name.
QPushButton* xPlannerButton(const QString& text, QWidget* parent, const char* name);
// A read-only list grid "DBGrid1" selecting whole rows, with a pop-up menu,
// whose highlighted row is the model's current record.
QTableView* xPlannerGrid(QWidget* parent, xTableModel* model);
// The pop-up item that changes the grid's font and its titles'.
void xAddFontItem(QMenu& menu, QWidget* owner, QTableView* grid, const QString& text);

// The form colour of the colour setting as a QColor.
QColor xPlannerFormColour();

// A book screen stays on top of other windows; a report's page set-up and
// progress windows have no owner, so while a report runs the screen steps
// back from the top and they are not hidden behind it.
class xOnTopPause {
 public:
  explicit xOnTopPause(QWidget* w);
  ~xOnTopPause();
  xOnTopPause(const xOnTopPause&) = delete;
  xOnTopPause& operator=(const xOnTopPause&) = delete;

 private:
  QWidget* m_w;
  bool m_on = false;
};

// The memo box of a book's entry group: read-only in the form colour with
// blue text while browsing; editable, blue with white text, in entry.
void xPaintMemo(QPlainTextEdit* memo, bool entry);
