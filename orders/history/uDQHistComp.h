#pragma once
// Ranged deletion of sales history (" 일괄삭제", TFormDQHistComp): the rows
// whose sale date DQH01 lies from a start to an end date (compared as
// text, both included), of one customer or of every customer ("ALL").
#include "widgets/xOrderDialog.h"
#include <QString>

#include "tables/uLibKV.h"

class QPushButton;
class TxEdit;

// Marks deleted the history rows of the range; returns how many. A start
// after the end, or an empty end, deletes nothing. One customer's rows are
// walked on tag DQH02 from its first date in the range; "ALL" walks tag
// DQH01. The history's selected tag comes back afterwards.
int xDeleteHistoryRange(xDataSet& history, const QString& customerNo, const QString& start, const QString& end);

class TFormDQHistComp : public TxOrderDialog {
  Q_OBJECT
 public:
  // `customerNo` as stored, or "ALL"; `name` for the caption.
  TFormDQHistComp(xDataSet& history, const QString& customerNo, const QString& name, QWidget* parent = nullptr);

  TxEdit* EditStart = nullptr;  // "9999.99.99"
  TxEdit* EditEnd = nullptr;    // plain, empty at first
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;
  int deleted() const { return m_deleted; }

 protected:
  void firstShow() override;

 private:
  xDataSet& m_history;
  QString m_customer;
  int m_deleted = 0;
};
