#pragma once
// TDQPrt12: the customer ledger print from the data root's template
// sys/DQprt#12.txt (print-form name "DQPRT#12"): a page header of template
// lines 1-7 (".TITLE", ".DATE", ".PG"), one block of lines 8-10 per
// customer the table shows, and lines 11-12 as the page footer.
#include <QString>
#include <QStringList>

#include "print/xPrintForm.h"

class xDataSet;

// The detail values of the current customer row, with their Excel titles:
// ".SEQ" (4 wide), ".KVM01", ".KVM05", ".KVM12", ".KVM34", ".DQM07" (the
// first 28 bytes, never splitting a character) and ".JUSO" (KVM32 and KVM33
// trimmed, joined).
TFillList xLedgerDetailFill(const xDataSet& guests, int seq);

class TDQPrt12 {
 public:
  xDataSet* Table = nullptr;  // not owned; walked in its order and filter
  bool RangeFree = false;
  bool FromStart = false;

  // Loads the template and runs the list report; false when the template
  // is missing (its message was shown) or nothing ran.
  bool Execute(const QString& title);

 private:
  QStringList m_lines;
  QString m_title;
  int m_page = 1;
  int m_seq = 0;
};
