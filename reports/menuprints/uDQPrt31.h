#pragma once
// The print of report 1 (TDQPrt31, "dqprt#31.txt"): one line per customer of
// the filtered master with its visit count, accumulated amount, receivable
// and member class; line 7 separates the customers of a page, lines 9-10
// close every page. In Excel mode one row per customer.
#include "menuprints/uDQRepPrint.h"

class TDQPrt31 : public TDQRepPrint {
 public:
  TDQPrt31();

 protected:
  void PrintDetail() override;
  void PrintFooter() override;
};

// The member column: " ( 1 )" for a class greater than "0", else empty.
QString xMemberText(const QString& memberClass);
