#include "widgets/xDialogOwner.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "widgets/xActivation.h"

namespace {

// A window held on top only while it has the keys (xActivation) drops
// back under the others once a dialog takes them, so it counts as none.
bool staysOnTop(const QWidget* w) {
  return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !w->property(kxAboveForNow).toBool();
}

// A framed window of its own on the screen (not a pop-up, tool tip, splash
// screen or the desktop).
bool isOwnWindow(const QWidget* w) {
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      return w->isWindow();
    default:
      return false;
  }
}

QWidget* widgetOfWindow(const QWindow* window) {
  if (!window) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == window) return w;
  return nullptr;
}

// The window-system owner of a top-level window: its transient parent once
// it has a window handle, else the window of its parent widget.
const QWidget* ownerOf(const QWidget* w) {
  if (const QWindow* h = w->windowHandle()) {
    if (QWidget* owner = widgetOfWindow(h->transientParent())) return owner;
  }
  return w->parentWidget() ? w->parentWidget()->window() : nullptr;
}

}  // namespace

bool xStandsAboveStayOnTop(const QWidget* w) {
  int guard = 0;
  for (const QWidget* x = w ? w->window() : nullptr; x && guard < 32; x = ownerOf(x), ++guard)
    if (staysOnTop(x)) return true;
  return false;
}

QWidget* xStayOnTopWindow(const QWidget* except) {
  auto usable = [except](QWidget* w) {
    return w && w != except && isOwnWindow(w) && staysOnTop(w) && w->isVisible() && !w->isMinimized() &&
           !w->windowFlags().testFlag(Qt::FramelessWindowHint);
  };
  if (QWidget* active = QApplication::activeWindow(); usable(active)) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (usable(w)) return w;
  return nullptr;
}

QWidget* xDialogOwner() {
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = QApplication::activeWindow();
  if (owner && xStandsAboveStayOnTop(owner)) return owner;
  QWidget* top = xStayOnTopWindow();
  return top ? top : owner;
}

bool xOwnAboveStayOnTop(QWidget* dialog) {
  if (!dialog || !isOwnWindow(dialog) || xStandsAboveStayOnTop(dialog)) return false;
  QWidget* top = xStayOnTopWindow(dialog);
  if (!top || !top->windowHandle()) return false;
  // The dialog's own window handle exists once it is being shown.
  QWindow* handle = dialog->windowHandle();
  if (!handle) return false;
  handle->setTransientParent(top->windowHandle());
  return true;
}
