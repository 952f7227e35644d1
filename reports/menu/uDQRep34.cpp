/*
 * Prints product sales for a date scope, with the product code deciding the report. A blank code
 * leaves the history filtered by date alone and goes to TDQPrt05; a given code narrows it to that
 * product and goes to TDQPrt34, which also receives the customer table. Both tables are opened and
 * closed together, and the filter is set anew at each print.
 */
#include "menu/uDQRep34.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "platform/xbase/Filter.h"
#include "orderlib/uLibDQPrt.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "menuprints/uDQPrt05.h"
#include "menuprints/uDQPrt34.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

std::string xRep34Filter(const TRepScope& scope, const QString& code) {
  std::string f = xRepDateClause(scope, "DQH01");
  if (!code.trimmed().isEmpty()) f = xRepAnd(f, "DQH04 = " + xRepLiteral(code));
  return f;
}

QString xRep34Title(const QString& code, const TRepScope& scope) {
  // The blank before the scope is added with or without a code, hence the two blanks in "( A001 /
  // 일별: ..." and in "(  월별: ...".
  QString t = QStringLiteral("제품별 판매통계 ( ");
  if (!code.trimmed().isEmpty()) t += code.trimmed() + QStringLiteral(" / ");
  return t + QStringLiteral(" ") + xRepScopeTitle(scope) + QStringLiteral(" )");
}

TFormDQRep34::TFormDQRep34(QWidget* parent)
    : TFormDQRepBase(QStringLiteral("DQRep34"), QStringLiteral(" 보고서 (제품별 판매통계)"),
                     QStringLiteral("판매일자 범위지정"), Scopes::DayMonthPeriod, parent) {
  const TRepPickGroup g = xMakeCodeGroup(
      QStringLiteral("제품약명"), QStringLiteral("MaskEdit_Goods"),
      {QStringLiteral("제품약명을 지정하면 해당 제품의 "), QStringLiteral("판매내역만을 인쇄합니다."),
       QStringLiteral("제품약명을 지정하지 않으면 개별"), QStringLiteral("제품의 제품별 집계를 냅니다.")});
  MaskEdit_Goods = g.edit;
  ButtonGoods = g.pick;
  SpeedButtonCls = g.clear;
  body()->addWidget(g.box);
  connect(ButtonGoods, &QPushButton::clicked, this, &TFormDQRep34::ButtonGoodsClick);
  setInitialScope(TRepScopeKind::Day);
}

void TFormDQRep34::openTables() {
  const QString root = xServerPath();
  OpenDQMTable(root, m_dqm, false);
  m_dqm.setOrderByName(QStringLiteral("KVM05"));
  OpenDQHTable(root, m_dqh, false);
  // Ordered by product rather than by date as in the other sales windows, so that rows of one
  // product follow each other.
  m_dqh.setOrderByName(QStringLiteral("DQH04"));
}

void TFormDQRep34::closeTables() {
  m_dqh.close();
  m_dqm.close();
}

void TFormDQRep34::ButtonGoodsClick() { xPickProductInto(MaskEdit_Goods, this); }

void TFormDQRep34::BitBtnOKClick() {
  // Read once, so that title, filter and choice of printer rest on the same code.
  const QString code = MaskEdit_Goods->text();
  QString title;
  {
    xWaitCursor wait;
    title = xRep34Title(code, scope());
    xbase::setQuery(m_dqh.table(), xRep34Filter(scope(), code));
    m_dqh.table().goTop();
  }
  // Must stay the same blank test as in xRep34Filter, or the printer would not fit the selected
  // rows.
  if (code.trimmed().isEmpty()) {
    TDQPrt05 prt;
    prt.Table = &m_dqh;
    prt.Execute(title);
  } else {
    TDQPrt34 prt;
    prt.Table = &m_dqh;
    prt.Guests = &m_dqm;
    prt.Execute(title);
  }
}

#include "moc_uDQRep34.cpp"
