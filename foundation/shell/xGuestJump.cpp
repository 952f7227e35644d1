/*
 * Reaches the customer screen and the duplicate list through the screen registry and a cast to a
 * small interface, so neither class is needed here.
 */
#include "shell/xGuestJump.h"

#include <QDialog>
#include <QWidget>
#include <memory>

#include "shell/xHandOff.h"
#include "widgets/xMessage.h"

QString xGuestJumpRefusedText() {
  return QStringLiteral(
      "고객자료관리 창에서 하던 작업을 마무리 하시고 창을 닫으셔야 합니다.\r\r"
      "고객자료관리 창이 닫힌 상태에서만 이 기능을 지원합니다.");
}

bool xJumpToGuest(QObject* caller, const QString& customerNo) {
  QWidget* screen = xScreenInstance(QStringLiteral("FormDQGuest"));
  auto* guest = dynamic_cast<IxGotoGuest*>(screen);
  if (!guest) return false;
  if (screen->isVisible() && !guest->OpenedByJump()) {
    xMessage(xGuestJumpRefusedText());
    return false;
  }
  screen->show();
  screen->raise();
  screen->activateWindow();
  guest->GotoGuest(caller, customerNo);
  return true;
}

bool xShowGuestDupe(QWidget* owner, const QString& text, int& recNo) {
  // The unique_ptr frees the dialog on every return, so the chosen number is read while it still
  // lives.
  std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormDQGuestDupe"), owner));
  auto* dialog = qobject_cast<QDialog*>(w.get());
  auto* dupe = dynamic_cast<IxGuestDupe*>(w.get());
  if (!dialog || !dupe) return false;
  dupe->setSearchText(text);
  if (dialog->exec() != QDialog::Accepted) return false;
  // recNo is overwritten even when the number is 0 or less and the result is false.
  recNo = dupe->chosenRecNo();
  return recNo > 0;
}
