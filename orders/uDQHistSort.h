#pragma once
// The sort order of a history table (" 정렬순서", TFormDQHistSort): five
// orders, the tags DQH01, DQH02, DQH04, DQH05 and DQH12 in the table's tag
// positions 1 to 5. A click selects; a key 1-9 or A-E (A is 10, E is 14;
// past 5 the last item) selects and closes.
#include "xOrderDialog.h"

#include "tables/uLibKV.h"

class QButtonGroup;
class QPushButton;

class TFormDQHistSort : public TxOrderDialog {
  Q_OBJECT
 public:
  explicit TFormDQHistSort(xDataSet& history, QWidget* parent = nullptr);

  QButtonGroup* Items = nullptr;
  QPushButton* ButtonClose = nullptr;  // "확인[Esc]"
  // Selects item 0..4 (its tag becomes the table's order).
  void Select(int item);

 protected:
  void firstShow() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  xDataSet& m_history;
};
