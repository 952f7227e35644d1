#pragma once
// The template prints of the customer lists: one line per customer of the
// list's table in its current filter and order.
//
// Every layout loads its template from the data root's sys folder and runs
// one TxDBReport: template lines 1-6 are the page header (".TITLE" centred
// in the width of line 4, ".DATE", ".PG"), line 7 the separator printed
// before every entry but the first of a page, line 8 the entry; the
// footer lines differ per layout.
//
//   TDQPrtW0/W1/W2  best customers (W2 landscape); footer lines 9-10 on
//                   every page, lines 11-12 never printed.
//   TDQPrt61/63     dormant customers (63 landscape); as W0.
//   TDQPrt51        receivables: lines 9-10 with the grand total after the
//                   last row only, lines 11-12 with the running total on
//                   every page.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "print/xPrintForm.h"

class TxDBReport;
namespace xbase {
class Table;
}

class TDQListPrint {
 public:
  virtual ~TDQListPrint();
  // The list's table (not owned), printed in its current filter and order.
  xbase::Table* Table = nullptr;
  // The range choice of the page set-up (from the start or the current row).
  bool RangeFree = false;
  // The page set-up's range fixed to "처음부터".
  bool FromStart = false;

  // Loads the template (its loader's message and nothing printed when it
  // is missing) and runs the report.
  void Execute(const QString& title);

 protected:
  TDQListPrint(const QString& templateFile, const QString& formName, int lines, bool landscape);
  // The line roles: header lines 1..headerLines, the separator line, the
  // entry lines, the lines kept free at the page foot.
  struct Layout {
    int headerLines = 6;
    int separator = 7;
    int entryFirst = 8;
    int entryLast = 8;
    int footFree = 8;
  };
  Layout m_layout;
  // The triples of the current record; `seq` is its running number.
  virtual TFillList entry(int seq) = 0;
  // The triples written as the Excel row (default: the entry's).
  virtual TFillList excelRow(const TFillList& fill) { return fill; }
  virtual void start() {}
  // One record: separator and entry lines (default).
  virtual void detail();
  virtual void footer(bool atEnd);
  // Further settings of the runner before it runs (sub-tables).
  virtual void configure(TxDBReport&) {}
  // Template line k (1-based), or "" past the template.
  QString line(int k) const;
  // Fills template line k and prints it on the next line.
  void printNext(int k, const TFillList& fill = {});
  // A text field of the current record (right-trimmed).
  QString text(const char* field) const;
  double number(const char* field) const;

  TxDBReport* m_run = nullptr;
  int m_page = 1;
  int m_seq = 0;
  bool m_first = true;

 private:
  QString m_file;
  QString m_form;
  int m_lineCount;
  bool m_landscape;
  QString m_title;
  QStringList m_lines;
};

// Best customers.
class TDQPrtW0 : public TDQListPrint {
 public:
  TDQPrtW0() : TDQPrtW0(QStringLiteral("dqprt#W0.txt"), QStringLiteral("DQPRT#W0"), false) {}

 protected:
  TDQPrtW0(const QString& file, const QString& form, bool landscape) : TDQListPrint(file, form, 12, landscape) {}
  TFillList entry(int seq) override;
};
class TDQPrtW1 : public TDQPrtW0 {
 public:
  TDQPrtW1() : TDQPrtW0(QStringLiteral("dqprt#W1.txt"), QStringLiteral("DQPRT#W1"), false) {}
};
class TDQPrtW2 : public TDQPrtW0 {
 public:
  TDQPrtW2() : TDQPrtW0(QStringLiteral("dqprt#W2.txt"), QStringLiteral("DQPRT#W2"), true) {}
};
// The layout of a stored RFORM: "0" W0, "1" W1, anything else W2.
std::unique_ptr<TDQListPrint> xWoosuPrint(const QString& form);

// Dormant customers.
class TDQPrt61 : public TDQListPrint {
 public:
  TDQPrt61() : TDQPrt61(QStringLiteral("dqprt#61.txt"), QStringLiteral("DQPRT#61"), false) {}

 protected:
  TDQPrt61(const QString& file, const QString& form, bool landscape) : TDQListPrint(file, form, 12, landscape) {}
  TFillList entry(int seq) override;
};
class TDQPrt63 : public TDQPrt61 {
 public:
  TDQPrt63() : TDQPrt61(QStringLiteral("dqprt#63.txt"), QStringLiteral("DQPRT#63"), true) {}
};
// "0" TDQPrt61, anything else TDQPrt63.
std::unique_ptr<TDQListPrint> xHumanPrint(const QString& form);

// Receivables, with the running total ".TOT18".
class TDQPrt51 : public TDQListPrint {
 public:
  TDQPrt51() : TDQListPrint(QStringLiteral("dqprt#51.txt"), QStringLiteral("DQPRT#51"), 13, false) {}
  qint64 Total = 0;

 protected:
  void start() override { Total = 0; }
  TFillList entry(int seq) override;
  TFillList excelRow(const TFillList& fill) override { return fill.mid(1); }
  void footer(bool atEnd) override;
};

// Reminder cards of the scheduled-order list: one card per customer, lines
// 1-10 the page header, 11 the separator, 12-16 the card (each filled with
// all 62 triples), 17-18 the footer; lines 19-20 are never printed.
class xDataSet;
class TDQPrtF0 : public TDQListPrint {
 public:
  TDQPrtF0();
  // The range of the selection; ".RD" carries "*" on each slot in use due
  // on or before its end.
  QString RangeFrom;
  QString RangeTo;
  // The customers' re-order slots (tag DQA01), not owned.
  xDataSet* Slots = nullptr;

 protected:
  TFillList entry(int seq) override;
  void footer(bool atEnd) override;
};

// The all-sales list: one line per history row with the customer's texts,
// the running total ".TOTAL" in every page footer (lines 11-12) and the
// grand total in lines 9-10 of the last one.
struct TGuestTexts;
class TDQPrt03 : public TDQListPrint {
 public:
  TDQPrt03();
  // The customer texts of a history row's DQH02.
  std::function<TGuestTexts(const QString& customerNo)> Guest;
  qint64 Total = 0;

 protected:
  void start() override { Total = 0; }
  TFillList entry(int seq) override;
  void footer(bool atEnd) override;
};

// The purchase analysis: per customer with sales (in the period), the
// customer's texts beside the purchase lines, a separator after each.
class TDQPrt70 : public TDQListPrint {
 public:
  TDQPrt70();
  xDataSet* History = nullptr;  // DQH.DBF, not owned
  // The period (empty: all rows).
  QString RangeFrom;
  QString RangeTo;

 protected:
  TFillList entry(int) override { return {}; }
  void detail() override;
  void footer(bool atEnd) override;
  void configure(TxDBReport& run) override;

 private:
  void subDetail();
  void subFooter();
  int m_rows = 0;
  TFillList m_guest;
};
