/*
 * Asks which receipts are wanted, by date, by one field and by whether they were issued, and
 * returns the answer as a plain record. The constructor keeps the caller's three values, and
 * firstShow() puts them into the edits together with dates taken from today. Date radio buttons
 * decide which date edits are visible. scope() reads the controls directly, so it is to be called
 * after the dialog has closed with OK and while the object still exists. No filter is built here.
 */
#include "cash/xKVScope46.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xEdit.h"

namespace {

// N ties both arrays to the same length at compile time. Object names count from 1, so out[0]
// becomes "RadioButton1". The buttons share the box as parent, which makes them exclude each other
// within it and leaves the other boxes alone.
template <int N>
QGroupBox* radios(QWidget* parent, const QString& title, const char* const (&captions)[N], QRadioButton* (&out)[N],
                  const char* name) {
  auto* box = new QGroupBox(title, parent);
  auto* v = new QVBoxLayout(box);
  for (int i = 0; i < N; ++i) {
    out[i] = new QRadioButton(QString::fromUtf8(captions[i]), box);
    out[i]->setObjectName(QString::fromLatin1(name) + QString::number(i + 1));
    v->addWidget(out[i]);
  }
  return box;
}

// Without auto-default Enter does not press the button, and without a focus policy a click leaves
// the focus in the edit.
QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

TFormKVScope46::TFormKVScope46(const QString& identity, const QString& item, const QString& customerNo, QWidget* parent)
    : TxOrderDialog(QStringLiteral("KVScope46"), 240, 110, parent),
      m_identity(xTrim(identity)),
      m_item(xTrim(item)),
      m_customerNo(xTrim(customerNo)) {
  setObjectName(QStringLiteral("FormKVScope46"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  auto* top = new QVBoxLayout(this);

  const char* const modes[3] = {"일  별", "월  별", "기간별"};
  QGroupBox* dates = radios(this, QStringLiteral("발행일자"), modes, RadioButton, "RadioButton");
  auto edit = [&](QWidget* parentBox, const QString& mask, const char* name) {
    auto* e = new TxEdit(parentBox);
    e->setObjectName(QString::fromLatin1(name));
    e->setTextFormat(mask);
    e->setImeMode(TxEdit::ImeMode::Alpha);
    return e;
  };
  EditDay = edit(dates, QStringLiteral("9999.99.99"), "EditDay");
  EditMonth = edit(dates, QStringLiteral("9999.99"), "EditMonth");
  EditFrom = edit(dates, QStringLiteral("9999.99.99"), "EditFrom");
  EditTo = edit(dates, QStringLiteral("9999.99.99"), "EditTo");
  // The cast holds because radios() gives its box a QVBoxLayout; another layout there would break
  // it here and for the scope box.
  auto* dl = static_cast<QVBoxLayout*>(dates->layout());
  auto* row = new QHBoxLayout;
  row->addWidget(EditDay);
  row->addWidget(EditMonth);
  row->addWidget(EditFrom);
  row->addWidget(EditTo);
  row->addStretch(1);
  dl->addLayout(row);
  top->addWidget(dates);
  // A change of choice toggles two buttons, one off and one on. Only the one going on acts, so the
  // edits are switched once.
  for (QRadioButton* r : RadioButton)
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) showDateEdits();
    });

  const char* const scopes[4] = {"범위를 지정하지 않음", "아래의 신분확인으로 지정", "아래의 품목으로 지정",
                                 "아래의 고객번호로 지정"};
  QGroupBox* scopeBox = radios(this, QStringLiteral("범위지정"), scopes, RadioButtonF, "RadioButtonF");
  auto* grid = new QGridLayout;
  auto scopeEdit = [&](int row, const QString& label, int width, const char* name) {
    auto* e = new TxEdit(scopeBox);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(width);
    grid->addWidget(new QLabel(label, scopeBox), row, 0);
    grid->addWidget(e, row, 1);
    return e;
  };
  EditIdentity = scopeEdit(0, QStringLiteral("신분확인"), 20, "EditIdentity");
  EditItem = scopeEdit(1, QStringLiteral("품목"), 20, "EditItem");
  EditCustomer = scopeEdit(2, QStringLiteral("고객번호"), 10, "EditCustomer");
  EditIdentity->setImeMode(TxEdit::ImeMode::Alpha);
  EditItem->setImeMode(TxEdit::ImeMode::Hangul);
  EditCustomer->setImeMode(TxEdit::ImeMode::Alpha);
  static_cast<QVBoxLayout*>(scopeBox->layout())->addLayout(grid);
  top->addWidget(scopeBox);
  // clicked, unlike toggled, is not sent by setChecked(), so the preset in firstShow() does not
  // pull the focus to these edits.
  connect(RadioButtonF[1], &QRadioButton::clicked, EditIdentity, [this] { EditIdentity->setFocus(); });
  connect(RadioButtonF[2], &QRadioButton::clicked, EditItem, [this] { EditItem->setFocus(); });
  connect(RadioButtonF[3], &QRadioButton::clicked, EditCustomer, [this] { EditCustomer->setFocus(); });

