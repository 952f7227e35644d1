#include "uMainDQ.h"

#include <QMenuBar>
#include <QToolBar>

TFormMainDQ* FormMainDQ = nullptr;

TFormMainDQ::TFormMainDQ(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormMainDQ");
  setWindowTitle(QStringLiteral(" 주문배달관리"));
  setToolTip(QStringLiteral("원하시는 작업을 선택하세요."));
  ToolBarMain = addToolBar(QStringLiteral("ToolBarMain"));
  ToolBarMain->setObjectName("ToolBarMain");
  ToolBarMain->setMovable(false);
  ToolBarMain->setFixedHeight(36);
  menuBar();  // the menu is filled by the shell
  setFixedSize(1010, 36 + menuBar()->sizeHint().height());
  move(0, 0);
}
