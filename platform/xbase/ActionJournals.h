#pragma once
// Half-done actions of a data root, as the engine sees them: every way of
// writing a table first has a dead action journal that may name it
// finished or set aside (DESIGN.md, "Action journals"), as a database
// looks for a hot journal before it reads.
//
// A data root is a folder with an `ACTION` folder; a table belongs to the
// root that is its own folder or the folder above it. An action journal is
// a file `ACTION/*.ACT` whose writer holds a write lock on its byte 0 for as
// long as it runs: one whose lock is free is dead. The engine knows no more
// of it than that. What a journal holds and how it is finished belongs to
// the program, which registers one settler for the process
// (setJournalSettler). Without a settler nothing is settled.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Record.h"

namespace xbase {

class Table;

// What a settler is asked to do besides finishing or setting aside every
// dead journal of a data root.
struct SettleCall {
  // The table whose write asked, when not null: a table held exclusively
  // by this object cannot be opened a second time, nor can a record this
  // object holds be locked by another, so the settler writes the table
  // through `caller` (its position is put back afterwards).
  Table* caller = nullptr;
  // The paths of the tables about to be packed, zapped or replaced whole
  // (empty for any other write), which moves, empties or replaces the
  // records a journal names by number: a journal naming one of them that
  // the settler must leave for later (its records held elsewhere, the disk
  // full or failing for the moment) makes it throw an Error, which refuses
  // the rewrite.
  std::vector<std::string> rewritten;
  // A record of `caller`'s table that `caller` has just been given after
  // waiting for it (0: none): a journal naming it whose lock is still held
  // belongs to a writer that is dying (a live writer lets its journal go
  // before its records), and is waited for and finished.
  uint32_t heldRecord = 0;
};
using JournalSettler = std::function<void(const std::string& root, const SettleCall& call)>;
void setJournalSettler(JournalSettler settler);

// The data root whose ACTION folder holds the journals that may name the
// table at `tablePath` (empty: none).
std::string actionRootOf(const std::string& tablePath);

// Whether the root's ACTION folder holds a journal whose writer is dead.
bool hasDeadJournal(const std::string& root);

// What every way of writing calls first: a dead journal of the table's
// root is settled. Cheap when
// the ACTION folder holds no journal (one read of the folder), and free
// while no settler is registered (nothing is read). Does
// nothing while this thread settles or runs an action (JournalQuiet).
void settleJournalsBefore(const std::string& tablePath, Table* caller = nullptr);
// The same for a table whose root is known (empty: none, nothing to do).
void settleJournalsOf(const std::string& root, const std::string& tablePath, Table* caller = nullptr);
// What a pack or zap calls: as settleJournalsOf, and in a process without
// a settler (a tool) a dead journal of the root refuses the rewrite with
// an Error, since moving records under a journal that names them by
// number would leave it naming other records. With a settler, one it had
// to leave for later that names `caller`'s table refuses the rewrite the
// same way (SettleCall's `rewritten`).
void settleJournalsBeforeRewrite(const std::string& root, const std::string& tablePath, Table* caller);
// What a record lock calls once it had to wait for the record: the same,
// with the record that `caller` now holds (SettleCall's `heldRecord`). A
// journal whose writer still holds its lock is handed over too (one listing
// of the folder, only after such a wait).
void settleJournalsOnHeldRecord(const std::string& root, Table* caller, uint32_t recno);
// What a swap of whole tables calls before it moves new files in under the
// names `tablePaths` (tables of `root`, none of them open in this process):
// refused as a pack or zap of each of them is.
void settleJournalsBeforeReplacing(const std::string& root, const std::vector<std::string>& tablePaths);

// The boot stamp (bootStamp(), Checkpoint.h) in the name of a journal
// whose action's commits wait for a checkpoint ("L<time>-<boot>-..."):
// empty for any other journal.
std::string journalBoot(const std::string& name);

// The boot stamp in the name of a spare journal file ("S<boot>-<pid>-<n>.SPR",
// made ahead by a process that takes one durable step per action, and
// written over by one of its actions' journals): empty for any other name.
// A spare of another boot whose lock is free may hold a whole journal
// whose own name was lost with the power; the settler gives it back that
// name before it reads the journals of that boot.
std::string spareBoot(const std::string& name);

// The byte of a spare or a journal file that its maker locks for as long
// as it keeps the file (byte 0 is the journal's own lock, which a finisher
// takes too): while it is locked, a program of the file's boot runs.
bool holdAsMaker(int fd);

// Which other boots still run a program on a data root's ACTION folder,
// asked of one listing of it (`names`): a program of that boot other than
// this one holds its maker's lock on one of that boot's spares or journals
// there. A spare or a done journal of a boot that runs is that boot's own:
// its writes are in the page cache of a machine that runs, whose programs
// flush and remove it (a checkpoint) or clear it away (a backup's moment);
// a PC of another machine (the folder through the share) neither finishes
// it nor opens it to test its lock. Each boot is asked once, at the cost
// of one file's open while one of its programs runs.
class RunningBoots {
 public:
  RunningBoots(std::string folder, std::vector<std::string> names);
  // Whether `name` (one of the names) is a spare or a done journal of
  // another boot that runs.
  bool keeps(const std::string& name);

 private:
  bool runs(const std::string& boot);
  std::string m_folder;
  std::vector<std::string> m_names;
  std::vector<std::pair<std::string, bool>> m_known;
};

// What the first writable open of the table at `tablePath` after a power
// loss or a crash calls before it empties the table's redo log: `tags` are
// those of the entries its log gave back (RedoLog::tagsIn), each the name
// of an action's write. For each of a journal of another boot still in the
// root's ACTION folder (or held in a spare of its writer that the settler
// has yet to give its name back) an empty file `ACTION/<tag>.LOGGED` is
// made (the folder flushed): that write is on the disk, and its finisher does not
// make it again. A failure leaves the finisher to compare instead.
void noteLoggedWrites(const std::string& tablePath, const std::vector<std::string>& tags);

// What a checkpoint of the redo log of the table at `tablePath` calls once
// the table's files are flushed and before it voids the log's entries
// (also the first opener's after a writer was killed): the writes of
// actions whose journals are still in the root's ACTION folder are on the
// disk now, and after a power cut no entry would say so (a field of theirs
// set back since by a writer that leaves no journal would be written over
// again). For each of them `ACTION/<tag>.LOGGED` is made, as the first
// opener after a power cut makes them, the folder flushed. Journals of any
// boot: a program of another machine (one that opens the folder through
// the share) checkpoints the log of this machine's writers too, and to it
// their boot is another. `tags` reads the log's (RedoLog::tagsIn); it is
// read only where such a journal is there.
void noteCheckpointedWrites(const std::string& tablePath, const std::function<std::vector<std::string>()>& tags);

// The tags (RedoLog::tagsIn) of the live redo log of the table at
// `tablePath`: the actions' writes it holds, which every program of every
// machine reads in the table's files, whatever became of their writers
// (none when the log is not live or cannot be read). Only read.
std::vector<std::string> tagsInLiveLog(const std::string& tablePath);

// While one lives, this thread's writes settle nothing: an action running
// under its own journal, or a settler at work, finishes journals itself.
class JournalQuiet {
 public:
  JournalQuiet();
  ~JournalQuiet();
  JournalQuiet(const JournalQuiet&) = delete;
  JournalQuiet& operator=(const JournalQuiet&) = delete;
  // Whether one is alive on this thread.
  static bool active();
};

}  // namespace xbase
