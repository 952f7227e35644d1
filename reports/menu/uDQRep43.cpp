/*
 * Takes a date scope and an optional delivery person's name and starts the print of deliveries per
 * person. On OK the scope is reduced to a first and a last date, which go to the print together
 * with the name and the window's day data set. The name is typed or comes from the picker, which
 * opens by button or by Enter in the empty edit.
 */
#include "menu/uDQRep43.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <QDialog>
#include <memory>

#include "shell/xHandOff.h"
#include "text/xText.h"
#include "menuprints/uDQPrt43.h"
#include "widgets/xEdit.h"

namespace {
// The delivery-person picker from the screen registry; its property
// chosenName after an OK close.
bool pickDeliveryPerson(QString& name, QWidget* owner) {
  // The unique_ptr deletes the picker on each way out. A screen that is missing or no dialog
  // counts as a cancel, and name stays untouched.
  std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormDQDayBDItem"), owner));
  auto* dialog = qobject_cast<QDialog*>(w.get());
  if (!dialog || dialog->exec() != QDialog::Accepted) return false;
  name = dialog->property("chosenName").toString();
  return true;
}
}  // namespace

void xRep43Range(const TRepScope& scope, QString& from, QString& to) {
  switch (scope.kind) {
    case TRepScopeKind::Month:
      from = scope.month + QStringLiteral(".01");
      // The end is "31" whatever the month: "2024.02" gives "2024.02.31", a limit that is no
      // calendar date.
      to = scope.month + QStringLiteral(".31");
      break;
    case TRepScopeKind::Period:
      from = scope.from;
      to = scope.to;
      break;
    default:
      from = to = scope.day;
      break;
  }
}

QString xRep43Title(const TRepScope& scope) {
  return QStringLiteral("배달자별 배달집계 ( ") + xRepScopeTitle(scope) + QStringLiteral(" )");
}

TFormDQRep43::TFormDQRep43(QWidget* parent)
    : TFormDQRepBase(QStringLiteral("DQRep43"), QStringLiteral(" 보고서 (배달자별 배달집계)"),
                     QStringLiteral("배달일자 범위지정"), Scopes::DayMonthPeriod, parent) {
  const TRepPickGroup g =
      xMakeNameGroup(QStringLiteral("배달자명"), QStringLiteral("xEditBDName"),
                     {QStringLiteral("배달자명을 지정하지 않으면"), QStringLiteral("전체배달자현황을 인쇄합니다.")});
  xEditBDName = g.edit;
  // Without this filter eventFilter would not see the edit's key presses.
  xEditBDName->installEventFilter(this);
  ButtonMan = g.pick;
  SpeedButtonCls = g.clear;
  body()->addWidget(g.box);
  connect(ButtonMan, &QPushButton::clicked, this, &TFormDQRep43::ButtonManClick);
  setInitialScope(TRepScopeKind::Day);
}

void TFormDQRep43::ButtonManClick() {
  QString name;
  if (pickDeliveryPerson(name, this)) xEditBDName->setText(xTrim(name));
}

bool TFormDQRep43::eventFilter(QObject* watched, QEvent* e) {
  if (watched == xEditBDName && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
      if (xIsBlank(xEditBDName->text()))
        ButtonManClick();
      else
        BitBtnOK->setFocus();
      // Returning true consumes Enter, so neither the edit nor the dialog acts on it a second
      // time.
      return true;
    }
  }
  return TFormDQRepBase::eventFilter(watched, e);
}

void TFormDQRep43::BitBtnOKClick() {
  QString from, to;
  xRep43Range(scope(), from, to);
  TDQPrt43 prt;
  prt.FromDate = from;
  prt.ToDate = to;
  prt.Name = xEditBDName->text();
  prt.Table = &m_day;
  prt.Execute(xRep43Title(scope()));
}

#include "moc_uDQRep43.cpp"
