/*
 * Asks for the reason of a cancel and lets the dialog close with OK only when the reason is long
 * enough. A preset button fills the edit, Confirm checks it, and the caller reads reason() after
 * an accepted close.
 */
#include "cash/uKVECashCancel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/xCodePage.h"
#include "text/xText.h"
#include "widgets/xEdit.h"

// Counts bytes in code page 949, where a Korean syllable takes two: "오류" is 4 and passes, "abc" is
// 3 and is refused. Blanks at the ends do not count.
bool ECashReasonAccepted(const QString& reason) { return xCP949Length(xTrim(reason)) > 3; }

QString ECashReasonRefusal() { return QStringLiteral("취소사유를 한글로 2글자 이상 입력하세요"); }

TFormKVECashCancel::TFormKVECashCancel(QWidget* parent)
    : TxOrderDialog(QStringLiteral("KVECashCencel"), 300, 360, parent) {
  setObjectName(QStringLiteral("FormKVECashCancel"));
  setWindowTitle(QStringLiteral(" 현금영수증 승인취소"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("취소사유"), this));
  EditReason = new TxEdit(this);
  EditReason->setObjectName(QStringLiteral("EditReason"));
  EditReason->setMaxLength(20);  // KVEC23
  EditReason->setImeMode(TxEdit::ImeMode::Hangul);
  row->addWidget(EditReason, 1);
  top->addLayout(row);
  auto button = [this](const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog an auto-default button would be pressed by Enter in the edit.
    b->setAutoDefault(false);
    return b;
  };
  auto* presets = new QHBoxLayout;
  BitBtnTrade = button(QStringLiteral("거래취소"), "BitBtnTrade");
  BitBtnError = button(QStringLiteral("오류발급취소"), "BitBtnError");
  presets->addWidget(BitBtnTrade);
  presets->addWidget(BitBtnError);
  presets->addStretch(1);
  top->addLayout(presets);
  LabelMsg = new QLabel(this);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setStyleSheet(QStringLiteral("color: red"));
  // The refusal has its room from the start: the dialog opens wide and high
  // enough for it and never has to grow once shown.
  LabelMsg->setMinimumSize(LabelMsg->fontMetrics().size(Qt::TextSingleLine, ECashReasonRefusal()));
  top->addWidget(LabelMsg);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BitBtnOk = button(QStringLiteral("확인[F12]"), "BitBtnOk");
  BitBtnClose = button(QStringLiteral("닫기[Esc]"), "BitBtnClose");
  BitBtnOk->setFocusPolicy(Qt::NoFocus);
  BitBtnClose->setFocusPolicy(Qt::NoFocus);
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnClose);
  top->addLayout(buttons);
  F12Button = BitBtnOk;
  // The caption itself becomes the reason, so rewording a button changes what is stored. It must
  // stay within the edit's limit of 20 and pass the length check; the longer one, "오류발급취소", has 12
  // bytes.
  for (QPushButton* b : {BitBtnTrade, BitBtnError})
    connect(b, &QPushButton::clicked, this, [this, b] {
      EditReason->setText(b->text());
      EditReason->setFocus();
    });
  connect(BitBtnOk, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(BitBtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVECashCancel::firstShow() {
  EditReason->clear();
  LabelMsg->clear();
  EditReason->setFocus();
}

QString TFormKVECashCancel::reason() const { return xTrim(EditReason->text()); }

// A refusal keeps the dialog open and selects the text, so that typing replaces it.
void TFormKVECashCancel::Confirm() {
  if (ECashReasonAccepted(EditReason->text())) {
    accept();
    return;
  }
  LabelMsg->setText(ECashReasonRefusal());
  EditReason->setFocus();
  EditReason->selectAll();
}

#include "moc_uKVECashCancel.cpp"
