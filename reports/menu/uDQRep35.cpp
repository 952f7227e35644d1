/*
 * Prints the sales lines of a day, month or period, optionally of one kind, with their customers.
 * The kind buttons are built by a shared helper and kept in RadioKinds; on OK the checked caption
 * and the scope become one filter on the history table. TDQPrt35 then gets that table together
 * with the customer table.
 */
#include "menu/uDQRep35.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "menuprints/uDQPrt35.h"
#include "widgets/xDialogSupport.h"
#include "menu/xReportKinds.h"

// Also used by the weekday and day reports, so a change here alters their selection too.
std::string xSalesKindFilter(const TRepScope& scope, const QString& kindCaption) {
  return xRepAnd(xRepDateClause(scope, "DQH01"), xRepKindClause(kindCaption));
}

QString xRep35Title(const TRepScope& scope) {
  return QStringLiteral("기간별 판매현황 ( ") + xRepScopeTitle(scope) + QStringLiteral(" )");
}

TFormDQRep35::TFormDQRep35(QWidget* parent)
    : TFormDQRepBase(QStringLiteral("DQRep35"), QStringLiteral(" 보고서 (기간별 판매현황)"),
                     QStringLiteral("판매일자 범위지정"), Scopes::DayMonthPeriod, parent) {
  // Fills RadioKinds, which BitBtnOKClick later searches for the checked kind.
  body()->addWidget(xMakeKindGroup(xRepKindCaptions(true), RadioKinds));
  setInitialScope(TRepScopeKind::Day);
}

void TFormDQRep35::openTables() {
  const QString root = xServerPath();
  OpenDQMTable(root, m_dqm, false);
  m_dqm.setOrderByName(QStringLiteral("KVM05"));
  OpenDQHTable(root, m_dqh, false);
  m_dqh.setOrderByName(QStringLiteral("DQH01"));
}

void TFormDQRep35::closeTables() {
  m_dqh.close();
  m_dqm.close();
}

void TFormDQRep35::BitBtnOKClick() {
  QString title;
  {
    xWaitCursor wait;
    title = xRep35Title(scope());
    xbase::setQuery(m_dqh.table(), xSalesKindFilter(scope(), xCheckedKind(RadioKinds)));
    m_dqh.table().goTop();
  }
  TDQPrt35 prt;
  prt.Table = &m_dqh;
  prt.Guests = &m_dqm;
  prt.Execute(title);
}

#include "moc_uDQRep35.cpp"
