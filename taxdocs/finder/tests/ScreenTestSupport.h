#pragma once
// What the screen tests of the tax documents share: typing any text as
// keys, screenshots into the build tree's artefact folder, another PC
// (taxdocs_peer) run to its end, and the yes/no answers with that other PC
// at the worst moment.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "foundation/tests/FoundationTestSupport.h"
#include "testsupport/TestHome.h"
#include "testsupport/TestPaths.h"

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

// Another PC: taxdocs_peer with these arguments, run to its end.
inline void runPeer(const QStringList& args) {
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer.start(TAXDOCS_PEER, args);
  ASSERT_TRUE(peer.waitForFinished(60000));
  ASSERT_EQ(peer.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(peer.exitCode(), 0) << args.join(' ').toStdString();
}

// Answers every question yes, after running `between` (another PC at the
// worst moment: after the question, before the write).
class AnswersAfterPeer : public ftest::RecordingMessages {
 public:
  std::function<void()> between;
  bool messageYN(const QString& text) override {
    if (between) between();
    return RecordingMessages::messageYN(text);
  }
};

}  // namespace tdtest
