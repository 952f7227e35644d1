/*
 * Runs the dialog that collects the period, filters and switches for a cash-book report. The
 * constructor builds the fields and loads the last choices; the caller then sets DateFrom and
 * DateTo, which showEvent copies into the date fields. Only the OK button copies the fields into
 * the public result members, while done saves the choices however the dialog ends. The dates are
 * not saved, since they come from the caller.
 */
#include "cashbook/xKVScope93.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "lists/xTable.h"
#include "settings/xSettings.h"
#include "widgets/xEdit.h"
#include "text/xYesNo.h"

namespace {
const QString kSection = QStringLiteral("KVScope93");
// A lone "_" counts as no filter, just like an empty field. The trimming matters because TKVPrt91
// trims the stored text but not the filter before comparing.
QString filterOf(const TxEdit* e) {
  const QString t = e->text().trimmed();
  return t == QLatin1String("_") ? QString() : t;
}
}  // namespace

TFormKVScope93::TFormKVScope93(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVScope93"));
  setWindowTitle(QStringLiteral(" 금전관리 범위설정"));
  auto* g = new QGridLayout(this);
  EditFrom = new TxEdit(this);
  EditTo = new TxEdit(this);
  EditFrom->setTextFormat(QStringLiteral("9999.99.99"));
  EditTo->setTextFormat(QStringLiteral("9999.99.99"));
  g->addWidget(new QLabel(QStringLiteral("기간"), this), 0, 0);
  g->addWidget(EditFrom, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("~"), this), 0, 2);
  g->addWidget(EditTo, 0, 3);
  CheckNoKVB02 = new QCheckBox(QStringLiteral("적요별 소계를 출력하지 않습니다."), this);
  CheckNoKVB03 = new QCheckBox(QStringLiteral("비고별 소계를 출력하지 않습니다."), this);
  CheckNoKVB13 = new QCheckBox(QStringLiteral("잔액 항목을 출력하지 않습니다."), this);
  g->addWidget(CheckNoKVB02, 1, 0, 1, 4);
  g->addWidget(CheckNoKVB03, 2, 0, 1, 4);
  g->addWidget(CheckNoKVB13, 3, 0, 1, 4);
  // The order fixes the stored values: index 0 is "1", 1 is "2" and 2 is "3". The OK handler, the
  // loading below and done all depend on it.
  const QString vat[3] = {QStringLiteral("부가세가 포함된 자료만 인쇄합니다."),
                          QStringLiteral("부가세가 포함되지 않은 자료만 인쇄합니다."),
                          QStringLiteral("모든 자료를 인쇄합니다.")};
  for (int i = 0; i < 3; ++i) {
    RadioVat[i] = new QRadioButton(vat[i], this);
    g->addWidget(RadioVat[i], 4 + i, 0, 1, 4);
  }
  EditScope02 = new TxEdit(this);
  EditScope02->setMaxLength(12);
  EditScope03 = new TxEdit(this);
  EditScope03->setMaxLength(26);
  ButtonTable = new QPushButton(QStringLiteral("테이블"), this);
  ButtonBlank = new QPushButton(QStringLiteral("공 백"), this);
  g->addWidget(new QLabel(QStringLiteral("적요"), this), 7, 0);
  g->addWidget(EditScope02, 7, 1);
  g->addWidget(ButtonTable, 7, 2);
  g->addWidget(ButtonBlank, 7, 3);
  g->addWidget(new QLabel(QStringLiteral("비고"), this), 8, 0);
  g->addWidget(EditScope03, 8, 1, 1, 3);
  ButtonOK = new QPushButton(QStringLiteral("설정[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  g->addWidget(ButtonOK, 9, 1);
  g->addWidget(ButtonCancel, 9, 3);
  // The field keeps its text unless a value was selected.
  connect(ButtonTable, &QPushButton::clicked, this, [this] {
    TxTable t;
    if (t.SelectValue(QStringLiteral("KVB021"), this)) EditScope02->setText(t.Value);
  });
  // Clears both filters, not just the description beside the button.
  connect(ButtonBlank, &QPushButton::clicked, this, [this] {
    EditScope02->clear();
    EditScope03->clear();
  });
  // The members must be filled before accept(), which closes the dialog and lets the caller go on
  // to read them.
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    OK = true;
    DateFrom = EditFrom->text();
    DateTo = EditTo->text();
    Vat = RadioVat[0]->isChecked()   ? QStringLiteral("1")
          : RadioVat[1]->isChecked() ? QStringLiteral("2")
                                     : QStringLiteral("3");
    NoKVB02 = xYN(CheckNoKVB02->isChecked());
    NoKVB03 = xYN(CheckNoKVB03->isChecked());
    NoKVB13 = xYN(CheckNoKVB13->isChecked());
    Scope02 = filterOf(EditScope02);
    Scope03 = filterOf(EditScope03);
    accept();
  });
  // reject() also ends in done, so the choices are saved, but OK and the result members stay
  // untouched.
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  // A missing setting counts as "Y", so at first use both subtotals and the balance are switched
  // off.
  CheckNoKVB02->setChecked(xYes(xReadString(kSection, QStringLiteral("NOKVB02"), QStringLiteral("Y"))));
  CheckNoKVB03->setChecked(xYes(xReadString(kSection, QStringLiteral("NOKVB03"), QStringLiteral("Y"))));
  CheckNoKVB13->setChecked(xYes(xReadString(kSection, QStringLiteral("NOKVB13"), QStringLiteral("Y"))));
  const QString buga = xReadString(kSection, QStringLiteral("BUGA"), QStringLiteral("1"));
  // "1" and "2" pick the first two buttons and any other text the third, so one button is checked
  // from the start.
  RadioVat[buga == QLatin1String("1") ? 0 : buga == QLatin1String("2") ? 1 : 2]->setChecked(true);
  EditScope02->setText(xReadString(kSection, QStringLiteral("SCOPE02"), QString()));
  EditScope03->setText(xReadString(kSection, QStringLiteral("SCOPE03"), QString()));
  xReadPosition(this, QStringLiteral("KVScope93"), 120, 200);
}

// The dates are copied here and not in the constructor, because the caller sets them after
// construction.
void TFormKVScope93::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  EditFrom->setText(DateFrom);
  EditTo->setText(DateTo);
  EditFrom->setFocus();
}

// F12 goes through the button's click, so key and mouse share one handler. Other keys go to
// QDialog, where Esc rejects.
void TFormKVScope93::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    ButtonOK->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

// accept() and reject() both pass through here, which makes it the one place to save. The base
// call must stay, as it is what closes the dialog.
void TFormKVScope93::done(int r) {
  xWriteString(kSection, QStringLiteral("NOKVB02"), xYN(CheckNoKVB02->isChecked()));
  xWriteString(kSection, QStringLiteral("NOKVB03"), xYN(CheckNoKVB03->isChecked()));
  xWriteString(kSection, QStringLiteral("NOKVB13"), xYN(CheckNoKVB13->isChecked()));
  xWriteString(kSection, QStringLiteral("BUGA"),
               RadioVat[0]->isChecked()   ? QStringLiteral("1")
               : RadioVat[1]->isChecked() ? QStringLiteral("2")
                                          : QStringLiteral("3"));
  // Saved as typed, not through filterOf, so a "_" is there again the next time.
  xWriteString(kSection, QStringLiteral("SCOPE02"), EditScope02->text());
  xWriteString(kSection, QStringLiteral("SCOPE03"), EditScope03->text());
  xWritePosition(this, QStringLiteral("KVScope93"), y(), x());
  QDialog::done(r);
}

#include "moc_xKVScope93.cpp"
