#include "serials/xKVScope44.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"

TFormKVScope44::TFormKVScope44(QWidget* parent, const QString& groupCaption) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVScope44"));
  setWindowTitle(QStringLiteral(" 범위설정"));
  setFont(xFormFont(12));
  auto* top = new QVBoxLayout(this);
  GroupDates = new QGroupBox(groupCaption.isEmpty() ? QStringLiteral(" 발행일자 범위지정 ")
                                                    : QStringLiteral(" ") + groupCaption + QStringLiteral(" "),
                             this);
  auto* g = new QGridLayout(GroupDates);
  RadioDay = new QRadioButton(QStringLiteral("일  별"), GroupDates);
  RadioMonth = new QRadioButton(QStringLiteral("월  별"), GroupDates);
  RadioPeriod = new QRadioButton(QStringLiteral("기간별"), GroupDates);
  auto* group = new QButtonGroup(this);
  int i = 0;
  for (QRadioButton* r : {RadioDay, RadioMonth, RadioPeriod}) {
    group->addButton(r);
    g->addWidget(r, 0, i++);
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on) kindChanged();
    });
  }
  auto edit = [this](const QString& format, const char* name) {
    auto* e = new TxEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setTextFormat(format);
    e->setKeyEnter(false);
    e->installEventFilter(this);
    return e;
  };
  EditDay = edit(QStringLiteral("9999.99.99"), "EditDay");
  EditMonth = edit(QStringLiteral("9999.99"), "EditMonth");
  EditFrom = edit(QStringLiteral("9999.99.99"), "EditFrom");
  EditTo = edit(QStringLiteral("9999.99.99"), "EditTo");
  auto* row = new QHBoxLayout;
  for (TxEdit* e : {EditDay, EditMonth, EditFrom, EditTo}) row->addWidget(e);
  g->addLayout(row, 1, 0, 1, 3);
  top->addWidget(GroupDates);
  auto* buttons = new QHBoxLayout;
  BitBtnOK = new QPushButton(QStringLiteral("설정[F12]"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {BitBtnOK, BitBtnCancel}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);
  connect(BitBtnOK, &QPushButton::clicked, this, &TFormKVScope44::Confirm);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  const QString today = xDateToStr(xToday());
  EditDay->setText(today);
  EditMonth->setText(today.left(7));
  EditFrom->setText(today.left(8) + QStringLiteral("01"));
  EditTo->setText(today);
  RadioDay->setChecked(true);
  kindChanged();
}

void TFormKVScope44::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  xReadPosition(this, QStringLiteral("KVScope44"), 330, 360);
  kindChanged();
}

void TFormKVScope44::done(int r) {
  xWritePosition(this, QStringLiteral("KVScope44"), y(), x());
  QDialog::done(r);
}

void TFormKVScope44::kindChanged() {
  EditDay->setVisible(RadioDay->isChecked());
  EditMonth->setVisible(RadioMonth->isChecked());
  EditFrom->setVisible(RadioPeriod->isChecked());
  EditTo->setVisible(RadioPeriod->isChecked());
  TxEdit* first = RadioDay->isChecked() ? EditDay : RadioMonth->isChecked() ? EditMonth : EditFrom;
  if (isVisible()) {
    first->setFocus();
    first->selectAll();
  }
}

void TFormKVScope44::Confirm() {
  if (RadioDay->isChecked()) {
    Kind = 1;
    First = EditDay->text();
  } else if (RadioMonth->isChecked()) {
    Kind = 2;
    First = EditMonth->text();
  } else {
    Kind = 3;
    First = EditFrom->text();
    Second = EditTo->text();
  }
  accept();
}

bool TFormKVScope44::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (watched == EditDay || watched == EditMonth || watched == EditTo) {
        BitBtnOK->setFocus();
        return true;
      }
      if (watched == EditFrom) {
        EditTo->setFocus();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormKVScope44::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    Confirm();
    return;
  }
  if (e->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}
