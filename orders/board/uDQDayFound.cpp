/*
 * Runs a find dialog directly on a day table borrowed by reference, so a match moves the caller's
 * own cursor. The text goes from the edit through Start to Next, which passes it to xFindInDay
 * with a flag saying whether to begin at the top, shows the returned message and emits moved. The
 * flag is raised on show, by Start and by F8, and lowered once a search has run.
 */
#include "board/uDQDayFound.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "text/xText.h"
#include "board/uCustomerSearch.h"
#include "widgets/xDialogSupport.h"

TFormDQDayFound::TFormDQDayFound(xDataSet& day, QWidget* parent) : QDialog(parent), m_day(day) {
  setObjectName(QStringLiteral("FormDQDayFound"));
  setWindowTitle(QStringLiteral(" 접수고객찾기"));
  setFont(xFormFont(12));
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("고객성명/배달장소")));
  EditFind = new QLineEdit;
  EditFind->setObjectName(QStringLiteral("EditFind"));
  top->addWidget(EditFind, 1);
  v->addLayout(top);
  LabelResult = new QLabel;
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  LabelResult->setMinimumWidth(420);
  v->addWidget(LabelResult);
  auto* buttons = new QHBoxLayout;
  ButtonNext = new QPushButton(QStringLiteral("계속찾기[F12]"));
  ButtonClose = new QPushButton(QStringLiteral("찾기종료[Esc]"));
  ButtonNext->setObjectName(QStringLiteral("ButtonNext"));
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  for (QPushButton* b : {ButtonNext, ButtonClose}) {
    // Qt makes push buttons in a dialog auto-default, which would let Enter press one of them;
    // Enter belongs to the edit here.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  v->addLayout(buttons);
  connect(EditFind, &QLineEdit::returnPressed, this, &TFormDQDayFound::Start);
  connect(ButtonNext, &QPushButton::clicked, this, &TFormDQDayFound::Next);
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDQDayFound::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for instance when a minimised window is
  // restored; the search then continues where it was and the window is not moved.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  m_fromTop = true;
  xReadPosition(this, QStringLiteral("DQDayFound"), 120, 20);
}

void TFormDQDayFound::Start() {
  if (xIsBlank(EditFind->text())) {
    LabelResult->setText(QStringLiteral("검색항목이 공백입니다. 다시 입력하세요."));
    return;
  }
  // Focus moves before the search because Next returns it to the edit on a miss; the other way
  // round the user would be left on the button.
  ButtonNext->setFocus();
  m_fromTop = true;
  Next();
}

// An inactive table ends the call before the flag is touched, so the next real search still starts
// at the top. The signal goes out after a miss as well as after a match.
void TFormDQDayFound::Next() {
  if (!m_day.active()) return;
  QString message;
  const bool found = xFindInDay(m_day, EditFind->text(), m_fromTop, message);
  m_fromTop = false;
  LabelResult->setText(message);
  QApplication::beep();
  if (!found) {
    EditFind->selectAll();
    EditFind->setFocus();
  }
  emit moved();
}

void TFormDQDayFound::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F12:
      Next();
      return;
    case Qt::Key_F8:
      EditFind->selectAll();
      EditFind->setFocus();
      m_fromTop = true;
      return;
    case Qt::Key_Escape:
      reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The edit has already reported Enter through returnPressed; the key stops here so that
      // QDialog's default-button handling does not see it as well.
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}

// accept and reject both pass through done, so the position is stored however the dialog is
// closed. The top coordinate goes before the left one.
void TFormDQDayFound::done(int r) {
  xWritePosition(this, QStringLiteral("DQDayFound"), y(), x());
  QDialog::done(r);
}

#include "moc_uDQDayFound.cpp"
