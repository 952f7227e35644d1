#pragma once
// The product list print (TDQPrt10): template "DQPrt#10.txt" (lines 0 to
// 11), lines 0-5 as the page header, line 6 the separator between rows,
// line 7 one product, lines 8-9 the page footer. The Excel mode writes the
// row's values under their titles.
#include <QString>
#include <QStringList>

#include "platform/xbase/Table.h"

class TxDBReport;

class TDQPrt10 {
 public:
  xbase::Table* Table = nullptr;  // DQG.DBF in the screen's order
  bool RangeFree = false;
  bool Execute(const QString& title);

 private:
  void header();
  void detail();
  TxDBReport* m_runner = nullptr;
  QStringList m_form;
  QString m_title;
  int m_page = 1, m_row = 0;
  bool m_afterHeader = true;
};
