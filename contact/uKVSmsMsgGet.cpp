/*
 * Edits one saved message, either as a new record or in place of the current one. Mode and Table
 * have to be set before the dialog is shown: showEvent fills the fields by them and Save writes to
 * the same table position, so the record pointer must not move in between.
 */
#include "uKVSmsMsgGet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "SmsMemo.h"
#include "SmsSavedMessages.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"

TFormKVSMSMsgGet::TFormKVSMSMsgGet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVSMSMsgGet"));
  setWindowTitle(QStringLiteral(" 이모티콘-등록"));
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("메시지 그룹")));
  xEditGroup = new TxEdit;
  xEditGroup->setObjectName(QStringLiteral("xEditGroup"));
  xEditGroup->setMaxLength(20);
  row->addWidget(xEditGroup);
  v->addLayout(row);
  v->addWidget(new QLabel(QStringLiteral("메시지 내용")));
  MemoMessage = new TxSmsMemo;
  MemoMessage->setObjectName(QStringLiteral("MemoMessage"));
  MemoMessage->setMinimumSize(220, 160);
  v->addWidget(MemoMessage);
  auto* buttons = new QHBoxLayout;
  ButtonSave = new QPushButton(QStringLiteral("자료저장[F12]"));
  ButtonCancel = new QPushButton(QStringLiteral("저장취소[Esc]"));
  // Keeps Enter in the group field from clicking a button, so saving takes F12 or a click.
  ButtonSave->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  buttons->addWidget(ButtonSave);
  buttons->addWidget(ButtonCancel);
  v->addLayout(buttons);
  connect(ButtonSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVSMSMsgGet::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  // The tests run left to right, so a null or closed table is never asked for its position.
  // Without a current record the fields start empty, as for "ADD".
  if (Mode == QLatin1String("ADD") || !Table || !Table->active() || Table->table().eof()) {
    xEditGroup->clear();
    MemoMessage->clear();
  } else {
    xEditGroup->setText(xTrim(Table->fieldText(QStringLiteral("SMSGRP"))));
    MemoMessage->setText(xSmsShownText(xSmsMemoOf(*Table)));
  }
  xReadPosition(this, QStringLiteral("SMSMsgGet"), y(), x());
  QDialog::showEvent(e);
  MemoMessage->setFocus();
}

// Returns true only when the record is written, and only then closes the dialog; otherwise it
// stays open with the input in place.
bool TFormKVSMSMsgGet::Save() {
  if (!Table || !Table->active()) return false;
  try {
    xbase::Table& t = Table->table();
    // A new record is appended first, and xSmsWriteRecord then fills it as the current one. When
    // editing, a table at its end has no record to overwrite.
    if (Mode == QLatin1String("ADD")) t.appendBlank();
    else if (t.eof()) return false;
    if (!xSmsWriteRecord(*Table, xEditGroup->text(), MemoMessage->text())) return false;
  } catch (const std::exception& e) {
    // Errors thrown by the table calls are shown here and do not reach Qt's event loop, which
    // exceptions must not pass through.
    xEngineErrorMessage(e);
    return false;
  }
  accept();
  return true;
}

void TFormKVSMSMsgGet::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    Save();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

// QDialog's accept and reject both come through here, so the window position is kept after a save
// and after a cancel alike.
void TFormKVSMSMsgGet::done(int r) {
  xWritePosition(this, QStringLiteral("SMSMsgGet"), y(), x());
  QDialog::done(r);
}
