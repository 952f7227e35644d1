/*
 * Shows a caller in a large stay-on-top window with clock, memo and picture, and holds two helpers
 * that show a long-lived window beside a modal dialog or without taking the keys. The opener sets
 * the public caller fields and callbacks, then calls ShowCaller, which saves a pending memo,
 * builds the centre text and goes on to ShowCallerText and ShowPicture. m_memoPending,
 * m_memoCustNo and m_memoKind tell whether a memo edit is open and whose memo was loaded.
 * showEvent loads the kept settings into m_big and closeEvent writes them back; in between, an
 * application-wide filter turns function keys into button clicks.
 */
#include "uKVCallerBig.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "print/xPageSetupSeam.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "settings/xWindowPlace.h"
#include "text/xClock.h"
#include "text/xText.h"
#include "orders/entry/uKVImage.h"
#include "orders/entry/uSketchEditor.h"
#include "widgets/uFontChange.h"
#include "widgets/xActivation.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"
#include "orders/entry/xPictureStore.h"

namespace {
constexpr int kRightWidth = 521;
constexpr int kPictureHeight = 465;
constexpr int kClockHeight = 76;

QString clockText() { return xNow().toString(QStringLiteral("yyyy.MM.dd   HH:mm:ss")); }

void setBackground(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, c);
  w->setPalette(pal);
}
}  // namespace

void xShowWithoutKeys(QWidget* w) {
  // The activation guard and the window manager leave a window shown so
  // alone.
  const bool without = w->testAttribute(Qt::WA_ShowWithoutActivating);
  w->setAttribute(Qt::WA_ShowWithoutActivating, true);
  if (w->isMinimized())
    w->showNormal();
  else
    w->show();
  // Put back to its earlier value, so that a later ordinary show can take the keys again.
  w->setAttribute(Qt::WA_ShowWithoutActivating, without);
  w->raise();
}

void xShowAboveModal(QWidget* w, bool takeKeys) {
  QWidget* modal = QApplication::activeModalWidget();
  // A window cannot become a child of itself or of its own content: when `w` is the modal window
  // or holds it, the call goes on as if no dialog were running.
  if (modal == w || (modal && modal->window() == w)) modal = nullptr;
  // setParent with a new parent resets the window flags unless they are passed, and Qt::Window
  // keeps `w` a window of its own although it has a parent.
  const Qt::WindowFlags flags = w->windowFlags() | Qt::Window;
  if (modal && w->parentWidget() != modal) {
    w->setParent(modal, flags);
    // Back to the top level before the dialog ends, so that the window
    // lives on.
    QPointer<QWidget> keep(w);
    // Runs on whichever signal comes first; the second finds no parent and returns. The QPointer
    // covers a window deleted meanwhile.
    auto release = [keep, flags] {
      if (!keep || !keep->parentWidget()) return;
      // Read before setParent, which hides the widget; otherwise a visible window would vanish
      // with the dialog.
      const bool shown = keep->isVisible();
      keep->setParent(nullptr, flags);
      if (shown) keep->show();
    };
    // finished serves a dialog object that is kept after closing, destroyed a modal widget that is
    // no QDialog or is deleted without finishing.
    if (auto* d = qobject_cast<QDialog*>(modal)) QObject::connect(d, &QDialog::finished, w, release);
    QObject::connect(modal, &QObject::destroyed, w, release);
  } else if (!modal && w->parentWidget()) {
    w->setParent(nullptr, flags);
  }
  if (!takeKeys) {
    xShowWithoutKeys(w);
    return;
  }
  w->show();
  xActivate(w);
}

