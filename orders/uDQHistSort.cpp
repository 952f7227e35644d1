/*
 * Lets the user pick the order of a history table from five radio buttons, whose ids 0 to 4 stand
 * one below the table's order numbers. A click and a key both go through Select, which changes the
 * caller's data set at once, so closing the dialog undoes nothing. The data set is held by
 * reference and must outlive the dialog.
 */
#include "uDQHistSort.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"

TFormDQHistSort::TFormDQHistSort(xDataSet& history, QWidget* parent)
    : TxOrderDialog(QStringLiteral("DQHistSort"), 290, 360, parent), m_history(history) {
  setObjectName(QStringLiteral("FormDQHistSort"));
  setWindowTitle(QStringLiteral(" 정렬순서"));
  auto* top = new QVBoxLayout(this);
  Items = new QButtonGroup(this);
  int n = 0;
  for (const char* caption : {"1.판매일자순", "2.고객번호순", "3.제품약명순", "4.제품명순", "5.배달자명순"}) {
    auto* r = new QRadioButton(QString::fromUtf8(caption), this);
    // Without focus on the buttons, key presses reach the dialog's own handler.
    r->setFocusPolicy(Qt::NoFocus);
    Items->addButton(r, n++);
    top->addWidget(r);
  }
  ButtonClose = new QPushButton(QStringLiteral("확인[Esc]"), this);
  ButtonClose->setAutoDefault(false);
  top->addWidget(ButtonClose);
  // idClicked answers user clicks only, so setChecked in Select and firstShow does not call back
  // here.
  connect(Items, &QButtonGroup::idClicked, this, [this](int id) { Select(id); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { accept(); });
}

void TFormDQHistSort::Select(int item) {
  if (item < 0 || item > 4) return;
  if (QAbstractButton* b = Items->button(item)) b->setChecked(true);
  if (m_history.active()) m_history.setOrder(item + 1);
}

void TFormDQHistSort::firstShow() {
  // Order 0 gives -1, which no button has, so nothing is marked.
  const int item = m_history.active() ? m_history.order() - 1 : -1;
  if (QAbstractButton* b = Items->button(item)) b->setChecked(true);
}

void TFormDQHistSort::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  int number = 0;
  if (t.size() == 1 && t[0] >= QLatin1Char('1') && t[0] <= QLatin1Char('9')) number = t[0].unicode() - '0';
  if (t.size() == 1 && t[0] >= QLatin1Char('A') && t[0] <= QLatin1Char('E')) number = 10 + t[0].unicode() - 'A';
  if (number > 0) {
    // "3" gives item 2; "A" counts as 10, is capped at 5 and gives item 4.
    Select(qMin(number, 5) - 1);
    accept();
    return;
  }
  TxOrderDialog::keyPressEvent(e);
}
