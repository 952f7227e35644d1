#pragma once
// Small pieces the list dialogs of order taking share: a delegate that
// paints chosen columns in their own colour, and the grid pop-up menu with
// "폰트지정" and "셀순서 초기화".
#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>
#include <QList>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSize;
class QVBoxLayout;
class QTableView;
class QWidget;
class xDataSet;
class xTableModel;
struct xGridColumn;

class TColumnColorDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Colour of a column (logical index); an invalid colour removes it.
  void setColumnColor(int column, const QColor& color);
  QColor columnColor(int column) const { return m_colors.value(column); }
  void clearColors() { m_colors.clear(); }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  QHash<int, QColor> m_colors;
};

// Gives the grid the pop-up menu "&1. 폰트지정 - ..." (the font dialog) and
// "&2. 셀순서 초기화 - ..." (forgets the saved layout under `layoutKey`).
QMenu* xAddGridFontMenu(QTableView* grid, const QString& layoutKey);

// The same two entries added to a screen's own pop-up `menu` under the
// numbers `fontNumber` and `fontNumber` + 1 ("&4. 폰트지정 - ...",
// "&5. 셀순서 초기화 - ..."), and `menu` made the grid's pop-up.
void xAddGridFontItems(QMenu* menu, QTableView* grid, const QString& layoutKey, int fontNumber);

// The list grid of a dialog: rows selected whole, one at a time, no
// editing, over a new table model (owned by `owner`) that follows the grid
// (xTableModel::followView: the row the clerk highlights, by mouse or key,
// is the table's current record), with a column-colour delegate and the font
// pop-up menu of `layoutKey`.
struct xListGrid {
  QTableView* grid = nullptr;
  xTableModel* model = nullptr;
  TColumnColorDelegate* colors = nullptr;
};
xListGrid xMakeListGrid(QWidget* owner, const QString& layoutKey);

// A list dialog laid out: `grid` over a row of buttons, `left` at its left
// and `right` at its right, in a new layout of `owner` (returned, for rows a
// dialog puts above the grid), `owner` sized `size`. A double-click on a row
// presses `onRow`, which does nothing while it is off.
QVBoxLayout* xLayListDialog(QWidget* owner, QTableView* grid, std::initializer_list<QWidget*> left,
                            std::initializer_list<QWidget*> right, const QSize& size, QAbstractButton* onRow);

// The first show of a list dialog: its form colour and grid header, then
// `open`, whose error of the table engine is shown after `letGo` has let the
// table go; then the grid's layout and the dialog's place kept under `key`
// (at `top`, `left` the first time) and the keys in the grid.
void xOpenListDialog(QWidget* dialog, QTableView* grid, const QString& key, int top, int left,
                     const std::function<void()>& open, const std::function<void()>& letGo);

// Pale blue of marked columns (RGB 218, 237, 250).
QColor xPaleBlue();

// The navigator of a master screen: "|<", "<", ">", ">|" added to `row`.
// A click moves `ds` (when it is open and `canMove()` says so), tells
// `model` and calls `moved()`.
void xAddNavigatorButtons(QWidget* owner, QHBoxLayout* row, xDataSet& ds, xTableModel* model,
                          const std::function<bool()>& canMove, const std::function<void()>& moved);

// The grid of a master screen as `top`'s next rows: the navigator row
// ("|<" "<" ">" ">|" as xAddNavigatorButtons) with a label at its right
// (the screen's count or position, at least 120 wide), then the list grid
// "DBGrid1" of `layoutKey`, stretched.
struct xMasterGrid : xListGrid {
  QLabel* label = nullptr;
};
xMasterGrid xAddMasterGrid(QWidget* owner, QVBoxLayout* top, const QString& layoutKey, xDataSet& ds,
                           const std::function<bool()>& canMove, const std::function<void()>& moved);

// The buttons of a screen, pressed by their keys: each made with its
// caption where `button` points, never the focus nor the default, at least
// `height` high, laid `perRow` to a row into a new layout added to `top`.
struct xScreenButton {
  QPushButton** button;
  const char* caption;
};
void xAddScreenButtons(QWidget* owner, QVBoxLayout* top, std::initializer_list<xScreenButton> buttons, int perRow,
                       int height);

// The column of the table's order (`tag`, a field name) yellow, the others
// white.
void xColorOrderColumn(TColumnColorDelegate* colors, const QList<xGridColumn>& columns, const QString& tag);