namespace {

// The landscape printer of "출력[F7]": the printer in use, or what a queued
// page set-up choice names (a PDF file). nullptr when there is none; `chosen`
// is false when the choice was not to print.
std::unique_ptr<QPrinter> quickPrinter(bool& chosen) {
  chosen = true;
  TxPageSetupChoice choice;
  if (xTakePageSetupChoice(choice)) {
    // A mode other than PRT ends here with nullptr and `chosen` false, which lets PrintWindowImage
    // leave without its error message.
    if (choice.mode != QLatin1String("PRT")) {
      chosen = false;
      return nullptr;
    }
    if (!choice.pdfFile.isEmpty()) return xMakePrinter(int(xInstalledPrinters().size()), true, choice.pdfFile);
  }
  return xMakePrinter(-1, true);
}

}  // namespace

TFormKVCallerBig::TFormKVCallerBig(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormKVCallerBig"));
  setWindowTitle(QStringLiteral(" 마우스 우측버튼을 클릭하면 글씨크기를 변경할 수 있습니다"));
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(4, 4, 4, 4);
  LabelClock = new QLabel(this);
  LabelClock->setAlignment(Qt::AlignCenter);
  LabelClock->setContextMenuPolicy(Qt::CustomContextMenu);
  top->addWidget(LabelClock);
  auto* checks = new QHBoxLayout;
  CheckInfo = new QCheckBox(QStringLiteral("고객정보"), this);
  CheckAddress = new QCheckBox(QStringLiteral("고객주소"), this);
  CheckClock = new QCheckBox(QStringLiteral("현재시간"), this);
  CheckPicture = new QCheckBox(QStringLiteral("그림보여주기"), this);
  CheckHideRight = new QCheckBox(QStringLiteral("우측화면감추기"), this);
  for (QCheckBox* c : {CheckInfo, CheckAddress, CheckClock, CheckPicture, CheckHideRight}) checks->addWidget(c);
  checks->addStretch(1);
  top->addLayout(checks);

  auto* body = new QHBoxLayout;
  LabelCenter = new QLabel(this);
  LabelCenter->setAlignment(Qt::AlignCenter);
  LabelCenter->setWordWrap(true);
  LabelCenter->setContextMenuPolicy(Qt::CustomContextMenu);
  LabelCenter->setFocusPolicy(Qt::StrongFocus);
  body->addWidget(LabelCenter, 1);
  PanelRight = new QWidget(this);
  auto* right = new QGridLayout(PanelRight);
  right->setContentsMargins(0, 0, 0, 0);
  Memo = new QPlainTextEdit(PanelRight);
  ButtonMemoSave = new QPushButton(QStringLiteral("메모저장[F11]"), PanelRight);
  ButtonMemoCancel = new QPushButton(QStringLiteral("메모취소"), PanelRight);
  Picture = new TPictureView(PanelRight);
  CheckFit = new QCheckBox(QStringLiteral("화면크기에 맞춤"), PanelRight);
  ButtonEdit = new QPushButton(QStringLiteral("그림편집[F9]"), PanelRight);
  ButtonPicSave = new QPushButton(QStringLiteral("그림저장[F10]"), PanelRight);
  ButtonPicCancel = new QPushButton(QStringLiteral("저장취소"), PanelRight);
  right->addWidget(Memo, 0, 0, 1, 4);
  right->addWidget(ButtonMemoSave, 1, 0);
  right->addWidget(ButtonMemoCancel, 1, 1);
  right->addWidget(Picture, 2, 0, 1, 4);
  right->addWidget(CheckFit, 3, 0);
  right->addWidget(ButtonEdit, 3, 1);
  right->addWidget(ButtonPicSave, 3, 2);
  right->addWidget(ButtonPicCancel, 3, 3);
  body->addWidget(PanelRight);
  top->addLayout(body, 1);

  auto* bottom = new QHBoxLayout;
  ButtonCustomer = new QPushButton(QStringLiteral("고객정보[F3]"), this);
  ButtonPrint = new QPushButton(QStringLiteral("출력[F7]"), this);
  ButtonClose = new QPushButton(QStringLiteral("닫기[Esc]"), this);
  for (QPushButton* b : {ButtonCustomer, ButtonPrint, ButtonClose}) bottom->addWidget(b);
  top->addLayout(bottom);
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }

  TIM = new QTimer(this);
  TIM->setInterval(1000);
  connect(TIM, &QTimer::timeout, this, [this] { LabelClock->setText(clockText()); });
  // toggled also fires when showEvent sets the check from the settings. The other checks use
  // clicked, which setChecked does not emit, so loading the settings does not read the memo or the
  // picture again.
  connect(CheckClock, &QCheckBox::toggled, this, [this] { ShowClock(); });
  connect(CheckInfo, &QCheckBox::clicked, this, [this] { ShowCallerText(); });
  connect(CheckAddress, &QCheckBox::clicked, this, [this] { ShowCallerText(); });
  connect(CheckPicture, &QCheckBox::clicked, this, [this] { ShowPicture(); });
  connect(CheckHideRight, &QCheckBox::clicked, this, [this] { ShowPicture(); });
  connect(CheckFit, &QCheckBox::clicked, this, [this](bool on) { Picture->setStretch(on); });
  connect(ButtonCustomer, &QPushButton::clicked, this, [this] { CustomerAction(); });
  connect(ButtonMemoSave, &QPushButton::clicked, this, [this] { SaveMemoEdit(); });
  connect(ButtonMemoCancel, &QPushButton::clicked, this, [this] { CancelMemoEdit(); });
  connect(ButtonEdit, &QPushButton::clicked, this, [this] { EditPicture(); });
  connect(ButtonPicSave, &QPushButton::clicked, this, [this] { SavePicture(); });
  connect(ButtonPicCancel, &QPushButton::clicked, this, [this] { CancelPicture(); });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { PrintWindowImage(); });
  connect(ButtonClose, &QPushButton::clicked, this, [this] { close(); });
  connect(LabelClock, &QWidget::customContextMenuRequested, this, [this] { chooseFont(LabelClock, true); });
  connect(LabelCenter, &QWidget::customContextMenuRequested, this, [this] { chooseFont(LabelCenter, false); });
  // While the window is open a memo event comes in through the application filter and again
  // through this one; m_memoPending, set on the first pass, keeps the second from starting another
  // edit.
  Memo->installEventFilter(this);
  LabelCenter->installEventFilter(this);
  ButtonMemoSave->setEnabled(false);
  ButtonMemoCancel->setEnabled(false);
  ButtonPicSave->setEnabled(false);
  ButtonPicCancel->setEnabled(false);
  ButtonCustomer->setEnabled(false);
}

