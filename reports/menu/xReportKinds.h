#pragma once
// The line-kind group "판매구분" of the period sales reports and the totals
// per weekday that reports 6 and 7 print at their end.
#include <QString>
#include <QStringList>
#include <QVector>
#include <string>

#include "print/xPrintForm.h"

class QGroupBox;
class QRadioButton;

// The captions of reports 5 and 7 ("일 반", "적 용", "할 인", "실 적", "쿠 폰",
// "무 료", "전 체") and of report 6 (the same without "쿠 폰").
QStringList xRepKindCaptions(bool withCoupon);
// The DQH09 clause of a caption: "일 반" four blanks, "전 체" none (empty),
// the others their text without the blank ("적용", "쿠폰", ...).
std::string xRepKindClause(const QString& caption);

// The group box with one radio button per caption, "전 체" checked.
QGroupBox* xMakeKindGroup(const QStringList& captions, QVector<QRadioButton*>& radios);
// The caption of the checked button.
QString xCheckedKind(const QVector<QRadioButton*>& radios);

// Amount and count per weekday (1 = Sunday .. 7 = Saturday), 64 bits.
class TWeekdaySums {
 public:
  void Clear();
  // Adds a sales line of the date "YYYY.MM.DD"; a text that is no date
  // counts nowhere. Returns the weekday (0 for no date).
  int Add(const QString& date, qint64 amount);
  qint64 Amount(int weekday) const { return m_amount[weekday - 1]; }
  qint64 Count(int weekday) const { return m_count[weekday - 1]; }
  // ".SUN" .. ".SAT": amount through "99,999,999", " ( ", count "%3d", " )";
  // ".TOT": the sums through "9,999,999,999", " (", "%4d", " )".
  TFillList Fill() const;

 private:
  qint64 m_amount[7] = {};
  qint64 m_count[7] = {};
};

// The weekday of a "YYYY.MM.DD" text: 1 = Sunday .. 7 = Saturday, 0 when it
// is no date; and its Korean letter ("" for no date).
int xWeekdayNumber(const QString& date);
QString xWeekdayLetter(const QString& date);
