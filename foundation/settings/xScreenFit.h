#pragma once
// Windows that stand whole on the screen, frame included.
#include <QMargins>

class QWidget;

// The frame the window system puts around a top-level window (title bar and
// borders). Before the window manager has framed it, the frame of another
// framed window of the program stands in, else a usual title bar and border.
QMargins xFrameMargins(const QWidget* w);

// Moves (and, when it can be resized, shrinks) the top-level window so that
// it stands whole, frame included, on the free area of its screen.
void xKeepOnScreen(QWidget* w);
