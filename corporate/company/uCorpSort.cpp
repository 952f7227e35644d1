#include "company/uCorpSort.h"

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

const QStringList& xCorpSortItems() {
  static const QStringList items = {"1.업체명순",   "2.고객분류순",   "3.관리번호순", "4.구분코드순", "5.구분일자순",
                                    "6.D.M 우편순", "7.사업부주소순", "8.본사주소순", "9.기타사항순"};
  return items;
}

QString xCorpSortName(int tag) {
  static const QStringList names = {"업체명순",   "고객분류순", "관리번호순", "구분코드순", "구분일자순",
                                    "D.M 우편순", "사업부순",   "본사순",     "기타사항순"};
  if (tag < 1 || tag > names.size()) return QString();
  return names.at(tag - 1);
}

TFormCorpSort::TFormCorpSort(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormCorpSort"));
  setWindowTitle(QStringLiteral(" 정렬순서"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  auto* box = new QGroupBox(this);
  auto* grid = new QGridLayout(box);
  RadioGroupSort = new QButtonGroup(this);
  const QStringList& items = xCorpSortItems();
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box);
    b->setFocusPolicy(Qt::NoFocus);
    RadioGroupSort->addButton(b, i);
    grid->addWidget(b, i % 5, i / 5);
  }
  top->addWidget(box);
  BitBtnOk = new QPushButton(QStringLiteral("확인[Esc]"), this);
  BitBtnOk->setDefault(true);
  top->addWidget(BitBtnOk, 0, Qt::AlignRight);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(RadioGroupSort, &QButtonGroup::idClicked, this, [this](int id) { choose(id); });
}

void TFormCorpSort::choose(int item) {
  if (item < 0 || item >= xCorpSortItems().size()) return;
  if (QAbstractButton* b = RadioGroupSort->button(item)) b->setChecked(true);
  if (SortTable && SortTable->active()) SortTable->setOrder(item + 1);
}

void TFormCorpSort::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  if (SortTable && SortTable->active())
    if (QAbstractButton* b = RadioGroupSort->button(SortTable->order() - 1)) b->setChecked(true);
  xReadPosition(this, QStringLiteral("KVCorpSort"), 320, 370);
  BitBtnOk->setFocus();
}

void TFormCorpSort::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    BitBtnOk->click();
    return;
  }
  const QString t = e->text();
  if (t.size() == 1 && t.at(0) >= QLatin1Char('1') && t.at(0) <= QLatin1Char('9')) {
    choose(t.at(0).unicode() - '1');
    BitBtnOk->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormCorpSort::done(int r) {
  xWritePosition(this, QStringLiteral("KVCorpSort"), y(), x());
  QDialog::done(r);
}

#include "moc_uCorpSort.cpp"
