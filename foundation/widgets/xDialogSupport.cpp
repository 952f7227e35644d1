#include "widgets/xDialogSupport.h"

#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include "widgets/xMessage.h"
#include "settings/xSettings.h"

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

void xMakeConfirmButtons(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton(QStringLiteral("확인[F12]"), parent);
  cancel = new QPushButton(QStringLiteral("취소[Esc]"), parent);
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
}
