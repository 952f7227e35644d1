/*
 * Provides the weekday and day sales reports on one shared window with a from and a to date.
 * TFormDQRepDays opens the history in DQH01 order and filters it by dates and kind; each derived
 * class names its printer and title function, which printWith combines. No customer table is
 * opened here.
 */
#include "menu/uDQRep36.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "menuprints/uDQPrt36.h"
#include "menuprints/uDQPrt37.h"
#include "menu/uDQRep35.h"
#include "widgets/xDialogSupport.h"
#include "menu/xReportKinds.h"

// Joins the two dates as they stand in the scope, without the scope label that xRepScopeTitle adds
// in other reports.
QString xRep36Title(const TRepScope& scope) {
  return QStringLiteral("요일별 판매현황 ( ") + scope.from + QStringLiteral(" ~ ") + scope.to + QStringLiteral(" )");
}

QString xRep37Title(const TRepScope& scope) {
  return QStringLiteral("일자별 판매통계 ( ") + scope.from + QStringLiteral(" ~ ") + scope.to + QStringLiteral(" )");
}

TFormDQRepDays::TFormDQRepDays(const QString& key, const QString& caption, bool withCoupon, QWidget* parent)
    : TFormDQRepBase(key, caption, QStringLiteral("판매일자 범위지정"), Scopes::FromTo, parent) {
  // withCoupon chooses the list of kinds offered: TFormDQRep36 passes false, TFormDQRep37 true.
  body()->addWidget(xMakeKindGroup(xRepKindCaptions(withCoupon), RadioKinds));
}

void TFormDQRepDays::openTables() {
  OpenDQHTable(xServerPath(), m_dqh, false);
  m_dqh.setOrderByName(QStringLiteral("DQH01"));
}

void TFormDQRepDays::closeTables() { m_dqh.close(); }

void TFormDQRepDays::applyFilter() {
  xbase::setQuery(m_dqh.table(), xSalesKindFilter(scope(), xCheckedKind(RadioKinds)));
  m_dqh.table().goTop();
}

TFormDQRep36::TFormDQRep36(QWidget* parent)
    : TFormDQRepDays(QStringLiteral("DQRep36"), QStringLiteral(" 보고서 (요일별 판매현황)"), false, parent) {}

// The title function is passed uncalled; printWith calls it with the scope current at the click.
void TFormDQRep36::BitBtnOKClick() { printWith<TDQPrt36>(xRep36Title); }

TFormDQRep37::TFormDQRep37(QWidget* parent)
    : TFormDQRepDays(QStringLiteral("DQRep37"), QStringLiteral(" 보고서 (일자별 판매통계)"), true, parent) {}

void TFormDQRep37::BitBtnOKClick() { printWith<TDQPrt37>(xRep37Title); }

#include "moc_uDQRep36.cpp"
