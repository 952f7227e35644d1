/*
 * Gives windows the configured form colour as background and builds the form font at a pixel size.
 */
#include "xDialogSupport.h"

#include <QPalette>
#include <QWidget>

#include "xMessage.h"
#include "xSettings.h"

void xApplyFormColor(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, xQColor(xFormColor()));
  w->setPalette(p);
}

QFont xFormFont(int pixelSize) {
  QFont f(xFontFamily(QStringLiteral("굴림체")));
  f.setPixelSize(pixelSize);
  return f;
}
