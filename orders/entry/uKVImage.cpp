/*
 * Shows one customer's picture in a dialog and lets the user edit, print and store it. The caller
 * passes the key, name and address through setPictureInputs before the show; showEvent then picks
 * the stretch mode, and LoadImage fills the view from KVPictureStore. The view holds the working
 * copy: EditPicture replaces it, PrintPicture reads it, and SavePicture writes it to the store. A
 * refused key disables editing and saving. xShowOrderPicture wraps the sequence in one modal call
 * for the order board.
 */
#include "entry/uKVImage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "print/uPrtPageSetUp.h"
#include "print/xPrtOn.h"
#include "settings/xSettings.h"
#include "text/xText.h"
#include "entry/uSketchEditor.h"
#include "widgets/xDialogSupport.h"
#include "widgets/xMessage.h"

namespace {
const QString kKvImagePosition = QStringLiteral("KVImage");
}

// ---- view -------------------------------------------------------------------------------

void TPictureView::setImage(const QImage& image) {
  m_image = image;
  update();
}

void TPictureView::setStretch(bool on) {
  m_stretch = on;
  update();
}

// White goes down first, so a null image, or the area beside a small unstretched one, shows as
// blank paper. Stretching fills the widget without keeping the proportions.
void TPictureView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!m_image.isNull()) {
    if (m_stretch)
      p.drawImage(rect(), m_image);
    else
      p.drawImage(0, 0, m_image);
  }
  p.setPen(QColor(160, 160, 160));
  // A one-pixel outline reaches one pixel past the rectangle's right and bottom, hence the -1: in
  // a widget 100 pixels wide the edges fall on columns 0 and 99.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- window -----------------------------------------------------------------------------

TFormKVImage::TPrinterMaker& TFormKVImage::PrinterMaker() {
  // Handed out by reference, so assigning to the result replaces the maker for later prints in the
  // whole process.
  static TPrinterMaker maker = [] { return xMakePrinter(-1, false); };
  return maker;
}

TFormKVImage::TEditorRun& TFormKVImage::EditorRun() {
  static TEditorRun run = [](TSketchEditor& editor) { return editor.exec() == QDialog::Accepted; };
  return run;
}

