#pragma once
// The record an entry window loaded to change it, and the one way its save
// finds out whether it may still write there.
//
// The window notes the record as it loads it (load: its number and its
// bytes as the file held them). The writer, before it writes, takes the
// record's lock and reads it again (check): still live and byte for byte
// what the window loaded, it writes under that lock; deleted by another PC
// meanwhile, or changed by one, it writes nothing and answers with the
// check's message. The screen then shows that message (xAnswerLoadedCheck):
// a record gone is refused, the typed contents stay on the screen, and a
// screen that can make a new record offers to save them as one; a record
// changed elsewhere names what changed and asks whether to write over it
// (the writer saves again, now against the bytes seen) or load it again.
//
//   // the window, loading
//   m_loaded.load(ds, QStringLiteral("세금계산서 ") + number, {{"KVTAX05", "업체상호"}});
//   // the writer, in change mode
//   switch (loaded.check(ds)) {
//     case xLoadedRecord::State::Same: break;   // the lock is held
//     default: m_message = loaded.message(); return Outcome::Elsewhere;
//   }
//   xLockedWrite(ds.table(), [&] { ... });      // writes and lets the lock go
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class xDataSet;
struct xSaveAnswer;

class xLoadedRecord {
 public:
  enum class State { Same, Deleted, Changed };
  // A field and the caption the screen shows it under ("KVTAX05", "업체상호").
  using Titles = std::vector<std::pair<QString, QString>>;

  xLoadedRecord() = default;
  ~xLoadedRecord();
  xLoadedRecord(const xLoadedRecord&) = delete;
  xLoadedRecord& operator=(const xLoadedRecord&) = delete;
  // Moved, the record and a held lock go along; the source is left with
  // nothing loaded.
  xLoadedRecord(xLoadedRecord&& other) noexcept;
  xLoadedRecord& operator=(xLoadedRecord&& other) noexcept;

  // What counts as a change elsewhere: any byte of the record, or only the
  // titled fields (the screen's own, where other PCs keep counters and
  // balances in the same record that the writer leaves to them).
  enum class Compare { Record, Titled };
  // Notes the data set's current record as the window loads it: its record
  // number and bytes. `what` names it in the messages ("세금계산서
  // 1000-00005"); `titles` name the fields a change elsewhere is told by
  // (with Compare::Record a field without a title changes silently in the
  // list, not in the answer). Nothing is noted at the end of the table.
  void load(xDataSet& ds, const QString& what, Titles titles = {}, Compare compare = Compare::Record);
  // A window that makes a new record has none loaded.
  void forget();
  // A window that keeps one row per owner and found none: nothing is
  // loaded, and the writer first looks whether another PC made the row
  // meanwhile (xWriteKeyedRow); found, that is asked about as a change, with
  // the titled fields the other PC filled named. `what` and `titles` as for
  // load().
  void loadAbsent(xDataSet& ds, const QString& what, Titles titles = {}, Compare compare = Compare::Record);
  bool absent() const { return m_absent; }
  // The row another PC made for the owner of an absent load (the data set
  // is on it): the check answers Changed with the titled fields it holds;
  // agreeing to write over it makes it the loaded record.
  void foundMade(xDataSet& ds);
  // The row the writer has just appended for an absent load (the data set
  // on it) becomes the loaded record.
  void noteAppended(xDataSet& ds);

  // The lines a record owns, which the window shows and writes with it (a
  // quote's or a tax document's): `collect` gives their record numbers in
  // the data set `ds`, in the order the window shows them; a line is
  // compared by its titled fields (all its bytes without titles) and named
  // in the messages by `itemCaption` and its `itemField` ("품목 짬뽕").
  // load() notes them with the record and check() compares them as a set
  // with their order: a line another PC changed, added or took away, or
  // lines put in another order, is a change elsewhere. Kept across loads.
  struct Lines {
    xDataSet* ds = nullptr;
    std::function<std::vector<uint32_t>()> collect;
    QString itemField;
    QString itemCaption;
    Titles titles;
  };
  void setLines(Lines lines);
  // Something else the window shows and writes with the record (a memo kept
  // in a file of its own): `read` gives it as stored, load() notes it and
  // check() compares it; a change is named by `caption`. Kept across loads.
  void addPart(const QString& caption, std::function<std::string()> read);
  // A file as such a part: its bytes (none while it is missing), at the
  // path `path` gives for the record loaded.
  void addFile(const QString& caption, std::function<QString()> path);

