#pragma once
// The sort order of the product screen (" 정렬순서", TFormDQGoodsSort): the
// tags DQG01, DQG02 and DQG09+DQG01 of DQG.DBF in tag positions 1 to 3.
#include "grids/xTagSortDialog.h"

class TFormDQGoodsSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormDQGoodsSort(xDataSet& products, QWidget* parent = nullptr);
};
