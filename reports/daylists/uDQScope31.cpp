/*
 * Builds the scope dialog in code and wraps it in a plain object for callers. TxDQScope31::Execute
 * creates the form, runs it modally and copies the widgets' values out after it was accepted. The
 * check boxes travel through the settings: firstShow loads them and lastClose stores them. The
 * name is not stored, so a new form starts with it empty; it can be typed, or filled by the
 * picker, which opens from "?" or from Enter in a blank edit.
 */
#include "daylists/uDQScope31.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "orders/delivery/uDQDayBDItem.h"
#include "widgets/xEdit.h"

namespace {

// Serves both as the key handed to TxOrderDialog and as the settings section of the check boxes,
// so renaming it makes the stored choices read as missing.
const QString kSection = QStringLiteral("DQScope31");

}  // namespace

TFormDQScope31::TFormDQScope31(QWidget* parent) : TxOrderDialog(kSection, 330, 360, parent) {
  setObjectName(QStringLiteral("FormDQScope31"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  GroupBoxMan = new QGroupBox(QStringLiteral("배달자"), this);
  GroupBoxMan->setObjectName(QStringLiteral("GroupBoxMan"));
  Label1 = new QLabel(QStringLiteral("배달자명을 지정하지 않으면"), GroupBoxMan);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStringLiteral("전체배달자현황을 인쇄합니다."), GroupBoxMan);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label3 = new QLabel(QStringLiteral("배달자명"), GroupBoxMan);
  Label3->setObjectName(QStringLiteral("Label3"));
  xEditMan = new TxEdit(GroupBoxMan);
  xEditMan->setObjectName(QStringLiteral("xEditMan"));
  xEditMan->setMaxLength(10);
  // Needed for eventFilter to see the edit's key presses before the edit itself handles them.
  xEditMan->installEventFilter(this);
  ButtonMan = new QPushButton(QStringLiteral("?"), GroupBoxMan);
  ButtonMan->setObjectName(QStringLiteral("ButtonMan"));
  ButtonMan->setFixedWidth(32);
  SpeedButtonCls = new QToolButton(GroupBoxMan);
  SpeedButtonCls->setObjectName(QStringLiteral("SpeedButtonCls"));
  SpeedButtonCls->setText(QStringLiteral("지정안함(&Z)"));
  auto* man = new QGridLayout(GroupBoxMan);
  man->addWidget(Label1, 0, 0, 1, 4);
  man->addWidget(Label2, 1, 0, 1, 4);
  man->addWidget(Label3, 2, 0);
  man->addWidget(xEditMan, 2, 1);
  man->addWidget(ButtonMan, 2, 2);
  man->addWidget(SpeedButtonCls, 2, 3);

  CheckBoxSumOK = new QCheckBox(QStringLiteral(" 판매총액을 인쇄합니다"), this);
  CheckBoxSumOK->setObjectName(QStringLiteral("CheckBoxSumOK"));
  CheckBoxSpcOK = new QCheckBox(QStringLiteral(" 비고가 공백인 자료만 인쇄합니다"), this);
  CheckBoxSpcOK->setObjectName(QStringLiteral("CheckBoxSpcOK"));
  BitBtnOK = new QPushButton(QStringLiteral("진행[F12]"), this);
  BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
  // Push buttons in a QDialog start out auto-default. Switching that off keeps Enter in the name
  // edit from proceeding or cancelling through the dialog's default button.
  BitBtnOK->setAutoDefault(false);
  BitBtnCancel->setAutoDefault(false);

  auto* top = new QVBoxLayout(this);
  top->addWidget(GroupBoxMan);
  top->addWidget(CheckBoxSumOK);
  top->addWidget(CheckBoxSpcOK);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);

  F12Button = BitBtnOK;
  connect(BitBtnOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(ButtonMan, &QPushButton::clicked, this, [this] { ButtonManClick(); });
  connect(SpeedButtonCls, &QToolButton::clicked, this, [this] { SpeedButtonClsClick(); });
}

// A missing entry reads as "N", so both boxes start unchecked on a PC that has stored nothing yet.
// The focus goes to the name, where Enter on the still blank edit opens the picker.
void TFormDQScope31::firstShow() {
  CheckBoxSumOK->setChecked(xYes(xReadString(kSection, QStringLiteral("SUMOK"), QStringLiteral("N"))));
  CheckBoxSpcOK->setChecked(xYes(xReadString(kSection, QStringLiteral("SPCOK"), QStringLiteral("N"))));
  xEditMan->setFocus();
}

void TFormDQScope31::lastClose() {
  xWriteString(kSection, QStringLiteral("SUMOK"), xYN(CheckBoxSumOK->isChecked()));
  xWriteString(kSection, QStringLiteral("SPCOK"), xYN(CheckBoxSpcOK->isChecked()));
}

void TFormDQScope31::ButtonManClick() {
  // A cancelled picker leaves the name already in the edit untouched.
  TFormDQDayBDItem picker(this);
  if (picker.exec() == QDialog::Accepted) xEditMan->setText(xTrim(picker.chosenName()));
  BitBtnOK->setFocus();
}

// An empty name is the choice of all delivery persons that Label1 and Label2 describe; it reaches
// the caller as an empty ManName.
void TFormDQScope31::SpeedButtonClsClick() { xEditMan->clear(); }

// Enter, from the main keys or the number pad, opens the picker while the name is blank. Returning
// true swallows that key, so neither the edit nor the dialog acts on it as well. With a name
// present, Enter goes on to the base class like other events.
bool TFormDQScope31::eventFilter(QObject* o, QEvent* e) {
  if (o == xEditMan && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && xIsBlank(xEditMan->text())) {
      ButtonManClick();
      return true;
    }
  }
  return TxOrderDialog::eventFilter(o, e);
}

// The fields are output: an earlier ManName, SumOK or SpcOK is not shown in the new form. ManName
// is passed on as it stands in the edit, so a typed name keeps its outer blanks while a picked one
// was trimmed.
bool TxDQScope31::Execute(QWidget* owner) {
  TFormDQScope31 form(owner);
  if (form.exec() != QDialog::Accepted) return false;
  ManName = form.xEditMan->text();
  SumOK = form.CheckBoxSumOK->isChecked();
  SpcOK = form.CheckBoxSpcOK->isChecked();
  return true;
}

#include "moc_uDQScope31.cpp"
