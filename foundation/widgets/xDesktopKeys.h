#pragma once
// The window that has the keys on the whole desktop, of whichever program,
// as the window manager says it (X11: the root window's
// _NET_ACTIVE_WINDOW), and handing the keys to such a window the way the
// worker's click does. Off X (the offscreen platform of the tests) there is
// no desktop: the window is 0 and nothing is handed.
#include <QtGlobal>

class QWidget;

// The desktop's window with the keys; 0 when there is none or no desktop.
quintptr xDesktopActiveWindow();

// The window of this program whose desktop window is `id`, or null.
QWidget* xOwnWindowOf(quintptr id);

// Asks the window manager to give this program's window `w` the keys, as
// the program's own request, sent at once (not with the next batch).
void xDesktopRequestKeys(QWidget* w);

// Asks the window manager to raise the desktop window `id` and give it the
// keys, as a click of the worker would (not as a program's own request,
// which a window manager may refuse to another program's window). False
// when there is no desktop.
bool xDesktopActivate(quintptr id);

// The desktop as a test plays it (the offscreen platform has none): the
// window with the keys, the program's requests for them and the hand-overs
// to another program's window. Set for a test; null puts the window system
// back.
class xDesktopStandIn {
 public:
  virtual ~xDesktopStandIn() = default;
  virtual quintptr activeWindow() = 0;
  virtual void requestKeys(QWidget* w) = 0;
  virtual bool activate(quintptr id) = 0;
};
void xSetDesktopStandIn(xDesktopStandIn* desktop);
