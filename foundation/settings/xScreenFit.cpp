#include "settings/xScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "settings/xSettings.h"

namespace {

QRect availableArea(const QWidget* w) {
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The frame of a top-level window the window manager has framed (empty
// while it has not).
QMargins knownFrame(const QWidget* w) {
  if (!w->isVisible()) return {};
  const QRect f = w->frameGeometry(), g = w->geometry();
  return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

}  // namespace

QMargins xFrameMargins(const QWidget* w) {
  const QMargins own = knownFrame(w);
  if (!own.isNull()) return own;
  if (w->windowFlags().testFlag(Qt::FramelessWindowHint) || QGuiApplication::platformName() == "offscreen")
    return {};
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == w || other->windowFlags().testFlag(Qt::FramelessWindowHint) || other->windowType() == Qt::Popup ||
        other->windowType() == Qt::ToolTip)
      continue;
    const QMargins m = knownFrame(other);
    if (!m.isNull()) return m;
  }
  return QMargins(4, 28, 4, 4);  // a usual title bar and border
}

void xKeepOnScreen(QWidget* w) {
  if (!w || !w->isWindow()) return;
  const QRect area = availableArea(w);
  const QMargins m = xFrameMargins(w);
  const int frameW = m.left() + m.right(), frameH = m.top() + m.bottom();
  if (!xIsFixedSize(w)) {
    const int width = std::min(w->width(), std::max(w->minimumWidth(), area.width() - frameW));
    const int height = std::min(w->height(), std::max(w->minimumHeight(), area.height() - frameH));
    if (width != w->width() || height != w->height()) w->resize(width, height);
  }
  // pos() and move() are the frame's corner.
  const QPoint corner = w->pos();
  const int fw = w->width() + frameW, fh = w->height() + frameH;
  int left = corner.x(), top = corner.y();
  if (left + fw > area.right() + 1) left = area.right() + 1 - fw;
  if (top + fh > area.bottom() + 1) top = area.bottom() + 1 - fh;
  left = std::max(left, area.left());
  top = std::max(top, area.top());
  if (left != corner.x() || top != corner.y()) w->move(left, top);
}

