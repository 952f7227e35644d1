// The queue actions while another PC (customers_peer, a second process on
// the same data root) saves customers: the console sends what the queue
// holds at the send, and a row another PC changed after the fill is not
// deleted.
#include <QProcess>

#include "appserver/tests/SyncConsoleFixture.h"
#include "testsupport/TestPaths.h"

using synccon::ConsoleTest;

#ifdef CUSTOMERS_PEER

namespace {

// "sync <number> <mode>" on the other PC: queues (mode "B") or queues and
// sends (mode "R") the customer as a customer save does.
void peerSync(int number, const char* mode) {
  QProcess p;
  p.start(QString(CUSTOMERS_PEER), {QStringLiteral("sync"), QString::number(number), QString::fromLatin1(mode)});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

void renameCustomer(const QString& key, const QString& name) {
  xDataSet ds;
  OpenDQMTable(xServerPath(), ds, false);
  ds.setOrderByName(QStringLiteral("KVM00"));
  ASSERT_TRUE(ds.seek(key));
  xLockedWrite(ds.table(), [&] { ds.setFieldText(QStringLiteral("KVM01"), name); });
}

}  // namespace

TEST_F(ConsoleTest, TheSendTakesTheQueueRowAsAnotherPcLastSavedIt) {
  synccon::addCustomer("K1", 1, QStringLiteral("옛이름"));
  synccon::addCustomer("K2", 2, QStringLiteral("둘째"));
  peerSync(1, "B");
  const std::vector<SyncRow> rows = fill(SyncPage::Waiting);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells[5], QStringLiteral("옛이름 "));
  // Meanwhile the other PC renames the first customer and queues a second one.
  renameCustomer("K1", QStringLiteral("새이름"));
  peerSync(1, "B");
  peerSync(2, "B");
  console->Send(rows, false);
  EXPECT_EQ(formValues("/customerUpdate", "seqNo"), std::vector<std::string>{"K1"});
  EXPECT_EQ(formValues("/customerUpdate", "customerName"),
            std::vector<std::string>{xFormEncodeCP949(QStringLiteral("새이름")).toStdString()});
  EXPECT_EQ(synccon::queueState("K1"), QStringLiteral("Y"));
  EXPECT_EQ(synccon::queueState("K2"), QStringLiteral("N"));  // not in the grid: waits for the next send
  EXPECT_EQ(fill(SyncPage::Waiting).size(), 1u);
}

TEST_F(ConsoleTest, ARowAnotherPcChangedAfterTheFillIsNotDeleted) {
  synccon::addCustomer("K1", 1, QStringLiteral("일"));
  synccon::addCustomer("K2", 2, QStringLiteral("이"));
  peerSync(1, "R");  // sent at once: on the sent page
  peerSync(2, "B");  // waiting
  ASSERT_EQ(synccon::queueState("K1"), QStringLiteral("Y"));
  std::vector<SyncRow> sent = fill(SyncPage::Sent), waiting = fill(SyncPage::Waiting);
  for (SyncRow& r : sent) r.checked = true;
  // The other PC saves the sent customer again (waiting once more) and
  // sends the waiting one.
  peerSync(1, "B");
  peerSync(2, "R");
  server->clearRequests();
  const QString fromSent = console->Delete(sent, SyncPage::Sent, true).message;
  EXPECT_EQ(formValues("/customerDelete", "seqNo"), std::vector<std::string>{});
  EXPECT_EQ(synccon::queueState("K1"), QStringLiteral("N"));
  const QString fromWaiting = console->Delete(waiting, SyncPage::Waiting, true).message;
  EXPECT_EQ(synccon::queueState("K2"), QStringLiteral("Y"));
  const QString line =
      QStringLiteral("0건을 삭제하였습니다\r1건이 실패하였습니다\r1건은 다른 곳에서 먼저 변경되어 그대로 두었습니다");
  EXPECT_EQ(fromSent, line);
  EXPECT_EQ(fromWaiting, line);
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join("|").toStdString();
}

#endif
