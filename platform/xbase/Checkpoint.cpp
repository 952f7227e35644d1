#include "Checkpoint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "FileIo.h"
#include "HeadMap.h"
#include "RedoLog.h"
#include "Table.h"

namespace xbase {

namespace {

thread_local int laterDepth = 0;
thread_local std::string laterTag;
thread_local bool checkpointThread = false;

// A checkpoint runs on its own thread once this many done tasks wait, or
// this long after the first of them, so that no action waits for one.
constexpr size_t kCheckpointEvery = 8;
std::atomic<long long> checkpointAfterUs{1000000};
std::chrono::microseconds checkpointAfter() { return std::chrono::microseconds(checkpointAfterUs.load()); }

struct Owed {
  std::mutex mutex;
  std::condition_variable wake;
  std::set<std::string> logs;
  std::vector<std::function<void()>> tasks;
  // What runs once after the tasks of a checkpoint, by key.
  std::map<std::string, std::function<void()>> ends;
  std::chrono::steady_clock::time_point firstTask;
  bool atExit = false;
  pid_t worker = 0;  // the process whose checkpoint thread runs
  // Checkpoints flushing logs they took from `logs`: a task given meanwhile
  // waits for the next checkpoint, since its action's logs may be among
  // those not flushed yet.
  int inFlight = 0;
  // One checkpoint at a time: the tasks one runs were given before it took
  // the logs, so every log their actions wrote was taken by it or by one
  // before it, which has ended.
  std::mutex serial;
};
Owed& owed() {
  static Owed* o = [] {
    auto* made = new Owed;  // outlives every static destructor that may close a table
    // A fork waits for a checkpoint under way; the child gets the locks
    // free and starts a thread of its own when it needs one. What the
    // parent owes stays the parent's (its thread flushes it and removes its
    // journals), and the child's wake-up starts anew: the parent's thread,
    // which the child does not have, may be waiting on it.
    ::pthread_atfork(
        [] {
          owed().serial.lock();
          owed().mutex.lock();
        },
        [] {
          owed().mutex.unlock();
          owed().serial.unlock();
        },
        [] {
          Owed& o = owed();
          new (&o.wake) std::condition_variable;
          o.logs.clear();
          o.tasks.clear();
          o.ends.clear();
          o.inFlight = 0;
          o.worker = 0;
          o.mutex.unlock();
          o.serial.unlock();
        });
    return made;
  }();
  return *o;
}

void checkpointLoop() {
  checkpointThread = true;
  Owed& o = owed();
  for (;;) {
    std::unique_lock<std::mutex> lock(o.mutex);
    o.wake.wait(lock, [&] { return !o.tasks.empty(); });
    o.wake.wait_until(lock, o.firstTask + checkpointAfter(),
                      [&] { return o.tasks.size() >= kCheckpointEvery || o.tasks.empty(); });
    if (o.tasks.empty()) continue;
    lock.unlock();
    try {
      checkpointOwed();
    } catch (const std::exception& e) {
      // Kept owed; tried again a while later.
      std::fprintf(stderr, "%s\n", e.what());
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
}

// Starts the checkpoint thread of this process unless it runs (mutex held).
void startCheckpointThread(Owed& o) {
  if (o.worker == ::getpid()) return;
  o.worker = ::getpid();
  std::thread(checkpointLoop).detach();
}

std::atomic<bool> ending{false};

void checkpointAtExit() {
  ending = true;
  try {
    checkpointOwed();
  } catch (const std::exception& e) {
    // The journals stay: whoever writes next makes their tables durable.
    std::fprintf(stderr, "%s\n", e.what());
  }
}

// Flushes the file at `path` when it exists; a file removed meanwhile has
// nothing left to keep.
void flushPath(const std::string& path) {
  FileGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return;
    throw Error("Cannot open " + path + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    // A folder owed (oweFolderFlush): its names.
    if (int e = trySyncFolder(path); e != 0 && e != ENOENT)
      throw Error("Cannot write " + path + ": " + std::strerror(e));
    return;
  }
  flushFile(fd.get(), path);
}

}  // namespace

FlushLater::FlushLater() { ++laterDepth; }
FlushLater::~FlushLater() { --laterDepth; }
bool FlushLater::active() { return laterDepth > 0; }
void FlushLater::tag(std::string tag) { laterTag = std::move(tag); }
const std::string& FlushLater::tag() { return laterTag; }

void oweFlush(const std::string& logPath) {
  Owed& o = owed();
  std::lock_guard<std::mutex> g(o.mutex);
  o.logs.insert(logPath);
  if (!o.atExit) {
    o.atExit = true;
    std::atexit(checkpointAtExit);
  }
}

void oweFolderFlush(const std::string& folder) { oweFlush(folder); }

bool owesFlush(const std::string& logPath) {
  Owed& o = owed();
  std::lock_guard<std::mutex> g(o.mutex);
  return o.logs.count(logPath) > 0;
}

bool flushesOwed() {
  Owed& o = owed();
  std::lock_guard<std::mutex> g(o.mutex);
  return !o.logs.empty() || o.inFlight > 0;
}

bool checkpointUnderWay() {
  Owed& o = owed();
  std::lock_guard<std::mutex> g(o.mutex);
  return o.inFlight > 0;
}

size_t owedFlushCount() {
  Owed& o = owed();
  std::lock_guard<std::mutex> g(o.mutex);
  return o.logs.size();
}

size_t waitingTaskCount() {
  Owed& o = owed();
  std::lock_guard<std::mutex> g(o.mutex);
  return o.tasks.size();
}

void afterCheckpoint(std::function<void()> task) { afterCheckpoint(std::move(task), {}, {}); }

void afterCheckpoint(std::function<void()> task, const std::string& endKey, std::function<void()> atEnd) {
  {
    Owed& o = owed();
    std::lock_guard<std::mutex> g(o.mutex);
    if (!o.logs.empty() || o.inFlight > 0) {
      if (o.tasks.empty()) o.firstTask = std::chrono::steady_clock::now();
      o.tasks.push_back(std::move(task));
      if (atEnd) o.ends.emplace(endKey, std::move(atEnd));
      startCheckpointThread(o);
      // The thread waits for a first task, then for the time after it or
      // for a full count: only those wake it (a wake-up between would find
      // its wait's condition as it was, at the cost of a switch per action).
      if (o.tasks.size() == 1 || o.tasks.size() == kCheckpointEvery) o.wake.notify_all();
      return;
    }
  }
  task();
  if (atEnd) atEnd();
}

bool onCheckpointThread() { return checkpointThread; }

bool checkpointAtProgramEnd() { return ending; }

void setCheckpointDelay(std::chrono::microseconds after) { checkpointAfterUs = after.count(); }

void checkpointOwed() {
  Owed& o = owed();
  std::unique_lock<std::mutex> one(o.serial);
  std::set<std::string> logs;
  std::vector<std::function<void()>> tasks;
  std::map<std::string, std::function<void()>> ends;
  {
    std::lock_guard<std::mutex> g(o.mutex);
    logs.swap(o.logs);
    tasks.swap(o.tasks);
    ends.swap(o.ends);
    ++o.inFlight;
  }
  std::exception_ptr failure;
  std::set<std::string> failed;
  for (const std::string& log : logs) {
    try {
      flushPath(log);
    } catch (...) {
      if (!failure) failure = std::current_exception();
      failed.insert(log);
    }
  }
  {
    std::lock_guard<std::mutex> g(o.mutex);
    --o.inFlight;
    if (failure) {
      // What could not be made durable stays owed, and so do the journals
      // that cover it.
      o.logs.insert(failed.begin(), failed.end());
      o.tasks.insert(o.tasks.begin(), tasks.begin(), tasks.end());
      o.ends.insert(ends.begin(), ends.end());
    }
  }
  if (failure) std::rethrow_exception(failure);
  for (auto& task : tasks) task();
  // What ends the checkpoint (spare journal files made again) may take a
  // lock that a fork handler of the program takes before the checkpoint's
  // own: a fork waits for a checkpoint under way, so none of its locks is
  // held here.
  one.unlock();
  for (auto& [key, end] : ends) end();
}

bool onLocalDisk(const std::string& path) {
  // Asked at every action: the answer of a path is kept with the device
  // it lay on, and a look at the path's device (one stat) stands for
  // opening it and asking its file system again. Another device there (a
  // share mounted over the folder) is asked afresh.
  struct Known {
    dev_t dev;
    bool local;
  };
  static std::mutex mutex;
  static std::map<std::string, Known> known;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  {
    std::lock_guard<std::mutex> hold(mutex);
    if (auto it = known.find(path); it != known.end() && it->second.dev == st.st_dev) return it->second.local;
  }
  FileGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat opened {};
  if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0) return false;
  const bool local = HeadMap::localDisk(fd.get());
  std::lock_guard<std::mutex> hold(mutex);
  if (known.size() >= 64) known.clear();  // a test's many roots
  known[path] = {opened.st_dev, local};
  return local;
}

void flushLogOf(const std::string& tablePath) {
  const std::string log = resolvePath(sideFilePath(tablePath, SideFile::RedoLog));
  flushPath(log);
}

std::string bootStamp() {
  // Test seam: a power cut is a process started with another stamp.
  if (const char* seam = std::getenv("ORDERDESK_BOOT_STAMP"); seam && std::strlen(seam) == 8) return seam;
  static const std::string stamp = [] {
    std::string s;
    if (FILE* f = std::fopen("/proc/sys/kernel/random/boot_id", "r")) {
      char buffer[64] = {};
      if (std::fgets(buffer, sizeof buffer, f))
        for (const char* p = buffer; *p && s.size() < 8; ++p)
          if ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')) s += *p;
      std::fclose(f);
    }
    // Unknown: no journal of this process counts as written in this boot.
    if (s.size() != 8) s = "unknown0";
    return s;
  }();
  return stamp;
}

}  // namespace xbase
