#pragma once
// The two progress windows of long loops over tables. The loop that owns the
// window creates it, sets title and maximum, steps or sets the position per
// record (which lets window messages run) and frees it at the end.
//
//   TFormProgressTerm bar;            // visible at once
//   bar.SetTitle("자료 변환"); bar.SetMax(n);
//   while (...) { ...; bar.StepIt(); if (bar.Cancelled) break; }
#include <QDialog>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// Progress with the cancel button "작업중단[F12]".
class TFormProgressTerm : public QDialog {
  Q_OBJECT
 public:
  explicit TFormProgressTerm(QWidget* parent = nullptr);

  void SetTitle(const QString& title);  // group caption " " + trimmed title + " "
  void SetMax(int n);                   // maximum n, minimum 0
  void SetCount(int n);                 // the counter
  void StepIt();                        // counter + 1, label "n / max", bar, window messages
  void SetPosition(int n);              // bar n, label "n / max", window messages

  int Count = 0;
  bool Cancelled = false;  // set by the cancel button (F12); the window hides at once

  QGroupBox* GroupBoxData = nullptr;
  QLabel* LabelCnt = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

// Progress without cancel; the number shows only for maxima above 100.
class TFormProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TFormProgress(QWidget* parent = nullptr);

  void SetTitle(const QString& title);
  void SetMax(int n);       // LabelCnt emptied when n <= 100
  void SetPosition(int n);  // window messages first, then bar n (and the number when max > 100)

  QGroupBox* GroupBoxData = nullptr;
  QLabel* LabelCnt = nullptr;
  QProgressBar* ProgressBar = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};
