#pragma once
// " 보고서 (고객별 판매현황)" (TFormDQRep33): the sales of one customer, or of
// every customer, for a day, a month, a period or every date, printed one
// line per sales row (TDQPrt33) or one line per order with up to ten
// product names (TDQPrt06). The layout is kept in KVSTRING.INI [DQREP33]
// SELFORM.
#include <string>

#include "tables/uLibKV.h"
#include "menu/xReportWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// The filter: the DQH01 clause with each comparison in parentheses, and
// (DQH02 = number) when a customer is chosen. Every date and no customer
// gives no filter (all rows).
std::string xRep33Filter(const TRepScope& scope, const QString& customerNo);
// "고객별 판매현황 ( 홍길동, 기간별: 2024.03.01 ~ 2024.03.31 )",
// "고객별 판매현황 ( 전체고객 )".
QString xRep33Title(const QString& name, const TRepScope& scope);
// The stored layout: 1 for "1", 0 for anything else.
int xRep33Layout(const QString& stored);

class TFormDQRep33 : public TFormDQRepBase {
  Q_OBJECT
 public:
  explicit TFormDQRep33(QWidget* parent = nullptr);
  QLineEdit* xEditName = nullptr;
  QLineEdit* xEditCode = nullptr;
  QPushButton* ButtonMan = nullptr;
  QComboBox* ComboBoxSelForm = nullptr;
  xDataSet& history() { return m_dqh; }
  void ButtonManClick();

 protected:
  void openTables() override;
  void closeTables() override;
  void afterShow() override;
  void beforeClose() override;
  void BitBtnOKClick() override;

 private:
  xDataSet m_dqm;
  xDataSet m_dqh;
};
