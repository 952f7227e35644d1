#pragma once
// Another PC in the tests: orders_peer holding a lock until released, and
// short lock time-outs for tests that let a lock time out on purpose.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "platform/xbase/Table.h"
#include "settings/xSettings.h"
#include "testsupport/TestPaths.h"

namespace ptest {

// A peer holding a lock ("hold" verbs of orders_peer) until released.
class Holder {
 public:
  explicit Holder(const QStringList& args, const QString& date = "2025.03.08") {
    m_p.start(ORDERS_PEER, QStringList{xServerPath(), date, "hold"} + args);
    EXPECT_TRUE(m_p.waitForReadyRead(10000));
    EXPECT_EQ(m_p.readLine().trimmed(), "held");
  }
  ~Holder() { release(); }
  void release() {
    if (m_p.state() == QProcess::NotRunning) return;
    m_p.write("go\n");
    m_p.closeWriteChannel();
    m_p.waitForFinished(10000);
  }

 private:
  QProcess m_p;
};

// Tables opened while it lives give up waiting for a lock after 300 ms.
class ShortLocks {
 public:
  ShortLocks() { xbase::Table::setDefaultLockTimeoutMs(300); }
  ~ShortLocks() { xbase::Table::setDefaultLockTimeoutMs(60000); }
};

}  // namespace ptest
