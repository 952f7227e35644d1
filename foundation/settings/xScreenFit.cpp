#include "settings/xScreenFit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "settings/xSettings.h"

namespace {

QRect availableArea(const QWidget* w) {
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool plausible(const QMargins& m) {
  return !m.isNull() && m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0;
}

// The frame of a top-level window the window manager has framed (null
// while it has not). The window system's own answer comes first: the
// frame a widget notes for itself is taken when it moves or grows, so a
// frame that arrives around a window standing still stays unknown to it,
// and one noted while the manager was building it is wrong (its first
// 1x1 size gives margins below zero).
QMargins knownFrame(const QWidget* w) {
  if (!w->isVisible()) return {};
  if (const QWindow* handle = w->windowHandle()) {
    const QMargins m = handle->frameMargins();
    if (plausible(m)) return m;
  }
  return xFrameAround(w->frameGeometry(), w->geometry());
}

// Puts the frame's corner at `corner`, the frame being `m`. move() takes a
// frame corner but turns it into the client's place with the frame the
// widget noted last, which may lag behind the window manager; so the
// client's place is worked out here and handed to move() in its terms.
void placeFrame(QWidget* w, const QPoint& corner, const QMargins& m) {
  if (!w->testAttribute(Qt::WA_WState_Created)) {
    w->move(corner);  // placed with its frame when the window is made
    return;
  }
  const QPoint client = corner + QPoint(m.left(), m.top());
  w->move(client - (w->geometry().topLeft() - w->pos()));
}

}  // namespace

QMargins xFrameAround(const QRect& frame, const QRect& client) {
  if (frame == client || !frame.contains(client)) return {};
  return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                  frame.bottom() - client.bottom());
}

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
  // The frame's corner: a window not made yet keeps the corner it was moved to.
  const QPoint corner = w->testAttribute(Qt::WA_WState_Created) ? w->geometry().topLeft() - QPoint(m.left(), m.top())
                                                                : w->pos();
  const int fw = w->width() + frameW, fh = w->height() + frameH;
  int left = corner.x(), top = corner.y();
  if (left + fw > area.right() + 1) left = area.right() + 1 - fw;
  if (top + fh > area.bottom() + 1) top = area.bottom() + 1 - fh;
  left = std::max(left, area.left());
  top = std::max(top, area.top());
  if (left != corner.x() || top != corner.y()) placeFrame(w, QPoint(left, top), m);
}


void xKeepOnScreenWhileSettling(QWidget* w, int settleMs) {
  if (!w || !w->isWindow()) return;
  constexpr int kTickMs = 50, kWholeTicks = 10;
  auto* timer = new QTimer(w);
  timer->setInterval(kTickMs);
  QElapsedTimer since;
  since.start();
  QPointer<QWidget> p(w);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, p, since, settleMs, whole = 0]() mutable {
    const auto stop = [timer] {
      timer->stop();
      timer->deleteLater();
    };
    if (!p || !p->isVisible() || since.elapsed() > settleMs) return stop();
    const QMargins m = knownFrame(p);
    if (m.isNull()) return;  // not framed yet
    if (availableArea(p).contains(p->geometry().marginsAdded(m))) {
      if (++whole >= kWholeTicks) stop();
      return;
    }
    whole = 0;
    xKeepOnScreen(p);
  });
  timer->start();
}
