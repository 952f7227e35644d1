/*
 * Builds a small dialog around one text field and turns F12 or Enter into a click on the confirm
 * button, whether the field or the dialog gets the key. Confirm and cancel both end in done(),
 * which stores the window position that the next showEvent() reads back. The text stays in the
 * field, and answer() reads it from there.
 */
#include "tax/uKVStatGet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

namespace {
const QString kKvStatGetKey = QStringLiteral("KVStatGet");
}

TFormKVStatGet::TFormKVStatGet(const QString& caption, const QString& prompt, const QString& text, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVStatGet"));
  setWindowTitle(QStringLiteral(" ") + caption);
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  LabelPrompt = new QLabel(prompt, this);
  top->addWidget(LabelPrompt);
  EditText = new TxEdit(this);
  EditText->setObjectName(QStringLiteral("EditText"));
  EditText->setKeyEnter(false);
  EditText->setText(text);
  EditText->installEventFilter(this);
  top->addWidget(EditText);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  xMakeConfirmButtons(this, BitBtnOk, BitBtnCancel);
  BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
  BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(420, sizeHint().height());
}

// Gives the field's text after a cancel too, so the caller has to look at the dialog's result
// first.
QString TFormKVStatGet::answer() const { return xTrim(EditText->text()); }

void TFormKVStatGet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window; without this return the window would jump back to its stored place.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, kKvStatGetKey, 200, 200);
  EditText->setFocus();
}

void TFormKVStatGet::done(int r) {
  if (!m_closed) {
    m_closed = true;
    xWritePosition(this, kKvStatGetKey, y(), x());
  }
  QDialog::done(r);
}

void TFormKVStatGet::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    BitBtnOk->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool TFormKVStatGet::eventFilter(QObject* watched, QEvent* e) {
  if (watched == EditText && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_F12) {
      BitBtnOk->click();
      // Returning true ends the key here, so it does not travel on to keyPressEvent() and click
      // the button a second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

#include "moc_uKVStatGet.cpp"
