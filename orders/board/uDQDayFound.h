#pragma once
// The find among the day's orders " 접수고객찾기" (TFormDQDayFound), on the
// board's own day table with its current filter. A match leaves the table
// on the order, so the board's grid shows it.
#include <QDialog>

#include "tables/uLibKV.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFormDQDayFound : public QDialog {
  Q_OBJECT
 public:
  TFormDQDayFound(xDataSet& day, QWidget* parent = nullptr);

  // Enter in the edit: from the first row.
  void Start();
  // "계속찾기[F12]": the next match (from the top when the start flag is set).
  void Next();
  bool startFlag() const { return m_fromTop; }

  QLineEdit* EditFind = nullptr;
  QLabel* LabelResult = nullptr;
  QPushButton* ButtonNext = nullptr;   // "계속찾기[F12]"
  QPushButton* ButtonClose = nullptr;  // "찾기종료[Esc]"

 signals:
  // The day table moved to a match.
  void moved();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void done(int r) override;

 private:
  xDataSet& m_day;
  bool m_fromTop = true;
};
