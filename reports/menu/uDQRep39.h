#pragma once
// " 보고서 (지역별 판매통계)" (TFormDQRep39): the sales of a day, month or
// period, optionally of one product, added up per postcode of the buying
// customer and per product into the work table DQP.DBF (held exclusively
// while the window is open), then printed by TDQPrt39 with subtotals per
// postcode, per first three digits and per first digit.
#include <string>

#include "tables/uLibKV.h"
#include "menu/xReportWindow.h"

class QPushButton;
class TxEdit;

// "지역별 판매통계 ( 일별: ... )" and the like.
QString xRep39Title(const TRepScope& scope);

// The fill pass over the rows the history's filter shows (one pass over the
// file; a scope on the table is not consulted, the filter holds the dates):
// the work table emptied and one row per postcode and product code. A customer is
// looked up when the number changes; a row without a customer number, a
// missing or deleted customer and a postcode shorter than 7 characters
// count under 7 blanks. A postcode the postcode table lacks becomes "xxx-"
// and its characters 5-7, with empty province and district and the postcode
// as neighbourhood. The sums are made in memory and each work row is
// written once, at the normal commit level, the last one at the full level.
// `guests` needs tag KVM05, `post` tag ZIPCODE. Returns the rows read.
int xFillRegionTable(xDataSet& history, xDataSet& guests, xDataSet& post, xDataSet& work);

class TFormDQRep39 : public TFormDQRepBase {
  Q_OBJECT
 public:
  explicit TFormDQRep39(QWidget* parent = nullptr);
  TxEdit* MaskEdit_Goods = nullptr;
  QPushButton* ButtonGoods = nullptr;
  QPushButton* SpeedButtonCls = nullptr;
  xDataSet& work() { return m_dqp; }
  void ButtonGoodsClick();

 protected:
  void openTables() override;
  void closeTables() override;
  void BitBtnOKClick() override;

 private:
  xDataSet m_dqm, m_dqh, m_dqp, m_post;
};
