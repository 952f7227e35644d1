#pragma once
// Another PC's screen on one row of a table of the data root, played by
// orders_peer's "row" verb: {"delete"} deletes the row, {field, text}
// writes a text into one of its fields, under the row's lock. The test
// fails when the peer does not end with 0 (the row not live, say).
//
//   odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "KVREL.DBF", 2, {"delete"});
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>

namespace odtest {

inline void rowElsewhere(const QString& ordersPeer, const QString& root, const QString& table, uint32_t recNo,
                         const QStringList& what) {
  QProcess peer;
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer.start(ordersPeer, QStringList{root, "2025.01.01", "row", table, QString::number(recNo)} + what);
  ASSERT_TRUE(peer.waitForFinished(60000));
  ASSERT_EQ(peer.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(peer.exitCode(), 0) << table.toStdString() << " " << recNo << " " << what.join(' ').toStdString();
}

// Another PC's window saves the row of an owner this PC's window found
// without one: `peer` run with `args`, which must end with 0. Then F12 on
// `keys` with `answers` queued on `messages` (ftest::RecordingMessages): the
// first text shown starts with `shown`, the window is closed (written over)
// or still open as `closed` says, and while it stays open the table at
// `tablePath` is byte for byte as the other PC left it.
//
//   odtest::f12AfterRowMadeElsewhere(f, f.Edits[0], messages, CORPORATE_SIDE_PEER,
//                                    {"details", owner, "셀러론"}, xServerPath() + "/KVCOM.DBF",
//                                    {false, false}, "다른 컴퓨터에서 만든 기타내역", false);
template <class Messages>
void f12AfterRowMadeElsewhere(QWidget& window, QWidget* keys, Messages& messages, const QString& peer,
                              const QStringList& args, const QString& tablePath, std::deque<bool> answers,
                              const QString& shown, bool closed) {
  QProcess made;
  made.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  made.start(peer, args);
  ASSERT_TRUE(made.waitForFinished(60000));
  ASSERT_EQ(made.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(made.exitCode(), 0) << args.join(' ').toStdString();
  auto bytes = [&tablePath] {
    QFile f(tablePath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray before = bytes();
  messages.restart(std::move(answers));
  QTest::keyClick(keys, Qt::Key_F12);
  EXPECT_TRUE(messages.firstShown(shown));
  EXPECT_EQ(window.isVisible(), !closed);
  if (!closed) {
    EXPECT_EQ(bytes(), before);
  }
}

}  // namespace odtest
