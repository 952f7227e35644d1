#include "grids/xTagSortDialog.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TxTagSortDialog::TxTagSortDialog(xDataSet& table, const QStringList& captions, const QString& positionKey, int top,
                                 int left, QWidget* parent)
    : TxOrderDialog(positionKey, top, left, parent), m_table(table), m_count(int(captions.size())) {
  setWindowTitle(QStringLiteral(" 정렬순서"));
  auto* layout = new QVBoxLayout(this);
  Items = new QButtonGroup(this);
  int n = 0;
  for (const QString& caption : captions) {
    auto* r = new QRadioButton(caption, this);
    r->setFocusPolicy(Qt::NoFocus);
    Items->addButton(r, n++);
    layout->addWidget(r);
  }
  ButtonClose = new QPushButton(QStringLiteral("확인[Esc]"), this);
  ButtonClose->setAutoDefault(false);
  layout->addWidget(ButtonClose);
  connect(Items, &QButtonGroup::idClicked, this, [this](int id) { Select(id); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { accept(); });
}

void TxTagSortDialog::Select(int item) {
  if (item < 0 || item >= m_count) return;
  if (QAbstractButton* b = Items->button(item)) b->setChecked(true);
  if (m_table.active()) m_table.setOrder(item + 1);
}

void TxTagSortDialog::firstShow() {
  const int item = m_table.active() ? m_table.order() - 1 : -1;
  if (QAbstractButton* b = Items->button(item)) b->setChecked(true);
}

void TxTagSortDialog::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  int number = 0;
  if (t.size() == 1 && t[0] >= QLatin1Char('1') && t[0] <= QLatin1Char('9')) number = t[0].unicode() - '0';
  if (t.size() == 1 && t[0] >= QLatin1Char('A') && t[0] <= QLatin1Char('E')) number = 10 + t[0].unicode() - 'A';
  if (number > 0) {
    Select(qMin(number, m_count) - 1);
    accept();
    return;
  }
  TxOrderDialog::keyPressEvent(e);
}

#include "moc_xTagSortDialog.cpp"
