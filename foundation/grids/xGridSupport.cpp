/*
 * Builds the common parts of list screens and dialogs: the grid with its model and colour
 * delegate, the pop-up, the button rows and the opening sequence. xMakeListGrid returns a grid
 * whose model has no table yet; the caller supplies that. xAddMasterGrid adds navigator buttons
 * and a label on top of it. In a dialog, xLayListDialog arranges the widgets and xOpenListDialog
 * then opens the data and restores layout and position. Qt parents own what is created here, so
 * the returned structs carry plain pointers.
 */
#include "grids/xGridSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xNavigator.h"
#include "tables/xTableModel.h"
#include "widgets/uFontChange.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xOrderDialog.h"
#include "widgets/xRowsApart.h"

void TColumnColorDelegate::setColumnColor(int column, const QColor& color) {
  // An invalid colour removes the entry, and the column goes back to the background the base class
  // gives it.
  if (color.isValid())
    m_colors.insert(column, color);
  else
    m_colors.remove(column);
}

// The base call comes first because it fills the option from the model and would otherwise
// overwrite the brush.
void TColumnColorDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const auto it = m_colors.constFind(index.column());
  if (it != m_colors.constEnd()) option->backgroundBrush = QBrush(it.value());
}

// A caller with two items of its own passes 3 and gets "&3." and "&4.". Call it once per grid:
// another call would connect a second menu to the same right click.
void xAddGridFontItems(QMenu* menu, QTableView* grid, const QString& layoutKey, int fontNumber) {
  QAction* font = menu->addAction(
      QStringLiteral("&%1. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다").arg(fontNumber));
  QAction* reset =
      menu->addAction(QStringLiteral("&%1. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다")
                          .arg(fontNumber + 1));
  QObject::connect(font, &QAction::triggered, grid, [grid] { xChangeGridFont(grid); });
  // The key is captured by value because the reference parameter is gone by the time the item is
  // chosen.
  QObject::connect(reset, &QAction::triggered, grid, [layoutKey] { xResetGridLayout(layoutKey); });
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                   [grid, menu](const QPoint& p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
}

QMenu* xAddGridFontMenu(QTableView* grid, const QString& layoutKey) {
  auto* menu = new QMenu(grid);
  xAddGridFontItems(menu, grid, layoutKey, 1);
  return menu;
}

// The same colour as kGridTint in the list grid: 218 + 237 * 256 + 250 * 65536 = 16444890.
QColor xPaleBlue() { return QColor(218, 237, 250); }

xListGrid xMakeListGrid(QWidget* owner, const QString& layoutKey) {
  xListGrid g;
  g.grid = new QTableView(owner);
  g.grid->setObjectName(QStringLiteral("Grid"));
  g.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  g.grid->setSelectionMode(QAbstractItemView::SingleSelection);
  g.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(g.grid, 20);
  g.model = new xTableModel(owner);
  // The highlighted row is the table's record: the screen's label, detail
  // and keys act on the row the clerk clicked or moved to.
  g.model->followView(g.grid);
  g.colors = new TColumnColorDelegate(g.grid);
  g.grid->setItemDelegate(g.colors);
  xAddGridFontMenu(g.grid, layoutKey);
  return g;
}

// The new layout becomes the owner's own, so the owner must not have one already. The stretch
// between the two button groups pushes them to opposite ends.
QVBoxLayout* xLayListDialog(QWidget* owner, QTableView* grid, std::initializer_list<QWidget*> left,
                            std::initializer_list<QWidget*> right, const QSize& size, QAbstractButton* onRow) {
  auto* buttons = new QHBoxLayout;
  for (QWidget* w : left) buttons->addWidget(w);
  buttons->addStretch();
  for (QWidget* w : right) buttons->addWidget(w);
  auto* top = new QVBoxLayout(owner);
  top->addWidget(grid);
  top->addLayout(buttons);
  owner->resize(size);
  // click() does nothing on a disabled button, so a double click obeys the same on/off state as
  // the button.
  QObject::connect(grid, &QTableView::doubleClicked, onRow, [onRow](const QModelIndex& i) {
    if (i.isValid()) onRow->click();
  });
  return top;
}

// The saved layout is loaded after open(), so that columns set up there are already in place to
// receive it.
void xOpenListDialog(QWidget* dialog, QTableView* grid, const QString& key, int top, int left,
                     const std::function<void()>& open, const std::function<void()>& letGo) {
  xApplyFormColor(dialog);
  dialog->setAutoFillBackground(true);
  xColorGridHeader(grid);
  try {
    open();
  } catch (const std::exception& err) {
    // The caller drops the table before the message appears. The function then carries on, so a
    // failed opening still leaves a placed dialog with a focused grid. Exceptions not derived from
    // std::exception pass through and skip those steps.
    letGo();
    xEngineErrorMessage(err);
  }
  xLoadGridLayout(key, grid);
  xReadPosition(dialog, key, top, left);
  grid->setFocus();
}

void xAddNavigatorButtons(QWidget* owner, QHBoxLayout* row, xDataSet& ds, xTableModel* model,
                          const std::function<bool()>& canMove, const std::function<void()>& moved) {
  const struct {
    const char* caption;
    xNavStep step;
  } steps[] = {{"|<", xNavStep::First}, {"<", xNavStep::Prior}, {">", xNavStep::Next}, {">|", xNavStep::Last}};
  for (const auto& s : steps) {
    auto* b = new QPushButton(QString::fromUtf8(s.caption), owner);
    // Without auto-default and focus, Return does not press a navigator button by accident and the
    // arrow keys stay with the grid after a click.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    const xNavStep step = s.step;
    // The data set is held by reference and must outlive the buttons; the two callbacks are
    // copied. canMove is asked while the record is still the old one, and a refusal leaves
    // everything as it was.
    QObject::connect(b, &QPushButton::clicked, owner, [&ds, model, canMove, moved, step] {
      if (!ds.active() || !canMove()) return;
      xNavigate(ds.table(), step);
      // The grid is brought to the new record before moved() runs, so the callback finds table and
      // selection in step.
      model->syncCurrent();
      moved();
    });
    row->addWidget(b);
  }
}

xMasterGrid xAddMasterGrid(QWidget* owner, QVBoxLayout* top, const QString& layoutKey, xDataSet& ds,
                           const std::function<bool()>& canMove, const std::function<void()>& moved) {
  xMasterGrid m;
  // Fills the xListGrid part of the larger struct; the label is set separately below.
  static_cast<xListGrid&>(m) = xMakeListGrid(owner, layoutKey);
  m.grid->setObjectName(QStringLiteral("DBGrid1"));
  auto* nav = new QHBoxLayout;
  xAddNavigatorButtons(owner, nav, ds, m.model, canMove, moved);
  m.label = new QLabel(owner);
  m.label->setMinimumWidth(120);
  nav->addWidget(m.label);
  nav->addStretch();
  top->addLayout(nav);
  top->addWidget(m.grid, 1);
  return m;
}

void xAddScreenButtons(QWidget* owner, QVBoxLayout* top, std::initializer_list<xScreenButton> buttons, int perRow,
                       int height) {
  auto* rows = new QGridLayout;
  int i = 0;
  // Each new button is stored through the caller's pointer, so those variables are usable as soon
  // as this returns.
  for (const xScreenButton& b : buttons) {
    *b.button = new QPushButton(QString::fromUtf8(b.caption), owner);
    (*b.button)->setFocusPolicy(Qt::NoFocus);
    (*b.button)->setAutoDefault(false);
    (*b.button)->setMinimumHeight(height);
    // perRow must be at least 1. With 3 per row, button 4 (counting from 0) goes to row 1, column
    // 1.
    rows->addWidget(*b.button, i / perRow, i % perRow);
    ++i;
  }
  top->addLayout(rows);
}

void xColorOrderColumn(TColumnColorDelegate* colors, const QList<xGridColumn>& columns, const QString& tag) {
  // Columns that do not match are set to white, which clears the yellow of the previous tag.
  // Nothing is repainted here; the caller has to update the grid.
  for (int c = 0; c < columns.size(); ++c)
    colors->setColumnColor(
        c, columns[c].field.compare(tag, Qt::CaseInsensitive) == 0 ? QColor(Qt::yellow) : QColor(Qt::white));
}
