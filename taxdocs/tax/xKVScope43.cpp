/*
 * Asks for the scope of a report: a date range, a company, an issue filter and whether details are
 * printed. The constructor only builds the controls; showEvent fills them with today's dates, the
 * caller's company and the stored options. done stores the options on the way out, and the caller
 * reads the choices through scope, where the date mode is set only after the dialog was accepted.
 */
#include "tax/xKVScope43.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "customers/GuestHandOffs.h"
#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

namespace {

const QString kKvScope43Key = QStringLiteral("KVScope43");

// Builds a titled box of N radio buttons, with the note above them if there is one. N is deduced
// from both arrays, so captions and buttons of different counts do not compile. Each box is the
// parent of its buttons, which keeps the groups exclusive independently of each other. Object
// names count from 1, as in "RadioButtonF1".
template <int N>
QGroupBox* kvScope43Radios(QWidget* parent, const QString& title, const char* const (&captions)[N],
                           QRadioButton* (&out)[N], const char* name, const QString& note = QString()) {
  auto* box = new QGroupBox(title, parent);
  auto* v = new QVBoxLayout(box);
  if (!note.isEmpty()) v->addWidget(new QLabel(note, box));
  for (int i = 0; i < N; ++i) {
    out[i] = new QRadioButton(QString::fromUtf8(captions[i]), box);
    out[i]->setObjectName(QString::fromLatin1(name) + QString::number(i + 1));
    v->addWidget(out[i]);
  }
  return box;
}

// "1" the first, "2" the second, anything else the third.
int optionOf(const QString& v) { return v == QLatin1String("1") ? 0 : v == QLatin1String("2") ? 1 : 2; }

}  // namespace

