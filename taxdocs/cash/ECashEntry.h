#pragma once
// ECashEntry: writing one cash receipt by hand, new or changed, as the entry
// dialog (TFormKVECashData) asks. Window-free: the dialog hands over the
// typed values and shows what comes back, the question "new number?"
// included; the clock is xNow.
//
// Receipt numbers stay unique across PCs: the duplicate test and the
// append run under KVECASH.DBF's append lock. A taken number lets the lock
// go and answers with the question; a yes saves again with the new number
// agreed, and the test starts again under the lock.
#include <QString>
#include <cstdint>

class xDataSet;
class xLoadedRecord;

enum class ECashMode { New, Change };

// The typed values of one receipt (texts as typed; amounts as whole won).
struct ECashInput {
  QString month;         // KVEC02 "YYYY.MM"
  QString kind;          // KVEC03 "개인" / "사업"
  QString identity;      // KVEC04
  QString item;          // KVEC17
  QString name;          // KVEC15
  QString customerNo;    // KVEC14 (right-aligned when stored)
  QString number;        // KVEC18
  qint64 supply = 0;     // KVEC06
  qint64 vat = 0;        // KVEC07
  qint64 total = 0;      // KVEC09
  bool company = false;  // the number is a company's: KVEC16 "C", else "P"
};

class ECashEntry {
 public:
  explicit ECashEntry(xDataSet& kvecash);
  // The receipt as the dialog loaded it: a change is written only while its
  // row is still live and as loaded (xLoadedRecord).
  ECashEntry(xDataSet& kvecash, xLoadedRecord& loaded);

  enum class Result {
    Saved,          // written and committed
    NumberRefused,  // blank, taken by another row, or no proposal fits: the number field is to be selected
    AskNewNumber,   // mode "신규" with a taken number: nothing written; message() is the question,
                    // and a yes saves again with newNumberAgreed
    Refused,        // text the table cannot hold
    Elsewhere,      // mode "수정": another PC deleted the row or (with a loaded record) changed it since it
                    // was loaded; nothing written, message() says what
  };

  // The proposal of mode "신규": the number after the highest one; empty
  // (message() says why) when it would outgrow the field.
  QString ProposeNumber();

  // Mode "신규": appends a row. Mode "수정": changes row `recno`; when that
  // row was approved or cancelled meanwhile (also by another PC), its
  // identity, kind and amounts stay as the server holds them.
  // A taken number in mode "신규" answers AskNewNumber; with
  // `newNumberAgreed` the next free number replaces `in.number` instead.
  Result Save(ECashMode mode, ECashInput& in, uint32_t recno = 0, bool newNumberAgreed = false);

  // Why the last Save() refused, its question, or why ProposeNumber() has
  // none, for the dialog to show; empty when nothing is to be said.
  const QString& message() const { return m_message; }

  static QString BlankNumberMessage();
  static QString DuplicateMessage();
  static QString DuplicateQuestion();

 private:
  // Live rows whose KVEC18 key equals `key`, other than `except`.
  bool takenByOther(const QString& key, uint32_t except);
  void writeFields(const ECashInput& in, bool keepSent, bool fresh);

  xDataSet& m_ds;
  xLoadedRecord* m_loaded = nullptr;
  QString m_message;
};
