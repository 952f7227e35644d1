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
    p_.start(ORDERS_PEER, QStringList{xServerPath(), date, "hold"} + args);
    EXPECT_TRUE(p_.waitForReadyRead(10000));
    EXPECT_EQ(p_.readLine().trimmed(), "held");
  }
  ~Holder() { release(); }
  void release() {
    if (p_.state() == QProcess::NotRunning) return;
    p_.write("go\n");
    p_.closeWriteChannel();
    p_.waitForFinished(10000);
  }

 private:
  QProcess p_;
};

// Tables opened while it lives give up waiting for a lock after 300 ms.
class ShortLocks {
 public:
  ShortLocks() { xbase::Table::setDefaultLockTimeoutMs(300); }
  ~ShortLocks() { xbase::Table::setDefaultLockTimeoutMs(60000); }
};

}  // namespace ptest
