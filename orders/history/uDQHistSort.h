#pragma once
// The sort order of a history table (" 정렬순서", TFormDQHistSort): five
// orders, the tags DQH01, DQH02, DQH04, DQH05 and DQH12 in the table's tag
// positions 1 to 5. A click selects; a key 1-9 or A-E (A is 10, E is 14;
// past 5 the last item) selects and closes.
#include "grids/xTagSortDialog.h"

class TFormDQHistSort : public TxTagSortDialog {
  Q_OBJECT
 public:
  explicit TFormDQHistSort(xDataSet& history, QWidget* parent = nullptr);
};