TFormKVImage::TFormKVImage(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormKVImage"));
  setWindowTitle(QStringLiteral(" 그림참조"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowStaysOnTopHint);
  setFont(xFormFont(13));
  LabelName = new QLabel(this);
  LabelAddress = new QLabel(this);
  Picture = new TPictureView(this);
  Picture->setMinimumSize(KVPictureStore::kPageWidth, KVPictureStore::kPageHeight);
  CheckStretch = new QCheckBox(QStringLiteral("화면크기에 맞춤"), this);
  CheckStretch->setFocusPolicy(Qt::NoFocus);
  ButtonEdit = new QPushButton(QStringLiteral("편집[F8]"), this);
  ButtonEdit->setToolTip(QStringLiteral("그림판으로 편집합니다."));
  ButtonPrint = new QPushButton(QStringLiteral("출력[F9]"), this);
  ButtonPrint->setToolTip(QStringLiteral("화면의 그림을 프린터로 출력합니다."));
  ButtonSave = new QPushButton(QStringLiteral("저장[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {ButtonEdit, ButtonPrint, ButtonSave, ButtonCancel}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  auto* labels = new QVBoxLayout;
  labels->addWidget(LabelName);
  labels->addWidget(LabelAddress);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckStretch);
  buttons->addStretch();
  for (QPushButton* b : {ButtonEdit, ButtonPrint, ButtonSave, ButtonCancel}) buttons->addWidget(b);
  auto* top = new QVBoxLayout(this);
  top->addLayout(labels);
  top->addWidget(Picture, 1);
  top->addLayout(buttons);

  connect(CheckStretch, &QCheckBox::toggled, Picture, &TPictureView::setStretch);
  connect(ButtonEdit, &QPushButton::clicked, this, [this] { EditPicture(); });
  connect(ButtonPrint, &QPushButton::clicked, this, [this] { PrintPicture(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { SavePicture(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormKVImage::setPictureInputs(const QString& key, const QString& name, const QString& address1,
                                    const QString& address2) {
  Key = key;
  GuestName = name;
  Address1 = address1;
  Address2 = address2;
}

void TFormKVImage::LoadImage() {
  KVPictureStore::EnsureFolder();
  LabelName->setText(xTrim(GuestName) + QStringLiteral(" ( ") + xTrim(Key) + QStringLiteral(" )"));
  LabelAddress->setText(xTrim(Address1) + QLatin1Char(' ') + xTrim(Address2));
  const TPictureLoad load = KVPictureStore::Load(Key);
  m_loadKind = load.kind;
  Picture->setImage(load.image);
  // SavePicture and the F8 and F12 keys test the enabled state of these buttons, so disabling them
  // blocks the keyboard as well.
  ButtonSave->setEnabled(load.kind != TPictureLoad::Kind::Refused);
  ButtonEdit->setEnabled(load.kind != TPictureLoad::Kind::Refused);
  if (!load.error.isEmpty()) xMessage(load.error);
}

void TFormKVImage::showEvent(QShowEvent* e) {
  xApplyFormColor(this);
  setAutoFillBackground(true);
  // An empty path from PicturePath selects stretching without asking for the stored value.
  const bool stretch = KVPictureStore::PicturePath(Key).isEmpty() || KVPictureStore::Stretches(Key);
  CheckStretch->setChecked(stretch);
  // setChecked emits toggled only when the state changes, so the view is also set directly.
  Picture->setStretch(stretch);
  LoadImage();
  xReadPosition(this, kKvImagePosition, 220, 230);
  QDialog::showEvent(e);
}

void TFormKVImage::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F8:
      if (ButtonEdit->isEnabled()) ButtonEdit->click();
      return;
    case Qt::Key_F9:
      ButtonPrint->click();
      return;
    case Qt::Key_F12:
      if (ButtonSave->isEnabled()) ButtonSave->click();
      return;
    // Swallowed here so that QDialog does not turn them into a press of a default button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return;
    default:
      break;
  }
  QDialog::keyPressEvent(e);  // Esc cancels
}

// The drawing goes back to the view alone. The stored file changes when SavePicture runs, so
// cancelling the window drops the edit.
void TFormKVImage::EditPicture() {
  TSketchEditor editor(this);
  editor.setPicture(Picture->image());
  if (!EditorRun()(editor)) return;
  Picture->setImage(editor.picture());
}

void TFormKVImage::PrintPicture() {
  std::unique_ptr<QPrinter> printer = PrinterMaker()();
  if (!printer) {
    xMessage(xNoPrinterText());
    return;
  }
  const QImage img = Picture->image();
  QPainter p;
  if (!p.begin(printer.get())) {
    xMessage(QStringLiteral("프린터를 사용할 수 없습니다"));
    return;
  }
  const QRect page = p.viewport();
  QSize size = img.size();
  // Fits the picture into the page with its proportions kept: 400 x 300 on a 2000 x 3000 page
  // becomes 2000 x 1500. With the window set to the image's own rectangle, drawImage works in
  // image pixels and the painter enlarges them.
  size.scale(page.size(), Qt::KeepAspectRatio);
  p.setViewport(page.x(), page.y(), size.width(), size.height());
  p.setWindow(img.rect());
  p.drawImage(0, 0, img);
  p.end();
}

void TFormKVImage::SavePicture() {
  if (!ButtonSave->isEnabled()) return;
  QString error;
  // On failure the window stays open with the drawing still in the view, so the user can try
  // again.
  if (!KVPictureStore::Save(Key, Picture->image(), &error)) {
    xMessage(error);
    return;
  }
  // Written after the picture, so a failed save does not touch the stored stretch value.
  KVPictureStore::WriteStat(Key, CheckStretch->isChecked());
  m_loadKind = TPictureLoad::Kind::Picture;
  xWritePosition(this, kKvImagePosition, y(), x());
  accept();
}

// ---- the order board's "고객약도" ------------------------------------------------------------

QString xOrderPictureEmptyDayText() {
  return QStringLiteral("주문입력후에 약도그리기 작업이 가능합니다.\r확인 후 다시 작업바랍니다.");
}

bool xShowOrderPicture(QWidget* owner, bool dayEmpty, const QString& customerNo, const QString& name,
                       const QString& address1, const QString& address2) {
  if (dayEmpty) {
    xMessage(xOrderPictureEmptyDayText());
    return false;
  }
  TFormKVImage f(owner);
  // The inputs go in before exec, because showEvent reads Key while the window opens.
  f.setPictureInputs(customerNo, name, address1, address2);
  return f.exec() == QDialog::Accepted;
}

#include "moc_uKVImage.cpp"
