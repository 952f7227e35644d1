// Every grid and list of the screens OrderDesk registers draws its rows at
// least a line of its font apart, with a pixel above and below: at the font
// the screen gives it and after the clerk picks a font twice as large.
// Made offscreen without showing (no table opens).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <memory>

#include "OrderDeskApp.h"
#include "ShellTestSupport.h"
#include "widgets/xRowsApart.h"
#include "testsupport/ViewFonts.h"
#include "shell/xDM.h"
#include "shell/xHandOff.h"
#include "shell/xScreenList.h"

TEST(ScreenRows, EveryGridAndListOfEveryScreenKeepsItsRowsApart) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  RegisterOrderDeskScreens();
  QWidget owner;
  QStringList faults;
  int views = 0;
  for (const QString& cls : xRegisteredScreens()) {
    std::unique_ptr<QWidget> w(xCreateScreen(cls, &owner));
    if (!w) continue;
    const QList<QAbstractItemView*> found = w->findChildren<QAbstractItemView*>();
    views += found.size();
    for (const QString& f : xRowsApartFaults(w.get())) faults << cls + ": " + f;
    odtest::doubleViewFonts(w.get());
    for (const QString& f : xRowsApartFaults(w.get())) faults << cls + " at twice the font: " + f;
  }
  EXPECT_GT(views, 40);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  // What the registration set up is taken away again for the next tests.
  xClearScreenRegistry();
  xRegisterDMWindow({});
}
