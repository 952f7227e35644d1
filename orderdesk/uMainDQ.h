#pragma once
// The main window: a thin strip at the top of the screen that carries the
// main menu and the toolbar; every piece of work happens in the screens its
// menu opens. Closing it ends the program.
//
// The long-lived screens of the other subsystems are created from the
// screen registry (xHandOff.h) in their fixed order; a menu item whose
// screen is not registered is disabled.
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include "shell/xHandOff.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

// What the start-up configuration read from KVUSER.INI [SERVER].
struct TStartupSettings {
  QString DispFullMode;
  QString AppMode;
  QString AppName;
  QString DateShowMode;
  QString ServerName;
};

class TFormMainDQ : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormMainDQ(QWidget* parent = nullptr);
  ~TFormMainDQ() override;

  // The data root as the start-up configuration read it.
  QString ServerPath;
  // The title word in use ("주문배달" or the shop's own).
  QString TitleWord;

  QMenuBar* MainMenu1 = nullptr;
  QToolBar* ToolBarMain = nullptr;
  QMenu* CorpMenu = nullptr;
  QToolButton* SpeedButtonCorp = nullptr;

  // The class names of the long-lived screens, in the order of creation
  // (after the main window itself).
  static const QStringList& screenClasses();
  // The menu's items that show a long-lived screen: the handler and the
  // screen's form name ("MenuCorpRepClick", "FormCorpRep"), in menu order.
  static QList<QPair<QString, QString>> menuScreens();
  // Creates every registered long-lived screen in that order (once); the
  // ones made already are not made again.
  void CreateScreens();
  // What the start does once the main window is up: each screen is made
  // when it is first asked for (the menu, a hand-off, another screen:
  // xScreenInstance), so a screen nobody opens costs nothing; only the one
  // that acts when it is made (the IP notifier) is made at the next pass of
  // the event loop, or at once when the menu or a hand-off routine is used
  // before.
  void CreateScreensLater();
  // True once every long-lived screen has been made or is waiting for its
  // first use.
  bool screensCreated() const { return m_screensCreated; }

  // Colour, LOG folder, KVUSER.INI [SERVER], caption, window state and the
  // corporate word of CORPMAIN.INI. Runs at the first show and again after
  // the settings dialog, the system check, the backup and the restore.
  void ApplyStartupSettings();
  const TStartupSettings& startupSettings() const { return m_settings; }

  // The menu item of a handler ("MenuCoinMainClick" -> item "MenuCoinMain").
  QAction* menuItem(const QString& handler) const;
  QToolButton* toolButton(const QString& name) const;

  // ---- hand-off routines ----
  bool OpenOrderWindow(QObject* sender, const QString& tel, const QString& customerNo, const QString& kind,
                       const QString& line, const QString& callerKey);
  bool ShowGuestRecord(QObject* sender, const QString& tel, const QString& customerNo, const QString& kind,
                       const QString& line, const QString& callerKey);
  bool SeekPartner(TPartnerTexts& out);
  bool RestoreDeletedRecord(const QString& number, const QString& tableCode);
  xMainHandOffs handOffs();

 protected:
  void showEvent(QShowEvent* e) override;
  // Closing the main window (menu, toolbar, close box, Alt+F4) ends the
  // program, whatever screens are still open.
  void closeEvent(QCloseEvent* e) override;

 public:
  struct MenuRow;  // one item of the main menu (uMainDQ.cpp)

 private:
  void buildMenu();
  void buildToolBar();
  void runMenu(const MenuRow& row);
  void showScreen(const QString& formName);
  void runModal(const QString& className, bool withOwner = true);
  void runSystemCheck();
  void runRestore();
  void runZipMain();
  void runAbout();
  void runServerDialog();
  void updateEnabled();
  void applyCorpWord();
  // Makes a long-lived screen of that class and keeps it as its form's
  // instance; nullptr when the class makes none.
  QWidget* makeScreen(const QString& cls);
  // The screens of CreateScreensLater that are not waiting for their first use.
  void makeScreensLeft();
  // The corporate word in the caption of the corporate screen or its ledger.
  void applyCorpTitle(const QString& form, QWidget* screen);

  TStartupSettings m_settings;
  bool m_shownOnce = false;
  bool m_screensCreated = false;
  bool m_screensPending = false;           // CreateScreensLater is under way
  QSet<QString> m_taken;                   // classes made, or deferred to their first use
  QHash<QString, QAction*> m_items;        // by item name
  QHash<QString, QToolButton*> m_buttons;  // by button name
  QList<QPointer<QWidget>> m_screens;      // long-lived screens, in creation order
};

extern TFormMainDQ* FormMainDQ;
