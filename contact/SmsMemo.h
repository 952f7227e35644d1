#pragma once
// The message box of the SMS windows: plain text that refuses, where it is
// typed or pasted, any character CP949 cannot hold (with the edit field's
// message); the text stays as it was.
#include <QPlainTextEdit>

class TxSmsMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TxSmsMemo(QWidget* parent = nullptr);
  // The text with its line breaks as LF.
  QString text() const { return toPlainText(); }
  void setText(const QString& text);

 protected:
  void insertFromMimeData(const QMimeData* source) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;

 private:
  bool refuse(const QString& text);
};
