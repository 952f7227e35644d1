/*
 * Shows one range dialog in three forms and hands the typed texts back to the caller. The number
 * of kinds sets how many radio buttons appear, and the checked one decides which date fields are
 * visible. Each Execute builds a fresh dialog on the stack, so every opening starts from today's
 * defaults.
 */
#include "history/xDQScope.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

TFormDQScope::TFormDQScope(int kinds, const QString& positionKey, QWidget* parent)
    : TxOrderDialog(positionKey, 330, 360, parent), m_kinds(kinds) {
  setObjectName(QStringLiteral("FormDQScope"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  auto edit = [this](const char* name, const char* mask) {
    auto* e = new TxEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setTextFormat(QLatin1String(mask));
    e->installEventFilter(this);
    return e;
  };
  // The fields must exist before the radio buttons: checking the first button below already runs
  // applyKind, which uses all four.
  EditDay = edit("EditDay", "9999.99.99");
  EditMonth = edit("EditMonth", "9999.99");
  EditStart = edit("EditStart", "9999.99.99");
  EditEnd = edit("EditEnd", "9999.99.99");
  auto* top = new QVBoxLayout(this);
  if (kinds > 0) {
    auto* row = new QHBoxLayout;
    const char* captions[] = {"일    별", "월    별", "기 간 별", "전    체"};
    // Four is the size of both Kind and captions. With 3 kinds Kind[3] stays null.
    for (int i = 0; i < kinds && i < 4; ++i) {
      Kind[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
      row->addWidget(Kind[i]);
      connect(Kind[i], &QRadioButton::toggled, this, [this](bool on) {
        // A change toggles two buttons, one off and one on; only the latter updates the fields.
        if (on) applyKind();
      });
    }
    Kind[0]->setChecked(true);
    top->addLayout(row);
  }
  auto* fields = new QHBoxLayout;
  for (TxEdit* e : {EditDay, EditMonth, EditStart}) fields->addWidget(e);
  fields->addWidget(new QLabel(QStringLiteral("~"), this));
  fields->addWidget(EditEnd);
  top->addLayout(fields);
  ButtonOK = new QPushButton(QStringLiteral("설정[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  top->addLayout(buttons);
  F12Button = ButtonOK;
  connect(ButtonOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
  const QDate today = xToday();
  EditDay->setText(xDateToStr(today));
  // The first seven characters are year and month: 2024.03.15 gives 2024.03, and the period then
  // starts at 2024.03.01.
  EditMonth->setText(xDateToStr(today).left(7));
  EditStart->setText(xDateToStr(QDate(today.year(), today.month(), 1)));
  EditEnd->setText(xDateToStr(today));
  applyKind();
}

int TFormDQScope::kind() const {
  // Without radio buttons the dialog is a plain period picker, so it answers 3 instead of the
  // fallback 1.
  if (m_kinds == 0) return 3;
  for (int i = 0; i < m_kinds && i < 4; ++i)
    if (Kind[i]->isChecked()) return i + 1;
  return 1;
}

// Kind 4 matches no field, so all four are hidden and the focus stays where it is.
void TFormDQScope::applyKind() {
  const int k = kind();
  EditDay->setVisible(k == 1);
  EditMonth->setVisible(k == 2);
  EditStart->setVisible(k == 3);
  EditEnd->setVisible(k == 3);
  if (k == 1) EditDay->setFocus();
  if (k == 2) EditMonth->setFocus();
  if (k == 3) EditStart->setFocus();
}

// Enter walks from the start to the end date and from any other field to the OK button. Returning
// true keeps the key from also reaching the field.
bool TFormDQScope::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (o == EditStart)
        EditEnd->setFocus();
      else
        ButtonOK->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFormDQScope::keyPressEvent(QKeyEvent* e) {
  // This is the second Enter, after the filter has moved the focus to the button.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && ButtonOK->hasFocus()) {
    ButtonOK->click();
    return;
  }
  TxOrderDialog::keyPressEvent(e);
}

namespace {
// Cancelling leaves `out` untouched. On acceptance all four texts are copied, hidden fields
// included, so the caller must go by Kind.
bool runScope(int kinds, const QString& key, QWidget* owner, TxDQScopeChoice& out) {
  TFormDQScope f(kinds, key, owner);
  if (f.exec() != QDialog::Accepted) return false;
  out.Kind = f.kind();
  out.Day = f.EditDay->text();
  out.Month = f.EditMonth->text();
  out.Start = f.EditStart->text();
  out.End = f.EditEnd->text();
  return true;
}
}  // namespace

bool TxDQScope38::Execute(QWidget* owner) { return runScope(4, QStringLiteral("DQScope38"), owner, *this); }
bool TxDQScope02::Execute(QWidget* owner) { return runScope(3, QStringLiteral("DQScope02"), owner, *this); }

// This class has no Kind to fill, so it reads the two period fields itself.
bool TxDQScope36::Execute(QWidget* owner) {
  TFormDQScope f(0, QStringLiteral("DQScope36"), owner);
  if (f.exec() != QDialog::Accepted) return false;
  Start = f.EditStart->text();
  End = f.EditEnd->text();
  return true;
}

#include "moc_xDQScope.cpp"
