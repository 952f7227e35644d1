#include "grids/xKeepRowInView.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

class CurrentRowKeeper : public QObject {
 public:
  explicit CurrentRowKeeper(QAbstractItemView* view) : QObject(view), m_view(view), m_viewport(view->viewport()) {}

 protected:
  // Also called while the view is being destroyed (its hide), when it is no
  // longer a view: the viewport is compared as kept, never asked of it.
  bool eventFilter(QObject* o, QEvent* e) override {
    if ((o == m_view && e->type() == QEvent::Show) || (o == m_viewport && e->type() == QEvent::Resize)) {
      // After the view has laid out its rows and scroll ranges.
      QPointer<QAbstractItemView> v(m_view);
      QTimer::singleShot(0, this, [v] {
        if (v && v->isVisible() && v->currentIndex().isValid()) v->scrollTo(v->currentIndex());
      });
    }
    return false;
  }

 private:
  QAbstractItemView* m_view;
  QObject* m_viewport;
};

}  // namespace

void xKeepCurrentRowInView(QAbstractItemView* view) {
  if (!view || view->property("xKeepsCurrentRow").toBool()) return;
  view->setProperty("xKeepsCurrentRow", true);
  auto* keeper = new CurrentRowKeeper(view);
  view->installEventFilter(keeper);
  view->viewport()->installEventFilter(keeper);
}
