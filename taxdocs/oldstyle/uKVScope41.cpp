/*
 * Asks for the number, date and receipt kind of a document about to be printed. The constructor
 * builds the fields with their presets, and the OK button copies what they hold into the public
 * strings and sets Confirmed before closing. The caller reads those strings after exec() and must
 * test Confirmed first, since after a cancel they are still empty.
 */
#include "oldstyle/uKVScope41.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xEdit.h"

TFormKVScope41::TFormKVScope41(const QString& number, QWidget* parent)
    : TxOrderDialog(QStringLiteral("KVScope41"), 330, 360, parent) {
  setObjectName(QStringLiteral("FormKVScope41"));
  setWindowTitle(QStringLiteral(" 문서번호"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  xEditDocName = new TxEdit(this);
  xEditDocName->setObjectName(QStringLiteral("xEditDocName"));
  xEditDocName->setMaxLength(10);
  xEditDocName->setCharCase(TxEdit::CharCase::Upper);
  xEditDocName->setImeMode(TxEdit::ImeMode::Alpha);
  // Only blanks on the right are cut; leading ones stay part of the number.
  xEditDocName->setText(xTrimRight(number));
  xEditDocDate = new TxEdit(this);
  xEditDocDate->setObjectName(QStringLiteral("xEditDocDate"));
  xEditDocDate->setTextFormat(QStringLiteral("9999.99.99"));
  xEditDocDate->setImeMode(TxEdit::ImeMode::Alpha);
  xEditDocDate->setText(xDateToStr(xToday()));
  ComboBoxDocType = new QComboBox(this);
  ComboBoxDocType->setObjectName(QStringLiteral("ComboBoxDocType"));
  ComboBoxDocType->addItems({QStringLiteral("영수"), QStringLiteral("청구")});
  ComboBoxDocType->setCurrentIndex(0);
  grid->addWidget(new QLabel(QStringLiteral("문서번호"), this), 0, 0);
  grid->addWidget(xEditDocName, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("발행일자"), this), 1, 0);
  grid->addWidget(xEditDocDate, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("영수/청구"), this), 2, 0);
  grid->addWidget(ComboBoxDocType, 2, 1);
  top->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  ButtonOK = new QPushButton(QStringLiteral("진행[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {ButtonOK, ButtonCancel}) {
    // Without auto-default Enter does not press a button, and without focus a click leaves the
    // cursor in its field.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(32);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  F12Button = ButtonOK;
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    Confirmed = true;
    DocName = xEditDocName->text();
    DocDate = xEditDocDate->text();
    // The kind is passed on as the displayed word, not as an index, so changing the list's wording
    // changes what the print receives.
    DocType = ComboBoxDocType->currentText();
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVScope41::firstShow() {
  xEditDocName->setFocus();
  // With everything selected, the first key typed replaces the preset number.
  xEditDocName->selectAll();
}

#include "moc_uKVScope41.cpp"
