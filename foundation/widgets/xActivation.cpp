#include "widgets/xActivation.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

#include "settings/xScreenFit.h"
#include "widgets/xDesktopKeys.h"
#include "widgets/xDialogOwner.h"

namespace {

// Whether every window that takes the keys stands above the stay-on-top
// windows of other programs while it has them (CallDesk beside the board).
bool g_aboveOthers = false;

void holdAbove(QWidget* win);
bool heldAboveForNow(const QWidget* win);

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

// Whether the window, while it has the keys, is to stand in the layer of
// the windows that stay on top: every window of CallDesk beside OrderDesk's
// board, and a window of this program that would stand under one of its
// own windows on top (a list opened from the menu under the board; the
// main window itself stays under the board).
bool holdsAboveWhileActive(const QWidget* win) {
  if (win->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !heldAboveForNow(win)) return false;
  if (g_aboveOthers) return true;
  return win->parentWidget() && !xStandsAboveStayOnTop(win) && xStayOnTopWindow(win);
}

class ActivationGuard : public QObject {
 public:
  explicit ActivationGuard(QObject* parent) : QObject(parent) {}

  // ---- a call
  void callStarts() {
    // The window with the keys as the window manager has it now: this
    // program may not have heard yet that the worker went to another one
    // (CallDesk still busy starting when the first call comes).
    const quintptr desktop = xDesktopActiveWindow();
    QWidget* own = desktop ? xOwnWindowOf(desktop) : QApplication::activeWindow();
    // A call that comes while the worker is in an earlier call's windows
    // keeps that one's record; once the worker went on elsewhere, the keys
    // go back to where they are now.
    if (m_call.up && !visibleOf(m_call.windows).isEmpty() && (own ? m_call.windows.contains(own) : !desktop)) return;
    m_call = Call{};
    m_call.up = true;
    if (own)
      m_call.before = own;
    else
      m_call.beforeDesktop = desktop;
  }

  void callWindow(QWidget* w) {
    if (!m_call.up || !w) return;
    m_call.windows.removeAll(w);
    m_call.windows.append(w);
  }

  bool callUp() const { return m_call.up && !visibleOf(m_call.windows).isEmpty(); }

  int handOffs = 0;  // hand-offs of a call under way

  // A window shown or brought forward by the hand-off of a call: the
  // caller's screen.
  void handedTo(QWidget* w) {
    if (!m_call.up || handOffs <= 0 || m_call.windows.contains(w)) return;
    m_call.windows.append(w);
    m_call.handedTo.append(w);
  }

  // Asks the window manager to give `win` the keys: at once when it is on
  // the screen, else once it is (exposed). Qt itself would send a request
  // made before the window is mapped whenever the program gets round to the
  // map, also after the worker went on to another program's window
  // meanwhile (a program busy starting), and the window manager grants a
  // program's request once the worker has not typed for a moment: the
  // window took the keys back from the work.
  // `desktop` is the desktop's window with the keys as the caller read it
  // for its decision.
  void askForKeys(QWidget* win, quintptr desktop) {
    const QWindow* handle = win->windowHandle();
    if (!handle || !handle->isExposed()) {
      if (auto it = m_pending.find(win); it != m_pending.end())
        it->shows = m_shows;
      else
        m_pending.insert(win, Pending{win, desktop, desktop && !xOwnWindowOf(desktop), m_shows});
      return;
    }
    m_pending.remove(win);
    requestKeys(win, desktop);
  }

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
      case QEvent::WindowActivate:
        // Given the keys by the window manager (the worker's click, or the
        // keys handed back from another program): a window that stands in
        // the layer on top while it has them goes there again, raised but
        // without asking for the keys. Only once it has kept them a moment:
        // the window manager hands them to some window for an instant when
        // another program's window closes while the next one of that
        // program is on its way, and such a window must not come up over it.
        if (o->isWidgetType()) {
          auto* w = static_cast<QWidget*>(o);
          if (w->isWindow() && takesKeysOnShow(w) && !heldAboveForNow(w) && holdsAboveWhileActive(w)) {
            QPointer<QWidget> p(w);
            QTimer::singleShot(kKeptKeysMs, this, [p] {
              if (p && p->isVisible() && p->isActiveWindow() && !heldAboveForNow(p) && holdsAboveWhileActive(p)) {
                holdAbove(p);
                p->raise();
              }
            });
          }
        }
        break;
      case QEvent::Expose:
        if (!m_pending.isEmpty())
          if (auto* handle = qobject_cast<QWindow*>(o); handle && handle->isExposed()) exposed(handle);
        break;
      case QEvent::Destroy:
        m_opener.remove(o);
        m_pending.remove(o);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // A request for the keys, sent at once; none when the window has them
  // already as `desktop`, the desktop's window with the keys read once for
  // the decision, says (the window manager gives a new window the keys as
  // it maps it): a busy window manager takes a request in late, maybe after
  // the worker went elsewhere, and would hand the keys back to the window.
  static void requestKeys(QWidget* win, quintptr desktop) {
    if (desktop && desktop == win->internalWinId()) return;
    xDesktopRequestKeys(win);
  }

