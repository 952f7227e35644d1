#pragma once
// " 보고서 (배달자별 배달집계)" (TFormDQRep43): the orders and order totals of
// each delivery person over a day, a month or a period, read from the day
// tables DATA/P<YYMMDD>.DBF of the range (TDQPrt43). Nothing is opened at
// show; the day tables are opened one after another by the print.
#include "tables/uLibKV.h"
#include "menu/xReportWindow.h"

class QPushButton;
class TxEdit;

// From and to of the scope: a day gives the day twice, a month its days
// "01" to "31", a period its two dates.
void xRep43Range(const TRepScope& scope, QString& from, QString& to);
// "배달자별 배달집계 ( 일별: ... )" and the like.
QString xRep43Title(const TRepScope& scope);

class TFormDQRep43 : public TFormDQRepBase {
  Q_OBJECT
 public:
  explicit TFormDQRep43(QWidget* parent = nullptr);
  TxEdit* xEditBDName = nullptr;
  QPushButton* ButtonMan = nullptr;
  QPushButton* SpeedButtonCls = nullptr;
  // The delivery-person picker; the chosen name, trimmed, into the edit.
  void ButtonManClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void BitBtnOKClick() override;

 private:
  xDataSet m_day;
};
