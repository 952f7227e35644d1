/*
 * Shows customers in a grid with per-field colours and supplies the columns, key handling and
 * pop-up that go with it. Colours live in the grid and the delegate asks for them while painting,
 * so a change needs no more than a repaint. Calculated columns read the raw record bytes when a
 * cell is asked for. Arrow keys typed in a search edit move the table first, and the grid then
 * catches up with it.
 */
#include "grids/uSearchGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>

#include "text/xCodePage.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "widgets/uFontChange.h"
#include "widgets/xRowsApart.h"

namespace {

class ColumnColorDelegate : public QStyledItemDelegate {
 public:
  explicit ColumnColorDelegate(xSearchGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    // The base call fills in the option first, so the brush set here is the one that lasts.
    // Selected cells are left out and keep their selection look.
    if (!(o->state & QStyle::State_Selected)) o->backgroundBrush = m_grid->columnColor(index.column());
  }

 private:
  xSearchGrid* m_grid;
};

}  // namespace

xSearchGrid::xSearchGrid(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  horizontalHeader()->setSectionsMovable(true);
  xRowsApart(this, 20);
  setModel(&m_model);
  setItemDelegate(new ColumnColorDelegate(this));
  m_model.followView(this);
  connect(this, &QTableView::doubleClicked, this, &xSearchGrid::chosen);
}

void xSearchGrid::setColumnColor(const QString& field, const QColor& color) {
  m_colors.insert(field, color);
  viewport()->update();
}

QColor xSearchGrid::columnColor(int column) const {
  // Colours are looked up by field name, so they survive a new column list. The name must match in
  // upper and lower case too; an unknown field or an index out of range is white.
  const auto& cols = m_model.columns();
  if (column < 0 || column >= cols.size()) return Qt::white;
  return m_colors.value(cols.at(column).field, QColor(Qt::white));
}

void xSearchGrid::keyPressEvent(QKeyEvent* e) {
  // The key is not passed on, so it neither moves the row nor reaches a default button of the
  // dialog. The signal carries no row and is sent even when none is current.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    emit chosen();
    return;
  }
  QTableView::keyPressEvent(e);
}

xGridColumn xGuestColumn(const char* field, const QString& title, bool amount) {
  xGridColumn c;
  c.field = QString::fromLatin1(field);
  c.title = title;
  if (amount) {
    c.alignment = int(Qt::AlignRight | Qt::AlignVCenter);
    // The lambda keeps the bare pointer, so `field` must outlive the column, as a string literal
    // does.
    c.calc = [field](const xbase::RecordView& r) {
      const int i = r.find(field);
      if (i < 0 || !r.data) return QString();
      const std::string_view raw = r.raw(static_cast<size_t>(i));
      const QString t = QString::fromLatin1(raw.data(), static_cast<int>(raw.size())).trimmed();
      // A blank field stays blank, whereas a stored 0 is shown as "0".
      if (t.isEmpty()) return QString();
      // The cast drops the fraction towards zero: 1234.56 becomes 1234.
      const qint64 v = static_cast<qint64>(xStrToFloat(t));
      QString digits = QString::number(v < 0 ? -v : v);
      // Commas go in from the right: 1234567 becomes "1234,567" at k = 4 and "1,234,567" at k = 1.
      // The sign is kept out, or -123 would come out as "-,123".
      for (int k = digits.size() - 3; k > 0; k -= 3) digits.insert(k, QLatin1Char(','));
      return v < 0 ? QStringLiteral("-") + digits : digits;
    };
  }
  return c;
}

bool xSearchGridStep(QKeyEvent* k, xDataSet& guests, xSearchGrid* grid) {
  if ((k->key() != Qt::Key_Up && k->key() != Qt::Key_Down) || !guests.active()) return false;
  auto& t = guests.table();
  // From past the end the step starts at the first record, so Down lands on the second. The two
  // checks after skip() bring a step over either end back to the last or first record.
  if (t.eof()) t.goTop();
  t.skip(k->key() == Qt::Key_Up ? -1 : 1);
  if (t.eof()) t.goBottom();
  if (t.bof()) t.goTop();
  grid->model().syncCurrent();
  grid->setFocus();
  return true;
}

QMenu* xSearchGridPopup(QWidget* owner, xSearchGrid* grid, const QString& layoutKey) {
  auto* menu = new QMenu(owner);
  QAction* font = menu->addAction(QStringLiteral("&1. 폰트지정 - 화면에 보이는  목록의 글씨체와 크기를 변경합니다"));
  QAction* reset =
      menu->addAction(QStringLiteral("&2. 셀순서 초기화 - 이 버튼을 누르고 다시 실행하면 설정한 셀순서가 무시됩니다"));
  QObject::connect(font, &QAction::triggered, grid, [grid] { xChangeGridFont(grid); });
  QObject::connect(reset, &QAction::triggered, grid, [layoutKey] { xResetGridLayout(layoutKey); });
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Item views report the point in viewport coordinates, so mapping through the grid itself would
  // be off by the header. With the menu as context the connection ends when the menu is deleted.
  QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                   [grid, menu](const QPoint& p) { menu->popup(grid->viewport()->mapToGlobal(p)); });
  return menu;
}

xGridColumn xMarkColumn(const char* markField, const QString* mark) {
  xGridColumn c;
  c.title = QStringLiteral("선택");
  c.alignment = int(Qt::AlignCenter);
  // Both pointers are kept as they are and must outlive the column.
  c.calc = [markField, mark](const xbase::RecordView& r) {
    const int i = r.find(markField);
    if (i < 0 || !r.data) return QString();
    const std::string_view raw = r.raw(static_cast<size_t>(i));
    // Nothing is trimmed here, so *mark has to equal the field's bytes including any padding.
    return QString::fromLatin1(raw.data(), static_cast<int>(raw.size())) == *mark ? QStringLiteral("선택") : QString();
  };
  return c;
}

#include "moc_uSearchGrid.cpp"
