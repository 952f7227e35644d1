/*
 * Connects three buttons of the order board to the history, receivables and repeat-order windows.
 * Each handler returns false when its owner is not the board, and otherwise takes the customer
 * number DQD01 from the board's current row. The history window is one kept instance, while the
 * other two live on the stack and block until closed.
 */
#include "history/uHistoryScreens.h"

#include "shell/xHandOff.h"
#include "catalog/uDQBDMain.h"
#include "board/uDQDay.h"
#include "history/uDQGuestAuto.h"
#include "history/uDQHistScan.h"
#include "history/uDqMisuOne.h"

namespace {

// The long-lived history screen: the main window's instance, or one the
// board makes and keeps when it runs without the main window.
TFormDQHistScan* historyScreen(QWidget* owner) {
  // The cast gives null both for a missing instance and for one of another type.
  auto* scan = qobject_cast<TFormDQHistScan*>(xScreenInstance(QStringLiteral("FormDQHistScan")));
  if (!scan) {
    scan = new TFormDQHistScan(owner);
    xSetScreenInstance(QStringLiteral("FormDQHistScan"), scan);
  }
  return scan;
}

bool boardHistory(QWidget* owner) {
  auto* form = qobject_cast<TFormDQDay*>(owner);
  if (!form) return false;
  BoardModel& b = form->board();
  const QString no = b.empty() ? QString() : b.day().fieldText(QStringLiteral("DQD01"));
  TFormDQHistScan* scan = historyScreen(owner);
  scan->show();
  scan->raise();
  scan->ShowCustomer(no);
  return true;
}

bool boardReceivables(QWidget* owner) {
  auto* form = qobject_cast<TFormDQDay*>(owner);
  if (!form) return false;
  BoardModel& b = form->board();
  // Without an open customer table no window appears, yet the result is true: false is kept for a
  // wrong owner.
  if (!b.guests().active()) return true;
  const QString no = b.empty() ? QString() : b.day().fieldText(QStringLiteral("DQD01"));
  TFormDqMisuOne misu(b.guests(), b.panel().Name, no, owner);
  misu.exec();
  // The window used the board's own customer table by reference, so its order is set back here.
  b.guests().setOrderByName(QStringLiteral("KVM05"));
  return true;
}

bool boardRepeatOrders(QWidget* owner) {
  auto* form = qobject_cast<TFormDQDay*>(owner);
  if (!form) return false;
  BoardModel& b = form->board();
  const QString no = b.empty() ? QString() : b.day().fieldText(QStringLiteral("DQD01"));
  TFormDQGuestAuto autoForm(no, b.panel().Name, owner);
  autoForm.exec();
  return true;
}

}  // namespace

void RegisterHistoryScreens() {
  if (!xScreenRegistered(QStringLiteral("TFormDQHistScan")))
    xRegisterScreen(QStringLiteral("TFormDQHistScan"), [](QWidget* owner) { return new TFormDQHistScan(owner); });
  xRegisterAction(QStringLiteral("TFormDQDay.SpeedButtonHis"), boardHistory);
  xRegisterAction(QStringLiteral("TFormDQDay.SpeedButtonMisu"), boardReceivables);
  RegisterStaffScreens();
  xRegisterAction(QStringLiteral("TFormDQDay.SpeedButtonAuto"), boardRepeatOrders);
}
