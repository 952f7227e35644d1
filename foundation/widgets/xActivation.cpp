#include "widgets/xActivation.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "settings/xScreenFit.h"
#include "widgets/xDialogOwner.h"

namespace {

// Whether every window that takes the keys stands above the stay-on-top
// windows of other programs while it has them (CallDesk beside the board).
bool g_aboveOthers = false;

void holdAbove(QWidget* win);

// A window the guard hands the keys to when it is shown.
bool takesKeysOnShow(const QWidget* w) {
  if (!w->isWindow()) return false;
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      break;
    default:
      return false;  // pop-ups, tool tips, splash screens, the desktop
  }
  if (w->testAttribute(Qt::WA_ShowWithoutActivating)) return false;
  if (w->property(kxNoActivate).toBool()) return false;
  return !w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

// Whether the window stands whole, frame included, on its screen's free area.
bool standsWhole(const QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return !screen || screen->availableGeometry().contains(w->geometry().marginsAdded(xFrameMargins(w)));
}

class ActivationGuard : public QObject {
 public:
  explicit ActivationGuard(QObject* parent) : QObject(parent) {}

  QWidget* openerOf(const QWidget* w) const {
    const auto it = m_opener.constFind(w);
    return it == m_opener.constEnd() ? nullptr : it.value().data();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
        if (o->isWidgetType()) {
          // A modal dialog stands above a window that stays on top.
          if (auto* w = static_cast<QWidget*>(o); w->isWindow() && w->isModal()) xOwnAboveStayOnTop(w);
          fit(static_cast<QWidget*>(o));
          shown(static_cast<QWidget*>(o));
        }
        break;
      case QEvent::Hide:
        if (o->isWidgetType()) {
          // Shown again, a window is placed anew.
          if (static_cast<QWidget*>(o)->isWindow()) xForgetIntendedPlace(static_cast<QWidget*>(o));
          hidden(static_cast<QWidget*>(o));
        }
        break;
      case QEvent::Move:
      case QEvent::Resize:
        // A window that moves or grows while it is still settling (its own
        // show code places it, a message box ran in between) is fitted again.
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
          auto* w = static_cast<QWidget*>(o);
          if (xIsSettling(w)) {
            xPlaceTrace(w, e->type() == QEvent::Move ? "Move event" : "Resize event");
            // Off the screen: a passing place the window manager reported
            // while framing it, or the screen's own code placed it so.
            if (w->isVisible() && w->frameGeometry() != w->geometry() && !standsWhole(w)) xKeepOnScreen(w);
          } else if (QPoint meant;
                     e->type() == QEvent::Move && xIntendedPlace(w, &meant) && meant != w->geometry().topLeft()) {
            // Moved once it had settled: by the worker, or by the screen's
            // own code; the place the program gave it no longer holds.
            xForgetIntendedPlace(w);
          }
        }
        break;
      case QEvent::Destroy:
        m_opener.remove(o);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // Every framed window stands whole on the screen when it appears.
  void fit(QWidget* w) {
    if (!w->isWindow() || w->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
    const Qt::WindowType t = w->windowType();
    if (t != Qt::Window && t != Qt::Dialog && t != Qt::Tool && t != Qt::Sheet) return;
    xPlaceTrace(w, "Show event");
    xKeepOnScreen(w);
    // Once the window manager has framed and placed it, fit it again with
    // the real frame.
    xKeepOnScreenWhileSettling(w, int(kSettleMs));
  }

  void shown(QWidget* w) {
    if (!takesKeysOnShow(w)) return;
    ++m_shows;
    QWidget* active = QApplication::activeWindow();
    if (active && active != w && !m_opener.contains(w)) m_opener.insert(w, active);
    xActivate(w);
    // The window manager maps the window after this event; ask once more
    // when the event loop has run, so a window that was mapped late still
    // ends up with the keys (unless the worker went on elsewhere).
    QPointer<QWidget> p(w);
    QTimer::singleShot(0, this, [p] {
      if (p && p->isVisible() && (!QApplication::activeWindow() || QApplication::activeWindow() == p)) xActivate(p);
    });
  }

  void hidden(QWidget* w) {
    if (!w->isWindow()) return;
    const QWidget* active = QApplication::activeWindow();
    // Only the window that had the keys hands them back; a window closed in
    // the background leaves the active window alone.
    if (active && active != w) return;
    QPointer<QWidget> back = nextVisibleOpener(w);
    if (!back) return;
    // When the event loop has run: a window the closing code opened next
    // (the order window after the customer search) keeps the keys.
    const quint64 serial = m_shows;
    QTimer::singleShot(0, this, [this, back, serial] {
      if (back && back->isVisible() && m_shows == serial) xActivate(back);
    });
  }

  QWidget* nextVisibleOpener(const QWidget* w) const {
    QWidget* o = openerOf(w);
    for (int guard = 0; o && guard < 32; ++guard) {
      if (o->isVisible() && !o->isMinimized()) return o;
      o = openerOf(o);
    }
    // Nothing recorded: the window it belongs to, unless that one takes no
    // keys when it appears (a bar beside the work has them only when the
    // worker goes to it); then the window system chooses.
    QWidget* parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (!parent || !parent->isVisible()) return nullptr;
    if (parent->testAttribute(Qt::WA_ShowWithoutActivating) || parent->property(kxNoActivate).toBool()) return nullptr;
    return parent;
  }

  QHash<const QObject*, QPointer<QWidget>> m_opener;
  quint64 m_shows = 0;  // windows shown so far
  static constexpr int kSettleMs = 3000;
};

ActivationGuard* g_guard = nullptr;

}  // namespace

void xActivate(QWidget* w) {
  if (!w) return;
  QWidget* win = w->window();
  if (g_aboveOthers) holdAbove(win);
  win->raise();
  win->activateWindow();
}

QObject* xInstallActivationGuard(QApplication* app) {
  if (g_guard || !app) return g_guard;
  g_guard = new ActivationGuard(app);
  app->installEventFilter(g_guard);
  QObject::connect(g_guard, &QObject::destroyed, [] { g_guard = nullptr; });
  return g_guard;
}

QWidget* xOpenerOf(const QWidget* window) { return g_guard ? g_guard->openerOf(window) : nullptr; }

namespace {

// Puts a window into the stay-on-top layer or takes it out, without hiding
// it when it is on the screen (a changed QWidget flag would recreate it).
void setStaysOnTop(QWidget* w, bool on) {
  Qt::WindowFlags flags = w->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  if (flags == w->windowFlags()) return;
  w->setProperty(kxAboveForNow, on);
  if (QWindow* handle = w->windowHandle(); handle && w->isVisible()) {
    w->overrideWindowFlags(flags);
    handle->setFlags(flags);
  } else {
    w->setWindowFlags(flags);
  }
}

// Takes the window out of the stay-on-top layer once it lost the keys or
// was hidden; then it is done.
class AboveWhileActive : public QObject {
 public:
  static constexpr char kName[] = "xAboveWhileActive";
  explicit AboveWhileActive(QWidget* w) : QObject(w), m_window(w) {
    setObjectName(QLatin1String(kName));
    w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == m_window && (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::Hide) && !m_pending) {
      // Once the event is through (a window is not rebuilt inside its own
      // hide), and unless it has the keys again by then.
      m_pending = true;
      QTimer::singleShot(0, this, [this] {
        m_pending = false;
        if (m_window->isVisible() && m_window->isActiveWindow()) return;
        m_window->removeEventFilter(this);
        setObjectName(QString());  // a later hold makes its own
        setStaysOnTop(m_window, false);
        deleteLater();
      });
    }
    return false;
  }

 private:
  QWidget* m_window;
  bool m_pending = false;
};

void holdAbove(QWidget* win) {
  if (win->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
  if (!win->findChild<QObject*>(QLatin1String(AboveWhileActive::kName), Qt::FindDirectChildrenOnly))
    new AboveWhileActive(win);
  setStaysOnTop(win, true);
}

}  // namespace

void xSetWindowsAboveOthersOnTop(bool on) { g_aboveOthers = on; }

void xShowAboveOthersOnTop(QWidget* w) {
  if (!w) return;
  QWidget* win = w->window();
  holdAbove(win);
  if (win->isMinimized())
    win->showNormal();
  else
    win->show();
  win->raise();
  win->activateWindow();
}
