/*
 * Connects one data set to a table view: the model supplies rows and follows the selection, and a
 * delegate holds one background colour per column. setDataSet gives the model its table, sizes the
 * columns and ends in CurrentSort, which works out the colours from the current tag and the
 * highlight settings. The data set may be closed and opened again in between; refresh then
 * detaches the model or points it at the table now open. The highlight and sort colour setters
 * just store their values, so CurrentSort has to run after them before the change shows.
 */
#include "grids/uListGrid.h"

#include <QHeaderView>
#include <QMenu>

#include "platform/xbase/Filter.h"
#include "tables/xScope.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "widgets/uFontChange.h"
#include "widgets/xMessage.h"
#include "grids/xGridSupport.h"
#include "widgets/xRowsApart.h"

// Model and delegate are children of the grid and go with it. The view does not own a delegate it
// is given, so the parent matters there.
TListGrid::TListGrid(const QString& layoutKey, QWidget* parent) : QTableView(parent), m_key(layoutKey) {
  setObjectName(QStringLiteral("Grid"));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  xRowsApart(this, 20);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsMovable(true);
  m_model = new xTableModel(this);
  // The highlighted row is the data set's record from the start, whatever
  // the list later shows: its label, detail and keys act on the row picked.
  m_model->followView(this);
  m_colours = new TColumnColorDelegate(this);
  setItemDelegate(m_colours);
  PopupMenu = xAddGridFontMenu(this, m_key);
  connect(m_model, &xTableModel::currentRowChanged, this, [this](int) { emit recordChanged(); });
}

// A closed data set is remembered as well: the model gets the columns without a table, and a later
// refresh() attaches the table once it is open.
void TListGrid::setDataSet(xDataSet* ds, const QList<xGridColumn>& columns) {
  m_ds = ds;
  m_model->setTable(ds && ds->active() ? &ds->table() : nullptr, columns);
  // The designed widths: each column fits its title, the rows on screen
  // and (up to 24 characters) the width of its field.
  resizeColumnsToContents();
  if (ds && ds->active()) {
    const QFontMetrics fm(font());
    const QList<xGridColumn>& cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
      // Calculated columns without a table field are skipped and keep the width fitted to their
      // contents.
      const int f = ds->table().fieldIndex(cols[c].field.toStdString());
      if (f < 0) continue;
      const int chars = qMin(ds->table().fields()[static_cast<size_t>(f)].width, 24);
      // This can widen a column but never narrow it. A field of 40 characters is measured as 24
      // zeros plus 10 pixels, one of 6 characters as 6 zeros plus 10.
      setColumnWidth(c, qMax(columnWidth(c), fm.horizontalAdvance(QString(chars, QLatin1Char('0'))) + 10));
    }
  }
  CurrentSort();
}

void TListGrid::setHighlightColumn(const QString& field, unsigned int winColor) {
  m_highlightField = field;
  // Field and index exclude each other: -1 matches no column, and setHighlightIndex clears the
  // field in turn, so a single rule is in force.
  m_highlightIndex = -1;
  m_highlightColour = winColor;
}

void TListGrid::setHighlightIndex(int column, unsigned int winColor) {
  m_highlightField.clear();
  m_highlightIndex = column;
  m_highlightColour = winColor;
}

void TListGrid::CurrentSort() {
  const QString sortField = m_ds && m_ds->active() ? m_ds->orderName() : QString();
  const QList<xGridColumn>& cols = m_model->columns();
  for (int c = 0; c < cols.size(); ++c) {
    const QString& field = cols[c].field;
    // The test for an empty name keeps calculated columns, whose field may be empty, from matching
    // when no highlight field is set.
    const bool highlighted = m_highlightIndex == c ||
                             (!m_highlightField.isEmpty() && field.compare(m_highlightField, Qt::CaseInsensitive) == 0);
    unsigned int colour = highlighted ? m_highlightColour : kGridWhite;
    // Yellow normally overrides the highlight: with both on NAME the column turns yellow, and
    // keeps its tint when m_highlightWins is set. Both names must be non-empty, or a column
    // without a field would match a table without a current tag.
    if (!(highlighted && m_highlightWins) && m_sortColours && !field.isEmpty() && !sortField.isEmpty() &&
        field.compare(sortField, Qt::CaseInsensitive) == 0)
      colour = kGridYellow;
    // The index is the model's column, not the place on screen, so a colour stays with its column
    // when the user drags it elsewhere.
    m_colours->setColumnColor(c, xQColor(colour));
  }
  viewport()->update();
}

void TListGrid::setMenuItems(const QList<QPair<QString, std::function<void()>>>& items) {
  // The menu object stays and just its actions are replaced, so the right-click connection made in
  // the constructor keeps working.
  PopupMenu->clear();
  for (const auto& item : items) {
    QAction* a = PopupMenu->addAction(item.first);
    connect(a, &QAction::triggered, this, item.second);
  }
  if (!items.isEmpty()) PopupMenu->addSeparator();
  // Three own items give the fixed ones numbers 4 and 5; an empty list gives 1 and 2 and no
  // separator.
  const int n = items.size() + 1;
  QAction* font =
      PopupMenu->addAction(QStringLiteral("&%1. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다").arg(n));
  QAction* reset = PopupMenu->addAction(
      QStringLiteral("&%1. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다").arg(n + 1));
  connect(font, &QAction::triggered, this, [this] { xChangeGridFont(this); });
  connect(reset, &QAction::triggered, this, [this] { xResetGridLayout(m_key); });
}

unsigned int TListGrid::columnColour(int column) const {
  const QColor c = m_colours->columnColor(column);
  if (!c.isValid()) return kGridWhite;
  // Red goes into the lowest byte: yellow (255, 255, 0) gives 0x0000FFFF, which is kGridYellow.
  return static_cast<unsigned int>(c.red()) | (static_cast<unsigned int>(c.green()) << 8) |
         (static_cast<unsigned int>(c.blue()) << 16);
}

QString TListGrid::positionText() const {
  if (!m_ds || !m_ds->active()) return QStringLiteral("0 / 0");
  xbase::Table& t = m_ds->table();
  if (t.filter()) return QString::number(xVisibleCountInOrder(*m_ds));
  const uint32_t count = xVisibleCountInOrder(*m_ds);
  const int row = m_model->currentRow();
  return QStringLiteral("%1 / %2").arg(m_model->positionOfRow(row)).arg(count);
}

void TListGrid::refresh() {
  if (!m_ds || !m_ds->active()) {
    m_model->setTable(nullptr, m_model->columns());
    return;
  }
  // A data set opened again may hold another table object, so the addresses are compared. The rows
  // are re-read before the current record is looked up among them.
  if (m_model->table() != &m_ds->table()) m_model->setTable(&m_ds->table(), m_model->columns());
  m_model->refresh();
  syncToTable();
}

void TListGrid::syncToTable() { m_model->syncCurrent(); }

void TListGrid::loadLayout() {
  xLoadGridLayout(m_key, this);
  CurrentSort();
}

void TListGrid::saveLayout() { xSaveGridLayout(m_key, this); }

#include "moc_uListGrid.cpp"
