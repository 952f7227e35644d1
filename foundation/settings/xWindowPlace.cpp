/*
 * Turns a wanted client corner into a final place by working on the whole frame: the margins are
 * added, the frame is pushed inside the area, and the margins are taken off again. The shorter
 * overload only finds the area and hands over.
 */
#include "settings/xWindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "settings/xScreenFit.h"
#include "settings/xSettings.h"

void xPlaceClient(QWidget* w, QPoint corner, const QRect& area) {
  if (!w->isWindow()) {
    w->move(corner);
    return;
  }
  // A window larger than the screen shrinks (when it can) as it does anywhere.
  xSetIntendedPlace(w, corner);
  xKeepOnScreen(w);
  const QMargins m = xFrameMargins(w);
  const int frameW = m.left() + m.right(), frameH = m.top() + m.bottom();
  // The size is read only now, since the call above may have shrunk the window. With margins 4
  // left and right, a 300 wide client asked at x 900 on a 1024 wide area has its frame at 896 to
  // 1203; it moves to 716, the client to 720.
  QRect frame(corner - QPoint(m.left(), m.top()), QSize(w->width() + frameW, w->height() + frameH));
  if (frame.right() > area.right()) frame.moveRight(area.right());
  if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
  // Left and top come last, so a frame too big for the area keeps its title bar and left edge in
  // view and overhangs right and below.
  if (frame.left() < area.left()) frame.moveLeft(area.left());
  if (frame.top() < area.top()) frame.moveTop(area.top());
  // setGeometry() places the client area whether or not the frame is known.
  xPlaceTrace(w, QStringLiteral("xPlaceClient asked %1,%2 margins %3/%4 to %5,%6")
                     .arg(corner.x())
                     .arg(corner.y())
                     .arg(m.left())
                     .arg(m.top())
                     .arg(frame.left() + m.left())
                     .arg(frame.top() + m.top())
                     .toLatin1()
                     .constData());
  const QPoint client = frame.topLeft() + QPoint(m.left(), m.top());
  w->setGeometry(QRect(client, w->size()));
  // Replaces the corner noted earlier, which may have been pulled in since.
  xSetIntendedPlace(w, client);
}

void xPlaceClient(QWidget* w, QPoint corner) {
  QRect area(0, 0, 1024, 768);
  if (QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  xPlaceClient(w, corner, area);
}
