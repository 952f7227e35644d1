#include "widgets/xDateRangeBox.h"

#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QShowEvent>

#include "text/xClock.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

void TxDateRangeBox::build(QWidget* dialog, QGroupBox* group, bool withAll) {
  auto* g = new QGridLayout(group);
  RadioDay = new QRadioButton(QStringLiteral("일  별"), group);
  RadioMonth = new QRadioButton(QStringLiteral("월  별"), group);
  RadioPeriod = new QRadioButton(QStringLiteral("기간별"), group);
  if (withAll) RadioAll = new QRadioButton(QStringLiteral("전  체"), group);
  auto* buttons = new QButtonGroup(dialog);
  int column = 0;
  for (QRadioButton* r : {RadioDay, RadioMonth, RadioPeriod, RadioAll}) {
    if (!r) continue;
    buttons->addButton(r);
    g->addWidget(r, 0, column++);
    QObject::connect(r, &QRadioButton::toggled, dialog, [this](bool on) {
      if (on) showKind(true);
    });
  }
  const auto edit = [dialog](const char* format, const char* name) {
    auto* e = new TxEdit(dialog);
    e->setObjectName(QString::fromLatin1(name));
    e->setTextFormat(QString::fromLatin1(format));
    e->setKeyEnter(false);
    e->installEventFilter(dialog);
    return e;
  };
  EditDay = edit("9999.99.99", "EditDay");
  EditMonth = edit("9999.99", "EditMonth");
  EditFrom = edit("9999.99.99", "EditFrom");
  EditTo = edit("9999.99.99", "EditTo");
  auto* row = new QHBoxLayout;
  for (TxEdit* e : {EditDay, EditMonth, EditFrom, EditTo}) row->addWidget(e);
  g->addLayout(row, 1, 0, 1, column);
  const QString today = xDateToStr(xToday());
  EditDay->setText(today);
  EditMonth->setText(today.left(7));
  EditFrom->setText(today.left(8) + QStringLiteral("01"));
  EditTo->setText(today);
  RadioDay->setChecked(true);
  showKind(true);
}

void TxDateRangeBox::showKind(bool focus) {
  EditDay->setVisible(RadioDay->isChecked());
  EditMonth->setVisible(RadioMonth->isChecked());
  EditFrom->setVisible(RadioPeriod->isChecked());
  EditTo->setVisible(RadioPeriod->isChecked());
  TxEdit* first = RadioDay->isChecked()      ? EditDay
                  : RadioMonth->isChecked()  ? EditMonth
                  : RadioPeriod->isChecked() ? EditFrom
                  : RadioAll                 ? nullptr
                                             : EditFrom;
  if (focus && first && first->window()->isVisible()) {
    first->setFocus();
    first->selectAll();
  }
}

bool TxDateRangeBox::enter(QObject* watched, QWidget* next, bool selectEnd) {
  if (watched == EditDay || watched == EditMonth || watched == EditTo) {
    next->setFocus();
    return true;
  }
  if (watched == EditFrom) {
    EditTo->setFocus();
    if (selectEnd) EditTo->selectAll();
    return true;
  }
  return false;
}

bool TxDateRangeBox::dateEnter(QObject* watched, QEvent* e, QWidget* next, bool selectEnd) {
  if (e->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(e)->key();
  return (key == Qt::Key_Return || key == Qt::Key_Enter) && enter(watched, next, selectEnd);
}

bool TxDateRangeBox::dialogKey(QDialog* dialog, QKeyEvent* e, const std::function<void()>& confirm) {
  if (e->key() == Qt::Key_F12) {
    confirm();
    return true;
  }
  if (e->key() == Qt::Key_Escape) {
    dialog->reject();
    return true;
  }
  return false;
}

TxRangeDialog::TxRangeDialog(QWidget* parent, const char* name, const QString& placeKey)
    : QDialog(parent), m_placeKey(placeKey) {
  setObjectName(QLatin1String(name));
  setWindowTitle(QStringLiteral(" 범위설정"));
  setFont(xFormFont(12));
}

int TxRangeDialog::chosenKind(QString& first, QString& second) const {
  if (RadioDay->isChecked()) {
    first = EditDay->text();
    return 1;
  }
  if (RadioMonth->isChecked()) {
    first = EditMonth->text();
    return 2;
  }
  if (RadioAll && RadioAll->isChecked()) return 4;
  first = EditFrom->text();
  second = EditTo->text();
  return 3;
}

void TxRangeDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, m_placeKey, 330, 360);
  showKind(true);
}

void TxRangeDialog::done(int r) {
  xWritePosition(this, m_placeKey, y(), x());
  QDialog::done(r);
}

void TxRangeDialog::keyPressEvent(QKeyEvent* e) {
  if (!dialogKey(this, e, [this] { Confirm(); })) QDialog::keyPressEvent(e);
}

#include "moc_xDateRangeBox.cpp"
