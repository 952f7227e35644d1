#pragma once
// Commits made durable later, in one checkpoint: an action whose journal
// is already on the disk (it holds every after-image the action writes)
// makes its tables' commits without flushing their redo logs, and the
// process flushes each log it owes once, later (DESIGN.md, "One durable
// step per action").
//
//   {
//     FlushLater later;      // this thread's full-level commits
//     t.commit();            // through the log: entry written, not flushed
//   }
//   afterCheckpoint([] { /* remove the journal that covered it */ });
//   checkpointOwed();        // every owed log flushed once, then the tasks
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace xbase {

// While one lives on this thread, a full-level commit of a shared table
// through its redo log writes its entry and its pieces as ever but does
// not flush the log: the table's log is noted as owed to the next
// checkpoint instead. Used only under an action journal that is already
// on the disk. Commits around the log (normal level, exclusive tables)
// are not changed.
class FlushLater {
 public:
  FlushLater();
  ~FlushLater();
  FlushLater(const FlushLater&) = delete;
  FlushLater& operator=(const FlushLater&) = delete;
  static bool active();
  // The tag (the action's journal and write) that this thread's commits
  // under FlushLater carry in their log entries from now on (empty: none).
  static void tag(std::string tag);
  static const std::string& tag();
};


// Notes the redo log at `logPath` as owing a flush (the table calls it for
// a commit made under FlushLater).
void oweFlush(const std::string& logPath);
// Notes the folder `folder` as owing a flush: names an action made,
// renamed or removed in it (a file's rename under an action journal) reach
// the disk at the next checkpoint, before the journals it covers go.
void oweFolderFlush(const std::string& folder);
// Whether this process owes a flush of the log at `logPath` / of any log.
bool owesFlush(const std::string& logPath);
bool flushesOwed();

// Runs `task` once the logs owed now are flushed: at the next checkpoint,
// or at once when nothing is owed. Tasks run in the order given. A thread
// of the process runs the checkpoint once eight tasks wait or a second
// after the first, so that nobody waits for it.
void afterCheckpoint(std::function<void()> task);
// The same, and `atEnd` once after every task of that checkpoint has run,
// however many tasks give it under the same `endKey` before the checkpoint
// takes them: what the tasks did together is finished once (the folder
// whose journals they removed flushed once for all of them).
void afterCheckpoint(std::function<void()> task, const std::string& endKey, std::function<void()> atEnd);
// Whether this thread is the process's checkpoint thread (work that may
// take a while is done there, never at a close, a backup's moment or the
// program's end).
bool onCheckpointThread();
// Whether the checkpoint that runs is the program's end's (atexit): its
// tasks make durable what must be, and leave the rest to the next program.
bool checkpointAtProgramEnd();
// Test seam: how long the checkpoint thread waits after the first task
// before it runs (a second unless set), so that a test can make it run
// while the action's own tables are still being written or closed.
void setCheckpointDelay(std::chrono::microseconds after);

// Flushes every log owed by this process once (a log cut or replaced since
// was flushed with its files before that, and one removed is passed by),
// then runs the waiting tasks. A flush that fails keeps its log owed and
// the tasks waiting, and raises the error after the others were tried.
// Also run at the program's end (when it ends by returning from main or
// by exit) and by the close of a table that owes one.
void checkpointOwed();
// Whether a checkpoint of this process is flushing the logs it took (a
// test's power cut stops the program there, before its first flush).
bool checkpointUnderWay();
// How many logs are owed, and tasks waiting.
size_t owedFlushCount();
size_t waitingTaskCount();

// Flushes the redo log (.NSW) of the table at `tablePath`, when it exists:
// what makes a dead program's unflushed commits durable (its entries and
// everything before them in the log; a log emptied since was flushed with
// its table before).
void flushLogOf(const std::string& tablePath);

// Whether the file or folder at `path` lies on a disk of this machine
// (not a network share), where a program's kill leaves its writes in the
// page cache of the machine whose boot bootStamp() names.
bool onLocalDisk(const std::string& path);

// The first eight hex digits of this machine's boot (its page cache lives
// as long as it does): a journal named with it was written into the page
// cache that a kill leaves and a power cut or a crash of the system loses.
// "unknown0" when the system does not tell. Tests start a process "after
// a power cut" with ORDERDESK_BOOT_STAMP set to another eight characters.
std::string bootStamp();

}  // namespace xbase
