#pragma once
// Saving the order of an order window ("저장[F12]"), callable without a
// window: the customer master with its counters, the memo file, the day
// record, the sales-history rows, the change log, the anniversaries, the
// receivable names, the repeat-order slots, the caller-ID row, the receipt
// and the app server.
//
// Several PCs save at once. The customer number KVM05 and key KVM00 are
// taken under DQM.DBF's append lock, the order number DQD1Q and SEQ under
// the day table's, each held from reading the last number to writing the
// new row. A change reads the order's previous amounts under the day
// record's lock, and keeps that lock until the record is written, so a
// cancel on another PC cannot slip in between. The known customer's block
// and a changed order are written only as the window loaded them (the
// draft's LoadedCustomer and LoadedOrder, by the fields the window shows):
// one another PC changed meanwhile stops the save before anything is
// written (Elsewhere), for the window to ask about.
//
// The customer row with its counters, the day record, the order's history
// rows, the receivable's time and a new customer's change-log row are one
// action (xJournalAction): worked out first, then written through a flushed
// journal, so that a program killed between two of the writes leaves work
// that the next save, delivery, cancel or payment on any PC finishes; the
// counters never hold an order's contribution that its day record does not
// show. The day record and the history rows are written while both tables'
// header locks are held, so a reader that takes them (a consistent copy)
// sees the order with all its rows or not at all; the backup takes the
// data root's action moment.
//
// The save can be repeated. One saver lives as long as its window and
// keeps what it took: once its action is written (or journaled, and so
// finished by whoever comes next) the window is a known customer and a
// change of that order, whose counters a retry moves by the difference
// only. The memo, anniversaries, receivable names, repeat-order slots and
// caller-ID row follow the action; writing them again is harmless. A
// failure (a lock time-out, a damaged table) ends the save where it
// happened; the engine's error goes to the caller and a second Save()
// completes the rest.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OrderDraft;
class xDataSet;
class xAppendLock;
class xRecordLock;
class xJournalAction;
class xLoadedRecord;
namespace xbase {
class Table;
}

class OrderSaver {
 public:
  explicit OrderSaver(OrderDraft& draft);

  enum class Result {
    Saved,      // every table written
    Refused,    // nothing was written; message() says why
    Elsewhere,  // nothing was written: stopped() is the loaded record another PC deleted or changed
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
  // The loaded record (the draft's customer or order) whose check stopped
  // the last Save(); null unless it answered Elsewhere.
  xLoadedRecord* stopped() const { return m_stopped; }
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
  // What one save's action makes.
  struct Planned {
    bool newCustomer = false, newOrder = false;
    QString customerNo, key, orderNo;
    int seq = 0;
    qint64 sale = 0;  // DQD10 written
  };
  struct Held;
  // The steps of Save(): check the input, finish what dead programs left,
  // lock and read what the save changes, plan every write into one
  // action, commit it, then the files and rows that follow it. A step
  // that stops the save gives its result.
  std::optional<Result> check();
  void finishEarlier(Held& h);
  std::optional<Result> lock(Held& h);
  std::optional<Result> readUnderLocks(Held& h);
  std::optional<Result> planWrites(Held& h, xJournalAction& action, Planned& plan);
  void commit(Held& h, xJournalAction& action, const Planned& plan);
  void afterCommit();
  std::function<xbase::Table*(const QString&)> tablesOf(Held& h);
  Result refuse(const QString& text);
  Result elsewhere(xLoadedRecord& loaded);
  // A new customer's row (number and key taken under `lock`) into `action`.
  bool takeCustomer(const xAppendLock& lock, const Contribution& after, xJournalAction& action, Planned& plan);
  // A known customer's row, locked and current, into `action`.
  void writeCustomer(const Contribution& before, const Contribution& after, xJournalAction& action);
  void writeDayRecord(bool appendNew, const QString& time, const QString& customerNo, const QString& orderNo, int seq);
  // The order's history rows into `action`; a change's existing rows
  // (`dayRow`: the changed order's record, held locked) locked into
  // `rowLocks`, DQH's append lock into `historyAppend` when rows are added.
  void takeOrderRows(xJournalAction& action, uint32_t dayRow, const QString& time, const QString& customerNo,
                     const QString& orderNo, std::vector<std::unique_ptr<xRecordLock>>& rowLocks,
                     std::unique_ptr<xAppendLock>& historyAppend);
  void took(const Planned& plan);
  void forgetLoaded();
  void writeDays();
  void renameReceivables();
  // The repeat-order slots of the customer's row, locked (or its new row),
  // into `action`; false when the window has no repeat-order table open.
  void takeRepeats(Held& h, xJournalAction& action);
  void fillRepeats();  // the slots of the current row, on its buffer
  void writeCaller();

  OrderDraft& m_d;
  QString m_key;      // KVM00 of the customer this saver created
  QString m_orderNo;  // DQD1Q of the order this saver created
  QString m_message;  // what the last Save() has to tell
  int m_seq = 0;
  bool m_createdCustomer = false;
  bool m_createdOrder = false;
  bool m_receiptDone = false;
  // A run that failed after its journal: its action happens whole, and the
  // next Save() takes m_planned as made.
  bool m_journaled = false;
  Planned m_planned;
  QString m_typedNumber;
  qint64 m_record = 0;        // the "실적" sum of this save
  qint64 m_writtenSale = -1;  // DQD10 this saver last wrote
  xLoadedRecord* m_stopped = nullptr;
};
