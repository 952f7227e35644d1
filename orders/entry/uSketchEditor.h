#pragma once
// The small sketch editor that stands in for the Paint program: pen,
// straight line, text, eraser, undo and clear on a white page of a fixed
// size (KVPictureStore::BlankPage). The picture window and CallDesk's large
// caller display open it on their picture.
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <vector>

class QButtonGroup;
class QComboBox;
class QPushButton;
class TxEdit;

class TSketchCanvas : public QWidget {
  Q_OBJECT
 public:
  enum class Tool { Pen, Line, Text, Eraser };
  explicit TSketchCanvas(QWidget* parent = nullptr);

  // The page: a fixed-size white page with the picture drawn on it from the
  // top left (a larger picture is scaled down to fit, keeping its shape).
  void setPicture(const QImage& picture);
  const QImage& page() const { return m_page; }

  void setTool(Tool tool) { m_tool = tool; }
  Tool tool() const { return m_tool; }
  void setPenColor(const QColor& c) { m_color = c; }
  void setStampText(const QString& text) { m_text = text; }
  void setTextPixelSize(int px) { m_textSize = px; }

  // One stroke of the current tool, as the mouse gives it (page points):
  // pen and eraser draw along the points, a line goes from the first to the
  // last point, text is stamped at the first point.
  void beginStroke(const QPoint& p);
  void moveStroke(const QPoint& p);
  void endStroke(const QPoint& p);

  bool canUndo() const { return !m_undo.empty(); }
  void undo();
  void clear();  // a white page (undoable)

  static constexpr int kPenWidth = 3;
  static constexpr int kEraserWidth = 16;
  static constexpr int kUndoSteps = 30;

 signals:
  void changed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void remember();
  void drawSegment(const QPoint& a, const QPoint& b);

  QImage m_page;
  std::vector<QImage> m_undo;
  Tool m_tool = Tool::Pen;
  QColor m_color = Qt::black;
  QString m_text;
  int m_textSize = 18;
  bool m_stroking = false;
  QPoint m_start, m_last;
};

class TSketchEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TSketchEditor(QWidget* parent = nullptr);

  void setPicture(const QImage& picture) { Canvas->setPicture(picture); }
  // The drawing after OK.
  QImage picture() const { return Canvas->page(); }

  TSketchCanvas* Canvas = nullptr;
  QButtonGroup* Tools = nullptr;  // 펜, 직선, 글자, 지우개 (ids = TSketchCanvas::Tool)
  QComboBox* ComboColor = nullptr;
  TxEdit* EditText = nullptr;  // the text the text tool stamps
  QPushButton* ButtonUndo = nullptr;
  QPushButton* ButtonClear = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};
