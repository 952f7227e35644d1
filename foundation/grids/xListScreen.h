#pragma once
// What the list screens over their tables share beyond the grid: the close
// that keeps the display order, the grid's layout and the window's place,
// and the sort dialog followed by the rows read again.
#include <QString>
#include <functional>

#include "tables/uLibKV.h"

class QDialog;
class QTableView;
class QWidget;
class xTableModel;

// A list screen over its tables closing: while `ds` is open its display
// order ([section] SORT) and `grid`'s layout are kept under `section`; then
// `closeTables` closes the tables, and the place of `screen` is kept under
// `section`.
void xCloseListScreen(QWidget* screen, xDataSet& ds, QTableView* grid, const QString& section,
                      const std::function<void()>& closeTables);

// "정렬순서" of a list screen: `sortDialog` (a tag dialog over the screen's
// data set) run, then the rows of `model` read again and the grid on the
// current record of the order chosen; `shown` shows the rest (colours,
// labels, the focus).
void xRunListSort(QDialog& sortDialog, xTableModel* model, const std::function<void()>& shown);
// The same with the screen's own sort dialog (made over `ds` with `owner`
// as its parent), when `ds` is open.
template <class SortDialog>
void xRunListSort(QWidget* owner, xDataSet& ds, xTableModel* model, const std::function<void()>& shown) {
  if (!ds.active()) return;
  SortDialog sortDialog(ds, owner);
  xRunListSort(sortDialog, model, shown);
}
