// Every window the menu shows gives the keys to the control its first key
// acts on, on the demo data: a window whose list has a pop-up menu (the
// Menu key's, as in the ledgers) starts on that list, and every other one
// on one of its controls, never on nothing (its keys would reach none).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <algorithm>

#include "OrderDeskApp.h"
#include "ShellTestSupport.h"
#include "shell/xDM.h"
#include "shell/xHandOff.h"
#include "uMainDQ.h"

TEST(MenuWindows, EveryWindowFromTheMenuGivesTheKeysToWhatItsFirstKeyActsOn) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  OrderDeskOptions options;
  options.demo = true;
  OrderDeskApp app(options);
  ASSERT_TRUE(app.start());
  TFormMainDQ* main = app.mainWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->screensCreated(); }, 30000));
  QStringList faults;
  int windows = 0;
  for (const auto& [handler, form] : TFormMainDQ::menuScreens()) {
    QAction* item = main->menuItem(handler);
    if (!item || !item->isEnabled()) continue;
    item->trigger();
    QWidget* screen = xScreenInstance(form);
    if (!screen || !QTest::qWaitFor([&] { return screen->isVisible(); }, 5000)) continue;  // a screen not built here
    ++windows;
    (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == screen->window(); }, 5000);
    QTest::qWait(10);
    const QWidget* focus = QApplication::focusWidget();
    QList<const QAbstractItemView*> lists;
    for (const QAbstractItemView* v : screen->window()->findChildren<QAbstractItemView*>())
      if (v->isVisible() && v->isEnabled() && v->window() == screen->window() &&
          (v->contextMenuPolicy() == Qt::CustomContextMenu || v->contextMenuPolicy() == Qt::ActionsContextMenu))
        lists << v;
    auto within = [focus](const QWidget* w) { return focus && (focus == w || w->isAncestorOf(focus)); };
    if (!focus || focus->window() != screen->window())
      faults << form + ": no control has the keys";
    else if (!lists.isEmpty() && std::none_of(lists.begin(), lists.end(), within))
      faults << form + ": '" + focus->metaObject()->className() + " " + focus->objectName() +
                    "' has the keys, not the list whose pop-up the Menu key opens";
    screen->close();
    (void)QTest::qWaitFor([&] { return !screen->isVisible(); }, 5000);
  }
  EXPECT_GT(windows, 15);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  xClearScreenRegistry();
  xRegisterDMWindow({});
}
