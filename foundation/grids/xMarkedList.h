#pragma once
// What the list screens with record marks share (the tax invoices, the cash
// receipts): the grid under the buttons, the data set at the order kept per
// PC with a new mark, the highlighted row taken for an action, the rows read
// again after one, and the close that keeps the order and the grid's layout.
#include <QHash>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class xDataSet;
class xSearchGrid;
struct xGridColumn;
struct xShownRow;

// What the grid's keys do on the screen: Space toggles the mark of the
// highlighted row (`toggleMark`), a function key or Esc goes to the
// screen's own keys (`screenKeys`), and a key or a click let go shows the
// position (`showPosition`).
struct xMarkedListKeys {
  std::function<void()> toggleMark;
  std::function<void(QKeyEvent*)> screenKeys;
  std::function<void()> showPosition;
};

// The grid "DBGrid1", stretched into `top`: its keys do `keys`, Tab leaves
// it (for the buttons without a key), the delegate `delegate` makes for it
// paints its rows.
xSearchGrid* xAddMarkedListGrid(QWidget* owner, QVBoxLayout* top,
                                const std::function<QStyledItemDelegate*(xSearchGrid*)>& delegate,
                                xMarkedListKeys keys);

// At the show: the order kept under [section] SORT (1 when not within
// 1..`tags`) and a new mark (xMarkBegin). Engine errors go to the caller.
void xMarkedListBegin(xDataSet& ds, const QString& section, int tags, const QString& markField, QString& mark,
                      int& count, QString& savedFilter);

// The rows read again from the table (what another PC wrote meanwhile), the
// grid on the current record.
void xMarkedListReread(xDataSet& ds, xSearchGrid* grid);

// The highlighted row for an action (xShownRowOf; with `check` also checked
// under its lock, xTakeShownRow). False when the data set is closed or no
// row is highlighted, and when the check refused the row: then `reread`
// shows the rows as they are now.
bool xMarkedListRow(xDataSet& ds, xSearchGrid* grid, xShownRow& row, bool check, const std::function<void()>& reread);

// At the close, while `ds` is open: its order kept under [section] SORT, the
// grid's layout under `layoutKey`, the grid let go, and every data set of
// `sets` closed on its own (an engine error is shown and the next one is
// still closed).
void xMarkedListClose(xDataSet& ds, const QString& section, const QString& layoutKey, xSearchGrid* grid,
                      std::initializer_list<xDataSet*> sets);

// The rows of a marked list painted by their state: a cell not selected
// takes its column's colour (xSearchGrid::columnColor); a cell the screen
// styles takes, selected or not, the text colour stateColor gives for the
// row's text in the column of `stateField`.
class xMarkedRowDelegate : public QStyledItemDelegate {
 public:
  xMarkedRowDelegate(xSearchGrid* grid, QString stateField);

 protected:
  // The cell of `field` (empty: a computed column) made ready; false when it
  // keeps the grid's own drawing.
  virtual bool styleCell(QStyleOptionViewItem* o, const QString& field) const;
  // The text colour of a row whose state text is `state` (as shown); an
  // invalid colour leaves the row's colour as it is.
  virtual QColor stateColor(const QString& state, bool selected) const = 0;

  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override;

  xSearchGrid* m_grid;

 private:
  QString m_stateField;
};

// The frame of a list screen with record marks: rows of buttons, each
// pressed by its key (a function key or Esc) or, without one, reached with
// Tab from the grid; the line that says where the hidden functions are,
// with the record position at its right; the grid "DBGrid1" over the
// screen's data set and the grid's pop-up menu. At the show the data set
// opens at the order kept per PC with a new mark (xMarkedListBegin); the
// close keeps the order, the grid's layout and the place (xMarkedListClose).
// The screen lays its rows, says what each button does and opens its tables.
class xMarkedListScreen : public QWidget {
  Q_OBJECT
 public:
  xSearchGrid* DBGrid1 = nullptr;
  QLabel* LabelPosition = nullptr;
  QMenu* PopupMenu1 = nullptr;  // shown by the grid's right button once it has items

  const QString& mark() const { return m_mark; }
  int markCount() const { return m_markCount; }

  // Space on the grid toggles the highlighted row's mark; a key or a click
  // let go on it shows the position.
  virtual void ToggleMark() = 0;
  virtual void ShowRecordPosition() = 0;
  // The column of the order in yellow, then the position.
  virtual void MarkSortColumn() = 0;
  // The rows read again from the table (what another PC wrote meanwhile),
  // the position shown.
  void RefreshList();

 protected:
  // Where the screen keeps its state per PC: its order under [section] SORT
  // (one of `tags` tags), its grid's layout and its place under
  // `layoutKey`; the mark goes into the field `markField`.
  struct Keeping {
    QString section;
    QString layoutKey;
    int tags = 1;
    QString markField;
  };
  // One button: made where `button` points with its caption and object
  // name; `key` presses it while it is enabled (0: no key); a click runs
  // `clicked`.
  struct KeyButton {
    QPushButton** button;
    const char* caption;
    const char* name;
    int key;
    std::function<void()> clicked;
  };

  // The screen's window (`flags`), named `name`, titled `title`, in the
  // form font.
  xMarkedListScreen(const QString& name, const QString& title, Keeping keeping, QWidget* parent, Qt::WindowFlags flags);

  // The data set the grid shows, and its columns for the mark.
  virtual xDataSet& listSet() = 0;
  virtual QList<xGridColumn> gridColumns() const = 0;
  // At the show, the screen's tables opened (an engine error goes to the
  // caller); after the show's work, what else the screen reads (settings,
  // rights).
  virtual void openTables() = 0;
  virtual void shown() {}
  // At the close (and by the screen's destructor): closeListTables with
  // every data set of the screen.
  virtual void closeTables() = 0;
  void closeListTables(std::initializer_list<xDataSet*> sets);

  // A new row under the rows before.
  QHBoxLayout* addRow();
  // The buttons into `row`, in order.
  void addButtons(QHBoxLayout* row, std::initializer_list<KeyButton> buttons);
  // The hint to the pop-up menu, then the position label at the row's
  // right.
  void addPositionLine(QHBoxLayout* row);
  // The grid under the rows, stretched, its rows painted by the delegate
  // `delegate` makes; Tab goes from it to the buttons without a key, in
  // their order; a double click or Enter on a row presses `onChoose` while
  // it is enabled.
  void addGrid(const std::function<QStyledItemDelegate*(xSearchGrid*)>& delegate, QPushButton* onChoose);
  // Function keys with a modifier press no button.
  void setPlainKeysOnly(bool on) { m_plainKeysOnly = on; }

  // The grid over the data set with the columns of the mark.
  void refreshGrid();
  // The highlighted row for an action (xMarkedListRow): with `check`, also
  // read again under its lock and as shown, else the rows are read again.
  // False: no row to act on.
  bool takeShownRow(xShownRow& row, bool check);

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

  QString m_mark;
  int m_markCount = 0;
  QString m_savedFilter;

 private:
  Keeping m_keeping;
  QVBoxLayout* m_top = nullptr;
  QHash<int, QPushButton*> m_keys;
  QList<QPushButton*> m_keyless;
  bool m_plainKeysOnly = false;
};
