#pragma once
// The receivables list "  미수고객명단 (개별)" (TFormDqMisuLst): every
// customer whose balance DQM18 is above zero, the number of them and the
// sum of their balances, the receivable ledger of one customer, a text
// message to all of them and the printed list (TDQPrt51).
#include "analysis/xDQListScreen.h"

class QLabel;

class TFormDqMisuLst : public TFormDQListBase {
  Q_OBJECT
 public:
  explicit TFormDqMisuLst(QWidget* parent = nullptr);

  // Counts the listed customers and sums their whole balances (64 bits);
  // the total label reads "미수총액: " and the total through "999,999,999"
  // (more groups when the total needs them).
  void SumReceivables();
  // F7: the receivable ledger of the current customer, then the sums again.
  void ShowLedger();
  // F9: TDQPrt51 titled "미수고객명단".
  void Print();

  int ListedCount = 0;
  qint64 ReceivableTotal = 0;
  QLabel* LabelMisu = nullptr;

 protected:
  QList<xGridColumn> gridColumns() const override;
  void afterShow() override;
};

// "미수총액: " and the total.
QString xMisuTotalText(qint64 total);
