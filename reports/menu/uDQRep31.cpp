/*
 * Turns a registration date scope and a member choice into a filter on the customer table and
 * prints the result. TFormDQRepRegister holds the table, the radio buttons and the filtering; a
 * derived window adds its key, caption, order tag and printer class. A click on OK runs printWith,
 * which builds the title, applies the filter and then hands the table to the printer. The table
 * has to be open by then, which is the task of openTables.
 */
#include "menu/uDQRep31.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/xbase/Filter.h"
#include "settings/xSettings.h"
#include "tables/uLibDQ.h"
#include "menuprints/uDQPrt31.h"
#include "widgets/xDialogSupport.h"

std::string xRegisterFilter(const TRepScope& scope, TRepMember member) {
  std::string f = xRepDateClause(scope, "DQM01");
  // Both conditions compare with the same literal, and the second negates the first, so a row
  // cannot fall into both groups. TRepMember::All adds nothing to the date clause.
  if (member == TRepMember::Member) f = xRepAnd(f, "DQM16 > " + xRepLiteral(QStringLiteral("0")));
  if (member == TRepMember::NonMember) f = xRepAnd(f, ".not. (DQM16 > " + xRepLiteral(QStringLiteral("0")) + ")");
  return f;
}

QString xRegisterTitle(const QString& words, const TRepScope& scope) {
  return words + QStringLiteral(" ( ") + xRepScopeTitle(scope) + QStringLiteral(" )");
}

TFormDQRepRegister::TFormDQRepRegister(const QString& key, const QString& caption, const QString& tag, QWidget* parent)
    : TFormDQRepBase(key, caption, QStringLiteral("등록일자 범위지정"), Scopes::DayMonthPeriod, parent), m_tag(tag) {
  auto* box = new QGroupBox(QStringLiteral("회원구분"));
  auto* h = new QHBoxLayout(box);
  auto* group = new QButtonGroup(this);
  RadioButtonF1 = new QRadioButton(QStringLiteral("회 원"));
  RadioButtonF2 = new QRadioButton(QStringLiteral("비회원"));
  RadioButtonF3 = new QRadioButton(QStringLiteral("전 체"));
  for (QRadioButton* r : {RadioButtonF1, RadioButtonF2, RadioButtonF3}) {
    // Keeps the buttons out of the tab order; they still react to the mouse.
    r->setFocusPolicy(Qt::NoFocus);
    group->addButton(r);
    h->addWidget(r);
  }
  RadioButtonF3->setChecked(true);
  body()->addWidget(box);
  setInitialScope(TRepScopeKind::Day);
}

TRepMember TFormDQRepRegister::member() const {
  if (RadioButtonF1->isChecked()) return TRepMember::Member;
  if (RadioButtonF2->isChecked()) return TRepMember::NonMember;
  return TRepMember::All;
}

// The tag from the constructor sets the print order, which is how one window serves differently
// sorted reports.
void TFormDQRepRegister::openTables() {
  OpenDQMTable(xServerPath(), m_dqm, false);
  m_dqm.setOrderByName(m_tag);
}

void TFormDQRepRegister::closeTables() { m_dqm.close(); }

void TFormDQRepRegister::applyFilter() {
  xbase::setQuery(m_dqm.table(), xRegisterFilter(scope(), member()));
  // Moves to the first row that passes the new filter, instead of leaving the table where the last
  // run stopped.
  m_dqm.table().goTop();
}

TFormDQRep31::TFormDQRep31(QWidget* parent)
    : TFormDQRepRegister(QStringLiteral("DQRep31"), QStringLiteral(" 보고서 (기간별 고객등록현황)"),
                         QStringLiteral("KVM05"), parent) {}

void TFormDQRep31::BitBtnOKClick() { printWith<TDQPrt31>(QStringLiteral("기간별 고객등록현황")); }

#include "moc_uDQRep31.cpp"
