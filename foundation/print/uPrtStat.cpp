/*
 * Shows the progress of a running print job and lets the user stop it. The runners call SetStatus
 * as they print, which handles waiting input. Button, F12 and window close all end in cancel(),
 * which only sets Cancelled and hides the window; the runner polls that flag and leaves its loop
 * itself.
 */
#include "print/uPrtStat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "settings/xSettings.h"

TFormPrtStat::TFormPrtStat(const QString& documentTitle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FormPrtStat"));
  setWindowTitle(QStringLiteral(" 인쇄중"));
  // While a report walks its table no other window takes input, so no grid
  // can move the table's record pointer under the runner.
  setWindowModality(Qt::ApplicationModal);
  auto* root = new QVBoxLayout(this);
  GroupTitle = new QGroupBox(documentTitle, this);
  auto* gl = new QVBoxLayout(GroupTitle);
  LabelStatus = new QLabel(QStringLiteral("현재 인쇄중인 페이지 : 1"), GroupTitle);
  LabelStatus->setMinimumWidth(260);
  gl->addWidget(LabelStatus);
  root->addWidget(GroupTitle);
  ButtonCancel = new QPushButton(QStringLiteral("인쇄취소[F12]"), this);
  // Otherwise Enter would press this button, as dialog buttons are auto-default.
  ButtonCancel->setAutoDefault(false);
  root->addWidget(ButtonCancel);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormPrtStat::cancel);
}

TFormPrtStat::~TFormPrtStat() = default;

void TFormPrtStat::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  setAutoFillBackground(true);
  // The size must be settled before centring: a 300x100 window on a 1920x1040 area moves to
  // (959,519) - (149,49) = (810,470).
  adjustSize();
  if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    move(r.center() - rect().center());
  }
  QDialog::showEvent(e);
}

void TFormPrtStat::SetStatus(const QString& text) {
  // A waiting cancel runs inside this call, so Cancelled may be true on return; callers test it
  // before printing on.
  QApplication::processEvents();
  LabelStatus->setText(text);
}

QString TFormPrtStat::Status() const { return LabelStatus->text(); }

void TFormPrtStat::cancel() {
  // Closing after a cancel shows no second message.
  if (Cancelled) return;
  xMessage(QStringLiteral("인쇄가 취소되었습니다."));
  Cancelled = true;
  hide();
}

void TFormPrtStat::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonCancel->click();
    return;
  }
  // QDialog would hide the window on Escape and leave Cancelled false, so the job would run on
  // unseen.
  if (e->key() == Qt::Key_Escape) return;  // only the cancel key ends the job
  QDialog::keyPressEvent(e);
}

void TFormPrtStat::closeEvent(QCloseEvent* e) {
  // The window button cancels like the cancel key.
  cancel();
  e->accept();
}

#include "moc_uPrtStat.cpp"