  // A window that asked for the keys before it was on the screen is on it
  // now: it asks unless a window shown after it has the say, or the keys
  // were with another program when it first asked and have gone on since
  // to another window of other programs, or are on their way there (no
  // window has them for the moment): the worker went on while this program
  // was busy. When they were with this program, a move to another
  // program's window may be the window manager's own, as one of this
  // program's windows closed: the window still asks.
  void exposed(const QWindow* handle) {
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
      if (!it->window || it->window->windowHandle() != handle) continue;
      const Pending asked = *it;
      m_pending.erase(it);
      if (!asked.window->isVisible() || m_shows != asked.shows) return;
      const quintptr desktop = xDesktopActiveWindow();
      if (asked.elsewhere && desktop != asked.desktop && (!desktop || !xOwnWindowOf(desktop))) return;
      requestKeys(asked.window, desktop);
      return;
    }
  }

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
    handedTo(w);
    QWidget* active = QApplication::activeWindow();
    if (active && active != w && !m_opener.contains(w)) m_opener.insert(w, active);
    xActivate(w);
    // The window manager maps the window after this event; ask once more
    // when the event loop has run, so a window that was mapped late still
    // ends up with the keys (unless the worker went on elsewhere).
    // A window shown after it (the confirmation of a call that came at
    // once) has the say, and so has the worker who went on to another
    // program's window meanwhile (the program was busy starting).
    QPointer<QWidget> p(w);
    const quint64 serial = m_shows;
    const quintptr desktopAtShow = xDesktopActiveWindow();
    const bool elsewhereAtShow = desktopAtShow && !xOwnWindowOf(desktopAtShow);
    QTimer::singleShot(0, this, [this, p, serial, desktopAtShow, elsewhereAtShow] {
      if (!p || !p->isVisible() || m_shows != serial) return;
      if (QApplication::activeWindow() && QApplication::activeWindow() != p) return;
      const quintptr desktop = xDesktopActiveWindow();
      if (desktop && desktop != desktopAtShow && !xOwnWindowOf(desktop)) return;
      if (!desktop && elsewhereAtShow) return;               // on their way to where the worker went
      if (desktop && desktop == p->internalWinId()) return;  // it has them
      if (holdsAboveWhileActive(p)) holdAbove(p);
      p->raise();
      askForKeys(p, desktop);
    });
  }

  void hidden(QWidget* w) {
    if (!w->isWindow()) return;
    m_pending.remove(w);
    if (m_call.up && m_call.windows.contains(w)) {
      callWindowHidden(w);
      return;
    }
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

  // Whether the keys may be handed on as a window of the call is hidden:
  // no window of this program has them (the worker closed it by its keys
  // and the window system may have given them anywhere meanwhile), or the
  // window itself, one just gone (the question before the caller's order is
  // dropped) or another window of the call has them; not when the worker
  // went to another window of this program.
  bool keysFree(const QWidget* w) const {
    const QWidget* active = QApplication::activeWindow();
    return !active || active == w || !active->isVisible() || m_call.windows.contains(active);
  }

  static QList<QWidget*> visibleOf(const QList<QPointer<QWidget>>& windows) {
    QList<QWidget*> up;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->isVisible()) up << w;
    return up;
  }

  // A window of the call was hidden. Once the event loop has run (a window
  // that is only moved to another parent is shown again at once), and
  // unless the worker went to another window of this program or a window
  // was shown meanwhile: while others of the call are up, the one shown
  // last takes the keys; when it was the last window of the call, or the
  // last the call handed over to, the call is over: its other windows close
  // and the keys go back to the window that had them before the call.
  void callWindowHidden(QWidget* w) {
    const bool hadKeys = keysFree(w);
    const bool handedTo = m_call.handedTo.contains(w);
    QPointer<QWidget> p(w);
    const quint64 serial = m_shows;
    QTimer::singleShot(0, this, [this, p, hadKeys, handedTo, serial] {
      if (p && p->isVisible()) return;
      // (A window freed as it closed is gone from the lists as a null.)
      for (QList<QPointer<QWidget>>* list : {&m_call.windows, &m_call.handedTo}) {
        if (p) list->removeAll(p);
        list->removeAll(nullptr);
      }
      const QList<QWidget*> up = visibleOf(m_call.windows);
      const bool over = up.isEmpty() || (handedTo && visibleOf(m_call.handedTo).isEmpty());
      if (!over) {
        if (hadKeys && m_shows == serial) xActivate(up.last());
        return;
      }
      const Call call = std::exchange(m_call, Call{});
      for (QWidget* other : up) other->close();
      if (!hadKeys || m_shows != serial) return;
      if (call.before) {
        if (call.before->isVisible() && !call.before->isMinimized()) xActivate(call.before);
      } else if (call.beforeDesktop) {
        xDesktopActivate(call.beforeDesktop);
      }
    });
  }

  struct Call {
    bool up = false;
    QPointer<QWidget> before;           // the window of this program that had the keys
    quintptr beforeDesktop = 0;         // else the desktop's (another program's)
    QList<QPointer<QWidget>> windows;   // the call's windows, in the order shown
    QList<QPointer<QWidget>> handedTo;  // those the call handed over to
  };
  Call m_call;

  QHash<const QObject*, QPointer<QWidget>> m_opener;
  // Windows that asked for the keys before they were on the screen: the
  // desktop's window with the keys when one first asked, whether that was
  // another program's, and the count of windows shown when it last asked.
  struct Pending {
    QPointer<QWidget> window;
    quintptr desktop = 0;
    bool elsewhere = false;
    quint64 shows = 0;
  };
  QHash<const QObject*, Pending> m_pending;
  quint64 m_shows = 0;  // windows shown so far
  static constexpr int kSettleMs = 3000;
  static constexpr int kKeptKeysMs = 250;
};

