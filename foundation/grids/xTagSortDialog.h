#pragma once
// " 정렬순서" of a list screen: one radio item per tag of the table (item i
// is tag position i + 1). Showing it checks the item of the active tag; a
// click makes that tag active; a key 1-9 or A-E (capital letters; A is 10,
// E is 14; a number past the last item picks the last) selects and closes;
// "확인[Esc]" closes.
#include <QStringList>

#include "tables/uLibKV.h"
#include "widgets/xOrderDialog.h"

class QButtonGroup;
class QPushButton;

class TxTagSortDialog : public TxOrderDialog {
  Q_OBJECT
 public:
  TxTagSortDialog(xDataSet& table, const QStringList& captions, const QString& positionKey, int top, int left,
                  QWidget* parent = nullptr);

  QButtonGroup* Items = nullptr;
  QPushButton* ButtonClose = nullptr;  // "확인[Esc]"
  // Selects item 0..n-1 (its tag becomes the table's order).
  void Select(int item);

 protected:
  void firstShow() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  xDataSet& m_table;
  int m_count = 0;
};