// The company and number are only kept here and reach the edits in showEvent, so scope returns
// them empty before the dialog has been shown.
TFormKVScope43::TFormKVScope43(bool allowDetails, const QString& company, const QString& bizNo, QWidget* parent)
    : QDialog(parent), m_allowDetails(allowDetails), m_company(company), m_bizNo(bizNo) {
  setObjectName(QStringLiteral("FormKVScope43"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  const char* const modes[3] = {"일  별", "월  별", "기간별"};
  auto* dates = kvScope43Radios(this, QStringLiteral("발행일자"), modes, RadioButton, "RadioButton");
  // The cast holds because kvScope43Radios gives its box a QVBoxLayout; changing that layout there
  // would break it here.
  auto* dl = static_cast<QVBoxLayout*>(dates->layout());
  auto edit = [&](const QString& mask) {
    auto* e = new TxEdit(dates);
    e->setTextFormat(mask);
    return e;
  };
  EditDay = edit(QStringLiteral("9999.99.99"));
  EditMonth = edit(QStringLiteral("9999.99"));
  EditFrom = edit(QStringLiteral("9999.99.99"));
  EditTo = edit(QStringLiteral("9999.99.99"));
  auto* period = new QHBoxLayout;
  period->addWidget(EditFrom);
  period->addWidget(new QLabel(QStringLiteral("~"), dates));
  period->addWidget(EditTo);
  dl->addWidget(EditDay);
  dl->addWidget(EditMonth);
  dl->addLayout(period);
  top->addWidget(dates);
  const char* const companies[3] = {"업체를 지정하지 않음", "아래의 업체명으로 지정", "아래의 사업자번호로 지정"};
  auto* firms =
      kvScope43Radios(this, QStringLiteral("업체지정"), companies, RadioButtonF, "RadioButtonF",
                      QStringLiteral("업체를 지정하지 않으면 전체 업체를 대상으로 \n보고서가 작성되며 특정업체명을 "
                                     "입력하면 해당 \n업체의 자료만 출력합니다."));
  EditCompany = new TxEdit(firms);
  EditCompany->setMaxLength(26);
  EditBizNo = new TxEdit(firms);
  EditBizNo->setTextFormat(QStringLiteral("999-99-99999"));
  firms->layout()->addWidget(EditCompany);
  firms->layout()->addWidget(EditBizNo);
  top->addWidget(firms);
  // Uses clicked, not toggled: setChecked in showEvent does not emit clicked, so restoring a
  // stored option leaves the focus alone.
  connect(RadioButtonF[1], &QRadioButton::clicked, EditCompany, [this] { EditCompany->setFocus(); });
  connect(RadioButtonF[2], &QRadioButton::clicked, EditBizNo, [this] { EditBizNo->setFocus(); });
  const char* const issues[3] = {"전체자료를 대상으로 합니다", "세금계산서 발행안한 자료만으로 합니다",
                                 "세금계산서를 발행한 자료만으로 합니다"};
  top->addWidget(
      kvScope43Radios(this, QStringLiteral("발행옵션"), issues, RadioButtonS, "RadioButtonS",
                      QStringLiteral("세금계산서를 발행안하고 거래명세서만 발행한\n자료만 보고서로 인쇄하려면 "
                                     "아래에서 세금계산서\n발행안함을 선택하면 됩니다.")));
  const char* const details[2] = {"세부내역을 인쇄하지 않습니다", "품목,규격등 세부내역을 인쇄합니다"};
  top->addWidget(kvScope43Radios(this, QStringLiteral("인쇄옵션"), details, RadioButtonP, "RadioButtonP"));
  for (QRadioButton* r : {RadioButtonS[1], RadioButtonS[2], RadioButtonP[1]})
    connect(r, &QRadioButton::clicked, EditCompany, [this] { EditCompany->setFocus(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BitBtnOk = xDialogButton(this, QStringLiteral("설정[F12]"), QString(), "BitBtnOk");
  BitBtnCancel = xDialogButton(this, QStringLiteral("취소[Esc]"), QString(), "BitBtnCancel");
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  top->addLayout(buttons);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormKVScope43::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Restoring a minimised window also sends a show event; returning here keeps what the user has
  // entered.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  const QDate today = xToday();
  EditDay->setText(xDateToStr(today));
  // The first seven characters are year and month, so 2024.05.17 becomes 2024.05, which fits the
  // mask of EditMonth.
  EditMonth->setText(xDateToStr(today).left(7));
  EditFrom->setText(xDateToStr(QDate(today.year(), today.month(), 1)));
  EditTo->setText(xDateToStr(today));
  RadioButton[0]->setChecked(true);
  EditCompany->setText(m_company);
  EditBizNo->setText(m_bizNo);
  RadioButtonF[optionOf(xReadString(kKvScope43Key, QStringLiteral("GUBUN"), QStringLiteral("1")))]->setChecked(true);
  RadioButtonS[optionOf(xReadString(kKvScope43Key, QStringLiteral("SCOPE"), QStringLiteral("1")))]->setChecked(true);
  // Only "1" means no details; any other stored value selects printing them.
  const bool noDetails = xReadString(kKvScope43Key, QStringLiteral("PFORM"), QStringLiteral("1")) == QLatin1String("1");
  RadioButtonP[noDetails ? 0 : 1]->setChecked(true);
  // Must follow the restored option, because it overrides a stored "2" when the caller does not
  // allow details.
  if (!m_allowDetails) {
    RadioButtonP[0]->setChecked(true);
    RadioButtonP[1]->setEnabled(false);
  }
  xReadPosition(this, kKvScope43Key, 240, 110);
}

TTaxScope43 TFormKVScope43::scope() const {
  TTaxScope43 s;
  // The result is still unset while done is storing the options, so DateMode then keeps its
  // initial value, as it does after a cancel.
  if (result() == QDialog::Accepted)
    for (int i = 0; i < 3; ++i)
      if (RadioButton[i]->isChecked()) s.DateMode = i + 1;
  // All four date texts are filled whatever the mode; DateMode tells the caller which of them
  // apply.
  s.Day = EditDay->text();
  s.Month = EditMonth->text();
  s.From = EditFrom->text();
  s.To = EditTo->text();
  for (int i = 0; i < 3; ++i) {
    if (RadioButtonF[i]->isChecked()) s.CompanyMode = i + 1;
    if (RadioButtonS[i]->isChecked()) s.IssueOption = i + 1;
  }
  s.Company = xTrim(EditCompany->text());
  s.BizNo = xTrim(EditBizNo->text());
  s.DetailOption = RadioButtonP[1]->isChecked() ? 2 : 1;
  return s;
}

// Both accept and reject end here, so the options and the position are stored on cancel too.
// m_closed limits this to the first call.
void TFormKVScope43::done(int r) {
  if (!m_closed) {
    m_closed = true;
    const TTaxScope43 s = scope();
    xWriteString(kKvScope43Key, QStringLiteral("GUBUN"), QString::number(s.CompanyMode));
    xWriteString(kKvScope43Key, QStringLiteral("SCOPE"), QString::number(s.IssueOption));
    // With details not allowed the first button was forced, so storing it would overwrite the
    // user's own choice.
    if (m_allowDetails) xWriteString(kKvScope43Key, QStringLiteral("PFORM"), QString::number(s.DetailOption));
    xWritePosition(this, kKvScope43Key, y(), x());
  }
  QDialog::done(r);
}

void TFormKVScope43::keyPressEvent(QKeyEvent* e) {
  // Clicking the button sends the key down the same path as the mouse. Keys not taken here go to
  // QDialog, where Esc rejects.
  if (xConfirmDialogKey(e, [this] { BitBtnOk->click(); })) return;
  QDialog::keyPressEvent(e);
}

#include "moc_xKVScope43.cpp"
