#pragma once
// What the list screens with record marks share (the tax invoices, the cash
// receipts): the grid under the buttons, the data set at the order kept per
// PC with a new mark, the highlighted row taken for an action, the rows read
// again after one, and the close that keeps the order and the grid's layout.
#include <QString>
#include <functional>
#include <initializer_list>

class QKeyEvent;
class QStyledItemDelegate;
class QVBoxLayout;
class QWidget;
class xDataSet;
class xSearchGrid;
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