TFormKVCallerBig::~TFormKVCallerBig() { qApp->removeEventFilter(this); }

void TFormKVCallerBig::applyFonts() {
  QFont top = LabelClock->font();
  top.setFamily(xFontFamily(m_big.fontTop));
  // Sizes below 6 are drawn as 6, so a stored 0 still shows text; m_big keeps the stored number.
  top.setPointSize(std::max(6, m_big.sizeTop));
  top.setBold(true);
  LabelClock->setFont(top);
  QFont center = LabelCenter->font();
  center.setFamily(xFontFamily(m_big.fontCenter));
  center.setPointSize(std::max(6, m_big.sizeCenter));
  center.setBold(true);
  LabelCenter->setFont(center);
}

// The choice goes into m_big and onto the labels at once, but reaches the settings in closeEvent.
// A cancelled dialog changes nothing.
void TFormKVCallerBig::chooseFont(QLabel* target, bool top) {
  TFormFontChange f(this);
  f.SampleText = top ? xNow().toString(QStringLiteral("yyyy.MM.dd")) : QStringLiteral("홍길동");
  f.FontName = top ? m_big.fontTop : m_big.fontCenter;
  f.FontSize = QString::number(top ? m_big.sizeTop : m_big.sizeCenter);
  if (f.exec() != QDialog::Accepted) return;
  (top ? m_big.fontTop : m_big.fontCenter) = f.chosenName();
  (top ? m_big.sizeTop : m_big.sizeCenter) = f.chosenSize();
  applyFonts();
  target->update();
}

