// Every help button and help menu item of the screens OrderDesk registers
// and of the dialogs they open ("도움말[F1]", "도 움 말", "&7. 도움말 - ...")
// is off while no support site is set, with the tip that says where to set
// one; with a site it opens a page of that site. Made offscreen without
// showing (no table opens).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QPair>
#include <QUrl>
#include <functional>
#include <memory>

#include "OrderDeskApp.h"
#include "ShellTestSupport.h"
#include "contact/uKVMailHelp.h"
#include "excel/uDBF2Excel.h"
#include "shell/uKVServer.h"
#include "tables/uLibKV.h"
#include "taxdocs/oldstyle/uSGList.h"
#include "taxdocs/tax/uKVTaxChange.h"
#include "waybills/uKVSongScopeAll.h"
#include "waybills/uKVSongScopeOne.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "shell/xDM.h"
#include "shell/xHandOff.h"
#include "shell/xScreenList.h"

namespace {

// The text is taken by value, so the blanks are stripped from a copy. That way "도 움 말" matches as
// well as "도움말[F1]", and a menu item with a number in front or words behind still counts.
bool helpText(QString text) {
  text.remove(QLatin1Char(' '));
  return text.contains(QStringLiteral("도움말"));
}

// The help buttons and items of one screen, by their texts.
struct HelpItems {
  QList<QAbstractButton*> buttons;
  QList<QAction*> actions;
};

HelpItems helpItemsOf(QWidget* screen) {
  HelpItems items;
  // findChildren goes down through every level, so buttons inside panels and tab pages are found
  // too.
  for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
    if (helpText(b->text())) items.buttons << b;
  for (QAction* a : screen->findChildren<QAction*>())
    if (helpText(a->text())) items.actions << a;
  return items;
}

using ScreenMaker = std::function<QWidget*(QWidget*)>;

// Dialogs with help that screens open themselves, not through the registry.
QList<QPair<QString, ScreenMaker>> dialogsOfScreens(xDataSet& head, xDataSet& lines) {
  // The last two makers keep references to the caller's tables, so those must outlive the returned
  // list. The tables are passed on unopened.
  return {
      {"TFormKVServer", [](QWidget* o) { return new TFormKVServer(o); }},
      {"TFormDBF2Excel", [](QWidget* o) { return new TFormDBF2Excel(o); }},
      {"TFormKVMailHelp", [](QWidget* o) { return new TFormKVMailHelp(o); }},
      {"TFormKVSongScopeAll", [](QWidget* o) { return new TFormKVSongScopeAll(o); }},
      {"TFormKVSongScopeOne", [](QWidget* o) { return new TFormKVSongScopeOne(o); }},
      {"TFormSGListChange", [&lines](QWidget* o) { return new TFormSGListChange(lines, o); }},
      {"TFormKVTaxChange", [&head, &lines](QWidget* o) { return new TFormKVTaxChange(head, lines, o); }},
  };
}

}  // namespace

// Runs the same list of makers twice, first with the site setting empty and then with a site.
// Mismatches are collected as texts instead of asserted one by one, so a single run names every
// wrong button.
TEST(ScreenHelp, EveryHelpButtonIsOffWithTheTipWithoutASiteAndOpensItsPageWithOne) {
  RecordingMessages boxes;
  xClearScreenRegistry();
  RegisterOrderDeskScreens();
  xEnsureLogFolder();
  QStringList opened;
  // Stands in for the browser: it notes the address and reports success, so pressing a help button
  // opens nothing on the machine.
  xSetUrlOpener([&](const QUrl& u) {
    opened << u.toString();
    return true;
  });
  const QString tip = xSupportSettingTip(QStringLiteral("SiteAddress"));
  QWidget owner;
  xDataSet head, lines;
  QList<QPair<QString, ScreenMaker>> screens;
  // The class name is captured by value because the maker runs long after this loop's reference is
  // gone.
  for (const QString& cls : xRegisteredScreens())
    screens.append({cls, [cls](QWidget* o) { return xCreateScreen(cls, o); }});
  screens << dialogsOfScreens(head, lines);
  QStringList faults;
  QStringList screensWithHelp;
  for (const bool withSite : {false, true}) {
    // Written before the screens of this round are made, so that they are built under the setting
    // being tested. An empty value counts as no site.
    xIniWrite(xLogFile(QStringLiteral("KVUSER.INI")), QStringLiteral("SUPPORT"), QStringLiteral("SiteAddress"),
              withSite ? QStringLiteral("help.example.com") : QString());
    for (const auto& [cls, make] : screens) {
      // The pointer frees each screen at the end of its turn, before the owner goes, so screens do
      // not pile up under it.
      std::unique_ptr<QWidget> w(make(&owner));
      if (!w) continue;
      const HelpItems items = helpItemsOf(w.get());
      if (items.buttons.isEmpty() && items.actions.isEmpty()) continue;
      // Noted in the first round only, so a screen is counted once although it is made twice.
      if (!withSite) screensWithHelp << cls;
      auto check = [&](const QString& text, bool enabled, const QString& toolTip, const std::function<void()>& press) {
        const QString where = cls + " \"" + text + "\"";
        if (!withSite) {
          if (enabled) faults << where + ": on without a site";
          if (toolTip != tip) faults << where + ": tip \"" + toolTip + "\"";
          return;
        }
        // Qt ignores a click on a disabled button, so pressing on would only add a misleading
        // second fault about the page.
        if (!enabled) {
          faults << where + ": off with a site";
          return;
        }
        opened.clear();
        press();
        if (opened.size() != 1 || !opened.value(0).startsWith(QStringLiteral("http://help.example.com/")))
          faults << where + ": opened " + opened.join(QStringLiteral(", "));
      };
      for (QAbstractButton* b : items.buttons) check(b->text(), b->isEnabled(), b->toolTip(), [b] { b->click(); });
      for (QAction* a : items.actions) check(a->text(), a->isEnabled(), a->toolTip(), [a] { a->trigger(); });
    }
  }
  // The opener refers to the local list, so it must be taken out before the test returns.
  xSetUrlOpener({});
  xIniWrite(xLogFile(QStringLiteral("KVUSER.INI")), QStringLiteral("SUPPORT"), QStringLiteral("SiteAddress"),
            QString());
  // Without a lower bound the test would pass with no help button found at all, for example if
  // helpText stopped matching.
  EXPECT_GE(screensWithHelp.size(), 14) << screensWithHelp.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
  xClearScreenRegistry();
  xRegisterDMWindow({});
}
