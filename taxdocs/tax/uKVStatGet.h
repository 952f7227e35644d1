#pragma once
// TFormKVStatGet: asks for one line of text. The caller hands the caption,
// the prompt above the field and the initial text; "확인[F12]" (F12 or
// Enter) closes with OK and the trimmed text, "취소[Esc]" cancels.
#include <QDialog>

class QLabel;
class QPushButton;
class TxEdit;

class TFormKVStatGet : public QDialog {
  Q_OBJECT
 public:
  TFormKVStatGet(const QString& caption, const QString& prompt, const QString& text, QWidget* parent = nullptr);

  // The field's text, trimmed.
  QString answer() const;

  QLabel* LabelPrompt = nullptr;
  TxEdit* EditText = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool m_closed = false;
};
