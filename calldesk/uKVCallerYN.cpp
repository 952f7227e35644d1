/*
 * Asks whether to drop the work in progress for a calling customer, and does so on Yes. Yes runs
 * in stages: it detaches this window from its parent, closes the modal dialogs one per queued
 * call, then the visible work windows, and at last hands the caller's data to OpenCustomer. No
 * leaves the other windows alone. Both answers close this window and then call finished.
 */
#include "uKVCallerYN.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "settings/xSettings.h"
#include "text/xText.h"
#include "uKVCallerBig.h"
#include "widgets/xActivation.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

int xCountWorkWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Windows that stay on top are no work; one held there while it has
    // the keys is.
    if ((w->windowFlags() & Qt::WindowStaysOnTopHint) && !w->property(kxAboveForNow).toBool()) continue;
    const QString name = w->objectName().toUpper();
    // Names are compared in upper case, so the spelling of an object name does not matter.
    if (name.isEmpty() || name.startsWith(QLatin1String("FORMMAIN"))) continue;
    ++n;
  }
  return n;
}

TFormKVCallerYN::TFormKVCallerYN(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormKVCallerYN"));
  setWindowTitle(QStringLiteral(" 자동닫기-확인"));
  auto* layout = new QVBoxLayout(this);
  MemoText = new QPlainTextEdit(this);
  MemoText->setReadOnly(true);
  // Without the focus the text cannot swallow the Y and N keys meant for keyPressEvent.
  MemoText->setFocusPolicy(Qt::NoFocus);
  QPalette pal = MemoText->palette();
  pal.setColor(QPalette::Text, Qt::blue);
  MemoText->setPalette(pal);
  layout->addWidget(MemoText, 1);
  ButtonYes =
      new QPushButton(QStringLiteral("    작업중이던 창들을 닫고 전화가 걸려온 고객정보로 이동합니다. ( &Y )"), this);
  ButtonYes->setToolTip(QStringLiteral(
      "작업중이던 창들을 강제로 닫고 전화가 걸려온 고객정보로 이동합니다.   작업중이던 내용은 저장하지만 일부 내용은 "
      "저장이 안될 수 도 있습니다."));
  ButtonNo = new QPushButton(QStringLiteral("  아니오( &N )"), this);
  ButtonNo->setToolTip(QStringLiteral(
      "작업중이던 창들을 그대로 둔채 수신내역만 보여줍니다.  작업중이던 내용은 수작업으로 마감하고 고객정보로 "
      "이동해야만 문제가 발생하지 않습니다."));
  for (QPushButton* b : {ButtonYes, ButtonNo}) {
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px"));
    layout->addWidget(b);
  }
  connect(ButtonYes, &QPushButton::clicked, this, [this] { Yes(); });
  connect(ButtonNo, &QPushButton::clicked, this, [this] { No(); });
  resize(560, 300);
}

void TFormKVCallerYN::setNoticeText(const QString& text) {
  MemoText->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TFormKVCallerYN::showConfirmation() {
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->availableGeometry();
    move(g.center() - QPoint(width() / 2, height() / 2));
  }
  xShowAboveModal(this);
}

void TFormKVCallerYN::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  xApplyFormColor(this);
  setAutoFillBackground(true);
}

void TFormKVCallerYN::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Y) {
    ButtonYes->click();
    return;
  }
  if (e->key() == Qt::Key_N) {
    ButtonNo->click();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TFormKVCallerYN::No() {
  close();
  if (finished) finished();
}

void TFormKVCallerYN::Yes() {
  // A second press while the queued steps are still running is ignored; the flag falls only after
  // the hand-off.
  if (m_running) return;
  m_running = true;
  // Hidden windows and this one are included; the number later limits how far closeWorkWindows
  // goes through its list.
  const int windows = int(QApplication::topLevelWidgets().size());
  // This window must outlive the dialogs it closes.
  if (parentWidget()) {
    const Qt::WindowFlags flags = windowFlags();
    // A parent deletes its children with it, hence the detaching. setParent also hides the window,
    // so it has to be shown again.
    setParent(nullptr, flags);
    show();
  }
  // Never from inside the dialog's own loop: a queued call closes one
  // dialog, lets its loop end, and looks again.
  QTimer::singleShot(0, this, [this, windows] { closeModalsThenWork(windows); });
}

// Each pass closes at most one dialog and returns, so that the exec() waiting on it can unwind.
// With two nested dialogs the third pass finds none and goes on to the work windows.
void TFormKVCallerYN::closeModalsThenWork(int windows) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != this) {
    modal->close();
    // A dialog may refuse close(); hiding it ends its loop all the same. Left visible, it would be
    // the active modal again on every pass.
    if (modal->isVisible()) modal->hide();
    QTimer::singleShot(0, this, [this, windows] { closeModalsThenWork(windows); });
    return;
  }
  closeWorkWindows(windows);
  if (OpenCustomer) {
    xCallHandOff handOff;  // the caller's screen is the call's now
    OpenCustomer(QString(), QString(), xPadLeft(CustomerNo.trimmed(), 10), CustomerKind, LineLabel, CallerKey);
  }
  m_running = false;
  close();
  if (finished) finished();
}

// Closing one window can delete others, so the list holds QPointers, which turn null instead of
// dangling. Unlike xCountWorkWindows, this pass skips hidden windows.
void TFormKVCallerYN::closeWorkWindows(int windows) {
  QList<QPointer<QWidget>> list;
  for (QWidget* w : QApplication::topLevelWidgets()) list << w;
  int seen = 0;
  try {
    for (const QPointer<QWidget>& w : list) {
      // Skipped entries count as well: with 12 windows at the press of Yes, the 13th entry ends
      // the pass.
      if (++seen > windows) break;
      if (!w || w == this || !w->isVisible() || w->isModal()) continue;
      const QString name = w->objectName().toUpper();
      if (name.isEmpty() || name.startsWith(QLatin1String("FORMMAIN")) || name == QLatin1String("FORMKVCALLERMAIN") ||
          name == QLatin1String("FORMKVCALLERYN"))
        continue;
      w->close();  // through the window's own close handling
    }
  } catch (...) {
    // An error while closing ends the pass; the hand-off still follows.
  }
}

#include "moc_uKVCallerYN.cpp"
