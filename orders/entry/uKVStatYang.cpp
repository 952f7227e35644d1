/*
 * Asks for the calendar kind of a date with three radio buttons and hands it back as a short text.
 * The show starts on solar; the OK button, F12 or Enter runs choose, which turns the checked
 * button's id into Result and accepts. The caller reads the answer through calendarKind after
 * acceptance.
 */
#include "entry/uKVStatYang.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"

namespace {
const QString kKvStatYangPosition = QStringLiteral("xYang");
}

TFormKVStatYang::TFormKVStatYang(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVStatYang"));
  setWindowTitle(QStringLiteral(" 양력/음력구분"));
  setFont(xFormFont(13));
  RadioSolar = new QRadioButton(QStringLiteral("양력"), this);
  RadioLunar = new QRadioButton(QStringLiteral("음력"), this);
  RadioUnknown = new QRadioButton(QStringLiteral("모름"), this);
  Choice = new QButtonGroup(this);
  // These ids are the values KindOfChoice switches on, so the two must change together: with
  // RadioLunar checked, checkedId gives 1 and the result is the lunar text.
  Choice->addButton(RadioSolar, 0);
  Choice->addButton(RadioLunar, 1);
  Choice->addButton(RadioUnknown, 2);
  RadioSolar->setChecked(true);
  ButtonOK = new QPushButton(QStringLiteral("선택[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  ButtonOK->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);

  auto* radios = new QHBoxLayout;
  radios->addWidget(RadioSolar);
  radios->addWidget(RadioLunar);
  radios->addWidget(RadioUnknown);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(radios);
  top->addLayout(buttons);
  setFixedSize(sizeHint().expandedTo(QSize(260, 90)));

  connect(ButtonOK, &QPushButton::clicked, this, [this] { choose(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

QString TFormKVStatYang::KindOfChoice(int choice) {
  switch (choice) {
    case 0:
      return QStringLiteral("양");
    case 1:
      return QStringLiteral("음");
    // Covers id 2 and also -1, which QButtonGroup reports when no button is checked.
    default:
      return QStringLiteral("  ");
  }
}

void TFormKVStatYang::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  setAutoFillBackground(true);
  xReadPosition(this, kKvStatYangPosition, 200, 200);
  RadioSolar->setChecked(true);
  RadioSolar->setFocus();
  QDialog::showEvent(e);
}

void TFormKVStatYang::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    ButtonOK->click();
    return;
  }
  QDialog::keyPressEvent(e);  // Esc rejects
}

void TFormKVStatYang::choose() {
  // Set before accept, because accept ends a modal exec and the caller may read the result right
  // after it.
  Result = KindOfChoice(Choice->checkedId());
  accept();
}

void TFormKVStatYang::done(int r) {
  xWritePosition(this, kKvStatYangPosition, y(), x());
  QDialog::done(r);
}

#include "moc_uKVStatYang.cpp"
