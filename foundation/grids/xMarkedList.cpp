/*
 * Builds a list window whose records can be marked, and carries it from show to close. The free
 * functions do the work over a data set and its grid, and the screen class calls them with its own
 * mark, count and kept names. At the show, tables open first, then order and mark are set, and
 * then the grid takes its columns. At the close this runs backwards: settings are written while
 * the list set is still open, the grid lets go, and the sets close. Keys pressed in the grid pass
 * through an event filter into the screen's own key handling.
 */
#include "grids/xMarkedList.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "grids/uSearchGrid.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xMark.h"
#include "tables/xShownRow.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xKeyButtons.h"
#include "widgets/xMessage.h"

namespace {

// The keys of a marked list's grid, watched on the grid itself.
class MarkedListGridKeys : public QObject {
 public:
  MarkedListGridKeys(QObject* grid, xMarkedListKeys keys) : QObject(grid), m_keys(std::move(keys)) {}

 protected:
  // Space, F1 to F12 and Esc end here by returning true, so the grid never acts on them itself.
  // Releases are only observed and go on to the grid, which still needs them for its own work.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Space && k->modifiers() == Qt::NoModifier) {
        m_keys.toggleMark();
        return true;
      }
      if ((k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12) || k->key() == Qt::Key_Escape) {
        m_keys.screenKeys(k);
        return true;
      }
    }
    if (e->type() == QEvent::KeyRelease || e->type() == QEvent::MouseButtonRelease) m_keys.showPosition();
    return QObject::eventFilter(watched, e);
  }

 private:
  xMarkedListKeys m_keys;
};

}  // namespace

xSearchGrid* xAddMarkedListGrid(QWidget* owner, QVBoxLayout* top,
                                const std::function<QStyledItemDelegate*(xSearchGrid*)>& delegate,
                                xMarkedListKeys keys) {
  auto* grid = new xSearchGrid(owner);
  grid->setObjectName(QStringLiteral("DBGrid1"));
  // The filter gets a copy of `keys`, because showPosition is read from it again below. The grid
  // is its parent, so both go together.
  auto* gridKeys = new MarkedListGridKeys(grid, keys);
  grid->installEventFilter(gridKeys);
  // A click lands on the grid's viewport; whatever moves the highlight (a
  // click, a key, a search, the rows read again) names its place.
  grid->viewport()->installEventFilter(gridKeys);
  QObject::connect(&grid->model(), &xTableModel::currentRowChanged, grid, [show = keys.showPosition] {
    if (show) show();
  });
  grid->setTabKeyNavigation(false);
  grid->setItemDelegate(delegate(grid));
  top->addWidget(grid, 1);
  return grid;
}

// Sets the order before the mark begins. A kept SORT outside the tags falls back to 1: with 4
// tags, a kept "7" opens at order 1. Nothing is caught here, so an engine error leaves the
// remaining steps undone.
void xMarkedListBegin(xDataSet& ds, const QString& section, int tags, const QString& markField, QString& mark,
                      int& count, QString& savedFilter) {
  int sort = xStrToInt(xReadString(section, QStringLiteral("SORT"), QStringLiteral("1")));
  if (sort < 1 || sort > tags) sort = 1;
  ds.setOrder(sort);
  xMarkBegin(ds, markField, mark, count, savedFilter);
}

// Refreshes the table before the model, so the model builds its rows from fresh data, and ends by
// putting the highlight on the table's record.
void xMarkedListReread(xDataSet& ds, xSearchGrid* grid) {
  xTableModel& model = grid->model();
  xbase::Table& t = ds.table();
  t.refresh();
  model.refresh();
  // A record no row shows any more (another PC deleted it, it left the
  // view) hands the highlight to the row that took its place, the last row
  // when it was the last: rows are never shown with none highlighted.
  if (model.currentRow() < 0 && model.rowCount() > 0) {
    // With rows A, B, C shown and B gone, the skip lands on C. With C gone it runs to the end of
    // the table, and goBottom steps back to B.
    if (!t.eof()) t.skip(1);
    if (t.eof()) t.goBottom();
  }
  model.syncCurrent();
}

