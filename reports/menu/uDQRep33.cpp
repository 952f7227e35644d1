/*
 * Prints sales history for a chosen customer or for everybody, in one of two layouts. The customer
 * comes from the search dialog, which fills the name for the title and the number for the filter.
 * A click on OK builds the title, filters the history table and passes it to TDQPrt06 or TDQPrt33,
 * depending on the combo box. The layout is read from the settings after the window shows and
 * written back before it closes; the customer is not kept.
 */
#include "menu/uDQRep33.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "text/xText.h"
#include "menuprints/uDQPrt06.h"
#include "orders/history/uDQPrt33.h"
#include "widgets/xDialogSupport.h"

std::string xRep33Filter(const TRepScope& scope, const QString& customerNo) {
  std::string f = xRepDateClause(scope, "DQH01", true);
  // The number is trimmed just for the blank test; the comparison uses it as the search returned
  // it, with any padding.
  if (!customerNo.trimmed().isEmpty()) f = xRepAnd(f, "(DQH02 = " + xRepLiteral(customerNo) + ")");
  return f;
}

// Tests the name, while the filter tests the number. The two agree because ButtonManClick sets
// both edits together.
QString xRep33Title(const QString& name, const TRepScope& scope) {
  QString t = QStringLiteral("고객별 판매현황 ( ");
  t += name.trimmed().isEmpty() ? QStringLiteral("전체고객") : name.trimmed();
  if (scope.kind != TRepScopeKind::All) t += QStringLiteral(", ") + xRepScopeTitle(scope);
  return t + QStringLiteral(" )");
}

// Any unexpected text, an empty one included, falls back to 0, so the combo box is given a valid
// index.
int xRep33Layout(const QString& stored) { return stored == QLatin1String("1") ? 1 : 0; }

TFormDQRep33::TFormDQRep33(QWidget* parent)
    : TFormDQRepBase(QStringLiteral("DQRep33"), QStringLiteral(" 보고서 (고객별 판매현황)"),
                     QStringLiteral("판매일자 범위지정"), Scopes::WithAll, parent) {
  auto* guest = new QGroupBox(QStringLiteral("고객정보"));
  auto* g = new QGridLayout(guest);
  xEditName = new QLineEdit;
  xEditCode = new QLineEdit;
  for (QLineEdit* e : {xEditName, xEditCode}) {
    // Typing is blocked so that name and number come from the same search result.
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
  }
  ButtonMan = new QPushButton(QStringLiteral("?"));
  ButtonMan->setAutoDefault(false);
  ButtonMan->setFixedWidth(30);
  g->addWidget(new QLabel(QStringLiteral("고객성명")), 0, 0);
  g->addWidget(xEditName, 0, 1);
  g->addWidget(ButtonMan, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("고객번호")), 1, 0);
  g->addWidget(xEditCode, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("고객성명은 필수사항입니다.")), 2, 0, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("[ ? ] 버튼을 눌러 고객을 검색하십시오.")), 3, 0, 1, 3);
  body()->addWidget(guest);
  connect(ButtonMan, &QPushButton::clicked, this, &TFormDQRep33::ButtonManClick);

  auto* form = new QGroupBox(QStringLiteral("보고서 양식선택"));
  auto* fv = new QVBoxLayout(form);
  ComboBoxSelForm = new QComboBox;
  // The order of the items matters: their index is stored as SELFORM, and BitBtnOKClick takes
  // index 1 for the layout with ten products.
  ComboBoxSelForm->addItem(QStringLiteral("한줄에 제품명 한개만 인쇄됩니다."));
  ComboBoxSelForm->addItem(QStringLiteral("한줄에 제품명 열개가 인쇄됩니다."));
  fv->addWidget(ComboBoxSelForm);
  fv->addWidget(new QLabel(QStringLiteral("다른 양식이 필요하시면")));
  fv->addWidget(new QLabel(QStringLiteral("공급처 지원센터로 문의하십시오.")));
  body()->addWidget(form);
  setInitialScope(TRepScopeKind::All);
}

void TFormDQRep33::openTables() {
  const QString root = xServerPath();
  OpenDQMTable(root, m_dqm, false);
  m_dqm.setOrderByName(QStringLiteral("KVM05"));
  OpenDQHTable(root, m_dqh, false);
  m_dqh.setOrderByName(QStringLiteral("DQH01"));
}

void TFormDQRep33::closeTables() {
  m_dqh.close();
  m_dqm.close();
}

// Starts with no customer, which means everybody, so an earlier choice cannot narrow the next
// report unnoticed.
void TFormDQRep33::afterShow() {
  xEditName->clear();
  xEditCode->clear();
  ComboBoxSelForm->setCurrentIndex(
      xRep33Layout(xReadString(QStringLiteral("DQREP33"), QStringLiteral("SELFORM"), QStringLiteral("0"))));
}

void TFormDQRep33::beforeClose() {
  xWriteString(QStringLiteral("DQREP33"), QStringLiteral("SELFORM"), QString::number(ComboBoxSelForm->currentIndex()));
}

void TFormDQRep33::ButtonManClick() {
  TGuestSeekResult r;
  // A cancelled search keeps the customer chosen before.
  if (!SeekGuestQuick(0, QString(), r, this)) return;
  xEditName->setText(r.Name);
  xEditCode->setText(r.CustomerNo);
}

void TFormDQRep33::BitBtnOKClick() {
  QString title;
  {
    // The inner block ends the wait cursor's life before a printer starts.
    xWaitCursor wait;
    title = xRep33Title(xEditName->text(), scope());
    xbase::setQuery(m_dqh.table(), xRep33Filter(scope(), xEditCode->text()));
    m_dqh.table().goTop();
  }
  if (ComboBoxSelForm->currentIndex() == 1) {
    TDQPrt06 prt;
    prt.Table = &m_dqh;
    // The same blank test as in xRep33Filter, so the flag matches the rows that were selected.
    prt.AllGuests = xEditCode->text().trimmed().isEmpty();
    prt.Execute(title);
  } else {
    TDQPrt33 prt;
    // TDQPrt33 takes the underlying table, whereas TDQPrt06 takes the data set around it.
    prt.Table = &m_dqh.table();
    prt.Execute(title);
  }
}

#include "moc_uDQRep33.cpp"
