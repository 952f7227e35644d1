#include "serials/xKVScope44.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xDateRangeBox.h"
#include "widgets/xEdit.h"

TFormKVScope44::TFormKVScope44(QWidget* parent, const QString& groupCaption) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVScope44"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  GroupDates = new QGroupBox(groupCaption.isEmpty() ? QStringLiteral(" 발행일자 범위지정 ")
                                                    : QStringLiteral(" ") + groupCaption + QStringLiteral(" "),
                             this);
  build(this, GroupDates, false);
  top->addWidget(GroupDates);
  auto* buttons = new QHBoxLayout;
  BitBtnOK = new QPushButton(QStringLiteral("설정[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {BitBtnOK, BitBtnCancel}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormKVScope44::Confirm);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVScope44::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVScope44"), 330, 360);
  showKind(true);
}

void TFormKVScope44::done(int r) {
  xWritePosition(this, QStringLiteral("KVScope44"), y(), x());
  QDialog::done(r);
}

void TFormKVScope44::Confirm() {
  if (RadioDay->isChecked()) {
    Kind = 1;
    First = EditDay->text();
  } else if (RadioMonth->isChecked()) {
    Kind = 2;
    First = EditMonth->text();
  } else {
    Kind = 3;
    First = EditFrom->text();
    Second = EditTo->text();
  }
  accept();
}

bool TFormKVScope44::eventFilter(QObject* watched, QEvent* e) {
  if (dateEnter(watched, e, BitBtnOK, false)) return true;
  return QDialog::eventFilter(watched, e);
}

void TFormKVScope44::keyPressEvent(QKeyEvent* e) {
  if (!dialogKey(this, e, [this] { Confirm(); })) QDialog::keyPressEvent(e);
}
