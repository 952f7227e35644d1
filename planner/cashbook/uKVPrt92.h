#pragma once
// The two month reports of the cash book on the screen's month table, both
// in description order (tag KVB02), giving the table back on its tag and
// record afterwards:
//   TKVPrt92  "적요별 집계현황표": one line per description with its count
//             and sums, the month's totals ("kvprt#92.txt", 12 lines);
//   TKVPrt97  "적요별 세부내역서": the entries grouped by description with
//             group subtotals and the grand totals ("KVPRT#97.txt", 22 lines).
#include <QString>
#include <QStringList>

#include "cashbook/uKVPrt91.h"
#include "print/xPrintForm.h"

class TxDBReport;
class xDataSet;

// The head text of both: "해당년월: " + year + "년 " + month + "월".
QString xCoinMonthHead(int year, int month);

class TKVPrt92 : public TCoinPrint {
 public:
  xDataSet* Table = nullptr;  // the screen's month table (not owned)
  bool RangeFree = true;
  void Print(const QString& head);

 private:
  void PrintHeader();
  void PrintDetail();
  void PrintGroup();
  void PrintFooter();

  QString m_head;
  QString m_group;
  qint64 m_groupCount = 0, m_groupIncome = 0, m_groupExpense = 0;
  qint64 m_totalCount = 0, m_totalIncome = 0, m_totalExpense = 0;
  int m_page = 1;
  int m_seq = 0;
  bool m_headerJustPrinted = false;
};

class TKVPrt97 : public TCoinPrint {
 public:
  xDataSet* Table = nullptr;  // the screen's month table (not owned)
  bool RangeFree = true;
  void Print(const QString& head);

 private:
  void PrintHeader();
  void PrintDetail();
  void PrintFooter();
  TFillList sums() const;

  QString m_head;
  QString m_group;
  qint64 m_groupIncome = 0, m_groupExpense = 0;
  qint64 m_totalIncome = 0, m_totalExpense = 0;
  int m_page = 1;
  bool m_flag = false;
};