// Without `check`, finding the highlighted row is enough. With it, a refused row has the list read
// again and gives false, so the caller must drop the action and not use `row`.
bool xMarkedListRow(xDataSet& ds, xSearchGrid* grid, xShownRow& row, bool check, const std::function<void()>& reread) {
  if (!ds.active() || !xShownRowOf(grid, row)) return false;
  if (!check || xTakeShownRow(grid, row, true)) return true;
  reread();
  return false;
}

// Returns at once when `ds` is already closed, so a second call, as from a destructor after the
// close, neither writes settings again nor touches the grid.
void xMarkedListClose(xDataSet& ds, const QString& section, const QString& layoutKey, xSearchGrid* grid,
                      std::initializer_list<xDataSet*> sets) {
  if (!ds.active()) return;
  xWriteString(section, QStringLiteral("SORT"), QString::number(ds.order()));
  xSaveGridLayout(layoutKey, grid);
  // The model must drop its table before the sets close, or it would still point at a closed one.
  grid->model().setTable(nullptr);
  for (xDataSet* s : sets) {
    try {
      s->close();
    } catch (const std::exception& error) {
      xEngineErrorMessage(error);
    }
  }
}

xMarkedRowDelegate::xMarkedRowDelegate(xSearchGrid* grid, QString stateField)
    : QStyledItemDelegate(grid), m_grid(grid), m_stateField(std::move(stateField)) {}

bool xMarkedRowDelegate::styleCell(QStyleOptionViewItem*, const QString&) const { return true; }

// Styles a cell in steps: the column's background unless selected, then the screen's styleCell,
// which can still change it, then the state's text colour. The state is read from the same row's
// cell in the state column, so without such a column the text colour stays as it was.
void xMarkedRowDelegate::initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(o, index);
  const bool selected = o->state & QStyle::State_Selected;
  if (!selected) o->backgroundBrush = m_grid->columnColor(index.column());
  const QList<xGridColumn>& cols = m_grid->model().columns();
  if (index.column() >= cols.size() || !styleCell(o, cols.at(index.column()).field)) return;
  int stateColumn = -1;
  for (int c = 0; c < cols.size(); ++c)
    if (cols.at(c).field == m_stateField) stateColumn = c;
  if (stateColumn < 0) return;
  const QColor c = stateColor(index.siblingAtColumn(stateColumn).data().toString(), selected);
  if (!c.isValid()) return;
  // Both roles are set because a selected cell is drawn with HighlightedText and any other with
  // Text.
  o->palette.setColor(QPalette::Text, c);
  o->palette.setColor(QPalette::HighlightedText, c);
}

xMarkedListScreen::xMarkedListScreen(const QString& name, const QString& title, Keeping keeping, QWidget* parent,
                                     Qt::WindowFlags flags)
    : QWidget(parent, flags), m_keeping(std::move(keeping)) {
  setObjectName(name);
  setWindowTitle(title);
  setFont(xFormFont(12));
  m_top = new QVBoxLayout(this);
  PopupMenu1 = new QMenu(this);
}

QHBoxLayout* xMarkedListScreen::addRow() {
  auto* row = new QHBoxLayout;
  m_top->addLayout(row);
  return row;
}

// A button with a key goes into the key table and takes no focus, so pressing it with the mouse
// leaves the focus in the grid. One without a key joins the Tab chain, which addGrid builds; such
// buttons must therefore be added before addGrid is called.
void xMarkedListScreen::addButtons(QHBoxLayout* row, std::initializer_list<KeyButton> buttons) {
  for (const KeyButton& k : buttons) {
    auto* b = new QPushButton(QString::fromUtf8(k.caption), this);
    b->setObjectName(QString::fromLatin1(k.name));
    b->setFocusPolicy(k.key ? Qt::NoFocus : Qt::TabFocus);
    b->setAutoDefault(false);
    row->addWidget(b);
    connect(b, &QPushButton::clicked, this, k.clicked);
    if (k.key)
      m_keys.insert(k.key, b);
    else
      m_keyless << b;
    *k.button = b;
  }
}

