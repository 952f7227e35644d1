/*
 * Shows the progress of long work done on the user interface thread, in one window with a cancel
 * button and one without. Both show themselves on construction; the caller then sets a title and a
 * maximum and reports each step. Reporting also processes waiting events, which keeps the window
 * painted and lets a cancel click arrive. Cancelling only sets a flag, so the working loop has to
 * look at it and stop by itself.
 */
#include "widgets/xProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "settings/xSettings.h"
#include "text/xText.h"

namespace {

void styleProgress(QDialog* d, int w, int h) {
  d->setWindowTitle(QStringLiteral(" 진행상태"));
  // CustomizeWindowHint without a close button hint leaves the title bar without a close box.
  d->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  d->setFixedSize(w, h);
  d->setFont(xFormFont());
}

void atShow(QDialog* d, QProgressBar* bar) {
  d->setAutoFillBackground(true);
  xApplyFormColor(d);
  // Runs at every show, so a window the user has moved returns to this place when shown again.
  d->move(100, 100);
  bar->setVisible(true);
}

QString groupTitle(const QString& title) { return QStringLiteral(" ") + xTrim(title) + QStringLiteral(" "); }

// Handles user input as well as painting, so other handlers can run inside a progress call; the
// caller must be ready for that between steps.
void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace

// ---- with cancel ---------------------------------------------------------------------

TFormProgressTerm::TFormProgressTerm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormProgressTerm"));
  styleProgress(this, 704, 125);
  GroupBoxData = new QGroupBox(QStringLiteral("제목"), this);
  GroupBoxData->setObjectName(QStringLiteral("GroupBoxData"));
  GroupBoxData->setGeometry(8, 4, 688, 113);
  LabelCnt = new QLabel(GroupBoxData);
  LabelCnt->setObjectName(QStringLiteral("LabelCnt"));
  LabelCnt->setAlignment(Qt::AlignCenter);
  LabelCnt->setGeometry(488, 18, 180, 16);
  ProgressBar = new QProgressBar(GroupBoxData);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar->setGeometry(14, 38, 659, 22);
  ProgressBar->setRange(0, 100);
  ProgressBar->setTextVisible(false);
  ProgressBar->setVisible(false);
  BitBtnCancel = new QPushButton(QStringLiteral("작업중단[F12]"), GroupBoxData);
  BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
  BitBtnCancel->setToolTip(QStringLiteral("작업시간이 오래걸리는 경우 중단하였다가 나중에 다시 시도하셔도 됩니다."));
  BitBtnCancel->setGeometry(274, 70, 140, 28);
  BitBtnCancel->setAutoDefault(false);
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] {
    // The flag is set before hiding, and nothing here clears it again.
    Cancelled = true;
    hide();
  });
  // Last in the constructor, as the show event uses the progress bar made above.
  show();
}

void TFormProgressTerm::SetTitle(const QString& title) { GroupBoxData->setTitle(groupTitle(title)); }

void TFormProgressTerm::SetMax(int n) { ProgressBar->setRange(0, n); }

// Changes nothing on screen: after SetCount(10) the next StepIt shows 11.
void TFormProgressTerm::SetCount(int n) { Count = n; }

void TFormProgressTerm::StepIt() {
  ++Count;
  LabelCnt->setText(QString::number(Count) + QStringLiteral(" / ") + QString::number(ProgressBar->maximum()));
  // QProgressBar ignores a value beyond its maximum, so the value is capped. With a maximum of 100
  // and a count of 103 the label says "103 / 100" and the bar stays full.
  ProgressBar->setValue(std::min(Count, ProgressBar->maximum()));
  pump();
}

// Leaves Count alone, so a StepIt after this goes on from the old count and not from n.
void TFormProgressTerm::SetPosition(int n) {
  ProgressBar->setValue(std::min(n, ProgressBar->maximum()));
  LabelCnt->setText(QString::number(n) + QStringLiteral(" / ") + QString::number(ProgressBar->maximum()));
  pump();
}

void TFormProgressTerm::showEvent(QShowEvent* e) {
  atShow(this, ProgressBar);
  QDialog::showEvent(e);
}

void TFormProgressTerm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F12) {
    BitBtnCancel->click();
    return;
  }
  // QDialog would hide the window on Esc without setting Cancelled, and the work would run on
  // unseen.
  if (e->key() == Qt::Key_Escape) return;  // only the cancel button stops the work
  QDialog::keyPressEvent(e);
}

// Refuses close requests from the window system too. The cancel button uses hide, which sends no
// close event and so still works.
void TFormProgressTerm::closeEvent(QCloseEvent* e) { e->ignore(); }

// ---- without cancel ------------------------------------------------------------------

TFormProgress::TFormProgress(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormProgress"));
  styleProgress(this, 706, 73);
  GroupBoxData = new QGroupBox(QStringLiteral("제목"), this);
  GroupBoxData->setObjectName(QStringLiteral("GroupBoxData"));
  GroupBoxData->setGeometry(8, 4, 690, 62);
  LabelCnt = new QLabel(QStringLiteral("0"), GroupBoxData);
  LabelCnt->setObjectName(QStringLiteral("LabelCnt"));
  LabelCnt->setAlignment(Qt::AlignCenter);
  LabelCnt->setGeometry(488, 16, 180, 14);
  ProgressBar = new QProgressBar(GroupBoxData);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar->setGeometry(14, 32, 659, 20);
  ProgressBar->setRange(0, 100);
  ProgressBar->setTextVisible(false);
  ProgressBar->setVisible(false);
  show();
}

void TFormProgress::SetTitle(const QString& title) { GroupBoxData->setTitle(groupTitle(title)); }

void TFormProgress::SetMax(int n) {
  ProgressBar->setRange(0, n);
  // Up to 100 steps the bar alone shows the progress and the number is cleared; SetPosition
  // follows the same limit. After SetMax(250) position 120 shows "120", after SetMax(100) the
  // label stays blank.
  if (n <= 100) LabelCnt->clear();
}

void TFormProgress::SetPosition(int n) {
  // Events are handled before the new values are set, so the label's new text is painted in a
  // later round of events, at the next call or in the caller's loop.
  pump();
  ProgressBar->setValue(std::min(n, ProgressBar->maximum()));
  if (ProgressBar->maximum() > 100) LabelCnt->setText(QString::number(n));
}

void TFormProgress::showEvent(QShowEvent* e) {
  atShow(this, ProgressBar);
  QDialog::showEvent(e);
}

#include "moc_xProgress.cpp"
