#pragma once
// Function keys that press a screen's buttons: the one switch from a key to
// its button that every screen with a row of key buttons uses.
//
//   if (xPressKeyButton(e, {{Qt::Key_F2, SpeedButtonAdd}, {Qt::Key_F3, SpeedButtonRep}})) return;
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>

// Presses the button of the key when it is enabled; true when the key has
// a button (pressed or not), so a disabled button's key goes nowhere else.
inline bool xPressKeyButton(const QKeyEvent* e, const QHash<int, QPushButton*>& keys) {
  QPushButton* b = keys.value(e->key());
  if (!b) return false;
  if (b->isEnabled()) b->click();
  return true;
}
