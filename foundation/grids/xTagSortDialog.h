#pragma once
// " 정렬순서" of a list screen: one radio item per tag of the table (item i
// is tag position i + 1). Showing it checks the item of the active tag; a
// click makes that tag active; a key 1-9 or A-E (capital letters; A is 10,
// E is 14; by default a key past the last item picks the last) selects and
// closes; "확인[Esc]" closes. A screen that opens the dialog through the screen
// registry gives the table after construction (setTable).
#include <QStringList>

#include "tables/uLibKV.h"
#include "widgets/xOrderDialog.h"

class QButtonGroup;
class QPushButton;

class TxTagSortDialog : public TxOrderDialog {
  Q_OBJECT
 public:
  // How a screen's dialog differs from the plain one.
  struct Style {
    // Items per column of a boxed grid; 0 lays the items out in one column.
    int rows = 0;
    // The keys A-E choose items 10-14 (otherwise they do nothing).
    bool letters = true;
    // The keys between 9 and A (":" to "@") close without choosing.
    bool marksClose = false;
    // Return, Enter and Esc press "확인[Esc]" (the dialog is accepted).
    bool returnCloses = false;
    // A key past the last item picks the last; otherwise the dialog leaves
    // that key alone.
    bool pastLastPicksLast = true;
  };

  TxTagSortDialog(xDataSet& table, const QStringList& captions, const QString& positionKey, int top, int left,
                  QWidget* parent = nullptr);
  // Without a table yet; the screen gives it with setTable before the show.
  TxTagSortDialog(const QStringList& captions, const Style& style, const QString& positionKey, int top, int left,
                  QWidget* parent = nullptr);

  void setTable(xDataSet* table) { m_table = table; }
  xDataSet* table() const { return m_table; }

  QButtonGroup* Items = nullptr;
  QPushButton* ButtonClose = nullptr;  // "확인[Esc]"
  // Selects item 0..n-1 (its tag becomes the table's order).
  void Select(int item);
  // The item a typed key chooses: 0..n-1, -1 for a key that only closes,
  // -2 for a key the dialog leaves alone.
  int itemOfKey(const QString& text) const;

 protected:
  void firstShow() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  xDataSet* m_table = nullptr;
  int m_count = 0;
  Style m_style;
};
