#pragma once
// ECashEntry: writing one cash receipt by hand, new or changed, as the entry
// dialog (TFormKVECashData) asks. Window-free: the dialog hands over the
// typed values and shows what comes back; questions and messages go
// through the message seam, the clock through xNow.
//
// Receipt numbers stay unique across PCs: the duplicate test and the
// append run under KVECASH.DBF's append lock; the question "new number?"
// is asked with the lock released, and the test starts again after it.
#include <QString>
#include <cstdint>
#include <functional>

class xDataSet;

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

  enum class Result {
    Saved,          // written and committed
    NumberRefused,  // blank, taken by another row, or no proposal fits: the number field is to be selected
    Abandoned,      // the user declined a new number: nothing written, the dialog stays
    Refused,        // nothing to change (the row is gone) or text the table cannot hold
  };

  // The proposal of mode "신규": the number after the highest one; empty
  // (message() says why) when it would outgrow the field.
  QString ProposeNumber();

  // Mode "신규": appends a row. Mode "수정": changes row `recno`; when that
  // row was approved or cancelled meanwhile (also by another PC), its
  // identity, kind and amounts stay as the server holds them.
  // `in.number` may be changed (a new number after the duplicate question).
  Result Save(ECashMode mode, ECashInput& in, uint32_t recno = 0);

  // The duplicate question (yes: take the next number); the seam's
  // xMessageYN by default.
  std::function<bool()> askNewNumber;

  // Why the last Save() refused, or why ProposeNumber() has none, for the
  // dialog to show; empty when nothing is to be said.
  const QString& message() const { return m_message; }

  static QString BlankNumberMessage();
  static QString DuplicateMessage();
  static QString DuplicateQuestion();

 private:
  // Live rows whose KVEC18 key equals `key`, other than `except`.
  bool takenByOther(const QString& key, uint32_t except);
  void writeFields(const ECashInput& in, bool keepSent, bool fresh);

  xDataSet& ds_;
  QString m_message;
};
