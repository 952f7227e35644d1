#include "widgets/xSettingsDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"

TxSettingsDialog::TxSettingsDialog(QWidget* parent, const char* name, const QString& caption, const QString& placeKey,
                                   int top, int left)
    : QDialog(parent), m_placeKey(placeKey), m_top(top), m_left(left) {
  setObjectName(QLatin1String(name));
  setWindowTitle(caption);
  setFont(xFormFont(12));
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  layout->addWidget(PageControl);
}

void TxSettingsDialog::finishUi(int width, int height) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtnOk = new QPushButton(QStringLiteral("저장[F12]"));
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"));
  for (QPushButton* b : {BitBtnOk, BitBtnCancel}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
  connect(BitBtnOk, &QPushButton::clicked, this, [this] {
    save();
    accept();
  });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(width, height);
}

void TxSettingsDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  load();
  PageControl->setCurrentIndex(0);
  xReadPosition(this, m_placeKey, m_top, m_left);
}

void TxSettingsDialog::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { BitBtnOk->click(); })) return;
  QDialog::keyPressEvent(e);
}

void TxSettingsDialog::done(int r) {
  xWritePosition(this, m_placeKey, y(), x());
  QDialog::done(r);
}

QString xYesNo(const QCheckBox* box) { return box->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"); }

#include "moc_xSettingsDialog.cpp"
