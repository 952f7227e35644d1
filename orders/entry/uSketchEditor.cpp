/*
 * Lets the user draw on a page image with the mouse and wraps that canvas in a dialog with tools,
 * colours and buttons. Mouse events become beginStroke, moveStroke and endStroke, which paint into
 * m_page; paintEvent copies that image to the screen. A stroke or a clear first puts the old page
 * on the m_undo stack. The dialog's controls pass their settings to the canvas, and after OK the
 * caller takes the page from there.
 */
#include "entry/uSketchEditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/xDialogSupport.h"
#include "widgets/xEdit.h"
#include "entry/xPictureStore.h"

// ---- canvas -----------------------------------------------------------------------------

TSketchCanvas::TSketchCanvas(QWidget* parent) : QWidget(parent), m_page(KVPictureStore::BlankPage()) {
  setFixedSize(m_page.size());
  setCursor(Qt::CrossCursor);
}

// A smaller picture keeps its size at the top left; one of 1280 x 480 is halved to 640 x 240.
void TSketchCanvas::setPicture(const QImage& picture) {
  m_page = KVPictureStore::BlankPage();
  if (!picture.isNull()) {
    QPainter p(&m_page);
    QImage img = picture;
    if (img.width() > m_page.width() || img.height() > m_page.height())
      img = img.scaled(m_page.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage(0, 0, img);
  }
  // The old steps belong to the previous picture, so undo must not bring them back.
  m_undo.clear();
  update();
}

void TSketchCanvas::remember() {
  // Must run before the page is painted on. The copied QImage shares its pixels until the page is
  // next changed; with 30 steps kept, the 31st push drops the oldest.
  m_undo.push_back(m_page);
  if (static_cast<int>(m_undo.size()) > kUndoSteps) m_undo.erase(m_undo.begin());
}

void TSketchCanvas::drawSegment(const QPoint& a, const QPoint& b) {
  QPainter p(&m_page);
  p.setRenderHint(QPainter::Antialiasing, false);
  const bool eraser = m_tool == Tool::Eraser;
  p.setPen(QPen(eraser ? QColor(Qt::white) : m_color, eraser ? kEraserWidth : kPenWidth, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  // A click without movement has equal points and still leaves a dot as wide as the pen.
  if (a == b)
    p.drawPoint(a);
  else
    p.drawLine(a, b);
}

void TSketchCanvas::beginStroke(const QPoint& pt) {
  remember();
  m_stroking = true;
  m_start = m_last = pt;
  switch (m_tool) {
    case Tool::Pen:
    case Tool::Eraser:
      drawSegment(pt, pt);
      break;
    case Tool::Text:
      if (!m_text.isEmpty()) {
        QPainter p(&m_page);
        QFont f = xFormFont(m_textSize);
        p.setFont(f);
        p.setPen(m_color);
        // drawText takes the baseline, so the ascent is added to put the top of the text at the
        // clicked point.
        p.drawText(pt + QPoint(0, QFontMetrics(f).ascent()), m_text);
      }
      // The stamp is complete at the press; ending the stroke here makes the following moves and
      // the release do nothing.
      m_stroking = false;
      break;
    case Tool::Line:
      break;
  }
  update();
  emit changed();
}

void TSketchCanvas::moveStroke(const QPoint& pt) {
  if (!m_stroking) return;
  if (m_tool == Tool::Pen || m_tool == Tool::Eraser) drawSegment(m_last, pt);
  // The line tool paints nothing yet, but its preview in paintEvent ends at m_last.
  m_last = pt;
  update();
}

void TSketchCanvas::endStroke(const QPoint& pt) {
  if (!m_stroking) return;
  if (m_tool == Tool::Line)
    drawSegment(m_start, pt);
  else if (m_tool == Tool::Pen || m_tool == Tool::Eraser)
    drawSegment(m_last, pt);
  m_stroking = false;
  update();
  emit changed();
}

void TSketchCanvas::undo() {
  if (m_undo.empty()) return;
  m_page = m_undo.back();
  m_undo.pop_back();
  update();
  emit changed();
}

void TSketchCanvas::clear() {
  remember();
  m_page = KVPictureStore::BlankPage();
  update();
  emit changed();
}

void TSketchCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, m_page);
  // The dashed preview is drawn on the widget and not on the page, so it leaves no trace when the
  // line's end moves.
  if (m_stroking && m_tool == Tool::Line) {
    p.setPen(QPen(m_color, kPenWidth, Qt::DashLine));
    p.drawLine(m_start, m_last);
  }
}

void TSketchCanvas::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) beginStroke(e->position().toPoint());
}

