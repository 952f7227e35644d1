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
// it stands whole, frame included, on the free area of its screen. A window
// the program has given a place (xSetIntendedPlace) is fitted from that
// place, not from where the window system last reported it: while a window
// manager frames a window it reports passing places (the window's first
// corner, a place asked for before the last one), and a window fitted from
// one of those would be sent away from where it was meant to open.
void xKeepOnScreen(QWidget* w);

// The client corner the program has put the top-level window at, until the
// window is hidden or someone else moves it (xForgetIntendedPlace). Fitting
// and settling go only toward it, and the window's kept position is this
// place while it holds.
void xSetIntendedPlace(QWidget* w, const QPoint& clientCorner);
void xForgetIntendedPlace(QWidget* w);
// The place set for the window; false when none holds.
bool xIntendedPlace(const QWidget* w, QPoint* clientCorner);

// Keeps a window that has just appeared whole on the screen while the
// window manager frames and places it: for `settleMs` (or until it has stood
// whole with its real frame, at its intended place when it has one, for a
// moment) the window is fitted again whenever its frame reaches past the
// free area or it stands away from its intended place. A window moved before its
// frame was known lands with its client, not its frame, at the corner it was
// given, and the frame arrives in steps; this puts it right once the frame
// is known.
void xKeepOnScreenWhileSettling(QWidget* w, int settleMs = 3000);
// Whether the window is still being settled so.
bool xIsSettling(const QWidget* w);

// With ORDERDESK_PLACE_TRACE naming a file, appends one line per call to it:
// the window, `what` happened, and its client, frame and frame margins as
// the program knows them then. For finding out how a window manager frames
// and places the windows; nothing is written without the variable.
void xPlaceTrace(const QWidget* w, const char* what);
