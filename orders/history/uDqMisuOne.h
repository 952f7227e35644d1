#pragma once
// The receivables of one customer (" 개별미수내역", TFormDqMisuOne): the
// ledger DQS.DBF of the customer on tag DQS02 with running balances,
// payments (TFormDQMisuIn, " 입금처리"), deletion, recount and the
// statement "미수금청구서" (TDQPrt62) for a period. The logic is the plain
// class Receivables.
//
// Running balance, from the first row whose mark DQS55 is not blank (B the
// previous row's DQS06, 0 at the first row): DQS09 = B + DQS05; B = B +
// DQS05 - DQS12 - DQS22; DQS06 = B; the mark is cleared. Each row is its own
// write bracket. DQM18 is never recomputed from the ledger: the delivery
// adds the unpaid part and a payment changes it by the difference of the
// payments.
#include <QDialog>

#include "widgets/xOrderDialog.h"
#include <QString>
#include <optional>
#include <utility>

#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"

class QPushButton;
class QTableView;
class TxEdit;
class xTableModel;

// A payment on one ledger row as typed.
struct TMisuPayment {
  QString Date1, Amount1;  // DQS11, DQS12
  QString Date2, Amount2;  // DQS21, DQS22
  // The payments the dialog showed on the row; when set, a row whose
  // payments another PC changed meanwhile is refused.
  std::optional<std::pair<qint64, qint64>> Shown{};
};

// Books the payments on the ledger's current row: under the row's lock the
// row is read again; a row another PC deleted, or whose payments differ
// from `Shown`, gets its message (the message seam), nothing is written and
// the result is empty. Otherwise the new payments are written (a date only
// with an amount above 0; mark "I"); then, when the customer DQS01 is in
// `guests`, DQM18 changes by old - new under the customer's lock. Returns
// the change of DQM18 (0 when the customer is missing).
// With `loaded` (the row as the payment dialog loaded it) the row is
// checked against it instead of `Shown`: deleted or changed elsewhere, the
// result is empty, nothing is shown and the check's answer is in `loaded`.
std::optional<qint64> xBookMisuPayment(xDataSet& ledger, xDataSet& guests, const TMisuPayment& payment,
                                       xLoadedRecord* loaded = nullptr);

// The refusals of a payment and of a deletion on a ledger row.
QString xMisuRowGoneMessage();
QString xMisuRowChangedMessage();

class Receivables {
 public:
  // `guests` is the caller's open customer master.
  Receivables(xDataSet& guests, const QString& customerNo);
  ~Receivables();
  // DQS.DBF and DQH.DBF (full commit), the ledger on tag DQS02 showing the
  // customer's live rows, on the last row. False with the engine's message.
  bool open();
  void close();
  bool isOpen() const { return m_ledger.active(); }
  int rowCount() const { return m_rows; }

  // From the first marked row to the end (nothing without a mark). True
  // when rows were written.
  bool Recompute();
  // Deletes the current row and marks "D" the row before it (or the new
  // first row); the caller recomputes. The row is read again under its
  // lock: one that another PC deleted or paid on since the screen read it
  // gets its message and stays.
  bool DeleteCurrent();
  // Marks "R" the first row (nothing without rows).
  bool Recount();

  xDataSet& ledger() { return m_ledger; }
  xDataSet& history() { return m_history; }
  xDataSet& guests() { return m_guests; }
  QString customerNo() const { return m_no; }
  // The customer's live rows filter (DQS01 and not deleted).
  void applyFilter();

 private:
  xDataSet& m_guests;
  QString m_no;
  xDataSet m_ledger;
  xDataSet m_history;
  int m_rows = 0;
};

// The receivable statement from "DQPRT#62.txt": per ledger row the sale's
// history lines (DQH02 + DQH01 + DQH08 equal to DQS01 + DQS02 + DQS03), the
// row's values only on its first line; a row without history lines prints
// one line of its own (its sale amount DQS04 as the amount), so that every
// figure the three totals add stands above them. The totals on the last page.
class TDQPrt62 {
 public:
  QString CustomerNo;
  xDataSet* Guests = nullptr;
  xbase::Table* Ledger = nullptr;  // the rows to print
  xDataSet* History = nullptr;
  bool RangeFree = false;
  bool Execute(const QString& title);

 private:
  void header();
  void detail();
  void footer();
  class TxDBReport* m_runner = nullptr;
  QStringList m_form;
  QString m_title;
  QString m_name, m_tele, m_loca;
  int m_page = 1;
  bool m_afterHeader = true;
  qint64 m_sales = 0, m_paid = 0, m_unpaid = 0;
};

class TFormDQMisuIn : public TxOrderDialog {
  Q_OBJECT
 public:
  TFormDQMisuIn(xDataSet& ledger, xDataSet& guests, QWidget* parent = nullptr);
  TxEdit* EditDate1 = nullptr;
  TxEdit* EditAmount1 = nullptr;
  TxEdit* EditDate2 = nullptr;
  TxEdit* EditAmount2 = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 protected:
  void firstShow() override;

 private:
  // Shows the current ledger row and notes it as the row paid on.
  void showRow();
  void book();
  xDataSet& m_ledger;
  xDataSet& m_guests;
  xLoadedRecord m_loaded;
  TxEdit* m_saleDate = nullptr;
  TxEdit* m_sale = nullptr;
  TxEdit* m_unpaid = nullptr;
};

class TFormDqMisuOne : public QDialog {
  Q_OBJECT
 public:
  TFormDqMisuOne(xDataSet& guests, const QString& name, const QString& customerNo, QWidget* parent = nullptr);
  ~TFormDqMisuOne() override;

  Receivables& receivables() { return m_data; }
  QTableView* Grid = nullptr;
  xTableModel* Model = nullptr;
  QPushButton* ButtonDelete = nullptr;     // "자료삭제[F4]"
  QPushButton* ButtonRecount = nullptr;    // "다시계산[F5]"
  QPushButton* ButtonPay = nullptr;        // "입금작업[F7]"
  QPushButton* ButtonHistory = nullptr;    // "거래내역[F8]"
  QPushButton* ButtonStatement = nullptr;  // "청구서[F10]"
  QPushButton* ButtonClose = nullptr;      // "작업완료[Esc]"

  void DeleteRow();
  void RecountRows();
  void Pay();
  void ShowHistory();
  void Statement();

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void recompute();
  Receivables m_data;
  QString m_name;
  bool m_opened = false;
};