void xMarkedListScreen::addPositionLine(QHBoxLayout* row) {
  row->addWidget(new QLabel(QStringLiteral("마우스 우측버튼을 클릭하면 숨어있는 기능이 보입니다"), this));
  row->addStretch(1);
  LabelPosition = new QLabel(this);
  LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
  row->addWidget(LabelPosition);
}

void xMarkedListScreen::addGrid(const std::function<QStyledItemDelegate*(xSearchGrid*)>& delegate,
                                QPushButton* onChoose) {
  DBGrid1 = xAddMarkedListGrid(
      this, m_top, delegate,
      {[this] { ToggleMark(); }, [this](QKeyEvent* k) { keyPressEvent(k); }, [this] { ShowRecordPosition(); }});
  // Chains grid, first keyless button, second and so on, each one following the last.
  QWidget* previous = DBGrid1;
  for (QPushButton* b : m_keyless) {
    setTabOrder(previous, b);
    previous = b;
  }
  connect(DBGrid1, &xSearchGrid::chosen, this, [onChoose] {
    if (onChoose->isEnabled()) onChoose->click();
  });
}

// Reached by the window's own key events and, through the grid's filter, by the function keys and
// Esc pressed there. A key no button takes goes on to QWidget.
void xMarkedListScreen::keyPressEvent(QKeyEvent* e) {
  if ((!m_plainKeysOnly || e->modifiers() == Qt::NoModifier) && xPressKeyButton(e, m_keys)) return;
  QWidget::keyPressEvent(e);
}

// Passes no table while the set is closed, so this can also run after a failed open.
void xMarkedListScreen::refreshGrid() {
  xDataSet& ds = listSet();
  DBGrid1->model().setTable(ds.active() ? &ds.table() : nullptr, gridColumns());
  DBGrid1->model().syncCurrent();
}

void xMarkedListScreen::RefreshList() {
  if (!listSet().active()) return;
  xMarkedListReread(listSet(), DBGrid1);
  ShowRecordPosition();
}

bool xMarkedListScreen::takeShownRow(xShownRow& row, bool check) {
  return xMarkedListRow(listSet(), DBGrid1, row, check, [this] { RefreshList(); });
}

void xMarkedListScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, as when a minimised window is restored;
  // opening the tables and starting a new mark again would lose the current one.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  try {
    openTables();
    xMarkedListBegin(listSet(), m_keeping.section, m_keeping.tags, m_keeping.markField, m_mark, m_markCount,
                     m_savedFilter);
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  // Runs after a caught error too, so the window still comes up. The columns must be set before
  // the kept layout is applied to them.
  refreshGrid();
  xLoadGridLayout(m_keeping.layoutKey, DBGrid1);
  xReadPosition(this, m_keeping.layoutKey, 130, 12);
  MarkSortColumn();
  shown();
  DBGrid1->setFocus();
}

void xMarkedListScreen::closeListTables(std::initializer_list<xDataSet*> sets) {
  xMarkedListClose(listSet(), m_keeping.section, m_keeping.layoutKey, DBGrid1, sets);
}

void xMarkedListScreen::closeEvent(QCloseEvent* e) {
  // The place is written before closeTables, since the test needs the list set still open. A
  // screen whose list never opened keeps its earlier place.
  if (listSet().active()) xWritePosition(this, m_keeping.layoutKey, y(), x());
  closeTables();
  QWidget::closeEvent(e);
}

#include "moc_xMarkedList.cpp"
