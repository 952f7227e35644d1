/*
 * Lets the user pick a date scope and, if wanted, one delivery person, then prints the delivery
 * tally through TDQPrt43. The base form holds the scope; pressing OK turns it into a from/to pair
 * of date texts and passes that on with the name, the title and the base's m_day table. The name
 * is typed, or fetched from a picker screen that is looked up by its registry name. Enter in the
 * name field is caught by an event filter and either opens the picker or moves on to OK.
 */
#include "uDQRep43.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <QDialog>
#include <memory>

#include "shell/xHandOff.h"
#include "text/xText.h"
#include "uDQPrt43.h"
#include "widgets/xEdit.h"

namespace {
// The delivery-person picker from the screen registry; its property
// chosenName after an OK close.
bool pickDeliveryPerson(QString& name, QWidget* owner) {
  // The unique_ptr deletes the picker on return even though it has an owner; a QWidget takes
  // itself out of its parent when destroyed, so it is not deleted twice.
  std::unique_ptr<QWidget> w(xCreateScreen(QStringLiteral("TFormDQDayBDItem"), owner));
  // A null screen or one that is not a QDialog ends like a cancel: false, with name untouched.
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
      // The end is .31 for every month: 2024.02 gives 2024.02.01 to 2024.02.31, which is no
      // calendar day but as text sorts after all days of that month.
      to = scope.month + QStringLiteral(".31");
      break;
    case TRepScopeKind::Period:
      from = scope.from;
      to = scope.to;
      break;
    // Takes All as well as Day, so both ends become scope.day.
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
  auto* box = new QGroupBox(QStringLiteral("배달자명"));
  auto* g = new QGridLayout(box);
  xEditBDName = new TxEdit;
  xEditBDName->setObjectName(QStringLiteral("xEditBDName"));
  xEditBDName->setMaxLength(10);
  xEditBDName->setImeMode(TxEdit::ImeMode::Hangul);
  xEditBDName->setKeyEnter(false);
  xEditBDName->setFixedWidth(110);
  xEditBDName->installEventFilter(this);
  ButtonMan = new QPushButton(QStringLiteral("?"));
  ButtonMan->setFixedWidth(30);
  SpeedButtonCls = new QPushButton(QStringLiteral("지정안함(&Z)"));
  for (QPushButton* b : {ButtonMan, SpeedButtonCls}) {
    // Keeps Enter in a dialog from clicking one of these buttons; without focus they also leave
    // the cursor in the name field when clicked.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  g->addWidget(xEditBDName, 0, 0);
  g->addWidget(ButtonMan, 0, 1);
  g->addWidget(SpeedButtonCls, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("배달자명을 지정하지 않으면")), 1, 0, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("전체배달자현황을 인쇄합니다.")), 2, 0, 1, 3);
  body()->addWidget(box);
  connect(ButtonMan, &QPushButton::clicked, this, &TFormDQRep43::ButtonManClick);
  // The edit is the context object, so the connection ends with it and the lambda cannot run on a
  // deleted field.
  connect(SpeedButtonCls, &QPushButton::clicked, xEditBDName, [this] { xEditBDName->clear(); });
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
      // Swallows the key, so neither the edit nor the dialog's default button acts on the same
      // Enter.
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
