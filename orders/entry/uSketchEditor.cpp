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

TSketchCanvas::TSketchCanvas(QWidget* parent) : QWidget(parent), page_(KVPictureStore::BlankPage()) {
  setFixedSize(page_.size());
  setCursor(Qt::CrossCursor);
}

void TSketchCanvas::setPicture(const QImage& picture) {
  page_ = KVPictureStore::BlankPage();
  if (!picture.isNull()) {
    QPainter p(&page_);
    QImage img = picture;
    if (img.width() > page_.width() || img.height() > page_.height())
      img = img.scaled(page_.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage(0, 0, img);
  }
  undo_.clear();
  update();
}

void TSketchCanvas::remember() {
  undo_.push_back(page_);
  if (static_cast<int>(undo_.size()) > kUndoSteps) undo_.erase(undo_.begin());
}

void TSketchCanvas::drawSegment(const QPoint& a, const QPoint& b) {
  QPainter p(&page_);
  p.setRenderHint(QPainter::Antialiasing, false);
  const bool eraser = tool_ == Tool::Eraser;
  p.setPen(QPen(eraser ? QColor(Qt::white) : color_, eraser ? kEraserWidth : kPenWidth, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  if (a == b)
    p.drawPoint(a);
  else
    p.drawLine(a, b);
}

void TSketchCanvas::beginStroke(const QPoint& pt) {
  remember();
  stroking_ = true;
  start_ = last_ = pt;
  switch (tool_) {
    case Tool::Pen:
    case Tool::Eraser:
      drawSegment(pt, pt);
      break;
    case Tool::Text:
      if (!text_.isEmpty()) {
        QPainter p(&page_);
        QFont f = xFormFont(textSize_);
        p.setFont(f);
        p.setPen(color_);
        p.drawText(pt + QPoint(0, QFontMetrics(f).ascent()), text_);
      }
      stroking_ = false;
      break;
    case Tool::Line:
      break;
  }
  update();
  emit changed();
}

void TSketchCanvas::moveStroke(const QPoint& pt) {
  if (!stroking_) return;
  if (tool_ == Tool::Pen || tool_ == Tool::Eraser) drawSegment(last_, pt);
  last_ = pt;
  update();
}

void TSketchCanvas::endStroke(const QPoint& pt) {
  if (!stroking_) return;
  if (tool_ == Tool::Line)
    drawSegment(start_, pt);
  else if (tool_ == Tool::Pen || tool_ == Tool::Eraser)
    drawSegment(last_, pt);
  stroking_ = false;
  update();
  emit changed();
}

void TSketchCanvas::undo() {
  if (undo_.empty()) return;
  page_ = undo_.back();
  undo_.pop_back();
  update();
  emit changed();
}

void TSketchCanvas::clear() {
  remember();
  page_ = KVPictureStore::BlankPage();
  update();
  emit changed();
}

void TSketchCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, page_);
  if (stroking_ && tool_ == Tool::Line) {
    p.setPen(QPen(color_, kPenWidth, Qt::DashLine));
    p.drawLine(start_, last_);
  }
}

void TSketchCanvas::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) beginStroke(e->position().toPoint());
}

void TSketchCanvas::mouseMoveEvent(QMouseEvent* e) {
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
