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

// Sends the requests this program made of the window system so far (a
// window's request for the keys) at once, instead of with the next batch.
void xDesktopFlush();

// Asks the window manager to raise the desktop window `id` and give it the
// keys, as a click of the worker would (not as a program's own request,
// which a window manager may refuse to another program's window). False
// when there is no desktop.
bool xDesktopActivate(quintptr id);
