#pragma once
// The partners of the old-style tax documents (EJDOC.DBF, the rows this
// screen lists whatever their owner kind) and their document lines
// (EJDOCLST.DBF) without a window: saving with the number kept unique
// across PCs, renumbering that carries the lines, deleting a partner with
// exactly its lines, the search, and the re-padding of document numbers.
#include <QString>
#include <functional>

class xDataSet;
class xJournalAction;
class xLoadedRecord;
class xRecordLocks;

// The fields of a partner as the screen edits them.
struct TSGPartner {
  QString Number;   // EJDOC01, right-aligned in 10
  QString Company;  // EJDOC03
  QString Ceo;      // EJDOC04
  QString Addr1;    // EJDOC05
  QString Addr2;    // EJDOC06
  QString Type;     // EJDOC07 (업태)
  QString Item;     // EJDOC09 (종목)
  QString BizNo;    // EJDOC12
  QString Memo;     // EJDOC88
};

enum class SGPartnerMode { New, Change };

class SGPartnerStore {
 public:
  // The partner table (open, any tag). The line table is opened by the
  // store where it needs it, in the partner table's folder.
  explicit SGPartnerStore(xDataSet& partners);

  // A management number as stored: trimmed, right-aligned in 10.
  static QString PartnerKey(const QString& text);

  static QString BlankNumberMessage();      // "관리번호를 공백으로 ..."
  static QString DuplicateNumberMessage();  // "이미 존재하는 관리번호입니다. ..."

  // The current partner.
  TSGPartner Read() const;
  // Whether the current row belongs to a customer or company master
  // (EJDOC35 "M" or "C"): its number is theirs and stays.
  bool NumberLocked() const;

  enum class SaveResult {
    Saved,
    Blank,
    Duplicate,
    Refused,    // text CP949 cannot hold (RefusedText())
    Elsewhere,  // a change of a partner another PC deleted or changed since the screen loaded it:
                // nothing written, RefusedText() says what
  };
  // "신규입력" appends; "자료수정" writes the current row. A new number, or
  // a changed one, is tested against every row's first key part (any owner
  // kind) and written under EJDOC.DBF's append lock; a changed number
  // takes the partner's lines along. A locked number stays as stored.
  // With `loaded` (the partner as the screen loaded it) a change is written
  // only while the row is live and its fields are as loaded; without, only
  // while the row is live. Afterwards the table stands on the saved
  // partner. Engine errors go on.
  SaveResult Save(SGPartnerMode mode, TSGPartner& p, xLoadedRecord* loaded = nullptr);
  QString RefusedText() const { return m_refused; }

  // Deletes the current partner and the lines under its number.
  void Delete();

  // Searches in the table's order from the first row or the one after the
  // current: the record text is EJDOC01, EJDOC02 and EJDOC03 at their
  // stored widths joined and trimmed. True and standing on the row found;
  // false and standing where it stood.
  bool Find(const QString& text, bool matchCase, bool anywhere, bool fromStart);
  // The result line: number ", " date ", " company, each trimmed.
  QString FoundText() const;

 private:
  bool numberTaken(const QString& key);
  // The lines under `key` into the action: renumbered to `to`, or deleted
  // when `to` is empty.
  void planLines(xJournalAction& action, xRecordLocks& edits, xDataSet& lines, const QString& key, const QString& to);

  xDataSet& m_partners;
  QString m_refused;
};

// Re-padding of document numbers ("문서번호정리") over the line table in
// record order: a trimmed LST02 shorter than the width is padded with "0"
// on the left; on such a line a blank LST10 becomes "2008" and LST11 and
// LST12 are padded to two digits. `step(done, total)` is called before each
// row and stops the run when it returns false; what was done stays.
// Returns false (nothing changed) for a width above 10; a width that is no
// number counts as 0 and changes nothing.
QString xRepadTooWideMessage();
bool xRepadDocNumbers(xDataSet& lines, const QString& widthText,
                      const std::function<bool(uint32_t done, uint32_t total)>& step = {});