void TFormKVCallerBig::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A spontaneous show comes from the window system, as when a minimised window is restored.
  // Checks, fonts and place then stay as the user left them.
  if (e->spontaneous()) return;
  xApplyFormColor(this);
  setAutoFillBackground(true);
  LabelClock->setText(clockText());
  m_big = TBigSettings::load();
  CheckInfo->setChecked(m_big.inf);
  CheckAddress->setChecked(m_big.adr);
  CheckClock->setChecked(m_big.tim);
  CheckPicture->setChecked(m_big.pic);
  applyFonts();
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect r = xKeepOnScreen(m_big.geometry, screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768));
  // The kept place is the client area's (as the close saves it); the title
  // bar stays on the screen.
  resize(r.size());
  xPlaceClient(this, r.topLeft());
  setBackground(Memo, xQColor(xFormColor()));
  // Called outright because setChecked emits toggled only on a change: a check that already had
  // the loaded value would leave the clock's height and timer unset.
  ShowClock();
  qApp->removeEventFilter(this);
  qApp->installEventFilter(this);
}

// Gathers four checks and the place into m_big and saves them together with the fonts chosen
// meanwhile. CheckHideRight is not kept.
void TFormKVCallerBig::closeEvent(QCloseEvent* e) {
  TIM->stop();
  m_big.inf = CheckInfo->isChecked();
  m_big.adr = CheckAddress->isChecked();
  m_big.tim = CheckClock->isChecked();
  m_big.pic = CheckPicture->isChecked();
  m_big.geometry = geometry();
  m_big.save();
  qApp->removeEventFilter(this);
  QWidget::closeEvent(e);
}

void TFormKVCallerBig::ShowClock() {
  if (CheckClock->isChecked()) {
    LabelClock->setFixedHeight(kClockHeight);
    LabelClock->setText(clockText());
    TIM->start();
  } else {
    LabelClock->setFixedHeight(0);
    TIM->stop();
  }
}

// The caller fields and callbacks must be set before this. The memo saved first goes under
// m_memoCustNo and m_memoKind, since CustomerNo and CustomerKind already name the new caller.
void TFormKVCallerBig::ShowCaller(const QString& numberText, const QString& infoText) {
  // A memo being typed when the telephone rings belongs to the caller shown
  // before: it is saved there first.
  if (m_memoPending && SaveMemo && !m_memoCustNo.trimmed().isEmpty()) SaveMemo(Memo, m_memoCustNo, m_memoKind);
  const QString name = xBigCallerName(infoText);
  InfoText = xBigInfoLine(infoText);
  HeadText = numberText.trimmed() + QLatin1Char('\n') + name;
  ShowCallerText();
  ShowPicture();
  if (!CustomerNo.trimmed().isEmpty()) {
    ButtonCustomer->setText(QStringLiteral("고객정보[F3]"));
    ButtonCustomer->setEnabled(bool(OpenCustomer));
  } else {
    ButtonCustomer->setText(QStringLiteral("신규고객[F3]"));
    ButtonCustomer->setEnabled(bool(NewCustomer));
  }
}

// ShowCaller and the two text checks come through here, so a click on either check also loads the
// memo anew.
void TFormKVCallerBig::ShowCallerText() {
  LabelCenter->setText(
      xBigCenterText(HeadText, InfoText, CallerAddress, CheckInfo->isChecked(), CheckAddress->isChecked()));
  // The memo is read again; an edit not saved is dropped.
  m_memoCustNo = xPadLeft(CustomerNo.trimmed(), 10);
  m_memoKind = CustomerKind;
  Memo->clear();
  if (LoadMemo) LoadMemo(Memo, m_memoCustNo, m_memoKind);
  setBackground(Memo, xQColor(xFormColor()));
  m_memoPending = false;
  ButtonMemoSave->setEnabled(false);
  ButtonMemoCancel->setEnabled(false);
}

