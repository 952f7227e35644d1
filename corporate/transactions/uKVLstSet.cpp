/*
 * Builds the dialog that edits the ledger print's settings. The constructor fills the widgets from
 * TLedgerPrintSettings::Load, and SaveSettings gathers them into a fresh object, saves it and
 * accepts. Edits stay in the widgets until then, so cancelling leaves the stored values alone.
 * TKVPrtR0 loads the settings again for each print, so the two meet through the INI file.
 */
#include "transactions/uKVLstSet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "print/uPrtPageSetUp.h"
#include "print/xPrintForm.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "transactions/uKVPrtR0.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"
#include "widgets/xRowsApart.h"

// TemplatePath builds the file name from the position, so reordering entries would tie saved
// settings to other templates. Row 2 stands for KVPRT#R2.TXT.
QStringList TFormKVLstSet::FormNames() {
  return {QStringLiteral("0. A4 빈용지 - 부가세포함    "), QStringLiteral("1. A4 빈용지 - 부가세제외"),
          QStringLiteral("2. A4 빈용지 - 비고사항 길이 20자 부가세포함"),
          QStringLiteral("3. A4 빈용지 - 거래내용 30자,비고사항20자 부가세포함"),
          QStringLiteral("4. A4 빈용지 - 거래내용 40자.비고사항뒤에짧게")};
}

QString TFormKVLstSet::TemplatePath(int form) {
  return xPrintFormPath(QStringLiteral("KVPRT#R") + QString::number(form) + QStringLiteral(".TXT"));
}

TFormKVLstSet::TFormKVLstSet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVLstSet"));
  setWindowTitle(QStringLiteral(" 환경설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel(QStringLiteral("1. 거래내역서에 사용할 양식을 선택하세요."), this));
  ListForm = new QListWidget(this);
  ListForm->setObjectName(QStringLiteral("ListForm"));
  ListForm->addItems(FormNames());
  xRowsApart(ListForm);
  top->addWidget(ListForm);
  ButtonEdit = new QPushButton(QStringLiteral("양식변경"), this);
  ButtonEdit->setObjectName(QStringLiteral("ButtonEdit"));
  ButtonEdit->setToolTip(QStringLiteral("양식을 사용자 임의로 변경합니다"));
  ButtonEdit->setAutoDefault(false);
  auto* editRow = new QHBoxLayout;
  editRow->addStretch(1);
  editRow->addWidget(ButtonEdit);
  top->addLayout(editRow);
  CheckGLine = new QCheckBox(QStringLiteral("2. 거래내역서 하단에 다음과 같이 인쇄합니다"), this);
  EditGLine = new QLineEdit(this);
  EditGLine->setObjectName(QStringLiteral("EditGLine"));
  top->addWidget(CheckGLine);
  top->addWidget(EditGLine);
  auto* buttons = new QHBoxLayout;
  BitBtnOK = new QPushButton(QStringLiteral("저장[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  // With no auto-default button, Enter in EditGLine presses none of them; with NoFocus, a click
  // leaves the focus where it was.
  for (QPushButton* b : {BitBtnOK, BitBtnCancel}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(ButtonEdit, &QPushButton::clicked, this, [this] { EditTemplate(); });
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormKVLstSet::SaveSettings);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  const TLedgerPrintSettings s = TLedgerPrintSettings::Load();
  // A stored number outside the list selects row 0: with five layouts, 4 is kept, while 5 or -1
  // becomes 0.
  ListForm->setCurrentRow(s.form >= 0 && s.form < ListForm->count() ? s.form : 0);
  CheckGLine->setChecked(s.glineOK);
  EditGLine->setText(s.gline);
}

bool TFormKVLstSet::EditTemplate() { return xOpenInTextEditor(TemplatePath(ListForm->currentRow()), StartEditor); }

void TFormKVLstSet::SaveSettings() {
  // Text that CP949 can't represent is refused before anything is written, and the dialog stays
  // open.
  if (!xCanEncodeCP949(EditGLine->text())) {
    xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(EditGLine->text())));
    EditGLine->setFocus();
    return;
  }
  TLedgerPrintSettings s;
  // currentRow() is -1 when no row is current; 0 is stored then.
  s.form = std::max(0, ListForm->currentRow());
  s.glineOK = CheckGLine->isChecked();
  s.gline = EditGLine->text();
  s.Save();
  accept();
}

void TFormKVLstSet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, as after minimizing; reading the position
  // again could move a window the user has placed.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVLSTSET"), 120, 100);
}

// accept() and reject() both end here, so the position is written whether or not the settings were
// saved.
void TFormKVLstSet::done(int r) {
  xWritePosition(this, QStringLiteral("KVLSTSET"), y(), x());
  QDialog::done(r);
}

void TFormKVLstSet::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    SaveSettings();
    return;
  }
  QDialog::keyPressEvent(e);
}

#include "moc_uKVLstSet.cpp"
