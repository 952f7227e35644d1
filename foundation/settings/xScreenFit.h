#pragma once
// Windows that stand whole on the screen, frame included.
#include <QMargins>
#include <QRect>

class QWidget;

// The margins of a window frame around a client rectangle; null when
// `frame` is no frame of `client`: the same rectangle (not framed yet), or
// one that does not hold the client, such as the frame window at its first
// 1x1 size while the window manager is still building it.
QMargins xFrameAround(const QRect& frame, const QRect& client);

// The frame the window system puts around a top-level window (title bar and
// borders). Before the window manager has framed it, the frame of another
// framed window of the program stands in, else a usual title bar and border.
QMargins xFrameMargins(const QWidget* w);

// Moves (and, when it can be resized, shrinks) the top-level window so that
// it stands whole, frame included, on the free area of its screen.
void xKeepOnScreen(QWidget* w);

// Keeps a window that has just appeared whole on the screen while the
// window manager frames and places it: for `settleMs` (or until it has stood
// whole with its real frame for a moment) the window is fitted again
// whenever its frame reaches past the free area. A window moved before its
// frame was known lands with its client, not its frame, at the corner it was
// given, and the frame arrives in steps; this puts it right once the frame
// is known.
void xKeepOnScreenWhileSettling(QWidget* w, int settleMs = 3000);