void TFormKVCallerBig::ShowPicture() {
  KVPictureStore::EnsureFolder();
  const int rightWidth = CheckHideRight->isChecked() ? 0 : kRightWidth;
  PanelRight->setFixedWidth(rightWidth);
  PanelRight->setVisible(rightWidth > 0);
  const int frame = CheckPicture->isChecked() ? kPictureHeight : 0;
  Picture->setFixedHeight(frame);
  bool shown = false;
  // The width is 521 or 0 and the height 465 or 0, so the limits 500 and 400 pass exactly when the
  // right side is shown and the picture is asked for.
  if (rightWidth >= 500 && frame >= 400) {
    const TBigPicture p = xBigPicture(CustomerNo, CustomerKind);
    PicturePath = p.path;
    if (p.exists && !CustomerNo.trimmed().isEmpty()) {
      QImage image;
      const TPictureLoad load = KVPictureStore::Load(p.fitKey);
      image = load.image;
      if (!image.isNull()) {
        const bool fits = xBigPictureFits(p.fitKey);
        Picture->setImage(image);
        Picture->setStretch(fits);
        CheckFit->setChecked(fits);
        shown = true;
      }
    }
  }
  // Picture keeps its former image when nothing was loaded; its visibility tells EditPicture
  // whether that image counts or a blank page is needed.
  Picture->setVisible(shown);
  ButtonEdit->setEnabled(frame >= 400 && !CustomerNo.trimmed().isEmpty());
  ButtonPicSave->setEnabled(false);
  ButtonPicCancel->setEnabled(false);
}

void TFormKVCallerBig::EditPicture() {
  if (!ButtonEdit->isEnabled()) return;
  TSketchEditor editor(this);
  editor.setPicture(Picture->isVisible() ? Picture->image() : KVPictureStore::BlankPage());
  // A false result leaves picture and buttons as they were. A new drawing is held by Picture alone
  // until SavePicture writes it.
  if (!TFormKVImage::EditorRun()(editor)) return;
  Picture->setImage(editor.picture());
  Picture->setVisible(true);
  ButtonPicSave->setEnabled(true);
  ButtonPicCancel->setEnabled(true);
}

void TFormKVCallerBig::SavePicture() {
  if (!ButtonPicSave->isEnabled()) return;
  // The same fitKey that ShowPicture loads from, so the saved drawing is found there the next
  // time.
  const TBigPicture p = xBigPicture(CustomerNo, CustomerKind);
  QString error;
  if (!KVPictureStore::Save(p.fitKey, Picture->image(), &error)) xMessage(error);
  ButtonPicSave->setEnabled(false);
  ButtonPicCancel->setEnabled(false);
}

void TFormKVCallerBig::CancelPicture() {
  ButtonPicSave->setEnabled(false);
  ButtonPicCancel->setEnabled(false);
  ShowPicture();
}

void TFormKVCallerBig::CustomerAction() {
  if (!ButtonCustomer->isEnabled()) return;
  xCallHandOff handOff;  // the caller's screen is the call's now
  if (!CustomerNo.trimmed().isEmpty()) {
    if (OpenCustomer)
      OpenCustomer(QString(), QString(), xPadLeft(CustomerNo.trimmed(), 10), CustomerKind, LineLabel, CallerKey);
  } else if (NewCustomer) {
    NewCustomer(CallerNumber, LineLabel, CallerKey);
  }
}

// Opens an edit and marks it pending. `insertLine` is true when the focus arrives and makes a
// fresh line for typing; a key typed with the caret already in the memo leaves the text alone.
void TFormKVCallerBig::startMemoEdit(bool insertLine) {
  setBackground(Memo, Qt::white);
  ButtonMemoSave->setEnabled(true);
  ButtonMemoCancel->setEnabled(true);
  m_memoPending = true;
  if (!insertLine) return;
  if (MemoAtTop) {
    const QString text = Memo->toPlainText();
    // The text "A\nB" becomes a blank line, A, B. A first line that is already blank is used as it
    // is, so blank lines do not pile up at the top.
    if (!text.section(QLatin1Char('\n'), 0, 0).trimmed().isEmpty()) Memo->setPlainText(QLatin1Char('\n') + text);
    Memo->moveCursor(QTextCursor::Start);
  } else {
    Memo->appendPlainText(QString());
    Memo->moveCursor(QTextCursor::End);
  }
}

