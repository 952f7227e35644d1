#pragma once
// One clerk's action that writes several tables (a delivery, a payment, an
// order's save) is finished by whoever comes next when the program that
// began it dies half-way: nothing of it is booked twice and nothing is left
// half-done.
//
// The action first works out every record it will write, as after-images
// of the fields it changes with their before-images (the edits are made on
// the tables' buffers as usual, then taken into the action instead of
// committed). A memo field is named by its text: the write of its record
// puts the text into new blocks of the memo file and points the record to
// them in the record's one commit, so a record and its memo are written
// together. Its journal, one file in the data root's ACTION folder, holds
// them all, each table's layout stamp and record count as the action found
// them, and a CRC-32 over each line and over the whole; it is written whole
// and flushed, locked by its writer for as long as it runs, before the
// first table is touched; then each write is made in order, and the journal
// goes after the last. A new record takes its number in its one commit.
//
// Finishing first compares, reading only: every table must carry the stamp
// it had (a pack that moved records, a zap or a table made anew changes
// it), every record named must hold its before-image or what one of the
// action's writes left, and an appended record counts as made when a
// record past the noted count holds its fields. Then the writes not made
// yet are made, and the journal goes. Anything else (a record another
// writer changed, a table packed, replaced or missing, a journal cut,
// changed or unreadable) sets the journal aside (ACTION/*.ASIDE), writes a
// line to ENGINE.LOG naming the action, whom it concerns and its records,
// tells the clerk in Korean what to check, and lets everything else go on.
// A damaged journal whose note (xActionNote) is still readable is set aside
// only once the books are put right from the tables by it
// (xActionRepairs.h). A finisher killed in turn is finished by the next.
//
//   xJournalAction a(root, "delivery");
//   a.takeChange(dqm);                       // edits of the current record
//   a.takeAppend(dqs);                       // the new record being made
//   xFinishActions(root, tables, a.touched());   // after every lock, before reading
//   a.run(tables);
//
// Who finishes: every action, once it holds its records' locks and before
// it reads what it will change, calls xFinishActions. A journal whose lock
// is free belongs to a dead program and is finished at once; one that names
// a record this action holds locked belongs to a program that is dying (it
// took its locks before writing its journal and lets them go only after
// removing it), and is finished as soon as its lock goes. Besides, the
// table engine hands every write, pack, zap and writable open of a table of
// the data root to xInstallActionSettler's settler first, so that no writer
// (a screen, an import, the system check) passes a dead journal by. The
// backup finishes dead ones under its moment.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace xbase {
class Table;
class JournalQuiet;
}  // namespace xbase

// The folder of the action journals in the data root.
QString xActionFolder(const QString& root);
// Makes that folder and its moment file unless they exist (the data root's
// layout does, so that a backup adds nothing to a laid-out root).
void xPrepareActionFolder(const QString& root);

// One write of an action: a record's changed fields, its deletion mark, or
// a new record; or a file of the data root renamed (done when the file is
// there and nothing is at the new name) or removed (when it is there), so
// that a file that goes with a record (a memo, a picture) moves with it.
struct xActionWrite {
  enum class Kind { Change, Delete, Append, Rename, Remove };
  Kind kind = Kind::Change;
  QString table;       // relative to the data root, real spelling (a Rename's or Remove's file)
  uint32_t recno = 0;  // the record changed (Change, Delete); an Append's claimed number once known
  std::vector<std::pair<QString, QByteArray>> fields;  // field name, padded bytes (after the write)
  // What the fields held before (a Change: the fields it changes; a
  // Delete: every field of the record): a finisher writes a record only
  // while it holds this, or already what the write leaves.
  std::vector<std::pair<QString, QByteArray>> before;
  QString to;  // a Rename's new name, relative to the data root
};

// Fields of the record a table is on as actions name them (padded bytes, a
// memo's text): whether it holds every one of them, and writing them into
// its buffer (a memo's text into new blocks its commit points to).
bool xRecordHolds(xbase::Table& t, const std::vector<std::pair<QString, QByteArray>>& fields);
void xFillRecord(xbase::Table& t, const std::vector<std::pair<QString, QByteArray>>& fields);

// A file's rename or removal as an action's write (paths absolute or
// relative to the data root).
xActionWrite xActionRename(const QString& root, const QString& from, const QString& to);
xActionWrite xActionRemove(const QString& root, const QString& file);

