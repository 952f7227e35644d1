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

#include <QDialog>
#include <QMetaObject>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "widgets/xMessage.h"

// Opens KVSONG.DBF of the data root with the waybill-number tag selected;
// when the engine refuses, shows its message (naming the file) and closes
// the window once its show is over. False then.
inline bool xOpenSongTableOrClose(QDialog* window, xDataSet& song, bool fullCommit) {
  try {
    OpenKVSONG(xServerPath(), song, fullCommit);
    song.setOrderByName(QStringLiteral("KVSONG11"));
    return true;
  } catch (const std::exception& err) {
    song.close();
    xEngineErrorMessage(err);
    QMetaObject::invokeMethod(
        window, [window] { window->reject(); }, Qt::QueuedConnection);
    return false;
  }
}
