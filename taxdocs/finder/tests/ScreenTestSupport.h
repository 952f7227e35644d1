#pragma once
// What the screen tests of this folder share: typing any text as keys, and
// screenshots into the build tree's artefact folder.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include "testsupport/TestHome.h"

namespace tdtest {

// Types text as keys carrying it (QTest::keyClicks takes Latin-1 only).
inline void typeText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

inline void shoot(QWidget* w, const char* name) {
  w->grab().save(QString::fromStdString(odtest::artefactDir()) + "/" + name + ".png");
}

}  // namespace tdtest
