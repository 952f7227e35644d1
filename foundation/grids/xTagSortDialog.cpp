/*
 * Shows the sort tags of a table as radio buttons and turns a click or a typed character into a
 * change of the active tag. Button ids are 0-based item numbers and the tag position is the id
 * plus 1, so the captions have to come in tag order. A click goes to Select and leaves the dialog
 * open; a typed character goes through itemOfKey, then Select, then accept. Without an active
 * table just the radio buttons change.
 */
#include "grids/xTagSortDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TxTagSortDialog::TxTagSortDialog(xDataSet& table, const QStringList& captions, const QString& positionKey, int top,
                                 int left, QWidget* parent)
    : TxTagSortDialog(captions, Style(), positionKey, top, left, parent) {
  m_table = &table;
}

TxTagSortDialog::TxTagSortDialog(const QStringList& captions, const Style& style, const QString& positionKey, int top,
                                 int left, QWidget* parent)
    : TxOrderDialog(positionKey, top, left, parent), m_count(int(captions.size())), m_style(style) {
  setWindowTitle(QStringLiteral(" 정렬순서"));
  auto* layout = new QVBoxLayout(this);
  Items = new QButtonGroup(this);
  QGroupBox* box = nullptr;
  QGridLayout* grid = nullptr;
  if (style.rows > 0) {
    box = new QGroupBox(this);
    grid = new QGridLayout(box);
    layout->addWidget(box);
  }
  int n = 0;
  for (const QString& caption : captions) {
    auto* r = new QRadioButton(caption, box ? static_cast<QWidget*>(box) : this);
    r->setFocusPolicy(Qt::NoFocus);
    // The box fills column by column: with rows = 5, id 7 lands in row 2 of column 1.
    if (grid)
      grid->addWidget(r, n % style.rows, n / style.rows);
    else
      layout->addWidget(r);
    Items->addButton(r, n++);
  }
  ButtonClose = new QPushButton(QStringLiteral("확인[Esc]"), this);
  if (style.returnCloses) {
    ButtonClose->setDefault(true);
    layout->addWidget(ButtonClose, 0, Qt::AlignRight);
  } else {
    ButtonClose->setAutoDefault(false);
    layout->addWidget(ButtonClose);
  }
  connect(Items, &QButtonGroup::idClicked, this, [this](int id) { Select(id); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { accept(); });
}

void TxTagSortDialog::Select(int item) {
  // The -1 of a key that just closes ends here, so neither button nor order changes.
  if (item < 0 || item >= m_count) return;
  if (QAbstractButton* b = Items->button(item)) b->setChecked(true);
  if (m_table && m_table->active()) m_table->setOrder(item + 1);
}

int TxTagSortDialog::itemOfKey(const QString& text) const {
  if (text.size() != 1 || m_count == 0) return -2;
  const QChar c = text.at(0);
  int number = 0;  // the item's number, 1-based
  if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
    number = c.unicode() - '0';
  else if (m_style.marksClose && c > QLatin1Char('9') && c < QLatin1Char('A'))
    return -1;
  else if (m_style.letters && c >= QLatin1Char('A') && c <= QLatin1Char('E'))
    number = 10 + c.unicode() - 'A';
  else
    return -2;
  // With 6 captions the key "9" is cut to 6 and returns id 5.
  if (number > m_count) {
    if (!m_style.pastLastPicksLast) return -2;
    number = m_count;
  }
  return number - 1;
}

void TxTagSortDialog::firstShow() {
  // Ids start at 0, so -1 finds no button and nothing gets checked.
  const int item = m_table && m_table->active() ? m_table->order() - 1 : -1;
  if (QAbstractButton* b = Items->button(item)) b->setChecked(true);
  ButtonClose->setFocus();
}

void TxTagSortDialog::keyPressEvent(QKeyEvent* e) {
  // Caught before itemOfKey, which answers -2 for the control characters these keys type.
  if (m_style.returnCloses && (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    ButtonClose->click();
    return;
  }
  const int item = itemOfKey(e->text());
  if (item == -2) {
    TxOrderDialog::keyPressEvent(e);
    return;
  }
  Select(item);
  accept();
}

#include "moc_xTagSortDialog.cpp"
