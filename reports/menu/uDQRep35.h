#pragma once
// The period sales reports' windows: " 보고서 (기간별 판매현황)" (TFormDQRep35,
// every sales line with its customer), and in uDQRep36.h / uDQRep37.h the
// weekday and day reports over a from and a to date. Each narrows DQH.DBF
// (tag DQH01) to its dates and, optionally, to one line kind.
#include <QVector>
#include <string>

#include "tables/uLibKV.h"
#include "menu/xReportWindow.h"

class QRadioButton;

// The DQH01 clause of the scope and the DQH09 clause of the kind caption.
std::string xSalesKindFilter(const TRepScope& scope, const QString& kindCaption);
// "기간별 판매현황 ( 월별: 2024.03 )".
QString xRep35Title(const TRepScope& scope);

class TFormDQRep35 : public TFormDQRepBase {
  Q_OBJECT
 public:
  explicit TFormDQRep35(QWidget* parent = nullptr);
  // RadioButtonF0 .. RadioButtonF6: "일 반", "적 용", "할 인", "실 적", "쿠 폰", "무 료", "전 체".
  QVector<QRadioButton*> RadioKinds;
  xDataSet& history() { return m_dqh; }

 protected:
  void openTables() override;
  void closeTables() override;
  void BitBtnOKClick() override;

 private:
  xDataSet m_dqm;
  xDataSet m_dqh;
};
