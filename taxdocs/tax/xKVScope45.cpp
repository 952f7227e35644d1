/*
 * Builds and runs a modal choice of issue-date range and e-tax option. The constructor only
 * creates and connects the widgets; their values are filled in when the dialog is first shown, so
 * a caller has to show it before scope() returns anything meaningful. The radio buttons decide
 * which date fields are visible, and scope() reads the widgets directly, with no copy kept in
 * between. Closing by either button ends in done(), which stores the e-tax option and window
 * position.
 */
#include "tax/xKVScope45.h"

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
const QString kKvScope45Key = QStringLiteral("KVScope45");
}

TFormKVScope45::TFormKVScope45(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVScope45"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* dates = new QGroupBox(QStringLiteral("발행일자"), this);
  auto* g = new QGridLayout(dates);
  const char* modes[4] = {"일  별", "월  별", "기간별", "지정안함"};
  for (int i = 0; i < 4; ++i) {
    RadioButton[i] = new QRadioButton(QString::fromUtf8(modes[i]), dates);
    RadioButton[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
    g->addWidget(RadioButton[i], i, 0);
    // clicked fires on user action but not on setChecked(), which is why showEvent() has to call
    // showMode() itself after preselecting a button.
    connect(RadioButton[i], &QRadioButton::clicked, this, [this, i] { showMode(i + 1); });
  }
  auto edit = [&](const QString& mask, int row, int col) {
    auto* e = new TxEdit(dates);
    e->setTextFormat(mask);
    g->addWidget(e, row, col);
    return e;
  };
  EditDay = edit(QStringLiteral("9999.99.99"), 0, 1);
  EditMonth = edit(QStringLiteral("9999.99"), 1, 1);
  EditFrom = edit(QStringLiteral("9999.99.99"), 2, 1);
  EditTo = edit(QStringLiteral("9999.99.99"), 2, 2);
  top->addWidget(dates);
  auto* other = new QGroupBox(QStringLiteral("기타옵션"), this);
  auto* v = new QVBoxLayout(other);
  v->addWidget(new QLabel(
      QStringLiteral("전자세금계산서를 아직 발행안한 자료만을\n대상으로 하려면 아래의 옵션을 사용하세요"), other));
  const char* options[3] = {"전체자료를 대상으로 합니다", "전자세금계산서 발행안한 자료만으로 합니다",
                            "전자세금계산서를 발행한 자료만으로 합니다"};
  for (int i = 0; i < 3; ++i) {
    RadioButtonS[i] = new QRadioButton(QString::fromUtf8(options[i]), other);
    RadioButtonS[i]->setObjectName(QStringLiteral("RadioButtonS%1").arg(i + 1));
    v->addWidget(RadioButtonS[i]);
  }
  top->addWidget(other);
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

void TFormKVScope45::showMode(int mode) {
  EditDay->setVisible(mode == 1);
  EditMonth->setVisible(mode == 2);
  EditFrom->setVisible(mode == 3);
  EditTo->setVisible(mode == 3);
  // Mode 4 matches none of the fields, so all four stay hidden and the focus is left where it was.
  TxEdit* first = mode == 1 ? EditDay : mode == 2 ? EditMonth : mode == 3 ? EditFrom : nullptr;
  if (first) first->setFocus();
}

void TFormKVScope45::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous event comes from the window system, for example on restoring a minimised window;
  // going on would overwrite dates already typed.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  const QDate today = xToday();
  EditDay->setText(xDateToStr(today));
  EditMonth->setText(xDateToStr(today).left(7));
  EditFrom->setText(xDateToStr(QDate(today.year(), today.month(), 1)));
  EditTo->setText(xDateToStr(today));
  RadioButton[0]->setChecked(true);
  showMode(1);
  const QString s = xReadString(kKvScope45Key, QStringLiteral("SCOPE"), QStringLiteral("1"));
  // The stored number is the button index plus one: "1" checks index 0, "2" index 1, and any other
  // text falls to index 2.
  RadioButtonS[s == QLatin1String("1") ? 0 : s == QLatin1String("2") ? 1 : 2]->setChecked(true);
  xReadPosition(this, kKvScope45Key, 240, 110);
}

TTaxScope45 TFormKVScope45::scope() const {
  TTaxScope45 s;
  for (int i = 0; i < 4; ++i)
    if (RadioButton[i]->isChecked()) s.DateMode = i + 1;
  // The four texts are copied whatever the mode, hidden fields included, so the caller must let
  // DateMode decide which of them count.
  s.Day = EditDay->text();
  s.Month = EditMonth->text();
  s.From = EditFrom->text();
  s.To = EditTo->text();
  for (int i = 0; i < 3; ++i)
    if (RadioButtonS[i]->isChecked()) s.ETaxOption = i + 1;
  return s;
}

void TFormKVScope45::done(int r) {
  // Only the first close writes. A cancelled dialog is stored too, so the option and position
  // survive Esc as well as OK.
  if (!m_closed) {
    m_closed = true;
    xWriteString(kKvScope45Key, QStringLiteral("SCOPE"), QString::number(scope().ETaxOption));
    xWritePosition(this, kKvScope45Key, y(), x());
  }
  QDialog::done(r);
}

void TFormKVScope45::keyPressEvent(QKeyEvent* e) {
  // Going through the button's click gives the key the same path as the mouse. Keys not taken here
  // reach QDialog, whose Escape handling rejects the dialog.
  if (xConfirmDialogKey(e, [this] { BitBtnOk->click(); })) return;
  QDialog::keyPressEvent(e);
}

#include "moc_xKVScope45.cpp"
