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
// under KVC.DBF's append lock; the question about a number that is taken
// is asked with the lock released, and the test starts again after it.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "tables/uLibKV.h"

enum class CorpMode { Browse, New, Change };

// The mode words of the input group's caption: "조회", "입력", "수정".
QString xCorpModeCaption(CorpMode mode);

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

class CorpWriter {
 public:
  CorpWriter(xDataSet& kvc, xDataSet& events);

  // Asked, with the append lock released, when a new company's number is
  // held by a live row: true takes a new number and tests again. Default:
  // the question through xMessageYN.
  std::function<bool()> askNewNumber;

  // The proposal for a new company: the number after the highest of any
  // row, deleted ones included, right-aligned in 10 characters. The
  // current order stays.
  QString NextCorpNumber();
  // The highest number as stored (nine blanks and "0" for an empty table).
  QString LastCorpNumber();

  enum class Result { Saved, Abandoned, Refused };
  // Saves the entry in mode New or Change (Change: the current record).
  // A New save may change the entry's number (the user accepted a new one).
  // `callerKey`, when not blank, names the KVCIDT.DBF row of the call that
  // brought the company: it gets the company's number, name, kind "C" and
  // business address. Raises the engine's error when a lock cannot be had.
  Result SaveCorp(CorpMode mode, CorpEntry& entry, const QString& callerKey = QString());

  // Deletes the company of the current record (the question is the
  // caller's): change-log row, the row marked deleted, one row back. Rows
  // of the company in other tables and its files stay.
  void DeleteCorp();

 private:
  bool checkInput(const CorpEntry& entry);
  void writeFields(const CorpEntry& entry);
  void writeCaller(const QString& callerKey, const CorpEntry& entry);

  xDataSet& kvc_;
  xDataSet& events_;
};
