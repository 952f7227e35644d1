/*
 * Shows the dialog that asks for a width and then pads the document numbers to it. Run() hands the
 * two data sets and the chosen width text to TaxNumberRepad, which reports back through a
 * callback; the callback drives the progress window and passes a cancel on. The dialog then closes
 * through accept() and done(), where its position is stored for the next time.
 */
#include "tax/uKVTaxChange.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tax/uKVTaxListOps.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"
#include "widgets/xHelpButton.h"

namespace {
const QString kKvTaxChangeKey = QStringLiteral("KVTaxChange");
}

// Keeps references, not copies: both data sets must outlive the dialog.
TFormKVTaxChange::TFormKVTaxChange(xDataSet& head, xDataSet& lines, QWidget* parent)
    : QDialog(parent), m_head(head), m_lines(lines) {
  setObjectName(QStringLiteral("FormKVTaxChange"));
  setWindowTitle(QStringLiteral(" 문서번호정리"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  for (const char* line :
       {"문서번호는 숫자가 아닌 문자형식으로 저장되므로 이 작업이 필요합니다.",
        "10, 500, 9, 2000 등의 문서번호가 있는 경우 가장 마지막 문서번호는 9입니다",
        "2000을 가장 마지막 문서로 정하고 싶다면 0010, 0500, 0009, 2000 등의 형식으로",
        "전체 자릿수를 동일하게 새로 정리하셔야 합니다.", "자릿수를 4로 지정하면 10→0010, 500→0500, 9→0009, 2000→2000"})
    top->addWidget(new QLabel(QString::fromUtf8(line), this));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("자릿수를"), this));
  ComboBoxWidth = new QComboBox(this);
  ComboBoxWidth->setObjectName(QStringLiteral("ComboBoxWidth"));
  ComboBoxWidth->setEditable(true);
  for (int w = 5; w <= 10; ++w) ComboBoxWidth->addItem(QString::number(w));
  ComboBoxWidth->setCurrentText(QStringLiteral("10"));
  row->addWidget(ComboBoxWidth);
  row->addWidget(new QLabel(QStringLiteral("자리로 정리합니다. ( 최대 10자리까지 가능 )"), this));
  row->addStretch(1);
  top->addLayout(row);
  auto* buttons = new QHBoxLayout;
  BitBtnHelp =
      xDialogButton(this, QStringLiteral("도움말[F1]"), QStringLiteral("사용법을 간단하게 안내합니다."), "BitBtnHelp");
  buttons->addWidget(BitBtnHelp);
  buttons->addStretch(1);
  BitBtnRun = xDialogButton(this, QStringLiteral("진행[F12]"), QString(), "BitBtnRun");
  BitBtnCancel = xDialogButton(this, QStringLiteral("취소[Esc]"), QString(), "BitBtnCancel");
  buttons->addWidget(BitBtnRun);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnRun, &QPushButton::clicked, this, [this] { Run(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  xHelpButton(BitBtnHelp, [] { xOpenWebPage(QStringLiteral("u_cow161"), QStringLiteral("u")); });
}

void TFormKVTaxChange::Run() {
  TaxNumberRepad repad(m_head, m_lines);
  TFormProgressTerm progress(this);
  bool shown = false;
  // Called during repad.Run(), while progress and shown are still alive, as it holds both by
  // reference. The window opens on the first call, so a run that never reports shows none.
  // Returning false tells the run that the user cancelled.
  repad.progress = [&](uint32_t recNo, uint32_t count) {
    if (!shown) {
      progress.SetTitle(QStringLiteral("관리번호 자동변경"));
      progress.SetMax(int(count));
      progress.SetCount(1);
      progress.show();
      shown = true;
    }
    progress.SetPosition(int(recNo));
    return !progress.Cancelled;
  };
  try {
    // The combo box is editable, so this can be typed text as well as one of the items 5 to 10; it
    // is handed over as it stands.
    repad.Run(ComboBoxWidth->currentText());
  } catch (const std::exception& error) {
    xEngineErrorMessage(error);
  }
  progress.hide();
  // Reached after success, cancel and a reported error alike, so Accepted tells the caller that
  // the run ended, not that every number was changed.
  accept();
}

void TFormKVTaxChange::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, kKvTaxChangeKey, 200, 200);
}

void TFormKVTaxChange::done(int r) {
  // done() can be entered more than once; the flag lets only the first call write the position.
  if (!m_closed) {
    m_closed = true;
    xWritePosition(this, kKvTaxChangeKey, y(), x());
  }
  QDialog::done(r);
}

void TFormKVTaxChange::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    BitBtnHelp->click();
    return;
  }
  if (xConfirmDialogKey(e, [this] { BitBtnRun->click(); })) return;
  QDialog::keyPressEvent(e);
}

#include "moc_uKVTaxChange.cpp"
