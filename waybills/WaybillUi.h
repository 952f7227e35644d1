#pragma once
// What the waybill windows share: a function key presses its button.
#include <QKeyEvent>
#include <QPushButton>
#include <initializer_list>
#include <utility>

// Clicks the button bound to the event's key; true when one was bound.
inline bool xPressKeyButton(QKeyEvent* e, std::initializer_list<std::pair<int, QPushButton*>> keys) {
  for (const auto& [key, button] : keys)
    if (e->key() == key) {
      if (button->isEnabled()) button->click();
      return true;
    }
  return false;
}
