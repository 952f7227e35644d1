// The grids and lists of a window drawn at twice their font, as a clerk who
// picks a larger grid font sees them.
#pragma once

#include <QAbstractItemView>
#include <QFont>
#include <QWidget>

namespace odtest {

inline void doubleViewFonts(QWidget* window) {
  for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
    QFont larger = v->font();
    if (larger.pointSizeF() > 0)
      larger.setPointSizeF(larger.pointSizeF() * 2);
    else
      larger.setPixelSize(larger.pixelSize() * 2);
    v->setFont(larger);
  }
}

}  // namespace odtest
