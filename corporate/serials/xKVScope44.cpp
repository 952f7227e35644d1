/*
 * Asks for a day, a month or a period and leaves the answer in Kind, First and Second. Confirm
 * stores it before accepting, so the caller can read it once the dialog has closed; cancelling
 * leaves the three as they were, with Kind at first 0.
 */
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

TFormKVScope44::TFormKVScope44(QWidget* parent, const QString& groupCaption)
    : TxRangeDialog(parent, "FormKVScope44", QStringLiteral("KVScope44")) {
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
    // QDialog would otherwise let Enter press one of these buttons while a date is being typed;
    // dateEnter handles that key.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormKVScope44::Confirm);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVScope44::Confirm() {
  Kind = chosenKind(First, Second);
  accept();
}

bool TFormKVScope44::eventFilter(QObject* watched, QEvent* e) {
  // An event that dateEnter takes stops here; the base class sees the others.
  if (dateEnter(watched, e, BitBtnOK, false)) return true;
  return TxRangeDialog::eventFilter(watched, e);
}

#include "moc_xKVScope44.cpp"
