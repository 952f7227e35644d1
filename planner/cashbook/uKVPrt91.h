#pragma once
// "기간별 세부내역서": every cash-book entry of a period of days, across the
// month tables in month order and each in day order, with the description,
// remark and VAT filters, the subtotals by description and by remark and
// the closing totals ("KVPRT#91.txt", 20 lines).
#include <QString>
#include <QStringList>
#include <vector>

#include "print/xPrintForm.h"
#include "tables/uLibKV.h"

class TxDBReport;

// One subtotal entry: the name as stored (full width), its count and sums.
struct TSumEntry {
  QString name;
  qint64 count = 0;
  qint64 income = 0;
  qint64 expense = 0;
};

// Entries kept in the order of their first appearance, without a limit.
class TCoinSumTable {
 public:
  void add(const QString& name, qint64 income, qint64 expense);
  const std::vector<TSumEntry>& entries() const { return m_entries; }
  void clear() { m_entries.clear(); }

 private:
  std::vector<TSumEntry> m_entries;
};

// What the cash-book reports share: the runner of the job, the template
// lines, and printing a filled template line.
class TCoinPrint {
 protected:
  // Template line k (from 1) filled, on the next page line.
  void PrintNext(int k, const TFillList& fill = {});
  // Template lines 1..n filled, on page lines 1..n (the page header).
  void PrintHead(int n, const TFillList& fill);
  TxDBReport* m_runner = nullptr;
  QStringList m_lines;
};

class TKVPrt91 : public TCoinPrint {
 public:
  explicit TKVPrt91(const QString& dataRoot = QString());

  QString DateFrom;  // "YYYY.MM.DD"
  QString DateTo;
  QString Vat = QStringLiteral("3");      // "1" VAT only, "2" without VAT, other: all
  QString NoKVB02 = QStringLiteral("Y");  // "Y": no subtotals by description
  QString NoKVB03 = QStringLiteral("Y");  // "Y": no subtotals by remark
  QString NoKVB13 = QStringLiteral("Y");  // "Y": balance left blank
  QString Scope02;                        // description filter; empty: none
  QString Scope03;                        // remark filter; empty: none
  bool RangeFree = true;

  // Runs the report (page set-up, output); nothing when the template is
  // missing.
  void Print(const QString& title);

  // The sums of the last run.
  const TCoinSumTable& Descriptions() const { return m_byDescription; }
  const TCoinSumTable& Remarks() const { return m_byRemark; }

 private:
  bool OpenFirstMonth();
  bool OpenNextMonth();
  bool OpenFrom(int year, int month);
  void PrintHeader();
  void PrintDetail();
  void PrintFooter();
  void PrintTotals();
  QString m_root;
  xDataSet m_ds;
  int m_year = 0;
  int m_month = 0;
  int m_endKey = 0;
  int m_page = 1;
  int m_seq = 0;
  bool m_headerJustPrinted = false;
  qint64 m_vatIncome = 0;
  qint64 m_vatExpense = 0;
  TCoinSumTable m_byDescription;
  TCoinSumTable m_byRemark;
};
