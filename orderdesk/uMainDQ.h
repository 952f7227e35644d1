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
  // Creates every registered long-lived screen in that order (once); the
  // ones CreateScreensLater has made already are not made again.
  void CreateScreens();
  // The same after the main window is up: one screen per pass of the event
  // loop, so that the window is drawn and answers at once. The menu and the
  // hand-off routines make the rest at once when they are used first.
  void CreateScreensLater();
  // True once every long-lived screen has been made.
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
  // Makes the next long-lived screen; false when none is left.
  bool createNextScreen();
  // One step of CreateScreensLater.
  void createScreensStep();

  TStartupSettings m_settings;
  bool m_shownOnce = false;
  bool m_screensCreated = false;
  bool m_screensPending = false;           // CreateScreensLater is under way
  int m_nextScreen = 0;                    // in screenClasses()
  QHash<QString, QAction*> m_items;        // by item name
  QHash<QString, QToolButton*> m_buttons;  // by button name
  QList<QPointer<QWidget>> m_screens;      // long-lived screens, in creation order
};

extern TFormMainDQ* FormMainDQ;
