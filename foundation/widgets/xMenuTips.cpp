/*
 * Takes over the tool tip requests of a menu: an event filter finds the action under the mouse and
 * shows its tip at a point worked out from plain rectangles. The placing needs only screen
 * coordinates, so it can be computed without a menu.
 */
#include "widgets/xMenuTips.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace {

// The size a tip of `text` takes (its frame and margins included).
QSize tipSizeOf(const QString& text) {
  const QFontMetrics fm(QToolTip::font());
  const QRect r = fm.boundingRect(QRect(0, 0, 600, 2000), Qt::TextWordWrap | Qt::AlignLeft, text);
  return r.size() + QSize(12, 8);
}

class MenuTipFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || e->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(e);
    QAction* a = menu->actionAt(help->pos());
    const QString text = a ? a->toolTip() : QString();
    // An action without a tip of its own answers with its text.
    if (!a || text.isEmpty() || text == QString(a->text()).remove(QLatin1Char('&'))) {
      QToolTip::hideText();
      e->ignore();
      // True ends the handling here; otherwise the menu would go on to show the tip at the mouse.
      return true;
    }
    const QRect item(menu->mapToGlobal(menu->actionGeometry(a).topLeft()), menu->actionGeometry(a).size());
    const QScreen* screen = menu->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(menu->frameGeometry());
    QToolTip::showText(xMenuTipPlace(menu->frameGeometry(), item, tipSizeOf(text), area), text, menu);
    return true;
  }
};

}  // namespace

QPoint xMenuTipPlace(const QRect& menu, const QRect& item, const QSize& tipSize, const QRect& screen) {
  // QRect's right() is left + width - 1, hence the + 1 in the tests. With a menu from 200 to 299,
  // a tip 100 wide and a screen ending at 399, x = 302 would reach 402 > 400, so the tip goes left
  // to 200 - 3 - 100 = 97.
  int x = menu.right() + 3;
  if (x + tipSize.width() > screen.right() + 1) x = menu.left() - 3 - tipSize.width();
  if (x < screen.left()) x = screen.left();
  int y = item.top();
  if (y + tipSize.height() > screen.bottom() + 1) y = screen.bottom() + 1 - tipSize.height();
  // The top edge is applied last, so a tip taller than the screen keeps its beginning visible.
  return {x, std::max(y, screen.top())};
}

void xMenuTipsBeside(QMenu* menu) {
  menu->setToolTipsVisible(true);
  menu->installEventFilter(new MenuTipFilter(menu));
}