  const char* const options[3] = {"전체자료를 대상으로 합니다", "현금영수증 발행안한 자료만으로 합니다",
                                  "현금영수증 발행한 자료만으로 합니다"};
  top->addWidget(radios(this, QStringLiteral("발행옵션"), options, RadioButtonS, "RadioButtonS"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BitBtnOk = button(this, QStringLiteral("설정[F12]"), "BitBtnOk");
  BitBtnCancel = button(this, QStringLiteral("취소[Esc]"), "BitBtnCancel");
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  F12Button = BitBtnOk;
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// On 15 March 2024 the day is 2024.03.15, the month its first seven characters, 2024.03, and the
// period runs from 2024.03.01 to 2024.03.15.
void TFormKVScope46::firstShow() {
  const QDate today = xToday();
  EditDay->setText(xDateToStr(today));
  EditMonth->setText(xDateToStr(today).left(7));
  EditFrom->setText(xDateToStr(QDate(today.year(), today.month(), 1)));
  EditTo->setText(xDateToStr(today));
  EditIdentity->setText(m_identity);
  EditItem->setText(m_item);
  EditCustomer->setText(m_customerNo);
  RadioButtonF[0]->setChecked(true);
  RadioButtonS[0]->setChecked(true);
  RadioButton[0]->setChecked(true);
  // Called directly as well, because setChecked() sends no signal when the button is already on.
  showDateEdits();
}

// Mode 1 is the day, 2 the month and 3 the period, with 1 also standing for no choice. Hidden
// edits keep their text.
void TFormKVScope46::showDateEdits() {
  const int mode = RadioButton[1]->isChecked() ? 2 : RadioButton[2]->isChecked() ? 3 : 1;
  EditDay->setVisible(mode == 1);
  EditMonth->setVisible(mode == 2);
  EditFrom->setVisible(mode == 3);
  EditTo->setVisible(mode == 3);
  TxEdit* focus = mode == 1 ? EditDay : mode == 2 ? EditMonth : EditFrom;
  focus->setFocus();
}

// Unless the dialog was closed with OK, the record comes back with its defaults. All four date
// texts are filled whatever the mode, so the reader has to go by DateMode.
TECashScope46 TFormKVScope46::scope() const {
  TECashScope46 s;
  if (result() != QDialog::Accepted) return s;
  for (int i = 0; i < 3; ++i)
    if (RadioButton[i]->isChecked()) s.DateMode = i + 1;
  s.Day = EditDay->text();
  s.Month = EditMonth->text();
  s.From = EditFrom->text();
  s.To = EditTo->text();
  // Indexed like RadioButtonF. The first choice has no edit, so Value keeps its default; the third
  // with " ABC " gives Scope 2 and Value "ABC".
  TxEdit* const values[4] = {nullptr, EditIdentity, EditItem, EditCustomer};
  for (int i = 0; i < 4; ++i)
    if (RadioButtonF[i]->isChecked()) {
      s.Scope = i;
      if (values[i]) s.Value = xTrim(values[i]->text());
    }
  // The letters follow the order of the option captions: all, not issued, issued. Reordering one
  // list requires the same change in the other.
  const char options[3] = {'A', 'N', 'Y'};
  for (int i = 0; i < 3; ++i)
    if (RadioButtonS[i]->isChecked()) s.Option = QLatin1Char(options[i]);
  return s;
}

#include "moc_xKVScope46.cpp"
