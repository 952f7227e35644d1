/*
 * Asks for a start and an end date and deletes the calls between them from the log that
 * TableChoice names. The opener sets TableChoice before exec(); the OK button runs DeleteRange,
 * keeps the count in Deleted and closes the dialog.
 */
#include "uKVCallerComp.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "CallLogViews.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "widgets/xEdit.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

TFormKVCallerComp::TFormKVCallerComp(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVCallerComp"));
  setWindowTitle(QStringLiteral(" 일괄삭제"));
  auto* grid = new QGridLayout(this);
  EditStart = new TxEdit(this);
  EditEnd = new TxEdit(this);
  for (TxEdit* e : {EditStart, EditEnd}) {
    e->setTextFormat(QStringLiteral("9999.99.99"));
    e->setText(QString());
  }
  grid->addWidget(new QLabel(QStringLiteral("시작일자"), this), 0, 0);
  grid->addWidget(EditStart, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("종료일자"), this), 1, 0);
  grid->addWidget(EditEnd, 1, 1);
  ButtonOk = new QPushButton(QStringLiteral("확인[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  // Without a default button, Enter in a date field does not set off the deletion.
  ButtonOk->setAutoDefault(false);
  ButtonCancel->setAutoDefault(false);
  grid->addWidget(ButtonOk, 2, 0);
  grid->addWidget(ButtonCancel, 2, 1);
  // When DeleteRange throws, accept() is not reached and the dialog stays open.
  connect(ButtonOk, &QPushButton::clicked, this, [this] {
    Deleted = DeleteRange();
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  EditStart->installEventFilter(this);
}

int TFormKVCallerComp::DeleteRange() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  int n = 0;
  try {
    xDataSet log;
    if (TableChoice == QLatin1String("T"))
      OpenKVCIDT(xServerPath(), log, false);
    else
      OpenKVCID(xServerPath(), log, false);
    n = xDeleteCallRange(log, EditStart->text(), EditEnd->text());
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  return n;
}

void TFormKVCallerComp::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  xApplyFormColor(this);
  setAutoFillBackground(true);
  xReadPosition(this, QStringLiteral("KVCallerComp"), 270, 310);
  EditStart->setFocus();
}

// OK, cancel and Esc end here, so the place is kept whichever way the dialog closes.
void TFormKVCallerComp::done(int r) {
  xWritePosition(this, QStringLiteral("KVCallerComp"), y(), x());
  QDialog::done(r);
}

void TFormKVCallerComp::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonOk->click();
    return;
  }
  QDialog::keyPressEvent(e);  // Esc rejects
}

// The comparison is by characters: an unfilled mask starts with a blank, which sorts before "0",
// while a real year such as 2024 sorts after "0000". An end date already typed is therefore kept.
bool TFormKVCallerComp::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the start copies it into an end that is still empty.
  if (watched == EditStart && event->type() == QEvent::FocusOut && EditEnd->text() < QLatin1String("0000.00.00"))
    EditEnd->setText(EditStart->text());
  return QDialog::eventFilter(watched, event);
}

#include "moc_uKVCallerComp.cpp"
