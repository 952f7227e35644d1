#pragma once
// " 보고서 (년간판매통계)" (TFormDQRep41): the monthly sales of a year beside
// the year before, for every product or for one (TDQPrt41).
#include <string>

#include "tables/uLibKV.h"
#include "menu/xReportScope.h"
#include "menu/xReportWindow.h"

class QPushButton;
class TxEdit;

// The rows of the year and the year before: DQH01 >= "<year-1>.01.01" and
// DQH01 <= "<year>.12.31" and, with a code, DQH04 = "code". A year that is
// no number counts as 0.
TRepFieldCondition xRep41Rows(const QString& year, const QString& code);
// The same as filter text.
std::string xRep41Filter(const QString& year, const QString& code);
// "년간판매통계 ( 2024 )".
QString xRep41Title(const QString& year);

class TFormDQRep41 : public TFormDQRepBase {
  Q_OBJECT
 public:
  explicit TFormDQRep41(QWidget* parent = nullptr);
  TxEdit* xEditYEAR = nullptr;
  TxEdit* MaskEdit_ITEM = nullptr;
  QPushButton* Button11 = nullptr;
  QPushButton* SpeedButtonCls = nullptr;
  xDataSet& history() { return m_dqh; }
  void Button11Click();

 protected:
  void openTables() override;
  void closeTables() override;
  void afterShow() override;
  void BitBtnOKClick() override;

 private:
  xDataSet m_dqh;
};
