/*
 * Connects a button or menu action to its opener and sets its enabled state once, at the call; a
 * later change of the address does not reach it.
 */
#include "widgets/xHelpButton.h"

#include <QAbstractButton>
#include <QAction>

#include "settings/xSettings.h"

namespace {

// Off with the tip while no help site is set.
template <typename T>
void applyHelpState(T* item) {
  const bool on = !xSupportSiteAddress().trimmed().isEmpty();
  item->setEnabled(on);
  if (!on) item->setToolTip(xSupportSettingTip(QStringLiteral("SiteAddress")));
}

}  // namespace

void xHelpButton(QAbstractButton* button, std::function<void()> open) {
  // The button is also the context object, so the connection ends with it.
  QObject::connect(button, &QAbstractButton::clicked, button, [open] { open(); });
  applyHelpState(button);
}

void xHelpAction(QAction* action, std::function<void()> open) {
  QObject::connect(action, &QAction::triggered, action, [open] { open(); });
  applyHelpState(action);
}
