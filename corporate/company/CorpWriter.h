#pragma once
// The writing half of the corporate master screen, callable without a
// window: the number proposal, the save of a new or changed company (with
// its DM code, search texts, address forms, change-log row, caller-ID row,
// memo file and remembered DM choice) and the delete.
//
// It works on the screen's own table components, KVC.DBF and the change
// log KVEVENT.DBF, both open. The caller-ID log KVCIDT.DBF is opened for
// the one write a call hand-off asks for.
//
// Several PCs may save at once. A new company's number test and append run
// under KVC.DBF's append lock. When the number is taken, the save lets the
// lock go and answers with the question for the screen to ask; a yes saves
// again with the new number agreed, and the test starts again under the
// lock. The writer shows nothing: its refusals are its answer and message().
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "tables/uLibKV.h"
#include "tables/xEntryMode.h"


// One company as the screen holds it: the texts of its edits by field name,
// the boxes and the memo.
struct CorpEntry {
  QHash<QString, QString> text;
  bool roadBiz = false;   // "도로명" of the business office (KVM80)
  bool roadHead = false;  // "도로명" of the head office (KVM90)
  bool dmBiz = false;     // "D.M 발송" of the business office
  bool dmHead = false;    // "D.M 발송" of the head office
  bool sms = true;        // "문자발송"
  QString memo;           // lines joined with "\n"

  QString value(const QString& field) const { return text.value(field); }
  void set(const QString& field, const QString& v) { text.insert(field, v); }
};

// Every field the screen edits, the number first.
const QStringList& xCorpEditFields();
// The telephone edits in the order a call's number is compared with them.
const QStringList& xCorpCallOrder();

// The company of the data set's current record as the screen shows it
// (texts trimmed; number, dates, division code, postcodes and telephones as
// stored).
CorpEntry xReadCorp(xDataSet& kvc);

// KVM39: "3" both boxes, "1" business only, "2" head office only, "0" none.
QString xCorpDMCode(const CorpEntry& e);
// The three search texts, every blank removed (KVM65 also every "-"), cut
// to 100, 170 and 100 bytes without splitting a character.
QString xCorpSearch64(const CorpEntry& e);
QString xCorpSearch65(const CorpEntry& e);
QString xCorpSearch66(const CorpEntry& e);

// The value a duplicate check looks for: the typed text without blanks and
// "-".
QString xCorpDupeValue(const QString& typed);
// The switch (CORPMAIN.INI [SET] key) of a watched edit; empty for others.
QString xCorpDupeSwitch(const QString& field);
// Restricts the data set to the rows whose KVM65 contains `value` (a
// predicate on the bytes, never expression text). False, and nothing
// changed, when CP949 cannot hold the value.
bool xCorpFilterContaining(xDataSet& kvc, const QString& field, const QString& value);

// Record numbers of the visible rows whose `field` contains `value` (a
// containment test on the CP949 bytes, whole characters), at most `limit`;
// the data set does not move. Empty when CP949 cannot hold the value.
QList<uint32_t> xCorpContainingRows(xDataSet& kvc, const QString& field, const QString& value, int limit = -1);

QString xCorpNumberTakenQuestion();
QString xCorpNumberRefusedMessage();
// No free number was found after the highest (numbers that are no numbers).
QString xCorpNumbersExhaustedMessage();

class xLoadedRecord;

class CorpWriter {
 public:
  CorpWriter(xDataSet& kvc, xDataSet& events);

  // The proposal for a new company: the number after the highest of any
  // row, deleted ones included, right-aligned in 10 characters. The
  // current order stays.
  QString NextCorpNumber();
  // The highest number as stored (nine blanks and "0" for an empty table).
  QString LastCorpNumber();

  enum class Result {
    Saved,         // written; KVC.DBF stands on the company
    AskNewNumber,  // a New save whose number a live row holds: nothing written;
                   // message() is the question, and a yes saves again with newNumberAgreed
    Refused,       // bad input or the row changed elsewhere (message()): nothing written
    Elsewhere,     // a Change of a company another PC deleted or changed (in the screen's fields)
                   // since the screen loaded it (xLoadedRecord): nothing written, message() says what
  };
  // The company as the screen loaded it: a Change is written only while it
  // is live and its fields are as loaded.
  void setLoaded(xLoadedRecord* loaded) { m_loaded = loaded; }
  // Saves the entry in mode New or Change (Change: the current record).
  // A New save whose number is taken answers AskNewNumber; saved again with
  // `newNumberAgreed`, it takes the number after the highest (changing the
  // entry's number) if the number is still taken then. `callerKey`, when
  // not blank, names the KVCIDT.DBF row of the call that brought the
  // company: it gets the company's number, name, kind "C" and business
  // address. Raises the engine's error when a lock cannot be had.
  Result SaveCorp(xEntryMode mode, CorpEntry& entry, const QString& callerKey = QString(),
                  bool newNumberAgreed = false);

  // Deletes the company of the current record (the question is the
  // caller's): change-log row and the row marked deleted as one action
  // (xJournalAction "corpdel"), one row back. Rows of the company in other
  // tables and its files stay. A company another PC
  // deleted or renumbered since the screen read it is refused with
  // message() and nothing is done (false).
  bool DeleteCorp();

  // Why the last SaveCorp() or DeleteCorp() refused, or the question of
  // AskNewNumber, for the screen to show; empty when there is none.
  const QString& message() const { return m_message; }

 private:
  xLoadedRecord* m_loaded = nullptr;
  void writeFields(const CorpEntry& entry);
  void writeCaller(const QString& callerKey, const CorpEntry& entry);

  xDataSet& m_kvc;
  xDataSet& m_events;
  QString m_message;
};
