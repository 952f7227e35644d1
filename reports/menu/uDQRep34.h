#pragma once
// " 보고서 (제품별 판매통계)" (TFormDQRep34): for a day, a month or a period,
// every product with its quantity and amount (TDQPrt05), or, with a product
// short code, every sales row of that product with its customer (TDQPrt34).
#include <string>

#include "tables/uLibKV.h"
#include "menu/xReportWindow.h"

class QPushButton;
class TxEdit;

// The DQH01 clause and, with a code, DQH04 = "code" (as typed).
std::string xRep34Filter(const TRepScope& scope, const QString& code);
// "제품별 판매통계 ( A001 /  일별: 2024.03.05 )"; without a code
// "제품별 판매통계 (  월별: 2024.03 )".
QString xRep34Title(const QString& code, const TRepScope& scope);

class TFormDQRep34 : public TFormDQRepBase {
  Q_OBJECT
 public:
  explicit TFormDQRep34(QWidget* parent = nullptr);
  TxEdit* MaskEdit_Goods = nullptr;
  QPushButton* ButtonGoods = nullptr;
  QPushButton* SpeedButtonCls = nullptr;
  xDataSet& history() { return m_dqh; }
  void ButtonGoodsClick();

 protected:
  void openTables() override;
  void closeTables() override;
  void BitBtnOKClick() override;

 private:
  xDataSet m_dqm;
  xDataSet m_dqh;
};
