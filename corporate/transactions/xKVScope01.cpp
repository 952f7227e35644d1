/*
 * Lays out the range dialog of a ledger print and turns what the user entered into one
 * TLedgerScope. The date part comes from the base class through build and chosenKind; this code
 * adds the content and remark edits and decides where Enter leads. Confirm is the way a choice
 * gets into m_result: until it has passed its checks, the result keeps kind 0, so a cancelled
 * dialog reads as no choice.
 */
#include "transactions/xKVScope01.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "lists/xTable.h"
#include "settings/xSettings.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "side/CorpSideKit.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xDateRangeBox.h"
#include "widgets/xEdit.h"
#include "widgets/xMessage.h"


TFormKVScope01::TFormKVScope01(QWidget* parent) : TxRangeDialog(parent, "FormKVScope01", QStringLiteral("KVScope01")) {
  auto* top = new QVBoxLayout(this);

  auto* dates = new QGroupBox(QStringLiteral("적요일자 범위지정"), this);
  build(this, dates, true);
  top->addWidget(dates);

  auto* content = new QGroupBox(QStringLiteral("거래내용*"), this);
  auto* cl = new QGridLayout(content);
  // Both edits send their key presses through eventFilter, which moves the focus on Enter.
  const auto edit = [this](const char* name) {
    auto* e = new TxEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setKeyEnter(false);
    e->installEventFilter(this);
    return e;
  };
  EditContent = edit("EditContent");
  EditContent->setMaxLength(10);
  ButtonTable = new QPushButton(QStringLiteral("테이블"), content);
  ButtonBlank = new QPushButton(QStringLiteral("공 백"), content);
  cl->addWidget(EditContent, 0, 0);
  cl->addWidget(ButtonTable, 0, 1);
  cl->addWidget(ButtonBlank, 0, 2);
  cl->addWidget(
      new QLabel(QStringLiteral("거래내용이 공백이면 전체 거래내용을 대상으로 \n보고서가 작성됩니다."), content), 1, 0,
      1, 3);
  cl->addWidget(
      new QLabel(
          QStringLiteral("거래내용에서 공백으로 엔터를 치거나 테이블\n버튼을 클릭하면 거래내용 테이블이 나타납니다."),
          content),
      2, 0, 1, 3);
  top->addWidget(content);

  auto* remark = new QGroupBox(QStringLiteral("비고사항%"), this);
  auto* rl = new QVBoxLayout(remark);
  EditRemark = edit("EditRemark");
  EditRemark->setMaxLength(10);
  rl->addWidget(EditRemark);
  rl->addWidget(new QLabel(QStringLiteral("비고사항은 문자의 일부분만 같아도 됩니다."), remark));
  top->addWidget(remark);

  auto* buttons = new QHBoxLayout;
  BitBtnOK = xSideButton(this, QStringLiteral("설정[F12]"), "BitBtnOK");
  BitBtnCancel = xSideButton(this, QStringLiteral("취소[Esc]"), "BitBtnCancel");
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormKVScope01::Confirm);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonTable, &QPushButton::clicked, this, &TFormKVScope01::pickContent);
  // Sets one space, not an empty text: eventFilter opens the table only for an empty edit, so
  // after this button Enter goes straight on to the remark.
  connect(ButtonBlank, &QPushButton::clicked, this, [this] { EditContent->setText(QStringLiteral(" ")); });
}

// A table left without a choice keeps the text already in the edit.
void TFormKVScope01::pickContent() {
  TxTable list;
  if (list.SelectValue(QStringLiteral("KVLST03"), this)) EditContent->setText(xCP949Left(list.Value, 10));
}

void TFormKVScope01::Confirm() {
  // The first text that CP949 cannot hold stops the confirmation: the dialog stays open with the
  // focus on that edit, and m_result is not touched.
  for (TxEdit* e : {EditContent, EditRemark})
    if (!xCanEncodeCP949(e->text())) {
      xMessage(TxEdit::refusedTextMessage(xCP949Unencodable(e->text())));
      e->setFocus();
      return;
    }
  TLedgerScope s;
  s.kind = chosenKind(s.first, s.second);
  s.content = EditContent->text();
  s.remark = EditRemark->text();
  m_result = s;
  accept();
}

bool TFormKVScope01::eventFilter(QObject* watched, QEvent* e) {
  // The date controls get the event first; what they handle goes no further.
  if (dateEnter(watched, e, BitBtnOK, true)) return true;
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (watched == EditContent) {
        // "" opens the table, " " does not. The focus then moves to the remark whether or not a
        // value was picked.
        if (xIsBlank(EditContent->text()) && EditContent->text().isEmpty()) pickContent();
        EditRemark->setFocus();
        // Consuming Enter keeps it from reaching the dialog, where it could click the default
        // button.
        return true;
      }
      if (watched == EditRemark) {
        BitBtnOK->setFocus();
        return true;
      }
    }
  }
  return TxRangeDialog::eventFilter(watched, e);
}

#include "moc_xKVScope01.cpp"
