#pragma once
// Transaction statements of the board's current order.
//   TDQPrtG0  the two pre-printed statement forms ("DQPRT#G0.TXT", the older
//             one, and "DQPRT#G4.TXT"), two copies per sheet, every text at
//             a fixed line and column with fractional offsets; no template
//             file is loaded (the name keys the page set-up and the layout).
//             The supplier block is the shop's (orderlib/xShopSupplier.h).
//             The partner block comes from EJDOC.DBF (customer number + "M",
//             live rows), the receivable from DQM.DBF; both are opened for
//             the run and closed after it.
//   TDQPrtG1  "DQPRT#G1.txt" on plain A4 landscape: template lines until the
//             first ".EOF", filled with the statement's triples.
#include "orderlib/uLibDQPrt.h"
#include "tables/uLibKV.h"
#include "reports/uDQPrtFrame.h"
#include "cards/uDQStatement.h"

// The partner block of a customer's business-registration row.
struct TDQPartner {
  QString Company, Owner, Addr1, Addr2, Kind, Item, RegNo;  // EJDOC03, 04, 05, 06, 07, 09, 12
};

class TDQPrtStatementBase : public TDQPrtFrame {
 public:
  QString StatementDate;  // "YYYY.MM.DD"
  TSGSet Settings;

 protected:
  using TDQPrtFrame::TDQPrtFrame;
  xDataSet* ReportTable() const override { return DayTable; }
  void BeforeRecord() override { ClearTotals(); }
  void ClearTotals() { m_st.Clear(); }
  // The statement of the current order: lines, totals, and the receivable
  // the customer carried before this sale (xReceivableBeforeSale).
  void ComputeStatement();
  // The customers (tag KVM05) and the receivables ledger (tag DQS01) of
  // the run, opened before it and closed after it.
  void OpenBooks();
  void CloseBooks();
  QString Setting(const char* key) const { return Settings.value(QString::fromLatin1(key)); }
  // The supplier block becomes the shop's own registration (the e-tax
  // account settings) when there is one; a placeholder prints blank.
  void TakeShopSupplier();

  TDQStatement m_st;
  xDataSet m_guests;  // DQM.DBF on tag KVM05, for the run
  xDataSet m_bills;   // DQS.DBF on tag DQS01, for the run
  TDQGuestRow m_guest;
};

class TDQPrtG0 : public TDQPrtStatementBase {
 public:
  // formName: "DQPRT#G0.TXT" or "DQPRT#G4.TXT".
  explicit TDQPrtG0(const QString& formName = QStringLiteral("DQPRT#G0.TXT"));

 protected:
  void BeforeRun() override;
  void AfterRun() override;
  void PrintRecord() override { PrintOrderStatement(); }
  void PrintOrderStatement();

 private:
  void printCopy(int baseStep, double x);
  TDQPartner m_partner;
  xDataSet m_ejdoc;
  bool m_g4 = false;
};

class TDQPrtG1 : public TDQPrtStatementBase {
 public:
  TDQPrtG1();

 protected:
  void BeforeRun() override;
  void AfterRun() override;
  void PrintRecord() override { PrintOrderStatement(); }
  void PrintOrderStatement();
  void PrintPage();
};

// The partner block of a customer (EJDOC.DBF open on tag EJDOC01): the live
// row of owner number + "M"; blank when there is none.
TDQPartner xDQPartnerOf(xDataSet& ejdoc, const QString& customerNo);
// What the customer owed before the order the day table stands on: the
// balance `balance` (DQM18) less the unpaid part its delivery booked into
// the ledger (DQS.DBF open on tag DQS01; the live row of customer, board
// date `date` "YYYY.MM.DD" and the order's time DQD04). Before the delivery
// nothing is booked and the balance is returned as it is; after it the
// statement prints the same receivable, so that the balance it asks for
// never counts the sale twice.
qint64 xReceivableBeforeSale(xDataSet& bills, const xDataSet& day, const QString& date, qint64 balance);
// The triples of the A4 statement.
TFillList xStatementFill(const TDQStatement& st, const TSGSet& s, const QString& date, const QString& name);
