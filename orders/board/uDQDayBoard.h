#pragma once
// The logic of the daily order board (TFormDQDay), callable without a
// window: the day's table and its two views, the clock, the 3-second
// refresh, the panel of the current order and every action of the board.
//
// Actions show their refusals and questions through the message seam and
// leave data as it was when refused. Every action that walks or changes
// the day table holds the refresh (TBoardHold), so a tick never moves the
// table under it.
#include <QDate>
#include <QList>
#include <QMultiHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "shell/xHandOff.h"
#include "tables/uLibKV.h"
#include "tables/xTableModel.h"
#include "setup/uDQSet.h"

class QWidget;

// What the upper panel shows for the current order.
struct TBoardPanel {
  QString Name;           // KVM01
  QString CustomerNo;     // KVM05
  QString Place1;         // DQD02
  QString Tel;            // KVM34
  QString Address1;       // KVM32
  QString Place2;         // DQD06
  QString Mobile;         // KVM12
  QString Address2;       // KVM33
  QString Line1;          // order content, first line
  QString Line2;          // order content, second line
  QString Info;           // DQM11
  QString Notes;          // DQD1E
  QString Receiver;       // DQD1D
  qint64 Count = 0;       // DQM02
  qint64 Points = 0;      // DQM20
  qint64 Total = 0;       // DQM03
  qint64 Receivable = 0;  // DQM18
  bool CustomerFound = false;
};

// The two order-content lines of the day table's current row: the slots
// "1".."9", "A".."E" whose code is not blank and whose quantity is above 0,
// each as trimmed name "(" quantity ")"; items go to line 1 while it is
// shorter than 60 bytes, then to line 2, separated by ",".
std::pair<QString, QString> xOrderContentLines(const xDataSet& day);

// The delivery person's message for an order: name "," telephone "/"
// place "/" content "," "[" amount "]"; from 80 bytes on the short form
// name "/" telephone "/" place "/" line 1 up to its first ")" "..."
// "[" amount "]". The content is line 1, and "," line 2 when it is not
// blank; the amount is DQD10 through "9,999,999".
QString xCourierMessage(const QString& name, const QString& tel, const QString& place, const QString& line1,
                        const QString& line2, qint64 amount);

// The two filters of the board.
QString xBoardAllFilter();
QString xBoardWaitingFilter();

// "2025.03.08(토) 음력 2025.02.09 ": the board date, the weekday letter and
// the lunar date ("0000.00.00" outside the conversion's years), then a blank.
QString xBoardClockPrefix(const QDate& date);

// Renumbers DQD00 1, 2, 3, ... over the live orders of the day table in
// order-number order, up to the field's widest (one locked edit per row
// that changes). The table's
// filter and record come back afterwards.
void xRenumberDaySeq(xDataSet& day);

// The outcome of cancelling one order on a day table.
enum class TCancelOutcome { Cancelled, AlreadyCancelled, Delivered, NotFound };

// Cancels the order standing at `recno` of the day table: under the day
// record's lock the row is read again; only when it is still live and not
// delivered it gets DQDK3 "D", the customer's counters are reversed once
// (DQM02 − 1, DQM03 − DQD10 + DQD1B, DQM20 − DQD1M + DQD1N) and the order's
// history rows are deleted. `guests` is ordered on KVM05 and `history` on
// DQH1Q by the caller (either may be closed: then it is left alone).
TCancelOutcome xCancelDayOrder(xDataSet& day, uint32_t recno, xDataSet& guests, xDataSet& history);

// The outcome of stamping or undoing a delivery on a day table.
enum class TStampOutcome { Done, Cancelled, AlreadyDelivered, NotDelivered, NotFound };

// Stamps the delivery of the order at `recno` (DQD05 = time) and its
// history rows (DQH12 blank, DQH13 date, DQH14 time); with an empty time,
// clears DQD05, DQD07, DQD1F and DQH12-DQH14 instead. The order row stays
// locked from the check to its own write, which comes last: a stamp needs
// a live, undelivered order, an undo a live, delivered one; otherwise
// nothing is written and the outcome says what another PC did.
TStampOutcome xStampDayDelivery(xDataSet& day, uint32_t recno, xDataSet& history, const QString& dateText,
                                const QString& time);
// The board's message for an outcome other than Done.
QString xStampRefusalMessage(TStampOutcome outcome);

// The receipt of an order (receipt printing registers it; until then the
// receipt buttons are disabled).
using TBoardReceiptPrinter =
    std::function<void(QWidget* owner, const QDate& orderDate, const QString& orderNo, const TDQSet& settings)>;
void xRegisterBoardReceiptPrinter(TBoardReceiptPrinter printer);
bool xBoardReceiptPrinterRegistered();
// Prints through the registered receipt printer; false when none is.
bool xRunBoardReceiptPrinter(QWidget* owner, const QDate& orderDate, const QString& orderNo, const TDQSet& settings);

class BoardModel {
 public:
  BoardModel();
  ~BoardModel();
  BoardModel(const BoardModel&) = delete;
  BoardModel& operator=(const BoardModel&) = delete;