// Where an action writes: the caller's open table for a path relative to
// the data root (records it holds locked stay held), or null, and the
// action opens the table itself.
using xActionTables = std::function<xbase::Table*(const QString& table)>;

// A table's name as actions write it: its path relative to the data root.
QString xActionTableName(const QString& root, const xbase::Table& table);
// The caller's open tables (null ones left out) as an action's tables.
xActionTables xActionTablesOf(const QString& root, std::vector<xbase::Table*> tables);
// The data root of a table that lies in it (the folder of a root table).
QString xActionRootOf(const xbase::Table& rootTable);

// Registers with the table engine what finishes the dead journals of a
// data root before any write of one of its tables (xbase::setJournalSettler):
// a journal is finished, set aside, or (its records busy) left for the
// next write; the write goes on in every case. Done once for every program
// that links the actions; a test that changed the settler calls it again.
void xInstallActionSettler();

// What a damaged journal's repair needs to know of its action, as the
// action knew it before its first write: the records it writes and the
// amounts that the tables do not hold (named values, padded field bytes or
// decimal numbers). The journal carries it in its first line and again in
// its last, each sealed on its own, so that one damaged line, or a cut
// anywhere after the first line, leaves it readable; and the copy of its
// first lines kept beside it while its writes are made
// (`ACTION/<name>.HEAD`) leaves it readable past a cut anywhere. See
// xActionRepairs.h.
using xActionNote = std::map<QString, QByteArray>;

// A record named by table (relative) and number.
struct xActionRecord {
  QString table;
  uint32_t recno = 0;
};

class xJournalAction {
 public:
  xJournalAction(QString root, QString kind);
  ~xJournalAction();
  xJournalAction(const xJournalAction&) = delete;
  xJournalAction& operator=(const xJournalAction&) = delete;

  // The fields of `t`'s current record that its edits changed become a
  // Change (nothing when none did); the edits are dropped from the buffer.
  void takeChange(xbase::Table& t);
  // The current record of `t` becomes a Delete.
  void takeDelete(xbase::Table& t);
  // The new record `t` is making (appendBlank and its edits) becomes an
  // Append of its non-blank fields; the pending append is dropped.
  void takeAppend(xbase::Table& t);
  void add(xActionWrite w) { m_writes.push_back(std::move(w)); }
  // Whom the action concerns, in the clerk's words ("고객 12, 주문
  // 250308-0001"): named in the log and to the clerk when a journal left
  // by a killed program cannot be finished.
  void setSubject(QString subject);
  // What a repair of the action needs when its journal is found damaged
  // after some of its writes (xActionRepairs.h names it per kind).
  void setNote(xActionNote note) { m_note = std::move(note); }
  // The last write taken (takeChange, takeDelete, takeAppend, add) into
  // the note under `tag` (xNoteWrite); nothing when `since`, the number of
  // writes before, says that none was taken.
  void noteLast(const QString& tag, size_t since);
  xActionNote& note() { return m_note; }

  // The tables (relative names) whose header locks are held from the
  // action's first write of any of them to its last, so that a reader
  // taking those header locks sees all of the action's rows in them or
  // none. Their writes follow one another in the action.
  void keepTogether(QStringList tables) { m_together = std::move(tables); }

  const std::vector<xActionWrite>& writes() const { return m_writes; }
  // The records the action changes or deletes.
  std::vector<xActionRecord> touched() const;

  // Writes the journal (flushed), then every write in order, then removes
  // the journal. The records changed are locked (those the caller holds
  // stay held) before the journal is written. Engine errors go on to the
  // caller; the journal then stays, and the next action finishes it.
  void run(const xActionTables& tables);

  // Whether run() got as far as the journal on the disk: from then on the
  // action happens whole, by this program or by whoever finishes it, also
  // when run() raised an error afterwards.
  bool journaled() const { return m_journaled; }

  // The number of the new record of Append `index` after run().
  uint32_t appended(size_t index) const { return m_writes.at(index).recno; }

  // Test seam: told (kind, step) once the journal file is made but not yet
  // whole (step -1), once it is on the disk (step 0) and after each write
  // (step 1..n): where a test kills the writer.
  static void setStepHook(std::function<void(const QString&, int)> hook);

