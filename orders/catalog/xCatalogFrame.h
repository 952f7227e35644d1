#pragma once
// What the staff and product screens share: the grid with its navigator on
// the left and the fields on the right over one row of buttons, buttons that
// never take the focus, the grid that follows the table while viewing, and
// the keys of the three modes (viewing, adding, changing). Each screen keeps
// its fields, captions, rules and saving.
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QBoxLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class xDataSet;
class QPushButton;
class QTableView;
class QWidget;
class xTableModel;
class TxEdit;

// A button of the row under the screen: where it is kept, its caption and
// what a click does. The buttons never take the focus.
struct xCatalogButtonSpec {
  QPushButton** button;
  const char* caption;
  std::function<void()> click;
};

// The screen's frame: the navigator over `ds` with the position label above
// `grid` on the left, `right` beside it (stretched left:right), the buttons
// made, wired and laid out in one row under both, in the order given. A
// double click on a row changes it when `change` is enabled; while
// `viewing`, the fields follow the grid's current row through `showRow`.
struct xCatalogFrame {
  QWidget* owner;
  xDataSet* ds;
  xTableModel* model;
  QTableView* grid;
  QLabel* position;
  std::function<bool()> viewing;
  std::function<void()> showRow;
};
void xCatalogLayout(const xCatalogFrame& frame, QBoxLayout* right, int leftStretch, int rightStretch,
                    std::initializer_list<xCatalogButtonSpec> buttons);
void xCatalogFollowGrid(const xCatalogFrame& frame, QPushButton* change, const std::function<void()>& changeRow);

// The keys: F12 saves and Esc closes (viewing) or cancels (adding,
// changing) in every mode; the `viewKeys` act only while viewing. A
// disabled button does nothing. False for a key that is not the screen's.
bool xCatalogKey(const QKeyEvent* e, bool viewing, QPushButton* save, QPushButton* close, QPushButton* cancel,
                 std::initializer_list<std::pair<int, QPushButton*>> viewKeys);

// The buttons of the mode: close while viewing, save and cancel while adding
// or changing (with `hideIdle`, the idle one of close and cancel hidden);
// the focus to the grid while viewing, else into `firstEdit`, selected.
void xCatalogModeButtons(bool viewing, QPushButton* save, QPushButton* close, QPushButton* cancel, bool hideIdle,
                         QTableView* grid, TxEdit* firstEdit);

// A save: `write` (false when it refused, having said why); an engine error
// is shown and refuses. After a save the grid is read again on the saved
// row, then `toViewing`.
bool xCatalogSave(xTableModel* model, const std::function<bool()>& write, const std::function<void()>& toViewing);

// The first show of the screen (false on any later one): the shop's colour
// on a filled background.
bool xCatalogFirstShow(QWidget* owner, bool& opened);

// The caption of the mode: "신규입력", "자료수정" or "자료조회".
QString xCatalogModeCaption(bool adding, bool changing);
