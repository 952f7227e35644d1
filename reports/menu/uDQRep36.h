#pragma once
// " 보고서 (요일별 판매현황)" (TFormDQRep36): the sales lines of a period four
// to a printed line, with totals per weekday; and " 보고서 (일자별 판매통계)"
// (TFormDQRep37): one total per date, three dates to a line, with the same
// weekday totals. Both have only "시작일자" and "종료일자".
#include <QVector>

#include "tables/uLibKV.h"
#include "widgets/xDialogSupport.h"
#include "menu/xReportWindow.h"

class QRadioButton;

// "요일별 판매현황 ( from ~ to )", "일자별 판매통계 ( from ~ to )".
QString xRep36Title(const TRepScope& scope);
QString xRep37Title(const TRepScope& scope);

class TFormDQRepDays : public TFormDQRepBase {
  Q_OBJECT
 public:
  TFormDQRepDays(const QString& key, const QString& caption, bool withCoupon, QWidget* parent);
  QVector<QRadioButton*> RadioKinds;
  xDataSet& history() { return m_dqh; }

 protected:
  void openTables() override;
  void closeTables() override;
  // Filters the history by the period and the kind and prints it with P.
  template <class P>
  void printWith(QString (*titleOf)(const TRepScope&)) {
    QString title;
    {
      xWaitCursor wait;
      title = titleOf(scope());
      applyFilter();
    }
    P prt;
    prt.Table = &m_dqh;
    prt.Execute(title);
  }
  void applyFilter();
  xDataSet m_dqh;
};

class TFormDQRep36 : public TFormDQRepDays {
  Q_OBJECT
 public:
  explicit TFormDQRep36(QWidget* parent = nullptr);

 protected:
  void BitBtnOKClick() override;
};

class TFormDQRep37 : public TFormDQRepDays {
  Q_OBJECT
 public:
  explicit TFormDQRep37(QWidget* parent = nullptr);

 protected:
  void BitBtnOKClick() override;
};
