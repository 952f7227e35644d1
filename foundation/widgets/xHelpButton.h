#pragma once
// A help button (or menu item) that opens a page of the support site: it
// runs `open` when pressed; while no site address is set (KVUSER.INI
// [SUPPORT] SiteAddress) it is off and its tip says where to set it.
#include <functional>

class QAbstractButton;
class QAction;

void xHelpButton(QAbstractButton* button, std::function<void()> open);
void xHelpAction(QAction* action, std::function<void()> open);
