#pragma once
// The preview of a report: the pages of the preview spool, one at a time,
// in the fixed-pitch page font.
#include <QDialog>
#include <QFile>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

class TFormPrtBoard : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPrtBoard(QWidget* parent = nullptr);
  ~TFormPrtBoard() override;

  int PageCount = 1;
  QString SpoolFile;

  // Shows page n (1-based) of the spool.
  void ShowPage(int n);
  int CurrentPage() const { return page_; }
  // The lines of the page on show.
  QString PageText() const;

  QPlainTextEdit* Memo;
  QPushButton* ButtonFirst;
  QPushButton* ButtonLast;
  QScrollBar* PageBar;
  QLabel* LabelPage;
  QPushButton* ButtonSmaller;  // 더작게 (4)
  QPushButton* ButtonSmall;    // 작 게 (6)
  QPushButton* ButtonNormal;   // 보 통 (9)
  QPushButton* ButtonLarge;    // 크게 (12)
  QPushButton* ButtonDone;     // 작업완료[Esc]

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void setFontSize(int points);

  QFile file_;
  int page_ = 0;
  bool opened_ = false;
};
