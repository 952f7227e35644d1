#pragma once
// Saving the order of an order window ("저장[F12]"), callable without a
// window: the customer master with its counters, the memo file, the day
// record, the sales-history rows, the change log, the anniversaries, the
// receivable names, the repeat-order slots, the caller-ID row, the receipt
// and the app server.
//
// Several PCs save at once. The customer number KVM05 and key KVM00 are
// taken under DQM.DBF's append lock, the order number DQD1Q and SEQ under
// the day table's, each held from reading the last number to committing
// the new row. A change reads the order's previous amounts under the day
// record's lock, and keeps that lock until the record is written, so a
// cancel on another PC cannot slip in between. The day record and the
// order's history rows are committed while both tables' header locks are
// held, so a reader that takes them (a backup's consistent copy) sees the
// order with all its rows or not at all.
//
// The save can be repeated. One saver lives as long as its window and
// keeps what it took and counted: once the customer row exists the window
// is a known customer, once the day record exists it is a change of that
// order, and the customer's counters hold this order's contribution, which
// a retry corrects by the difference only. A failure (a lock time-out, a
// damaged table) ends the save where it happened; the engine's error goes
// to the caller and a second Save() completes the rest.
#include <QDate>
#include <QString>
#include <functional>

class OrderDraft;
class xDataSet;

class OrderSaver {
 public:
  explicit OrderSaver(OrderDraft& draft);

  enum class Result {
    Saved,    // every table written
    Refused,  // nothing was written; message() says why
  };
  // Runs the save. Shows nothing: a refusal's text, or a note on a save
  // (the typed number was taken, the visit counter ran over), is message()
  // for the window to show. Raises the engine's error (xbase::Error and the like)
  // when a table fails; what was committed before stays and is known to
  // the saver, so Save() may simply run again.
  Result Save();

  // The next order number of the day of the draft's OrderDate: the last
  // number of the day table (cancelled and deleted orders included) + 1,
  // "YYMMDD-nnnn". The caller holds the day table's append lock.
  static QString NextOrderNumber(xDataSet& day, const QDate& date);
  // SEQ of a new order: the highest DQD00 among the day's live orders + 1
  // (1 for none), at most the field's widest (xDaySeqCeiling).
  static int NextSeq(xDataSet& day);

  // Prints the receipt of a new order (DQS_PRTON); unset: no receipt.
  std::function<void(const QString& orderNo)> printReceipt;

  // What the saver took and counted (for the window and tests).
  const QString& orderNo() const { return m_orderNo; }
  // What the last Save() has to tell: why it refused, or a note on the
  // save; empty when nothing.
  const QString& message() const { return m_message; }
  int seq() const { return m_seq; }
  const QString& customerKey() const { return m_key; }
  bool createdCustomer() const { return m_createdCustomer; }

  // Texts.
  static QString CustomerGoneMessage();
  static QString NumbersExhaustedMessage();
  static QString OrderCancelledMessage();
  static QString NumberRefusedMessage();
  static QString OrderChangedMessage();

 private:
  struct Contribution {
    qint64 visits = 0, total = 0, points = 0;
  };
  bool takeCustomer(const Contribution& after, QString& messageAfter);
  bool writeCustomer(const Contribution& before, const Contribution& after);
  void writeDayRecord(bool appendNew, const QString& time);
  // The day record and the order's history rows, committed while both
  // tables' header locks are held. `change`: the day table stands on the
  // order, which the caller holds locked; else the caller holds the day
  // table's append lock and m_orderNo/m_seq are taken.
  void writeOrderRows(bool change, const QString& time, const QString& oldTime);
  void writeEvent();
  void writeDays();
  void renameReceivables();
  void writeRepeats();
  void writeCaller();

  OrderDraft& m_d;
  QString m_key;      // KVM00 of the customer this saver created
  QString m_orderNo;  // DQD1Q of the order this saver created
  QString m_message;  // what the last Save() has to tell
  int m_seq = 0;
  bool m_createdCustomer = false;
  bool m_createdOrder = false;
  bool m_eventWritten = false;
  bool m_receiptDone = false;
  bool m_counted = false;  // m_contribution is what DQM holds for this order
  Contribution m_contribution;
  QString m_typedNumber;
  qint64 m_record = 0;        // the "실적" sum of this save
  qint64 m_writtenSale = -1;  // DQD10 this saver last wrote
};
