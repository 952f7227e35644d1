#pragma once
// The purchase analysis " 판매자료분석" (TFormDqAnal): the customers above,
// the current customer's sales rows below (optionally only those of a
// period), and the print TDQPrt70 customer by customer.
#include "analysis/xDQListScreen.h"

class TFormDqAnal : public TFormDQListBase {
  Q_OBJECT
 public:
  explicit TFormDqAnal(QWidget* parent = nullptr);

  // The period ("" while none is set).
  QString RangeFrom;
  QString RangeTo;

  QTableView* DBGrid2 = nullptr;
  xTableModel* model2() const { return m_model2; }

  // The current customer's rows in the history grid, at its last row.
  void ShowHistory();
  void RangeDialog();
  void ClearPeriod();
  void SendSMS1();
  void Print();

 protected:
  QList<xGridColumn> gridColumns() const override;
  void afterShow() override;
  void beforeClose() override;

 private:
  xTableModel* m_model2 = nullptr;
};
