/*
 * Opens dialogs by class name, passes their inputs through an interface and runs them modally. The
 * local Made object owns the dialog, so results are read from its interface after an accepted run
 * and before the helper returns. The shared picture window instead comes from the instance lookup,
 * is shown modeless and is not freed here.
 */
#include "shell/xSideDialogs.h"

#include <QDialog>
#include <QPointer>
#include <memory>

#include "shell/xHandOff.h"

namespace {

// The registered dialog of a class with its interface; both empty when the
// class is not registered or is not such a dialog.
template <typename Interface>
struct Made {
  std::unique_ptr<QDialog> dialog;
  Interface* face = nullptr;
};

template <typename Interface>
Made<Interface> make(const char* className, QWidget* owner) {
  Made<Interface> m;
  QWidget* w = xCreateScreen(QString::fromLatin1(className), owner);
  auto* d = qobject_cast<QDialog*>(w);
  if (!d) {
    // Covers a null w, where delete does nothing, and a widget that is not a QDialog.
    delete w;
    return m;
  }
  m.dialog.reset(d);
  // The interfaces do not derive from QDialog, so this casts across the object's runtime type;
  // face points into the dialog and dies with it.
  m.face = dynamic_cast<Interface*>(d);
  if (!m.face) m.dialog.reset();
  return m;
}

// Runs the dialog modally; false when it was refused or freed meanwhile.
template <typename Interface>
bool runModal(Made<Interface>& m) {
  // exec runs an event loop in which the dialog can be deleted, for example with its owner. The
  // QPointer is then null, and release() stops the unique_ptr from deleting it again.
  QPointer<QDialog> alive(m.dialog.get());
  const bool ok = m.dialog->exec() == QDialog::Accepted;
  if (!alive) {
    (void)m.dialog.release();
    return false;
  }
  return ok;
}

}  // namespace

bool xEditMemoFile(QWidget* owner, const QString& path, int callerWidth, int callerFontSize, bool topInsert) {
  auto m = make<IxKVMemo>("TFormKVMemo", owner);
  if (!m.face) return false;
  m.face->setMemoInputs(path, callerWidth, callerFontSize, topInsert);
  return runModal(m);
}

bool xShowPictureModal(QWidget* owner, const QString& key, const QString& name, const QString& address1,
                       const QString& address2) {
  auto m = make<IxKVImage>("TFormKVImage", owner);
  if (!m.face) return false;
  m.face->setPictureInputs(key, name, address1, address2);
  return runModal(m);
}

bool xShowSharedPicture(const QString& key, const QString& name, const QString& address1, const QString& address2) {
  QWidget* w = xScreenInstance(QStringLiteral("FormKVImage"));
  auto* face = dynamic_cast<IxKVImage*>(w);
  if (!face) return false;
  const bool wasVisible = w->isVisible();
  face->setPictureInputs(key, name, address1, address2);
  w->show();  // a hidden window loads the picture as it shows
  if (wasVisible) face->LoadImage();
  w->raise();
  return true;
}

bool xPickCalendarKind(QWidget* owner, QString& kind) {
  auto m = make<IxKVStatYang>("TFormKVStatYang", owner);
  if (!m.face || !runModal(m)) return false;
  kind = m.face->calendarKind();
  return true;
}

bool xPickDeliveryPlace(QWidget* owner, const QString& searchText, TDeliveryPlace& out) {
  auto m = make<IxDQFamousMenu>("TFormDQFamousMenu", owner);
  if (!m.face) return false;
  m.face->setSearchText(searchText);
  if (!runModal(m)) return false;
  out = m.face->chosenPlace();
  return true;
}
