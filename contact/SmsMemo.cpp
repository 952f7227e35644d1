/*
 * Screens text on its three ways into the memo, by paste, by key and by input method, and passes
 * it to the Qt base class only when CP949 can encode it. Text set through setText is not screened.
 */
#include "SmsMemo.h"

#include <QKeyEvent>
#include <QMimeData>

#include "text/xCodePage.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

TxSmsMemo::TxSmsMemo(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

void TxSmsMemo::setText(const QString& text) { setPlainText(text); }

bool TxSmsMemo::refuse(const QString& text) {
  if (xCanEncodeCP949(text)) return false;
  xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(text)));
  return true;
}

void TxSmsMemo::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText() && refuse(source->text())) return;
  QPlainTextEdit::insertFromMimeData(source);
}

void TxSmsMemo::keyPressEvent(QKeyEvent* e) {
  if (!e->text().isEmpty() && refuse(e->text())) return;
  QPlainTextEdit::keyPressEvent(e);
}

void TxSmsMemo::inputMethodEvent(QInputMethodEvent* e) {
  if (!e->commitString().isEmpty() && refuse(e->commitString())) {
    // The refused commit is left out, but the preedit string and its attributes still reach the
    // base class, so its composition display follows the input method.
    QInputMethodEvent clean(e->preeditString(), e->attributes());
    QPlainTextEdit::inputMethodEvent(&clean);
    return;
  }
  QPlainTextEdit::inputMethodEvent(e);
}

#include "moc_SmsMemo.cpp"
