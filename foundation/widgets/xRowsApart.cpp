#include "widgets/xRowsApart.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

namespace {

int leastRowHeight(const QFont& font) { return QFontMetrics(font).lineSpacing() + 2; }

// The items of a list, each at least a line of its font tall.
class RowsApartDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(std::max(s.height(), leastRowHeight(option.font)));
    return s;
  }
};

const QString kFollowerName = QStringLiteral("xRowsApart");

// Keeps a grid's rows at their height, or a line of the grid's font apart
// when that is more, each time the font changes.
class RowsFollowFont : public QObject {
 public:
  explicit RowsFollowFont(QTableView* grid) : QObject(grid), m_grid(grid) {
    setObjectName(kFollowerName);
    grid->installEventFilter(this);
  }

  void setHeight(int height) {
    m_height = height;
    apply();
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == m_grid && e->type() == QEvent::FontChange) apply();
    return false;
  }

 private:
  void apply() {
    QHeaderView* rows = m_grid->verticalHeader();
    const int least = leastRowHeight(m_grid->font());
    // Lowered first when the font shrinks, so the default may follow it.
    rows->setMinimumSectionSize(least);
    rows->setDefaultSectionSize(std::max(m_height > 0 ? m_height : m_formerHeight, least));
  }

  QTableView* m_grid;
  int m_height = 0;
  // The height the grid had before the rule came to it.
  const int m_formerHeight = m_grid->verticalHeader()->defaultSectionSize();
};

QString viewNameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The height an item of the view gets for a line of Hangul and Latin text
// at the view's font, as its delegate sizes it.
int sampleItemHeight(QAbstractItemView* view) {
  QStandardItemModel sample;
  sample.appendRow(new QStandardItem(QStringLiteral("가나다 Agj")));
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.font = view->font();
  option.fontMetrics = QFontMetrics(option.font);
  option.widget = view;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
  return view->itemDelegate()->sizeHint(option, sample.index(0, 0)).height();
}

// The height of the view's rows: the shortest of the rows it holds (up to
// the first hundred), or what a new row gets.
int rowHeightOf(QAbstractItemView* view) {
  const QAbstractItemModel* model = view->model();
  const int count = model ? std::min(model->rowCount(view->rootIndex()), 100) : 0;
  if (auto* table = qobject_cast<QTableView*>(view)) {
    int height = table->verticalHeader()->defaultSectionSize();
    bool any = false;
    for (int r = 0; r < count; ++r) {
      if (table->isRowHidden(r)) continue;
      height = any ? std::min(height, table->rowHeight(r)) : table->rowHeight(r);
      any = true;
    }
    return height;
  }
  if (auto* list = qobject_cast<QListView*>(view); list && list->gridSize().isValid()) return list->gridSize().height();
  int height = sampleItemHeight(view);
  for (int r = 0; r < count; ++r) height = std::min(height, view->sizeHintForRow(r));
  return height;
}

// A combo box's or a completer's pop-up list is no grid of the screen.
bool popUpList(const QAbstractItemView* view) {
  if (view->window()->windowType() == Qt::Popup) return true;
  for (const QWidget* p = view->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<const QComboBox*>(p)) return true;
  return false;
}

}  // namespace

void xRowsApart(QListView* list) { list->setItemDelegate(new RowsApartDelegate(list)); }

void xRowsApart(QTableView* grid, int height) {
  auto* follower = static_cast<RowsFollowFont*>(grid->findChild<QObject*>(kFollowerName, Qt::FindDirectChildrenOnly));
  if (!follower) follower = new RowsFollowFont(grid);
  follower->setHeight(height);
}

QStringList xRowsApartFaults(QWidget* window) {
  QStringList faults;
  QList<QAbstractItemView*> views = window->findChildren<QAbstractItemView*>();
  if (auto* self = qobject_cast<QAbstractItemView*>(window)) views.prepend(self);
  for (QAbstractItemView* view : views) {
    // A grid's headers are views of their own, sized by the grid.
    if (qobject_cast<QHeaderView*>(view) || popUpList(view) || !view->itemDelegate()) continue;
    const int need = QFontMetrics(view->font()).lineSpacing() + 2;
    const int height = rowHeightOf(view);
    if (height < need)
      faults << QStringLiteral("%1 (%2): rows %3 high, %4 at its font of %5 px")
                    .arg(viewNameOf(view), QString::fromLatin1(view->metaObject()->className()))
                    .arg(height)
                    .arg(need)
                    .arg(QFontInfo(view->font()).pixelSize());
  }
  return faults;
}
