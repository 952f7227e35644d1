#pragma once
// The print-progress window of the report runners: the document title, the
// page being printed and the cancel key "인쇄취소[F12]".
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

class TFormPrtStat : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPrtStat(const QString& documentTitle, QWidget* parent = nullptr);
  ~TFormPrtStat() override;

  // Lets waiting window messages run, then shows the text.
  void SetStatus(const QString& text);
  QString Status() const;

  bool Cancelled = false;
  QGroupBox* GroupTitle;
  QLabel* LabelStatus;
  QPushButton* ButtonCancel;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void cancel();
};