// Returns the memo to rest after saving, then passes the text on through CopyMemo. Nothing happens
// while the save button is off.
void TFormKVCallerBig::SaveMemoEdit() {
  if (!ButtonMemoSave->isEnabled()) return;
  if (SaveMemo) SaveMemo(Memo, xPadLeft(CustomerNo.trimmed(), 10), CustomerKind);
  setBackground(Memo, xQColor(xFormColor()));
  ButtonMemoSave->setEnabled(false);
  ButtonMemoCancel->setEnabled(false);
  m_memoPending = false;
  if (CopyMemo) CopyMemo(Memo->toPlainText());
}

void TFormKVCallerBig::CancelMemoEdit() {
  setBackground(Memo, xQColor(xFormColor()));
  ButtonMemoSave->setEnabled(false);
  ButtonMemoCancel->setEnabled(false);
  m_memoPending = false;
  Memo->clear();
  if (LoadMemo) LoadMemo(Memo, m_memoCustNo, m_memoKind);
}

bool TFormKVCallerBig::PrintWindowImage() {
  // White for the moment of the grab, so the memo does not print with the form colour behind it.
  setBackground(Memo, Qt::white);
  const QImage image = grab().toImage();
  setBackground(Memo, xQColor(xFormColor()));
  // Before the printer is chosen, so the picture is on the clipboard even when nothing gets
  // printed.
  QGuiApplication::clipboard()->setImage(image);
  bool chosen = true;
  std::unique_ptr<QPrinter> printer = quickPrinter(chosen);
  if (!chosen) return false;
  bool ok = false;
  if (printer) {
    QPainter p;
    if (p.begin(printer.get())) {
      const QRect page = p.viewport();
      p.drawImage(page, image);  // stretched over the page
      ok = p.end();
    }
  }
  if (!ok) xMessage(QStringLiteral("Quick Report에서 프린터를 필요로 합니다"));
  return ok;
}

// Looks after the memo's focus and typing first, then the window's function keys. Returning true
// swallows the event, so a function key does not reach the child even when its button is off.
bool TFormKVCallerBig::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo) {
    if (event->type() == QEvent::FocusIn && !m_memoPending && LoadMemo) startMemoEdit(true);
    if (event->type() == QEvent::KeyPress && !m_memoPending && !CustomerNo.trimmed().isEmpty()) startMemoEdit(false);
    // In the memo F11 acts on release; its press is swallowed in the switch below so that it does
    // not save as well.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F11) {
      SaveMemoEdit();
      return true;
    }
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* w = qobject_cast<QWidget*>(watched);
  // The application filter also sees other windows and objects that are no widgets; those pass
  // untouched.
  if (!w || w->window() != this) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  auto press = [](QPushButton* b) {
    if (b->isEnabled()) b->click();
    return true;
  };
  switch (k->key()) {
    case Qt::Key_F3:
      return press(ButtonCustomer);
    case Qt::Key_F11:
      return watched == Memo ? true : press(ButtonMemoSave);
    case Qt::Key_F9:
      return press(ButtonEdit);
    case Qt::Key_F7:
      return press(ButtonPrint);
    case Qt::Key_F10:
      return press(ButtonPicSave);
    case Qt::Key_Escape:
      return press(ButtonClose);
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter is a new line in the memo; elsewhere in the window it closes it.
      if (watched == Memo) return false;
      return press(ButtonClose);
    default:
      return false;
  }
}

#include "moc_uKVCallerBig.cpp"
