#pragma once
// The best-customer list " 우수고객/기간별실적통계" (TFormDqWooSu) and the
// dormant-customer list " 휴면고객명단-거래가 중단된 고객" (TFormDqHuMan).
//
// Both compute every customer's visits and amount of a period into DQM13
// and DQM14 (CountSales, xCountSales.h), then filter the customer master:
// the best list by mode, thresholds and member class, the dormant list to
// the customers without an amount who were registered by the period's end.
#include "xDQListScreen.h"

class QPushButton;

class TFormDqWooSu : public TFormDQListBase {
  Q_OBJECT
 public:
  explicit TFormDqWooSu(QWidget* parent = nullptr);

  // The window's period and selection (from the range dialog).
  QString FDate;
  QString TDate;
  int Mode = 1;
  qint64 Amount = 0;
  qint64 Visits = 0;
  qint64 Lower = 0;
  qint64 Upper = 0;
  QString MemberClass = QStringLiteral("A");

  // F11: the range dialog, then the computation on OK.
  void RangeDialog();
  // The period computation and the filter of the current selection.
  void CountSales();
  // F9: the layout of DQTYPE.INI [DQWoosu] RFORM.
  void Print();
  // "환경설정": the report-layout dialog.
  void ReportSetup();

  QPushButton* BitBtnSet = nullptr;

 protected:
  QList<xGridColumn> gridColumns() const override;
};

class TFormDqHuMan : public TFormDQListBase {
  Q_OBJECT
 public:
  explicit TFormDqHuMan(QWidget* parent = nullptr);

  // The period of the last OK of the period dialog in this program run.
  static QString PeriodFrom;
  static QString PeriodTo;

  void RangeDialog();
  void CountSales();
  void Print();
  void ReportSetup();

  QPushButton* BitBtnSet = nullptr;

 protected:
  QList<xGridColumn> gridColumns() const override;
};

// The two report-layout dialogs.
class TFormDQWoosuSet : public TFormDQReportSet {
  Q_OBJECT
 public:
  explicit TFormDQWoosuSet(QWidget* parent = nullptr);
};
class TFormDQHumanSet : public TFormDQReportSet {
  Q_OBJECT
 public:
  explicit TFormDQHumanSet(QWidget* parent = nullptr);
};
