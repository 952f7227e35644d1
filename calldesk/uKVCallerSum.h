#pragma once
// TFormKVCallerSum: " 통화량 집계", the calls per day of a year in a grid
// of 13 columns and 33 rows, with the year buttons and the print.
#include <QDialog>
#include <functional>

#include "CallLogViews.h"

class QPushButton;
class QTableWidget;
class TFormProgressTerm;

class TFormKVCallerSum : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVCallerSum(QWidget* parent = nullptr);

  int Year = 0;
  CallYearCounts Counts;
  QTableWidget* Grid = nullptr;
  QPushButton* ButtonPrev = nullptr;   // 이전년도
  QPushButton* ButtonNext = nullptr;   // 다음년도
  QPushButton* ButtonThis = nullptr;   // 금년도
  QPushButton* ButtonPrint = nullptr;  // 보 고 서[F9]
  QPushButton* ButtonClose = nullptr;  // 확인[Esc]

  // Counts Year with the progress window (its cancel stops the count),
  // then shows it. False when cancelled.
  bool CountYear();
  void ShowYear();
  void Print();
  // Called with the progress window before each row (tests press its
  // cancel here).
  std::function<void(TFormProgressTerm&, int position)> OnProgress;

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The grid as large as its rows and columns, the window grown to it.
  void fitGrid();
  bool m_shown = false;
};
