#pragma once
// Cancelled orders of one day (" 주문취소내역", TFormDQDayDelList): the list,
// its print "금일 주문취소내역서" (TDQPrt14) and the re-accept that makes a
// cancelled order live again with a fresh SEQ, order time and, when its
// number went to another order meanwhile, a fresh number; its history rows
// come back and its counters are added to the customer again.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include "print/xPrintForm.h"
#include "tables/uLibKV.h"

class QPushButton;
class QTableView;
class TxDBReport;
class xTableModel;

enum class TReacceptOutcome { Reaccepted, AlreadyLive, NotFound };

struct TReacceptResult {
  TReacceptOutcome Outcome = TReacceptOutcome::NotFound;
  QString OrderNo;  // the number the order carries now
  int Seq = 0;      // its new SEQ
};

// Re-accepts the cancelled order at record `recno` of `cancelled` (a view
// of the day table of `date` in the data root). Under the day table's
// append lock the row is read again under its own lock: an order that is
// live again (another PC re-accepted it) is left alone. Otherwise: the
// number stays unless a live order carries it (then the last live number's
// sequence + 1), SEQ = the highest live SEQ + 1 (1 without a live order),
// the order time now; the history rows of every slot are rewritten,
// appended or deleted with the line amounts of the pricing rule; DQM02 + 1,
// DQM03 + DQD10 - DQD1B, DQM20 + DQD1M - DQD1N; last the row itself with
// DQDK3 blank, its lock held from the check to that write. Engine errors go
// on to the caller; the row is then still cancelled.
TReacceptResult xReacceptOrder(const QString& dataRoot, const QDate& date, xDataSet& cancelled, uint32_t recno);

// The print class of the cancelled-order list: template "DQPRT#14.txt" of
// the data root's sys folder (lines 1-6 page header, 7 separator, 8 the
// detail line, 9-12 page footer with the running total .SUM10).
class TDQPrt14 {
 public:
  TDQPrt14();
  ~TDQPrt14();
  xbase::Table* Table = nullptr;  // walked in its current order and filter
  bool RangeFree = false;
  // Loads the template (a missing one gives the loader's message and no
  // print) and runs the report. False when nothing was printed.
  bool Execute(const QString& title);

 private:
  void pageHeader();
  void detail();
  void pageFooter();

  TxDBReport* m_runner = nullptr;
  QStringList m_form;
  QString m_title;
  int m_page = 1;
  int m_row = 0;
  bool m_firstOfPage = true;
  qint64 m_total = 0;
};

class TFormDQDayDelList : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDQDayDelList(const QDate& boardDate, QWidget* parent = nullptr);
  ~TFormDQDayDelList() override;

  QTableView* Grid = nullptr;
  QPushButton* ButtonReaccept = nullptr;  // "재 접 수[F4]"
  QPushButton* ButtonPrint = nullptr;     // "보 고 서[F9]"
  QPushButton* ButtonClose = nullptr;     // "확인[Esc]"
  xDataSet& day() { return m_day; }
  xTableModel* model() const { return m_model; }

  // The re-accept of the current row with its message and question; true
  // when an order became live again.
  bool Reaccept();
  void Print();
  // The grid's columns (field, title).
  static QList<struct xGridColumn> columns();

 public slots:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void reread();

  QDate m_date;
  xDataSet m_day;
  xTableModel* m_model = nullptr;
  bool m_opened = false;
};
