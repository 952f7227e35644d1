// Every dialog OrderDesk registers goes through its fields by Tab as they
// stand on the screen, top to bottom and left to right, and no read-only
// field takes a stop. Laid out offscreen without showing (no table opens).
#include <gtest/gtest.h>

#include <QDialog>
#include <QMap>
#include <memory>

#include "OrderDeskApp.h"
#include "ShellTestSupport.h"
#include "shell/xHandOff.h"
#include "widgets/xTabOrder.h"

TEST(DialogTabOrder, EveryRegisteredDialogGoesDownItsFields) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  RegisterOrderDeskScreens();
  // Dialogs whose order is right although the check cannot see it, each
  // with its reason.
  const QMap<QString, QString> exceptions = {};
  QWidget owner;
  QStringList faults;
  int dialogs = 0;
  for (const QString& cls : xRegisteredScreens()) {
    std::unique_ptr<QWidget> w(xCreateScreen(cls, &owner));
    auto* d = qobject_cast<QDialog*>(w.get());
    if (!d) continue;
    ++dialogs;
    xLayOutUnshown(d);
    const QStringList found = xTabOrderFaults(d);
    if (exceptions.contains(cls)) {
      EXPECT_FALSE(found.isEmpty()) << cls.toStdString() << " needs its exception no longer";
      continue;
    }
    for (const QString& f : found) faults << cls + ": " + f;
  }
  EXPECT_GT(dialogs, 20);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  xClearScreenRegistry();
}
