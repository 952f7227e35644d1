#pragma once
// Another PC's screen on one row of a table of the data root, played by
// orders_peer's "row" verb: {"delete"} deletes the row, {field, text}
// writes a text into one of its fields, under the row's lock. The test
// fails when the peer does not end with 0 (the row not live, say).
//
//   odtest::rowElsewhere(ORDERS_PEER, xServerPath(), "KVREL.DBF", 2, {"delete"});
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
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

}  // namespace odtest
