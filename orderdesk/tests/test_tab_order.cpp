// Every dialog OrderDesk registers goes through its fields by Tab as they
// stand on the screen, top to bottom and left to right, and no read-only
// field takes a stop. Laid out offscreen without showing (no table opens).
#include <gtest/gtest.h>

#include <QDialog>
#include <QMap>
#include <memory>

#include "OrderDeskApp.h"
#include "ShellTestSupport.h"
#include "shell/xDM.h"
#include "shell/xHandOff.h"
#include "shell/xScreenList.h"
#include "widgets/xTabOrder.h"

TEST(DialogTabOrder, EveryRegisteredDialogGoesDownItsFields) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  RegisterOrderDeskScreens();
  // Dialogs the check does not hold to, each with its reason.
  const QMap<QString, QString> exceptions = {
      {"TFormDQFamousMenu",
       "the 동/호수 drop-down is a key of the on-screen number keypad beside it, whose keys take no focus: it is "
       "picked with the mouse like them, and Tab stays on the search and the place fields; with the cursor, "
       "each ↑ or ↓ would add its item to the 동/호수 while the same keys move the list on the left"},
  };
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
  // What the registration set up is taken away again for the next tests.
  xClearScreenRegistry();
  xRegisterDMWindow({});
}
