#pragma once
// TFormKVECashSort (" 정렬순서"): the order of the cash-receipt list, by
// receipt number (tag 1) or by issue date (tag 2).
#include "grids/xTagSortDialog.h"

class TFormKVECashSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormKVECashSort(xDataSet& table, QWidget* parent = nullptr);
};