  // Holds the refresh for its lifetime (nested holds count).
  class Hold {
   public:
    explicit Hold(BoardModel& board) : m_board(board) { ++m_board.m_holds; }
    ~Hold() { --m_board.m_holds; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    BoardModel& m_board;
  };

  // ---- life -------------------------------------------------------------------
  // The show: data root, sync mode, all view, refresh running, today,
  // DQM and DQH opened (full commit), the day opened, settings loaded.
  // A table that cannot be opened gives the engine's message.
  void open();
  void close();
  bool isOpen() const { return m_guests.active(); }

  // ---- the day ------------------------------------------------------------------
  // Opens the day (clock prefix, OpenDayTable, the view's filter, last row).
  // False, with the engine's message and an empty board, when the table
  // cannot be opened.
  bool openDay(const QDate& date);
  void previousDay() { openDay(m_date.addDays(-1)); }
  void nextDay() { openDay(m_date.addDays(1)); }
  void today();
  QDate date() const { return m_date; }
  bool dayOpen() const { return m_day.active(); }
  // No order to act on: the day closed or no visible row.
  bool empty();

  QString clockPrefix() const { return m_clockPrefix; }
  // The prefix and the time now "HH:MM:SS".
  QString clockText() const;

  // ---- refresh --------------------------------------------------------------------
  // One tick of the 3-second timer: nothing while paused, held or closed;
  // a changed physical record count goes to the last row, otherwise the
  // rows are read again in place. True when it moved or re-read.
  bool tick();
  bool paused() const { return m_paused; }
  void setPaused(bool paused) { m_paused = paused; }
  bool held() const { return m_holds > 0; }
  uint32_t rememberedCount() const { return m_remembered; }
  // An order window of this PC saved an order: remember the count.
  void setRememberedCount(uint32_t count) { m_remembered = count; }

  // ---- views ------------------------------------------------------------------------
  bool waiting() const { return m_waiting; }
  // Flips the waiting view (waiting: last row; all: back on its record).
  void toggleView();
  // Puts the current view's filter on the day table.
  void applyViewFilter();

  // ---- current order ---------------------------------------------------------------
  TBoardPanel panel();
  // "record number / physical count".
  QString positionText();

  // ---- actions ------------------------------------------------------------------------
  // The customer search's result: "FOUND" opens a new order of the customer,
  // "NEW" one of a new customer with the typed text; anything else nothing.
  QWidget* newOrder(QWidget* owner, const QString& result, const QString& typed, const QString& customerNo);
  // The change of the current order (focuses its window when it is open).
  QWidget* changeOrder(QWidget* owner);
  bool cancelOrder();
  // F6: BAEDAL on opens the delivery dialog; off stamps or undoes.
  bool deliver(QWidget* owner);
  bool toggleRemark();
  // F7: the delivery person's SMS.
  bool courierSms(QWidget* owner);
  // F12: the customer's SMS.
  bool customerSms(QWidget* owner);
  // F10 prints the receipt (BILON with B2FORM 36 or 56) or opens the waybill.
  bool f10PrintsReceipt() const;
  bool f10(QWidget* owner);
  bool printReceipt(QWidget* owner);
  // The day's sales without cancelled orders, in both views.
  qint64 dayTotal();
  QString dayTotalText();  // "판매총액 " + "99,999,999"

  // ---- enabling ----------------------------------------------------------------------------
  bool canRemark() const;  // DQS_BIGOK and xCanRep
  bool canCourierSms() const;
  bool canCustomerSms() const;
  bool canF10() const;
  bool canReceipt() const;
  QString f10Caption() const;
  QString infoCaption() const;

  // ---- settings ----------------------------------------------------------------------------
  void loadSettings();
  const TDQSet& settings() const { return m_set; }
  TDQSet& settings() { return m_set; }
  QString dataRoot() const { return m_dataRoot; }
  QString syncMode() const { return m_syncMode; }

  // ---- order windows --------------------------------------------------------------------
  // The open windows this board made, by name ("DayFormNew" may hold
  // several).
  QList<QWidget*> orderWindows(const QString& name) const;
  // Opens an order window through xCreateOrderWindow; nullptr when none is
  // registered.
  QWidget* openOrderWindow(QWidget* owner, TOrderWindowArgs args);

  // ---- tables ------------------------------------------------------------------------------
  xDataSet& guests() { return m_guests; }
  xDataSet& history() { return m_history; }
  xDataSet& day() { return m_day; }
  xTableModel& grid() { return *m_grid; }
  // The grid's columns (field, title).
  static QList<xGridColumn> gridColumns();

 private:
  friend class Hold;
  void goLast();
  void sync();
  void seekGuest();
  void afterWrite();

  xDataSet m_guests;
  xDataSet m_history;
  xDataSet m_day;
  std::unique_ptr<xTableModel> m_grid;
  TDQSet m_set;
  QDate m_date;
  QString m_clockPrefix;
  QString m_dataRoot;
  QString m_syncMode = QStringLiteral("N");
  bool m_waiting = false;
  bool m_paused = false;
  int m_holds = 0;
  uint32_t m_remembered = 0;
  QMultiHash<QString, QPointer<QWidget>> m_windows;
};
