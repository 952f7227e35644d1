#pragma once
// The best-customer list " 우수고객/기간별실적통계" (TFormDqWooSu) and the
// dormant-customer list " 휴면고객명단-거래가 중단된 고객" (TFormDqHuMan).
//
// Both compute every customer's visits and amount of a period into DQM13
// and DQM14 (CountSales, xCountSales.h), then filter the customer master:
// the best list by mode, thresholds and member class, the dormant list to
// the customers without an amount who were registered by the period's end.
#include <memory>

#include "analysis/xDQListScreen.h"

class QPushButton;
class TDQListPrint;

// What the two period lists share: their keys and buttons (F3, F5-F9,
// F11, F12, Esc, "환경설정"), the print of the layout stored in their
// DQTYPE.INI section and the report-layout dialog.
class TFormDQPeriodList : public TFormDQListBase {
  Q_OBJECT
 public:
  // F11: the period dialog, then the computation on OK.
  virtual void RangeDialog() = 0;
  // F9: the layout stored in the list's DQTYPE.INI section, titled with
  // the list's title word and the title label.
  void Print();
  // "환경설정": the report-layout dialog.
  void ReportSetup();

  QPushButton* BitBtnSet = nullptr;

 protected:
  TFormDQPeriodList(QWidget* parent, const QString& key, const QString& caption, const QString& reportSection,
                    const QString& titleWord);
  virtual std::unique_ptr<TDQListPrint> layout(const QString& form) const = 0;
  virtual std::unique_ptr<TFormDQReportSet> layoutDialog() = 0;

 private:
  QString m_reportSection;
  QString m_titleWord;
};

class TFormDqWooSu : public TFormDQPeriodList {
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
  void RangeDialog() override;
  // The period computation and the filter of the current selection.
  void CountSales();

 protected:
  QList<xGridColumn> gridColumns() const override;
  std::unique_ptr<TDQListPrint> layout(const QString& form) const override;
  std::unique_ptr<TFormDQReportSet> layoutDialog() override;
};

class TFormDqHuMan : public TFormDQPeriodList {
  Q_OBJECT
 public:
  explicit TFormDqHuMan(QWidget* parent = nullptr);

  // The period of the last OK of the period dialog in this program run.
  static QString PeriodFrom;
  static QString PeriodTo;

  void RangeDialog() override;
  void CountSales();

 protected:
  QList<xGridColumn> gridColumns() const override;
  std::unique_ptr<TDQListPrint> layout(const QString& form) const override;
  std::unique_ptr<TFormDQReportSet> layoutDialog() override;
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
