#include "widgets/xTabOrder.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace {

// A line edit inside a spin box or combo box, or a cell editor of a grid,
// is part of another widget, no field of its own.
bool partOfAnother(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
    if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QPlainTextEdit*>(p) ||
        qobject_cast<const QTextEdit*>(p))
      return true;
  return false;
}

bool readOnly(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->isReadOnly();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->isReadOnly();
  if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
  return false;
}

QString nameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Whether a and b stand in one row: their vertical extents overlap by at
// least half the lower of the two.
bool oneRow(const QRect& a, const QRect& b) {
  const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
  return overlap > 0 && 2 * overlap >= std::min(a.height(), b.height());
}

struct ReadingItem {
  QWidget* widget;
  QRect rect;
};

void collectReading(QWidget* window, QWidget* parent, QList<QWidget*>& out) {
  std::vector<ReadingItem> items;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisibleTo(window)) continue;
    items.push_back({w, w->geometry()});
  }
  std::stable_sort(items.begin(), items.end(), [](const ReadingItem& a, const ReadingItem& b) {
    return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
  });
  // Rows from the top, each led by its topmost widget; then left to right.
  std::vector<std::vector<ReadingItem>> rows;
  for (const ReadingItem& item : items) {
    if (!rows.empty() && oneRow(rows.back().front().rect, item.rect))
      rows.back().push_back(item);
    else
      rows.push_back({item});
  }
  for (auto& row : rows) {
    std::stable_sort(row.begin(), row.end(), [](const ReadingItem& a, const ReadingItem& b) {
      return a.rect.left() != b.rect.left() ? a.rect.left() < b.rect.left() : a.rect.top() < b.rect.top();
    });
    for (const ReadingItem& item : row) {
      if (xIsField(item.widget)) {
        if (xIsEditableField(item.widget)) out << item.widget;
      } else {
        collectReading(window, item.widget, out);
      }
    }
  }
}

}  // namespace

bool xIsField(const QWidget* w) {
  if (!w || partOfAnother(w)) return false;
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w);
}

bool xIsEditableField(const QWidget* w) { return xIsField(w) && w->isEnabled() && !readOnly(w); }

void xLayOutUnshown(QWidget* window) {
  window->ensurePolished();
  if (QLayout* l = window->layout()) l->activate();
  if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
  window->resize(window->size().expandedTo(window->minimumSizeHint()));
  // Parents before their children: each layout fills the rectangle its
  // parent's layout gave the widget.
  QList<QWidget*> all{window};
  all << window->findChildren<QWidget*>();
  for (QWidget* w : all) {
    if (w != window && w->isWindow()) continue;
    w->ensurePolished();
    if (QLayout* l = w->layout()) {
      l->invalidate();
      l->activate();
    }
    // A tab widget places its pages only while it shows: its page stack
    // gets the rectangle under the tab bar here, and the stack's layout
    // (a child, so later in this list) fills the current page.
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      if (auto* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int bar = tabs->tabBar()->isVisibleTo(tabs) ? tabs->tabBar()->sizeHint().height() : 0;
        stack->setGeometry(0, bar, tabs->width(), std::max(0, tabs->height() - bar));
      }
    }
  }
}

QList<QWidget*> xTabStops(QWidget* window) {
  QList<QWidget*> stops;
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (w->window() != window || !xIsField(w) || !w->isVisibleTo(window) || !w->isEnabled()) continue;
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    if (!stops.contains(w)) stops << w;
  }
  return stops;
}

QList<QWidget*> xReadingOrder(QWidget* window) {
  QList<QWidget*> out;
  collectReading(window, window, out);
  return out;
}

QStringList xTabOrderFaults(QWidget* window) {
  QStringList faults;
  const QList<QWidget*> stops = xTabStops(window);
  QList<QWidget*> editableStops;
  for (QWidget* w : stops) {
    if (readOnly(w))
      faults << QStringLiteral("%1 cannot be changed and takes a Tab stop").arg(nameOf(w));
    else
      editableStops << w;
  }
  const QList<QWidget*> reading = xReadingOrder(window);
  QList<QWidget*> seen;
  for (QWidget* w : reading) {
    if (editableStops.contains(w))
      seen << w;
    else
      faults << QStringLiteral("%1 can be changed and no Tab reaches it").arg(nameOf(w));
  }
  // Only the fields both lists hold are compared.
  QList<QWidget*> chain;
  for (QWidget* w : editableStops)
    if (seen.contains(w)) chain << w;
  if (chain.isEmpty()) return faults;
  // Tab goes round: the chain is read from the first field on the screen.
  const qsizetype first = chain.indexOf(seen.front());
  std::rotate(chain.begin(), chain.begin() + first, chain.end());
  for (qsizetype i = 1; i < chain.size(); ++i) {
    if (chain[i] == seen[i]) continue;
    faults << QStringLiteral("after %1 Tab goes to %2; on the screen %3 comes next")
                  .arg(nameOf(chain[i - 1]), nameOf(chain[i]), nameOf(seen[i]));
    break;
  }
  return faults;
}

void xSetFieldReadOnly(QLineEdit* e, bool readOnly) {
  e->setReadOnly(readOnly);
  e->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void xSetTabOrder(std::initializer_list<QWidget*> widgets) {
  QWidget* previous = nullptr;
  for (QWidget* w : widgets) {
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}
