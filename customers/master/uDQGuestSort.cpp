#include "master/uDQGuestSort.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "widgets/xDialogSupport.h"

const QStringList& xGuestSortItems() {
  static const QStringList items = {"1.관리번호순", "2.고객성명순", "3.배달장소순", "4.등록일자순", "5.최근방문순",
                                    "6.카드번호순", "7.실적금액순", "8.실적횟수순", "9.누적금액순", "a.우편번호순",
                                    "b.행정구역순", "c.전화번호순", "d.주문잔여순"};
  return items;
}

QString xGuestSortName(int tag) {
  if (tag < 1 || tag > xGuestSortItems().size()) return QString();
  return xGuestSortItems().at(tag - 1).mid(2);
}

TFormDQGuestSort::TFormDQGuestSort(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormDQGuestSort"));
  setWindowTitle(QStringLiteral(" 정렬순서"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* box = new QGroupBox(this);
  auto* grid = new QGridLayout(box);
  RadioGroupSort = new QButtonGroup(this);
  const QStringList& items = xGuestSortItems();
  const int rows = (items.size() + 2) / 3;
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box);
    b->setFocusPolicy(Qt::NoFocus);
    RadioGroupSort->addButton(b, i);
    grid->addWidget(b, i % rows, i / rows);
  }
  top->addWidget(box);
  BitBtnOk = new QPushButton(QStringLiteral("확인[Esc]"), this);
  BitBtnOk->setDefault(true);
  top->addWidget(BitBtnOk, 0, Qt::AlignRight);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(RadioGroupSort, &QButtonGroup::idClicked, this, [this](int id) { choose(id); });
}

int TFormDQGuestSort::itemOfKey(const QString& text) {
  if (text.size() != 1) return -2;
  const QChar c = text.at(0);
  if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return c.unicode() - '1';
  if (c > QLatin1Char('9') && c < QLatin1Char('A')) return -1;
  if (c >= QLatin1Char('A') && c <= QLatin1Char('E'))
    return qMin(9 + (c.unicode() - 'A'), int(xGuestSortItems().size()) - 1);
  return -2;
}

void TFormDQGuestSort::choose(int item) {
  if (item < 0 || item >= xGuestSortItems().size()) return;
  if (QAbstractButton* b = RadioGroupSort->button(item)) b->setChecked(true);
  if (m_table && m_table->active()) m_table->setOrder(item + 1);
}

void TFormDQGuestSort::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  if (m_table && m_table->active())
    if (QAbstractButton* b = RadioGroupSort->button(m_table->order() - 1)) b->setChecked(true);
  xReadPosition(this, QStringLiteral("DQGuestSort"), 290, 360);
  BitBtnOk->setFocus();
}

void TFormDQGuestSort::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    BitBtnOk->click();
    return;
  }
  const int item = itemOfKey(e->text());
  if (item == -2) {
    QDialog::keyPressEvent(e);
    return;
  }
  choose(item);
  BitBtnOk->click();
}

void TFormDQGuestSort::done(int r) {
  xWritePosition(this, QStringLiteral("DQGuestSort"), y(), x());
  QDialog::done(r);
}

#include "moc_uDQGuestSort.cpp"