void TSketchCanvas::mouseMoveEvent(QMouseEvent* e) {
  // In a move event button() is empty; the held buttons are in buttons().
  if (e->buttons() & Qt::LeftButton) moveStroke(e->position().toPoint());
}

void TSketchCanvas::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) endStroke(e->position().toPoint());
}

// ---- editor -----------------------------------------------------------------------------

TSketchEditor::TSketchEditor(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormSketchEditor"));
  setWindowTitle(QStringLiteral(" 약도그리기"));
  setFont(xFormFont(12));
  Canvas = new TSketchCanvas(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(Canvas);
  scroll->setAlignment(Qt::AlignCenter);

  Tools = new QButtonGroup(this);
  auto* tools = new QHBoxLayout;
  const char* names[] = {"펜", "직선", "글자", "지우개"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(names[i]), this);
    b->setCheckable(true);
    b->setAutoDefault(false);
    // The id is cast to TSketchCanvas::Tool below, so the captions must stay in the order of that
    // enum.
    Tools->addButton(b, i);
    tools->addWidget(b);
  }
  Tools->button(0)->setChecked(true);
  ComboColor = new QComboBox(this);
  ComboColor->addItem(QStringLiteral("검정"), QColor(Qt::black));
  ComboColor->addItem(QStringLiteral("빨강"), QColor(Qt::red));
  ComboColor->addItem(QStringLiteral("파랑"), QColor(Qt::blue));
  tools->addWidget(ComboColor);
  tools->addWidget(new QLabel(QStringLiteral("글자"), this));
  EditText = new TxEdit(this);
  EditText->setMaxLength(40);
  EditText->setKeyEnter(false);
  tools->addWidget(EditText, 1);
  ButtonUndo = new QPushButton(QStringLiteral("되돌리기"), this);
  ButtonClear = new QPushButton(QStringLiteral("전체지우기"), this);
  ButtonOK = new QPushButton(QStringLiteral("확인[F12]"), this);
  ButtonCancel = new QPushButton(QStringLiteral("취소[Esc]"), this);
  for (QPushButton* b : {ButtonUndo, ButtonClear, ButtonOK, ButtonCancel}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonUndo);
  buttons->addWidget(ButtonClear);
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* top = new QVBoxLayout(this);
  top->addLayout(tools);
  top->addWidget(scroll, 1);
  top->addLayout(buttons);
  resize(KVPictureStore::kPageWidth + 40, KVPictureStore::kPageHeight + 110);

  connect(Tools, &QButtonGroup::idClicked, this,
          [this](int id) { Canvas->setTool(static_cast<TSketchCanvas::Tool>(id)); });
  // Connected after the colours were added, so the first item sends no signal; black is also the
  // canvas's starting colour.
  connect(ComboColor, &QComboBox::currentIndexChanged, this,
          [this](int i) { Canvas->setPenColor(ComboColor->itemData(i).value<QColor>()); });
  connect(EditText, &QLineEdit::textChanged, this, [this] { Canvas->setStampText(EditText->text()); });
  connect(ButtonUndo, &QPushButton::clicked, Canvas, &TSketchCanvas::undo);
  connect(ButtonClear, &QPushButton::clicked, Canvas, &TSketchCanvas::clear);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { accept(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TSketchEditor::keyPressEvent(QKeyEvent* e) {
  if (xConfirmDialogKey(e, [this] { ButtonOK->click(); })) return;
  QDialog::keyPressEvent(e);
}

#include "moc_uSketchEditor.cpp"