ActivationGuard* g_guard = nullptr;

}  // namespace

void xActivate(QWidget* w) {
  if (!w) return;
  QWidget* win = w->window();
  if (holdsAboveWhileActive(win)) holdAbove(win);
  if (g_guard) g_guard->handedTo(win);
  win->raise();
  if (g_guard)
    g_guard->askForKeys(win, xDesktopActiveWindow());
  else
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

bool heldAboveForNow(const QWidget* win) { return win->property(kxAboveForNow).toBool(); }

}  // namespace

void xSetWindowsAboveOthersOnTop(bool on) { g_aboveOthers = on; }

void xCallStarts() {
  if (g_guard) g_guard->callStarts();
}

void xCallWindow(QWidget* w) {
  if (g_guard) g_guard->callWindow(w);
}

bool xCallIsUp() { return g_guard && g_guard->callUp(); }

xCallHandOff::xCallHandOff() {
  if (g_guard) ++g_guard->handOffs;
}

xCallHandOff::~xCallHandOff() {
  if (g_guard && g_guard->handOffs > 0) --g_guard->handOffs;
}

void xShowAboveOthersOnTop(QWidget* w) {
  if (!w) return;
  QWidget* win = w->window();
  holdAbove(win);
  if (g_guard) g_guard->handedTo(win);
  if (win->isMinimized())
    win->showNormal();
  else
    win->show();
  win->raise();
  if (g_guard)
    g_guard->askForKeys(win, xDesktopActiveWindow());
  else
    win->activateWindow();
}