  bool loaded() const { return m_recNo != 0; }
  // The loaded record; after a check that found a row made for an absent
  // load, that row (where loading again goes).
  uint32_t recNo() const { return m_recNo != 0 || !m_made ? m_recNo : m_recNoMade; }
  const QString& what() const { return m_what; }
  const Titles& titles() const { return m_titles; }

  // Locks the loaded record (the engine waits for another PC's lock and
  // raises its time-out), puts the data set on it and reads it again.
  // Same: the lock is held for the write that follows (a write bracket
  // gives it up, or release()). Deleted or Changed: the lock is given up
  // and nothing was written; message() says what another PC did. A data set
  // with no record loaded answers Same without locking anything.
  State check(xDataSet& ds);
  State state() const { return m_state; }
  // The captions of the titled fields another PC changed (last check).
  const QStringList& changed() const { return m_changed; }
  // The last check's answer for the screen: for Deleted the refusal
  // "다른 컴퓨터에서 삭제된 <what>입니다. ...", for Changed the question
  // "다른 컴퓨터에서 바뀐 <what>입니다 (captions). ... 덮어쓰겠습니까 ?"
  // (yes: write over it); empty for Same.
  QString message() const;
  // Asked after a no to writing over: yes loads the record again, no keeps
  // the typed contents unsaved.
  static QString reloadQuestion();
  // The clerk agreed to write over the change the last check found: the
  // bytes it saw become those loaded, so the next save writes unless
  // another PC changes the record once more.
  void agreeOverwrite();
  // The writer wrote the loaded record: what it wrote is what a repeated
  // save checks against (a screen that stays on the record after a save).
  void noteWritten(xDataSet& ds);
  // Forgets the last check's answer (a save that stops before its check
  // then reads as Same).
  void clearCheck();
  // Gives up the lock a Same check left held (a write bracket run since
  // gives it up too). Never throws. The data set must still be open or
  // closed, not gone: a screen lets go before its tables go
  // (xSaveLoadedRecord does after every save).
  void release() noexcept;

  static QString deletedMessage(const QString& what);

 private:
  struct LineSeen {
    uint32_t recNo = 0;
    std::string bytes;
  };
  std::vector<LineSeen> readLines() const;
  // Names the lines that differ between `was` and `now` into m_changed;
  // true when they differ at all (in their order too).
  bool compareLines(const std::vector<LineSeen>& was, const std::vector<LineSeen>& now);
  QString lineName(const std::string& bytes) const;
  bool lineDiffers(const std::string& a, const std::string& b) const;
  std::vector<std::string> readParts() const;
  void noteExtras();

  xDataSet* m_ds = nullptr;
  uint32_t m_recNo = 0;
  std::string m_bytes;  // the record as loaded
  std::string m_seen;   // the record as the last check read it
  QString m_what;
  Titles m_titles;
  Compare m_compare = Compare::Record;
  State m_state = State::Same;
  QStringList m_changed;
  bool m_held = false;
  bool m_absent = false;
  bool m_made = false;  // the last check found a row made for an absent load
  uint32_t m_recNoMade = 0;
  Lines m_lines;
  std::vector<LineSeen> m_lineBytes, m_lineSeen;
  std::vector<std::pair<QString, std::function<std::string()>>> m_parts;
  std::vector<std::string> m_partBytes, m_partSeen;
};

