/*
 * Asks for a day, a month or a period and a description, and hands the answer to the caller
 * through public fields. The constructor builds the boxes and wires the buttons and keys. Confirm
 * copies the boxes into the fields and then accepts, while showEvent first sets ScopeKind back to
 * 0, so a dialog left by any other way reads as not confirmed. The window position is read on
 * showing and written in done under the same name.
 */
#include "books/xKVScope91.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "lists/xTable.h"
#include "screenkit/xPlannerUi.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

TFormKVScope91::TFormKVScope91(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVScope91"));
  setWindowTitle(QStringLiteral(" 예금관리 범위설정"));
  auto* dates = new QGroupBox(QStringLiteral("해당일자 범위지정"), this);
  buildDates(dates);

  auto* words = new QGroupBox(QStringLiteral("적요"), this);
  LabelDescription = xPlannerButton(QStringLiteral("*적   요"), words, "LabelDescription");
  LabelDescription->setFlat(true);
  EditDescription = new TxEdit(words);
  EditDescription->setObjectName(QStringLiteral("EditDescription"));
  EditDescription->setMaxLength(12);
  auto* wl = new QGridLayout(words);
  wl->addWidget(LabelDescription, 0, 0);
  wl->addWidget(EditDescription, 0, 1);
  wl->addWidget(new QLabel(QStringLiteral("적요를 공백으로 하면 전체적요를 대상으로 합니다."), words), 1, 0, 1, 2);

  ButtonOK = new QPushButton(QStringLiteral("설정[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  // With auto-default on, Enter in an edit box would press a button; here Enter moves through the
  // fields instead (eventFilter).
  ButtonOK->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* v = new QVBoxLayout(this);
  v->addWidget(dates);
  v->addWidget(words);
  v->addLayout(buttons);

  // A change of kind toggles two radio buttons, one off and one on; acting only on the latter
  // moves the focus once.
  for (QRadioButton* r : {RadioDay, RadioMonth, RadioPeriod})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) kindChanged();
    });
  connect(LabelDescription, &QPushButton::clicked, this, [this] { PickDescription(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (TxEdit* e : {EditDay, EditMonth, EditDescription}) e->installEventFilter(this);
  kindChanged();
}

void TFormKVScope91::kindChanged() { showDates()->setFocus(); }

bool TFormKVScope91::PickDescription() {
  TxTable t;
  bool chosen = false;
  // An engine error is shown and leaves chosen false, so the description box keeps its text.
  try {
    chosen = t.SelectValue(QStringLiteral("KVB022"), this);
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
  if (chosen) EditDescription->setText(t.Value);
  return chosen;
}

void TFormKVScope91::Confirm() {
  if (RadioDay->isChecked()) {
    ScopeKind = 1;
    DateFrom = EditDay->text();
  } else if (RadioMonth->isChecked()) {
    ScopeKind = 2;
    DateFrom = EditMonth->text();
  } else {
    ScopeKind = 3;
    // Only a period sets DateTo; for a day or a month it keeps its former value, so read it only
    // when ScopeKind is 3.
    DateFrom = EditFirst->text();
    DateTo = EditLast->text();
  }
  Description = EditDescription->text();
  accept();
}

void TFormKVScope91::showEvent(QShowEvent* e) {
  ScopeKind = 0;
  QDialog::showEvent(e);
  xReadPosition(this, QStringLiteral("KVScope91"), 330, 360);
  kindChanged();
}

void TFormKVScope91::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    Confirm();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool TFormKVScope91::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (o == EditDay || o == EditMonth) {
        EditDescription->setFocus();
        return true;
      }
      // Enter on a blank description opens the pick list, and the focus goes to the OK button
      // whether or not something was picked, since blank is a valid answer.
      if (o == EditDescription && xIsBlank(EditDescription->text())) {
        PickDescription();
        activateWindow();
        ButtonOK->setFocus();
        return true;
      }
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFormKVScope91::done(int r) {
  // Accept and reject both end here, so the position is kept either way.
  xWritePosition(this, QStringLiteral("KVScope91"), y(), x());
  QDialog::done(r);
}

#include "moc_xKVScope91.cpp"
