#pragma once
// The main window: a thin strip at the top of the screen that carries the
// main menu and the toolbar; every piece of work happens in the screens its
// menu opens. Closing it ends the program.
#include <QMainWindow>

class QToolBar;

class TFormMainDQ : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormMainDQ(QWidget* parent = nullptr);

  // The data root as the start-up configuration read it.
  QString ServerPath;

  QToolBar* ToolBarMain = nullptr;
};

extern TFormMainDQ* FormMainDQ;