 private:
  QString m_root, m_kind, m_subject;
  xActionNote m_note;
  std::vector<xActionWrite> m_writes;
  QStringList m_together;
  bool m_journaled = false;
};

// What an action on one record does once it holds the record's lock and
// before it reads the record: finishes what dead (or dying) programs left
// on it (xFinishActions), then reads the record again. Returns the caller's
// tables `t` and `others` as the action's tables; the data root is
// xActionRootOf(t).
xActionTables xFinishActionsOnRecord(xbase::Table& t, uint32_t recno, std::vector<xbase::Table*> others = {});

// Finishes every action journal of the data root whose writer is dead, and
// waits for and finishes those that name one of `held` (records the caller
// holds locked). Returns how many were finished. Engine errors go on to the
// caller.
int xFinishActions(const QString& root, const xActionTables& tables = {}, const std::vector<xActionRecord>& held = {});

// The moment of the data root for a backup: while it is held no action is
// half-done. Taking it waits for the running actions to end (new ones wait
// from then on), then finishes every journal a dead program left. Actions
// hold it shared from their first write to their last (their journal is on
// the disk before they ask, so that no backup waits for its flush: a
// moment passes a journal whose writer waits at the gate by and reads the
// tables without its writes), finishers from a journal's first write again
// to its removal.
//
// A journal that cannot be finished is set aside (as a writer's settler
// does), so that none is left once the moment is had, except one the disk
// kept from being finished (full, a failed read), which is left for a
// later write after some tries (see setAsideOn); while it is held,
// what this thread writes settles nothing (there is nothing left to
// settle, and the gate is closed to it). A restore and delete-all hold it
// from before they hold their tables until they are done.
class xActionMoment {
 public:
  explicit xActionMoment(const QString& root);
  ~xActionMoment();
  xActionMoment(const xActionMoment&) = delete;
  xActionMoment& operator=(const xActionMoment&) = delete;

  // The moment of a data root that has an ACTION folder; null for a
  // folder that has none (nothing was ever journaled there, and nothing is
  // added to it).
  static std::unique_ptr<xActionMoment> ofLaidOutRoot(const QString& root);

  // For a restore and delete-all, once their tables (`tables`: paths, or
  // names below the root) are replaced or emptied: a dead journal the
  // moment could not finish (the disk failed, or was full) that names one
  // of them, or that cannot be read, would be finished on tables it was
  // never written for; it is set aside and named in the log, without a
  // word to the clerk (what the tables held before is gone on purpose).
  // A done one of them goes. Returns how many.
  int setAsideOn(const QStringList& tables, const QString& why);

  // The dead journals the moment had to leave (the disk full or failing a
  // read, or a record held by a program that never let it go): their
  // actions are half-done in the tables it holds still.
  int left() const { return m_left; }

 private:
  QString m_root;
  int m_fd = -1;
  int m_left = 0;
  std::unique_ptr<xbase::JournalQuiet> m_quiet;
};

// Whether an action of the data root `root` takes one durable step: its
// journal's flush is the only one it waits for, and its tables' commits
// (through their redo logs, full level) are flushed by a later checkpoint
// of this program (a second after the first, after eight done actions, at
// the close of a table it wrote, at its end, at a backup's moment), which
// then removes the journals it covers. Until then a done journal keeps
// its lock under the name *.DONE. On unless the setting says
// ORDERDESK_ACTION_FLUSH=now (or the seam says off), where this boot is
// known and the root lies on a disk of this machine; otherwise every commit
// of an action is flushed as it is made. See the engine's DESIGN.md, "One
// durable step per action".
bool xActionsFlushLater(const QString& root);
// Test and benchmark seam: on or off whatever the setting says (nullopt:
// as it says).
void xSetActionsFlushLater(std::optional<bool> on);
// This program's checkpoint now: its done actions' commits flushed, their
// journals removed.
void xCheckpointActions();

// The journals in the data root now (file names), for the backup and tests.
QStringList xActionJournals(const QString& root);

// The spare journal files this program keeps for the data root's ACTION
// folder, and how many it makes up to after each checkpoint (for the
// tests' other PCs, which wait until they have them).
size_t xActionSparesHeld(const QString& root);
size_t xActionSparesKept();

// The longest time an action or finisher of this program waited to pass
// the moment's gate (a backup holding it), in ms: what the backup's moment
// costs the writers.
double xActionGateLongestWaitMs();
