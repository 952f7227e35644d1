/*
 * Gives dialogs a shared life cycle around one flag: the first show applies colour and position
 * and calls the subclass, and closing calls it again, saves the position and clears the flag. The
 * next show therefore starts afresh.
 */
#include "widgets/xOrderDialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

void xColorGridHeader(QTableView* grid) {
  grid->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: %1; }").arg(xQColor(xFormColor()).name()));
}

TxOrderDialog::TxOrderDialog(const QString& positionKey, int top, int left, QWidget* parent)
    : QDialog(parent), m_key(positionKey), m_top(top), m_left(left) {
  setFont(xFormFont(12));
}

void TxOrderDialog::showEvent(QShowEvent* e) {
  if (!m_shown) {
    m_shown = true;
    xApplyFormColor(this);
    setAutoFillBackground(true);
    xReadPosition(this, m_key, m_top, m_left);
    // Runs before QDialog handles the show, so a subclass can fill its widgets first.
    firstShow();
  }
  QDialog::showEvent(e);
}

void TxOrderDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12 && F12Button) {
    if (F12Button->isEnabled()) F12Button->click();
    // F12 is used up even when the button is disabled.
    return;
  }
  QDialog::keyPressEvent(e);
}

void TxOrderDialog::done(int r) {
  // Accepting and rejecting both end here. A dialog that was never shown has no position worth
  // saving, so nothing is written.
  if (m_shown) {
    lastClose();
    xWritePosition(this, m_key, y(), x());
    m_shown = false;
  }
  QDialog::done(r);
}

#include "moc_xOrderDialog.cpp"
