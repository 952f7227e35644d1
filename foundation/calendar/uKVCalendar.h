#pragma once
// The calendar dialog " 달력": one month as 42 day cells, the chosen day, its
// lunar date and the name of its lunar year. It opens at today (clock seam)
// and answers the day shown. The conversions and labels it shows are plain
// functions in xLunar.h.
//
// Keys: Left/Right/Up/Down move the day by -1, +1, -7, +7; F12 or Enter
// choose; Esc cancels. A click on a day of the month makes it the current
// day, a double click chooses it.

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <array>

#include "calendar/xLunar.h"

class QPushButton;
class QSpinBox;

// Opens the calendar at today; `date` always receives the day shown when it
// closes ("YYYY.MM.DD"). True only when the user chose with OK.
bool xCalendarSelect(QString& date);

// One day cell: clickable while enabled.
class TCalendarDayCell : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();
  void doubleClicked();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TFormKVCalendar : public QDialog {
  Q_OBJECT
 public:
  explicit TFormKVCalendar(QWidget* owner = nullptr);

  // The conversion of xLunarConvert (no window needed).
  static QString SolarLunarTable(const QString& date, bool& leap, const QString& mode);

  QDate currentDate() const { return m_current; }
  // The grid as shown now.
  const TCalendarMonth& shownMonth() const { return m_month; }

  QSpinBox* AdvSpinEditYYYY = nullptr;
  QSpinBox* AdvSpinEditMM = nullptr;
  std::array<TCalendarDayCell*, 42> StaticText{};  // StaticText01 .. StaticText42
  QLabel* LabelDate = nullptr;
  QLabel* LabelUmDay = nullptr;
  QLabel* LabelKanJi = nullptr;
  QPushButton* AdvSmoothButtonOK = nullptr;
  QPushButton* AdvSmoothButtonCancel = nullptr;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void AdvSpinEditYYYYChange();
  void AdvSpinEditMMChange();
  void StaticTextClick(int index);
  void StaticTextDblClick(int index);
  bool FormKeyDown(QKeyEvent* e);
  void moveDays(int days);
  void setSpinners(const QDate& d);
  void ShowMonth();

  QDate m_current;
  TCalendarMonth m_month;
  bool m_shown = false;
};
