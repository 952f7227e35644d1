#pragma once
// Where a window opens. A place kept for a window is the corner of its client
// area (geometry()), never the frame's: Qt knows the client area at every
// moment, the frame only once it has read it from the window manager, a
// moment after the window is mapped. A window put back at the client corner
// it was left at opens exactly there, however the frame turns out.
#include <QPoint>
#include <QRect>

class QWidget;

// Places the top-level window's client area at `corner`, pulled in (and a
// window that can be resized shrunk) so that it stands whole with its frame
// (xFrameMargins) on `area` (the free area of the window's screen when not
// given). That corner is the window's intended place (xSetIntendedPlace)
// while the window manager frames it. A control that is not a window is
// only moved.
void xPlaceClient(QWidget* w, QPoint corner, const QRect& area);
void xPlaceClient(QWidget* w, QPoint corner);
