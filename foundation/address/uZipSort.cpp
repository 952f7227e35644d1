/*
 * Lets the user choose between order 1 and order 2 of a table the caller owns. A click on a radio
 * button changes that table at once, so the OK button only closes the dialog and there is no
 * choice left to apply or take back. Showing the dialog reads the order back into the buttons.
 */
#include "address/uZipSort.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "widgets/xDialogSupport.h"

namespace {

const QString kZipSortPosition = QStringLiteral("ZIPSort");

}  // namespace

TFormZipSort::TFormZipSort(xDataSet& table, QWidget* parent) : QDialog(parent), m_table(table) {
  setObjectName(QStringLiteral("FormZipSort"));
  setWindowTitle(QStringLiteral(" 정렬순서"));
  setFont(xFormFont(12));
  auto* group = new QGroupBox(this);
  RadioZip = new QRadioButton(QStringLiteral("1.우편번호순"), group);
  RadioEtc = new QRadioButton(QStringLiteral("2.주소순"), group);
  auto* g = new QVBoxLayout(group);
  g->addWidget(RadioZip);
  g->addWidget(RadioEtc);
  BitBtnOK = new QPushButton(QStringLiteral("확인[Esc]"), this);
  BitBtnOK->setDefault(true);
  auto* top = new QVBoxLayout(this);
  top->addWidget(group);
  top->addWidget(BitBtnOK);
  connect(RadioZip, &QRadioButton::clicked, this, [this] { m_table.setOrder(1); });
  connect(RadioEtc, &QRadioButton::clicked, this, [this] { m_table.setOrder(2); });
  connect(BitBtnOK, &QPushButton::clicked, this, [this] { accept(); });
}

// Order 2 checks the second button and any other value, 0 included, the first. setChecked does not
// emit clicked, so showing the dialog leaves the table's order alone.
void TFormZipSort::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  xApplyFormColor(this);
  (m_table.order() == 2 ? RadioEtc : RadioZip)->setChecked(true);
  xReadPosition(this, kZipSortPosition, 350, 420);
}

void TFormZipSort::keyPressEvent(QKeyEvent* e) {
  // click() runs the connected handlers, so the order is set before the OK click closes the
  // dialog.
  if (e->key() == Qt::Key_1 || e->key() == Qt::Key_2) {
    (e->key() == Qt::Key_1 ? RadioZip : RadioEtc)->click();
    BitBtnOK->click();
    return;
  }
  // Escape counts as OK here; QDialog's own handling would end with reject().
  if (e->key() == Qt::Key_Escape) {
    BitBtnOK->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TFormZipSort::done(int r) {
  xWritePosition(this, kZipSortPosition, y(), x());
  QDialog::done(r);
}

#include "moc_uZipSort.cpp"
