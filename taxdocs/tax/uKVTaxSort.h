#pragma once
// TFormKVTaxSort (" 정렬순서"): the five orders of the tax-document list
// (document number, issue date, partner number, registration number,
// company name); a choice takes effect at once.
#include "grids/xTagSortDialog.h"

class TFormKVTaxSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormKVTaxSort(xDataSet& head, QWidget* parent = nullptr);
};