// A writer's save against a loaded record: whichever way the save ends,
// the lock its check left held goes (a write bracket has let it go already
// when the save wrote). Null: nothing loaded.
class xLoadedRelease {
 public:
  explicit xLoadedRelease(xLoadedRecord* loaded) : m_loaded(loaded) {}
  ~xLoadedRelease() {
    if (m_loaded) m_loaded->release();
  }
  xLoadedRelease(const xLoadedRelease&) = delete;
  xLoadedRelease& operator=(const xLoadedRelease&) = delete;

 private:
  xLoadedRecord* m_loaded;
};

// The write of a screen that writes its record itself (no writer class):
// a change (`isNew` false) is written into the loaded record only once its
// check is Same, under the check's lock; a new record is appended. `write`
// sets the fields, inside the write bracket. False: nothing written, the
// check's state and message say why. Engine errors go on.
bool xWriteLoadedRecord(xLoadedRecord& loaded, xDataSet& ds, bool isNew, const std::function<void()>& write);

// The write of a screen that keeps one row per key (an owner's details):
// the row it loaded is written only once its check is Same, and `fill(false)`
// leaves the key fields alone there (a renumbering elsewhere moves them on);
// with none loaded, the key's live row or, after a second look under the
// append lock, a new one (xSeekOrAppend; `fill(true)` fills the key too).
// A load that found no row (loadAbsent) appends one only while the key
// still has none; a row another PC made meanwhile stops the write as a
// change elsewhere (foundMade), and the appended row becomes the loaded one.
// False: nothing written, the check's state and message say why.
bool xWriteKeyedRow(xLoadedRecord& loaded, xDataSet& ds, const QString& key,
                    const std::function<void(bool appended)>& fill);

// What a screen does after a save that its loaded record's check stopped.
enum class xLoadedAnswer {
  Refused,    // nothing written, the typed contents stay (the record is gone, or the clerk keeps them)
  SaveAgain,  // the clerk writes over another PC's change: save again
  Reload,     // the clerk loads the changed record again
  SaveAsNew,  // the record is gone and the clerk saves the contents as a new one
};
// Shows the last check of `loaded` through the message seam: a record gone
// is told (with `canSaveAsNew`, asked whether the typed contents become a
// new record); a record changed elsewhere is asked about (a yes agrees to
// write over it; after a no, whether to load it again). Call only after a
// check that was not Same.
xLoadedAnswer xAnswerLoadedCheck(xLoadedRecord& loaded, bool canSaveAsNew);

// The save of an entry window, the one way: xSaveAsking's run of the
// writer's save (its question asked, a yes saving again), and when the
// loaded record's check stopped it (the writer answers with an empty
// xSaveAnswer then), xAnswerLoadedCheck: a yes to write over another PC's
// change saves again; a record gone is refused, or with `asNew` (null: the
// screen cannot make a new record) the contents are saved as a new record
// once `asNew` turned the screen to one; a no loads the record again
// through `reload`. True when the save ran to its end (the caller reads its
// writer's result: saved, or a refusal already shown); false when an engine
// error ended it (shown), or the check stopped it (refused or reloaded).
bool xSaveLoadedRecord(xLoadedRecord& loaded, const std::function<xSaveAnswer(bool agreed)>& save,
                       const std::function<void()>& reload, const std::function<void()>& asNew = nullptr);

// The save of an entry window whose writer stores the screen's entry, new
// or into the loaded record, the one way: `store(isNew, refused)` writes
// and answers true, or false with its refusal in `refused` (shown) or with
// the loaded record's check stopped (answered as xSaveLoadedRecord does).
// A new entry forgets the loaded record first. A no to writing over another
// PC's change loads the record again: `ds` goes to it, then `reload` shows
// and notes it. A record gone, saved as new, calls `asNew` (the screen turns
// to a new entry; null: it cannot make one) and stores with `isNew` true.
// True only when the entry was stored.
bool xStoreLoadedEntry(xLoadedRecord& loaded, xDataSet& ds, bool isNew,
                       const std::function<bool(bool isNew, QString& refused)>& store,
                       const std::function<void()>& reload, const std::function<void()>& asNew = nullptr);
