#pragma once
// The writing half of the customer master screen, callable without a
// window: the number proposal, the save of a new or changed customer (with
// its search text, address forms, anniversary rows, the name carried into
// the receivables, the memo file and the app-server queue) and the delete.
//
// It works on the screen's own table components: the customer master
// DQM.DBF, the receivables DQS.DBF, the anniversaries KVMS.DBF and the
// change log KVEVENT.DBF, all open.
//
// Several PCs may save at once. A new customer's number test, key draw and
// append run under DQM.DBF's append lock. When the number is taken, the
// save lets the lock go and answers with the question for the screen to
// ask; a yes saves again with the new number agreed, and the test starts
// again under the lock. A change re-reads the record under its lock and leaves
// the visit count, the amounts, the last visit and the points that order
// taking stored meanwhile, unless the user changed them on screen; a number
// the user changed moves by the difference to what the screen showed, so
// that what order taking, a delivery or a payment added meanwhile (also a
// dead program's action, finished by the lock) stays on top of the
// user's correction.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "orderlib/xGuestRecord.h"
#include "tables/uLibKV.h"
#include "tables/xEntryMode.h"


// One customer as the screen holds it: the texts of its edits by field name
// as shown ("KVM01" the name, "DQM03" "1,234", "DQM05" "2025.05.03", ...),
// the check boxes, the price class and the memo.
struct CustomerEntry {
  QHash<QString, QString> text;
  bool roadName = false;  // "도로명"
  bool dm = true;         // "D.M 발송"
  bool sms = true;        // "문자발송"
  int priceClass = 0;     // 0..3
  QString memo;           // the memo box (lines joined with "\n")
  bool memoChanged = false;
  // DQM02, DQM03, DQM15, DQM18, DQM20 as shown when the customer was
  // loaded: a change save writes those the user changed.
  QHash<QString, QString> loaded;

  QString value(const QString& field) const { return text.value(field); }
  void set(const QString& field, const QString& value) { text.insert(field, value); }
  // Takes the snapshot of the five counters from the texts.
  void markLoaded();
};

// Every text field of DQM.DBF the screen shows and edits (the number first).
const QStringList& xGuestEditFields();
// The number fields among them (shown through masks, stored as numbers).
const QStringList& xGuestNumberFields();
// The five fields order taking and delivery keep up to date.
const QStringList& xGuestCounterFields();
// The screen mask of a number field ("99,999,999", "9,999").
QString xGuestNumberMask(const QString& field);

// The customer of the data set's current record as the screen shows it:
// text fields trimmed (the number keeps its leading blanks), numbers through
// their masks, the boxes and the price class; the memo is not read here.
CustomerEntry xReadCustomer(xDataSet& dqm);

// The search text KVM65 of an entry as the customer screen builds it
// (xGuestRecord.h: with the customer information).
QString xGuestSearchText(const CustomerEntry& entry);

// The question when a new customer's number is taken.
QString xGuestNumberTakenQuestion();
// No free number was found after the highest (numbers that are no numbers).
QString xGuestNumbersExhaustedMessage();
// The message when a number cannot be a customer number (file-name key).
QString xGuestNumberRefusedMessage();
// A change or deletion of a customer that another PC deleted or renumbered
// since the screen read it.
QString xGuestChangedElsewhereMessage();

class xLoadedRecord;

class CustomerWriter {
 public:
  CustomerWriter(xDataSet& dqm, xDataSet& dqs, xDataSet& kvms, xDataSet& events);

  // The app-server sending mode (KVVELOTA.INI [SET] ST); "N" queues nothing.
  QString syncMode = QStringLiteral("N");

  // The proposal for a new customer: the number after the highest of any
  // record, deleted ones included, padded on the left to 10 characters.
  QString NewGuestNumber();
  // The highest number of any record as stored (nine blanks and "0" for an
  // empty table), which the screen shows beside "LastNo".
  QString LastGuestNumber();

  enum class Result {
    Saved,         // written; DQM.DBF stands on the customer
    AskNewNumber,  // a New save whose number a live record holds: nothing written;
                   // message() is the question, and a yes saves again with newNumberAgreed
    Refused,       // bad input or the record changed elsewhere (message()): nothing written
    Elsewhere,     // a Change of a customer another PC deleted or changed (in the screen's fields)
                   // since the screen loaded it (xLoadedRecord): nothing written, message() says what
  };
  // The customer as the screen loaded it: a Change is written only while
  // it is live and its fields are as loaded.
  void setLoaded(xLoadedRecord* loaded) { m_loaded = loaded; }
  // Saves the entry in mode New or Change (Change: the data set's current
  // record). A New save whose number is taken answers AskNewNumber; saved
  // again with `newNumberAgreed`, it takes the number after the highest
  // (changing the entry's number) if the number is still taken then. A
  // Change of a customer that another PC deleted or renumbered since it was
  // read is Refused with message(). Shows nothing. Raises the engine's
  // error when a lock cannot be had.
  Result Save(xEntryMode mode, CustomerEntry& entry, bool newNumberAgreed = false);

  // Deletes the customer of the current record (the question is the
  // caller's): change log, linked rows and picture, app-server queue, the
  // record itself; then one record back in the current order. Sales
  // history, receivables and the memo file stay. The record is read again
  // under its lock first: one that another PC deleted or renumbered since
  // the screen read it is refused with message() and nothing is done
  // (false).
  bool Delete();

  // The creation key drawn by the last New save.
  const QString& lastKey() const { return m_lastKey; }
  // Why the last Save() or Delete() refused, or the question of
  // AskNewNumber, for the screen to show; empty when there is none.
  const QString& message() const { return m_message; }

 private:
  xLoadedRecord* m_loaded = nullptr;
  // The refusal of bad input; empty when the entry can be stored.
  QString checkInput(const CustomerEntry& entry);
  void writeFields(xEntryMode mode, const CustomerEntry& entry, const QString& searchText);
  void writeDays(const QString& number, const CustomerEntry& entry);
  void renameReceivables(const QString& number, const QString& name);

  xDataSet& m_dqm;
  xDataSet& m_dqs;
  xDataSet& m_kvms;
  xDataSet& m_events;
  QString m_lastKey;
  QString m_message;
};
