/*
 * Builds and drives the date choice of a range dialog: radio buttons pick a day, a month or a
 * period, and the edits of the other kinds are hidden. Both boxes take their four edits from
 * makeDateEdits, so they start with the same dates. In TxDateRangeBox a radio that goes on runs
 * showKind, and Enter reaches enter through dateEnter. TxRangeDialog adds the saved place and the
 * keys; build has to run before it is shown, because showEvent uses the radios and edits.
 */
#include "widgets/xDateRangeBox.h"

#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "text/xClock.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

namespace {

// The day, month, first and last edits of `parent` in a row, named EditDay,
// EditMonth, `from` and `to`, starting at today, this month and the first of
// the month to today.
struct DateEdits {
  TxEdit* day;
  TxEdit* month;
  TxEdit* from;
  TxEdit* to;
  QHBoxLayout* row;
};

// The texts are cut from today's date, so they rely on its year.month.day form with two-digit
// parts: 2024.05.17 gives the month 2024.05 and a period from 2024.05.01 to 2024.05.17. The row
// has no parent yet; the caller has to add it to a layout.
DateEdits makeDateEdits(QWidget* parent, const char* from, const char* to) {
  const auto edit = [parent](const char* format, const char* name) {
    auto* e = new TxEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setTextFormat(QString::fromLatin1(format));
    return e;
  };
  DateEdits d{edit("9999.99.99", "EditDay"), edit("9999.99", "EditMonth"), edit("9999.99.99", from),
              edit("9999.99.99", to), new QHBoxLayout};
  const QString today = xDateToStr(xToday());
  d.day->setText(today);
  d.month->setText(today.left(7));
  d.from->setText(today.left(8) + QStringLiteral("01"));
  d.to->setText(today);
  for (TxEdit* e : {d.day, d.month, d.from, d.to}) d.row->addWidget(e);
  return d;
}

}  // namespace

// Hides no edit and connects no radio: the dialog has to call showDates itself, at first and after
// a change of kind.
void TxDayMonthPeriod::buildDates(QGroupBox* group) {
  RadioDay = new QRadioButton(QStringLiteral("일  별"), group);
  RadioMonth = new QRadioButton(QStringLiteral("월  별"), group);
  RadioPeriod = new QRadioButton(QStringLiteral("기간별"), group);
  RadioDay->setChecked(true);
  const DateEdits d = makeDateEdits(group, "EditFirst", "EditLast");
  EditDay = d.day;
  EditMonth = d.month;
  EditFirst = d.from;
  EditLast = d.to;
  for (TxEdit* e : {EditDay, EditMonth, EditFirst, EditLast}) e->setImeMode(TxEdit::ImeMode::Alpha);
  auto* radios = new QHBoxLayout;
  for (QRadioButton* r : {RadioDay, RadioMonth, RadioPeriod}) radios->addWidget(r);
  auto* rows = new QVBoxLayout(group);
  rows->addLayout(radios);
  rows->addLayout(d.row);
}

TxEdit* TxDayMonthPeriod::showDates() const {
  EditDay->setVisible(RadioDay->isChecked());
  EditMonth->setVisible(RadioMonth->isChecked());
  EditFirst->setVisible(RadioPeriod->isChecked());
  EditLast->setVisible(RadioPeriod->isChecked());
  return RadioDay->isChecked() ? EditDay : RadioMonth->isChecked() ? EditMonth : EditFirst;
}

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
    // A switch gives two signals, off for the old radio and on for the new one; acting on the
    // second alone runs showKind once. The lambda keeps a pointer to this box, which must outlive
    // the radios' signals.
    QObject::connect(r, &QRadioButton::toggled, dialog, [this](bool on) {
      if (on) showKind(true);
    });
  }
  const DateEdits d = makeDateEdits(dialog, "EditFrom", "EditTo");
  EditDay = d.day;
  EditMonth = d.month;
  EditFrom = d.from;
  EditTo = d.to;
  for (TxEdit* e : {EditDay, EditMonth, EditFrom, EditTo}) {
    e->setKeyEnter(false);
    e->installEventFilter(dialog);
  }
  // By now column counts the radios, so the edits span 3 columns, or 4 with RadioAll.
  g->addLayout(d.row, 1, 0, 1, column);
  // Checking the radio runs showKind through the signal, and that uses all four edits, so they
  // have to be set before this.
  RadioDay->setChecked(true);
  showKind(true);
}

void TxDateRangeBox::showKind(bool focus) {
  EditDay->setVisible(RadioDay->isChecked());
  EditMonth->setVisible(RadioMonth->isChecked());
  EditFrom->setVisible(RadioPeriod->isChecked());
  EditTo->setVisible(RadioPeriod->isChecked());
  // With none of the first three checked, RadioAll means there is no edit to focus; without
  // RadioAll the period's start is the fallback.
  TxEdit* first = RadioDay->isChecked()      ? EditDay
                  : RadioMonth->isChecked()  ? EditMonth
                  : RadioPeriod->isChecked() ? EditFrom
                  : RadioAll                 ? nullptr
                                             : EditFrom;
  // While the dialog is being built its window is still hidden, and the focus is left alone.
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

// Writes only what the kind needs: a day or month leaves `second` as it was and 4 leaves both, so
// the caller must go by the returned number.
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
  // A spontaneous show comes from the window system, for example after minimising; place and focus
  // then stay as they were.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, m_placeKey, 330, 360);
  showKind(true);
}

// QDialog's accept and reject both come through here, so the place is saved for either, before the
// base class hides the dialog.
void TxRangeDialog::done(int r) {
  xWritePosition(this, m_placeKey, y(), x());
  QDialog::done(r);
}

void TxRangeDialog::keyPressEvent(QKeyEvent* e) {
  if (!dialogKey(this, e, [this] { Confirm(); })) QDialog::keyPressEvent(e);
}

#include "moc_xDateRangeBox.cpp"
