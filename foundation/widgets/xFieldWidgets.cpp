/*
 * Builds named edits and labels for hand-made screens and sizes the edits; the owner widget
 * deletes them as their Qt parent.
 */
#include "widgets/xFieldWidgets.h"

#include <QFontMetrics>
#include <QLabel>

#include "widgets/xEdit.h"

TxEdit* xFieldEdit(QWidget* owner, const QString& name, int maxBytes, const QString& format, QObject* watcher) {
  auto* e = new TxEdit(owner);
  e->setObjectName(name);
  if (!format.isEmpty())
    e->setTextFormat(format);
  else
    e->setMaxLength(maxBytes);
  if (watcher) e->installEventFilter(watcher);
  return e;
}

void xFitEditWidth(TxEdit* edit, int bytes, int fewest, int most) {
  const QFontMetrics fm(edit->font());
  // Measured with the current font, so set that first. With bounds 5 and 20, 3 bytes count as 5
  // digits, plus 12 pixels.
  edit->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('0')) * qMin(qMax(bytes, fewest), most) + 12);
}

QLabel* xFieldLabel(QWidget* owner, const QString& name, const QString& text, bool clickable, QObject* watcher) {
  auto* l = new QLabel(text, owner);
  l->setObjectName(name);
  if (clickable) {
    l->setCursor(Qt::PointingHandCursor);
    if (watcher) l->installEventFilter(watcher);
  }
  return l;
}
