#pragma once
// The period lists of the bank, loan and card books, each on a dataset of
// its own over the book (normal commit), restricted to the report's period
// (and description) and account:
//   TKVPrt93  bank rows ("kvprt#93.txt", 10 lines) in the screen's order;
//   TKVPrt94  bank totals by description ("kvprt#94.txt", 12 lines) in
//             tag KVB02, with page totals; a group cut by a page break is
//             printed on both pages with its partial counts;
//   TKVPrt95  loan rows ("kvprt#95.txt", 10 lines) in the screen's order;
//   TKVPrt96  card rows ("kvprt#96.txt", 12 lines) in the screen's order,
//             its four sums printed once after the last row.
#include <QString>

#include "books/MoneyBook.h"
#include "cashbook/uKVPrt91.h"

class TBookPrint : public TCoinPrint {
 public:
  explicit TBookPrint(const QString& dataRoot = QString()) : m_root(dataRoot) {}
  virtual ~TBookPrint() = default;
  TBookScope Scope;  // the rows: dates (and description)
  QString Account;   // the screen's AccountFilter; blank: every account
  int Order = 1;     // the screen's tag number
  bool RangeFree = false;
  void Print(const QString& title);

 protected:
  struct TForm {
    TBookKind book;
    const char* file;
    int lines;
    const char* formName;
    int freeLines;
    const char* tag;  // a fixed tag; nullptr: Order
  };
  virtual TForm form() const = 0;
  virtual void Start() {}
  virtual void Header();
  virtual void Detail() = 0;
  virtual void Footer() = 0;
  // Line 8 filled (after the separator unless it is the page's first row)
  // and the Excel-mode record.
  void PrintRow(const TFillList& fill);
  QString raw(const char* field) const;
  qint64 whole(const char* field) const;

  xDataSet m_ds;
  QString m_title;
  int m_page = 1;
  int m_seq = 0;
  bool m_firstOnPage = true;

 private:
  QString m_root;
};

class TKVPrt93 : public TBookPrint {
 public:
  using TBookPrint::TBookPrint;

 protected:
  TForm form() const override;
  void Detail() override;
  void Footer() override;
};

class TKVPrt94 : public TBookPrint {
 public:
  using TBookPrint::TBookPrint;

 protected:
  TForm form() const override;
  void Header() override;
  void Detail() override;
  void Footer() override;

 private:
  void PrintGroup();
  bool m_inGroup = false;
  QString m_group;
  qint64 m_count = 0, m_deposits = 0, m_withdrawals = 0;
  qint64 m_pageCount = 0, m_pageDeposits = 0, m_pageWithdrawals = 0;
};

class TKVPrt95 : public TBookPrint {
 public:
  using TBookPrint::TBookPrint;

 protected:
  TForm form() const override;
  void Detail() override;
  void Footer() override;
};

class TKVPrt96 : public TBookPrint {
 public:
  using TBookPrint::TBookPrint;

 protected:
  TForm form() const override;
  void Start() override;
  void Detail() override;
  void Footer() override;

 private:
  qint64 m_sums[4] = {0, 0, 0, 0};
};
