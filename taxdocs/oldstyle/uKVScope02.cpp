/*
 * Asks for the range of an issue list and hands it over as a TSGListRange. One class serves both
 * dialogs: the constructor argument decides the names, the hint and whether the subtotal choice
 * exists at all. The radio buttons decide which date fields are visible, and the OK button turns
 * the visible ones into the result before the dialog closes. The subtotal choice is read from the
 * settings in firstShow and written back in lastClose; the dates and the company are not kept.
 */
#include "oldstyle/uKVScope02.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xEdit.h"

TFormKVScope02::TFormKVScope02(bool withSubtotals, QWidget* parent)
    : TxOrderDialog(withSubtotals ? QStringLiteral("KVScope02") : QStringLiteral("KVScope03"), 240, 110, parent),
      m_subtotals(withSubtotals) {
  setObjectName(withSubtotals ? QStringLiteral("FormKVScope02") : QStringLiteral("FormKVScope03"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  auto* top = new QVBoxLayout(this);
  auto* company = new QGroupBox(QStringLiteral("업체명"), this);
  auto* cl = new QVBoxLayout(company);
  EditCompany = new TxEdit(this);
  EditCompany->setObjectName(QStringLiteral("EditCompany"));
  EditCompany->setMaxLength(32);
  EditCompany->setImeMode(TxEdit::ImeMode::Hangul);
  cl->addWidget(EditCompany);
  const QStringList hint = withSubtotals
                               ? QStringList{QStringLiteral("업체명이 공백이면 전체 업체를 대상으로 보고서가"),
                                             QStringLiteral("작성되며 특정업체명을 입력하면 해당 업체의 자료"),
                                             QStringLiteral("만 출력합니다.")}
                               : QStringList{QStringLiteral("업체명이 공백이면 전체 업체를 대상으로 보고서가"),
                                             QStringLiteral("작성되며 업체별로 소계를 출력합니다. 특정업체명"),
                                             QStringLiteral("을 입력하면 해당 업체의 자료만 출력합니다.")};
  for (const QString& h : hint) cl->addWidget(new QLabel(h, this));
  top->addWidget(company);

  auto* dates = new QGroupBox(QStringLiteral("발행일자"), this);
  auto* dl = new QVBoxLayout(dates);
  auto* kinds = new QHBoxLayout;
  RadioDay = new QRadioButton(QStringLiteral("일  별"), this);
  RadioMonth = new QRadioButton(QStringLiteral("월  별"), this);
  RadioPeriod = new QRadioButton(QStringLiteral("기간별"), this);
  // Checked before the signals are connected. showKind uses the four date fields, which are
  // created further down, so a call at this point would go through null pointers.
  RadioDay->setChecked(true);
  for (QRadioButton* r : {RadioDay, RadioMonth, RadioPeriod}) {
    kinds->addWidget(r);
    // A change of choice sends toggled twice, off for the old button and on for the new one; only
    // the second one switches the fields.
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) showKind();
    });
  }
  // Adding the layout makes the three buttons children of the date group box. Qt keeps radio
  // buttons exclusive among those with the same parent, so the subtotal buttons, which go to
  // another box, form a choice of their own.
  dl->addLayout(kinds);
  auto* fields = new QHBoxLayout;
  const QDate today = xToday();
  EditDay = new TxEdit(this);
  EditDay->setTextFormat(QStringLiteral("9999.99.99"));
  EditDay->setText(xDateToStr(today));
  EditMonth = new TxEdit(this);
  EditMonth->setTextFormat(QStringLiteral("9999.99"));
  EditMonth->setText(xDateToStr(today).left(7));
  EditFrom = new TxEdit(this);
  EditFrom->setTextFormat(QStringLiteral("9999.99.99"));
  // The first 8 characters keep the year, the month and both dots, so the period starts on the
  // first of the current month and ends today.
  EditFrom->setText(xDateToStr(today).left(8) + QStringLiteral("01"));
  EditTo = new TxEdit(this);
  EditTo->setTextFormat(QStringLiteral("9999.99.99"));
  EditTo->setText(xDateToStr(today));
  for (TxEdit* e : {EditDay, EditMonth, EditFrom, EditTo}) fields->addWidget(e);
  dl->addLayout(fields);
  top->addWidget(dates);

  if (withSubtotals) {
    auto* other = new QGroupBox(QStringLiteral("기타"), this);
    auto* ol = new QVBoxLayout(other);
    RadioSubtotal = new QRadioButton(QStringLiteral("문서번호별로 소계를 출력합니다."), this);
    RadioNoSubtotal = new QRadioButton(QStringLiteral("문서번호별로 소계를 출력하지 않습니다."), this);
    ol->addWidget(RadioSubtotal);
    ol->addWidget(RadioNoSubtotal);
    top->addWidget(other);
  }
  auto* buttons = new QHBoxLayout;
  ButtonOK = new QPushButton(QStringLiteral("설정[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {ButtonOK, ButtonCancel}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  F12Button = ButtonOK;
  // The result is complete before accept() ends exec(), so the caller can read Result() at once.
  // End is filled for a period only.
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    m_result.Kind = RadioDay->isChecked() ? 1 : RadioMonth->isChecked() ? 2 : 3;
    m_result.Date = m_result.Kind == 1 ? EditDay->text() : m_result.Kind == 2 ? EditMonth->text() : EditFrom->text();
    m_result.End = m_result.Kind == 3 ? EditTo->text() : QString();
    m_result.Company = xTrim(EditCompany->text());
    // RadioSubtotal is null in the dialog without subtotals; the test avoids using it then, and
    // the mode becomes "2".
    m_result.DocuMode = RadioSubtotal && RadioSubtotal->isChecked() ? QStringLiteral("1") : QStringLiteral("2");
    accept();
  });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] {
    m_result.Kind = 0;
    reject();
  });
  showKind();
}

// Shows the fields of the checked kind only; a period needs two, and the focus goes to its start.
void TFormKVScope02::showKind() {
  EditDay->setVisible(RadioDay->isChecked());
  EditMonth->setVisible(RadioMonth->isChecked());
  EditFrom->setVisible(RadioPeriod->isChecked());
  EditTo->setVisible(RadioPeriod->isChecked());
  TxEdit* first = RadioDay->isChecked() ? EditDay : RadioMonth->isChecked() ? EditMonth : EditFrom;
  first->setFocus();
}

void TFormKVScope02::firstShow() {
  if (m_subtotals) {
    const bool on = xReadString(QStringLiteral("KVScope02"), QStringLiteral("DocuMode"), QStringLiteral("2")) == "1";
    // The constructor checks neither button, so one is set here from the saved mode; "2" is used
    // when nothing is saved.
    RadioSubtotal->setChecked(on);
    RadioNoSubtotal->setChecked(!on);
  }
  showKind();
}

void TFormKVScope02::lastClose() {
  // Written without looking at m_result.Kind, so the choice is kept here whether or not the range
  // was confirmed.
  if (m_subtotals)
    xWriteString(QStringLiteral("KVScope02"), QStringLiteral("DocuMode"),
                 RadioSubtotal->isChecked() ? QStringLiteral("1") : QStringLiteral("2"));
}

#include "moc_uKVScope02.cpp"
