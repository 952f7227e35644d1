#include "settings/xScreenFit.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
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

constexpr char kIntendedPlace[] = "xIntendedPlace";
constexpr char kSettling[] = "xSettling";

// A window the window manager has sized on its own (maximized, full screen)
// keeps the place it was given.
bool placedByWindowManager(const QWidget* w) {
  return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

// The frame's corner that puts the window whole on `area` nearest to a frame
// corner at `corner`, the window with its frame being `fw` x `fh`.
QPoint fitCorner(const QPoint& corner, int fw, int fh, const QRect& area) {
  int left = corner.x(), top = corner.y();
  if (left + fw > area.right() + 1) left = area.right() + 1 - fw;
  if (top + fh > area.bottom() + 1) top = area.bottom() + 1 - fh;
  return QPoint(std::max(left, area.left()), std::max(top, area.top()));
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
  // A window the program has placed keeps its place, now fitted.
  if (xIntendedPlace(w, nullptr)) xSetIntendedPlace(w, client);
  xPlaceTrace(w, QStringLiteral("placeFrame to %1,%2 margins %3/%4")
                     .arg(corner.x())
                     .arg(corner.y())
                     .arg(m.left())
                     .arg(m.top())
                     .toLatin1()
                     .constData());
  w->move(client - (w->geometry().topLeft() - w->pos()));
  xPlaceTrace(w, "placeFrame done");
}

}  // namespace

void xPlaceTrace(const QWidget* w, const char* what) {
  static const QString path = qEnvironmentVariable("ORDERDESK_PLACE_TRACE");
  if (path.isEmpty() || !w) return;
  QFile f(path);
  if (!f.open(QIODevice::Append | QIODevice::Text)) return;
  const auto rect = [](const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  const auto margins = [](const QMargins& m) {
    return QStringLiteral("%1/%2/%3/%4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
  };
  const QWindow* h = w->windowHandle();
  const QString line = QStringLiteral("%1 %2 [%3] %4: client %5 frame %6 pos %7,%8 handle %9 margins %10 vis %11\n")
                           .arg(QDateTime::currentDateTime().toString("hh:mm:ss.zzz"))
                           .arg(w->metaObject()->className())
                           .arg(w->windowTitle())
                           .arg(QString::fromLatin1(what))
                           .arg(rect(w->geometry()))
                           .arg(rect(w->frameGeometry()))
                           .arg(w->x())
                           .arg(w->y())
                           .arg(h ? rect(h->geometry()) + " f " + rect(h->frameGeometry()) : QStringLiteral("-"))
                           .arg(h ? margins(h->frameMargins()) : QStringLiteral("-"))
                           .arg(w->isVisible() ? 1 : 0);
  f.write(line.toUtf8());
}

QMargins xFrameAround(const QRect& frame, const QRect& client) {
  if (frame == client || !frame.contains(client)) return {};
  return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                  frame.bottom() - client.bottom());
}

QMargins xFrameMargins(const QWidget* w) {
  const QMargins own = knownFrame(w);
  if (!own.isNull()) return own;
  if (w->windowFlags().testFlag(Qt::FramelessWindowHint) || QGuiApplication::platformName() == "offscreen") return {};
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    // A maximized window's frame has lost its borders; a window of
    // another kind (a tool window) may be framed otherwise.
    if (other == w || other->windowFlags().testFlag(Qt::FramelessWindowHint) ||
        other->windowType() != w->windowType() || placedByWindowManager(other))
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
  if (placedByWindowManager(w)) return;
  // The frame's corner: a window not made yet keeps the corner it was moved
  // to; one the program has placed stands for its intended place.
  const bool created = w->testAttribute(Qt::WA_WState_Created);
  QPoint client = w->geometry().topLeft();
  if (created) xIntendedPlace(w, &client);
  const QPoint corner = created ? client - QPoint(m.left(), m.top()) : w->pos();
  const QPoint fitted = fitCorner(corner, w->width() + frameW, w->height() + frameH, area);
  // Where the window now stands, as the window system last reported it.
  const QPoint now = created ? w->geometry().topLeft() - QPoint(m.left(), m.top()) : w->pos();
  if (fitted != now) placeFrame(w, fitted, m);
}

void xSetIntendedPlace(QWidget* w, const QPoint& clientCorner) {
  if (w && w->isWindow()) w->setProperty(kIntendedPlace, clientCorner);
}

void xForgetIntendedPlace(QWidget* w) {
  if (w) w->setProperty(kIntendedPlace, QVariant());
}

bool xIntendedPlace(const QWidget* w, QPoint* clientCorner) {
  const QVariant v = w ? w->property(kIntendedPlace) : QVariant();
  if (!v.isValid()) return false;
  if (clientCorner) *clientCorner = v.toPoint();
  return true;
}


void xKeepOnScreenWhileSettling(QWidget* w, int settleMs) {
  if (!w || !w->isWindow()) return;
  // The time counts from when the window is framed: a window whose show
  // code first asks something in a message box is mapped only after it.
  constexpr int kTickMs = 50, kWholeTicks = 10, kUnframedTicks = 60000 / kTickMs;
  auto* timer = new QTimer(w);
  timer->setInterval(kTickMs);
  QPointer<QWidget> p(w);
  const int framedTicks = std::max(1, settleMs / kTickMs);
  QObject::connect(
      timer, &QTimer::timeout, timer, [timer, p, framedTicks, whole = 0, framed = 0, unframed = 0]() mutable {
        const auto stop = [timer, p] {
          if (p) p->setProperty(kSettling, p->property(kSettling).toInt() - 1);
          timer->stop();
          timer->deleteLater();
        };
        if (!p || !p->isVisible() || framed > framedTicks || unframed > kUnframedTicks) return stop();
        const QMargins m = knownFrame(p);
        xPlaceTrace(p, m.isNull() ? "tick unframed" : "tick");
        if (m.isNull()) {  // not framed yet
          ++unframed;
          return;
        }
        ++framed;
        // Settled: whole, and at the place the program gave it (a window
        // manager still placing a window reports passing places on the way).
        QPoint meant = p->geometry().topLeft();
        const bool atPlace = placedByWindowManager(p) || !xIntendedPlace(p, &meant) || meant == p->geometry().topLeft();
        if (atPlace && availableArea(p).contains(p->geometry().marginsAdded(m))) {
          if (++whole >= kWholeTicks) stop();
          return;
        }
        whole = 0;
        xKeepOnScreen(p);
      });
  w->setProperty(kSettling, w->property(kSettling).toInt() + 1);  // the timers settling it
  timer->start();
}

bool xIsSettling(const QWidget* w) { return w && w->property(kSettling).toInt() > 0; }
