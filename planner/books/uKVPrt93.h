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
  explicit TBookPrint(const QString& dataRoot = QString()) : root_(dataRoot) {}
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

  xDataSet ds_;
  QString title_;
  int page_ = 1;
  int seq_ = 0;
  bool firstOnPage_ = true;

 private:
  QString root_;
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
  bool inGroup_ = false;
  QString group_;
  qint64 count_ = 0, deposits_ = 0, withdrawals_ = 0;
  qint64 pageCount_ = 0, pageDeposits_ = 0, pageWithdrawals_ = 0;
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
  qint64 sums_[4] = {0, 0, 0, 0};
};
