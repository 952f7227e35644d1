#include "ActionJournals.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "Checkpoint.h"
#include "FileIo.h"
#include "Flush.h"
#include "Record.h"
#include "RedoLog.h"
#include "Table.h"
#include "TableCopy.h"

namespace xbase {

namespace {

std::mutex& settlerMutex() {
  static std::mutex m;
  return m;
}
JournalSettler& settlerSlot() {
  static JournalSettler s;
  return s;
}
thread_local int quietDepth = 0;

bool isDirectory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool endsWith(const char* name, const char* tail) {
  const size_t n = std::strlen(name), t = std::strlen(tail);
  return n > t && std::strcmp(name + n - t, tail) == 0;
}

// Whether a journal may need its writer's successor before the next write:
// every running one (.ACT), and a done one (.DONE, its writes made but not
// yet flushed) written in another boot, whose writes a power cut or a crash
// of the system may have lost. A done journal of this boot is left to the
// checkpoints: its writes are in the files, in the page cache every
// program reads.
bool mayNeedFinishing(const char* name) {
  if (endsWith(name, ".ACT")) return true;
  // A spare of another boot may hold a journal whose name the power took;
  // a dead one of this boot holds nothing that was written (a backup's
  // moment clears it away, as it does a birth's .NEW).
  if (const std::string boot = spareBoot(name); !boot.empty()) return boot != bootStamp();
  if (!endsWith(name, ".DONE")) return false;
  return journalBoot(name) != bootStamp();
}

// A write lock of one byte of a journal file.
struct flock byteLock(off_t at) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return fl;
}

// Whether somebody holds byte `at` of the file; nullopt when that cannot
// be told (the file gone meanwhile: finished).
std::optional<bool> byteHeld(const std::string& file, off_t at) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct flock fl = byteLock(at);
  std::optional<bool> held;
  if (::fcntl(fd, F_OFD_GETLK, &fl) == 0) held = fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// Whether nobody holds the journal's lock (byte 0, write).
bool lockFree(const std::string& file) { return byteHeld(file, 0) == false; }

// Byte 1: its maker's (holdAsMaker).
constexpr off_t kMakerByte = 1;

// The pid in a spare's or a journal's name ("S<boot>-<pid>-...",
// "L<time>-<boot>-<pid>-..."): empty for any other name.
std::string makerPid(const std::string& name) {
  size_t from = std::string::npos;
  if (!spareBoot(name).empty()) from = 10;
  if (!journalBoot(name).empty()) from = 27;
  if (from == std::string::npos || from >= name.size()) return {};
  const size_t end = name.find('-', from);
  return name.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

bool holdAsMaker(int fd) {
  struct flock fl = byteLock(kMakerByte);
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

RunningBoots::RunningBoots(std::string folder, std::vector<std::string> names)
    : m_folder(std::move(folder)), m_names(std::move(names)) {
  if (!m_folder.empty() && m_folder.back() != '/') m_folder += '/';
}

bool RunningBoots::keeps(const std::string& name) {
  std::string boot = spareBoot(name);
  if (boot.empty() && endsWith(name.c_str(), ".DONE")) boot = journalBoot(name);
  return !boot.empty() && boot != bootStamp() && runs(boot);
}

bool RunningBoots::runs(const std::string& boot) {
  for (const auto& [b, running] : m_known)
    if (b == boot) return running;
  // This program's own files count for nothing: it runs in a boot of its
  // own (a test's program "after a power cut" holds the files it made
  // before it).
  const std::string self = std::to_string(::getpid());
  bool running = false;
  for (const std::string& name : m_names) {
    if (spareBoot(name) != boot && journalBoot(name) != boot) continue;
    if (makerPid(name) == self) continue;
    if (byteHeld(m_folder + name, kMakerByte) == true) {
      running = true;
      break;
    }
  }
  m_known.emplace_back(boot, running);
  return running;
}

void setJournalSettler(JournalSettler settler) {
  std::lock_guard<std::mutex> g(settlerMutex());
  settlerSlot() = std::move(settler);
}

std::string actionRootOf(const std::string& tablePath) {
  std::string folder = folderOf(tablePath);
  for (int up = 0; up < 2; ++up) {
    if (isDirectory(folder + "/ACTION")) return folder;
    if (folder == "/" || folder == ".") break;
    folder = folderOf(folder);
  }
  return {};
}

namespace {

// Whether the root's ACTION folder holds a journal that may need finishing,
// dead (`deadOnly`) or any.
bool hasJournal(const std::string& root, bool deadOnly) {
  const std::string folder = root + "/ACTION";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (mayNeedFinishing(e->d_name)) names.emplace_back(e->d_name);
  ::closedir(dir);
  if (names.empty()) return false;
  // Another machine's running programs keep their spares and done journals.
  RunningBoots running(folder, names);
  for (const std::string& name : names) {
    if (running.keeps(name)) continue;
    if (!deadOnly || lockFree(folder + "/" + name)) return true;
  }
  return false;
}

}  // namespace

bool hasDeadJournal(const std::string& root) { return hasJournal(root, true); }

void settleJournalsBefore(const std::string& tablePath, Table* caller) {
  if (quietDepth > 0) return;
  settleJournalsOf(actionRootOf(tablePath), tablePath, caller);
}

namespace {

// Hands the root's dead journals to the process's settler before a write
// of `call.caller`'s table, or before the tables `call.rewritten` are
// packed, zapped or replaced.
void settle(const std::string& root, const SettleCall& call) {
  if (quietDepth > 0 || root.empty()) return;
  JournalSettler settler;
  {
    std::lock_guard<std::mutex> g(settlerMutex());
    settler = settlerSlot();
  }
  // A process that finishes no journals lists nothing (the folder is read
  // only where a dead journal could be acted on), but packs, zaps or
  // replaces nothing under one either.
  if (!settler) {
    if (!call.rewritten.empty() && hasDeadJournal(root))
      throw Error("Table " + call.rewritten.front() + " is named by a half-done action in " + root +
                  "/ACTION: open it with the program that finishes actions first");
    return;
  }
  if (!hasJournal(root, call.heldRecord == 0)) return;
  JournalQuiet quiet;
  settler(root, call);
}

}  // namespace

void settleJournalsOf(const std::string& root, const std::string&, Table* caller) { settle(root, {caller, {}, 0}); }

void settleJournalsBeforeRewrite(const std::string& root, const std::string& tablePath, Table* caller) {
  settle(root, {caller, {tablePath}, 0});
}

void settleJournalsOnHeldRecord(const std::string& root, Table* caller, uint32_t recno) {
  settle(root, {caller, {}, recno});
}

void settleJournalsBeforeReplacing(const std::string& root, const std::vector<std::string>& tablePaths) {
  if (!tablePaths.empty()) settle(root, {nullptr, tablePaths, 0});
}

void noteLoggedWrites(const std::string& tablePath, const std::vector<std::string>& tags) {
  if (tags.empty()) return;
  const std::string root = actionRootOf(tablePath);
  if (root.empty()) return;
  const std::string folder = root + "/ACTION/";
  // The spares' names of another boot ("S<boot>-<pid>-"), read once: a
  // journal whose own name the power took is still in one of its writer's.
  std::set<std::string> spareOwners;
  bool listed = false;
  auto inSpare = [&](const std::string& journal, const std::string& boot) {
    if (!listed) {
      listed = true;
      if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
          const std::string name = e->d_name;
          if (spareBoot(name).empty()) continue;
          const size_t pidEnd = name.find('-', 10);
          if (pidEnd != std::string::npos) spareOwners.insert(name.substr(1, pidEnd - 1));
        }
        ::closedir(dir);
      }
    }
    // "L<time>-<boot>-<pid>-..." written by the process "<boot>-<pid>".
    const size_t pidEnd = journal.find('-', 27);
    return pidEnd != std::string::npos && spareOwners.count(boot + "-" + journal.substr(27, pidEnd - 27)) > 0;
  };
  std::string made;
  for (const std::string& tag : tags) {
    const std::string journal = tag.substr(0, tag.find('#'));
    const std::string boot = journalBoot(journal);
    if (boot.empty() || boot == bootStamp() || journal.find('/') != std::string::npos) continue;
    if (!pathExists(folder + journal + ".DONE") && !pathExists(folder + journal + ".ACT") && !inSpare(journal, boot))
      continue;
    const std::string file = folder + tag + ".LOGGED";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    ::close(fd);
    made = file;
  }
  if (!made.empty()) trySyncFolder(folder);
}

void noteCheckpointedWrites(const std::string& tablePath, const std::function<std::vector<std::string>()>& tags) {
  const std::string root = actionRootOf(tablePath);
  if (root.empty()) return;
  const std::string folder = root + "/ACTION/";
  std::set<std::string> journals;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      const bool running = endsWith(e->d_name, ".ACT"), done = endsWith(e->d_name, ".DONE");
      if ((running || done) && !journalBoot(name).empty())
        journals.insert(name.substr(0, name.size() - (running ? 4 : 5)));
    }
    ::closedir(dir);
  }
  if (journals.empty()) return;
  bool made = false;
  for (const std::string& tag : tags()) {
    if (!journals.count(tag.substr(0, tag.find('#'))) || tag.find('/') != std::string::npos) continue;
    const int fd = ::open((folder + tag + ".LOGGED").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    ::close(fd);
    made = true;
  }
  if (made) trySyncFolder(folder);
}

std::vector<std::string> tagsInLiveLog(const std::string& tablePath) {
  LogMark mark;
  try {
    mark = logMarkOf(tablePath);
  } catch (const Error&) {
    return {};  // no table, or no header to read: the finisher's own open says why
  }
  if (!mark.live) return {};
  return RedoLog::tagsIn(resolvePath(sideFilePath(tablePath, SideFile::RedoLog)), mark.generation);
}

std::string journalBoot(const std::string& name) {
  // "L" + 16 hex digits of its time + "-" + the boot stamp + "-" ...
  if (name.size() < 28 || name[0] != 'L' || name[17] != '-' || name[26] != '-') return {};
  return name.substr(18, 8);
}

std::string spareBoot(const std::string& name) {
  // "S" + the boot stamp + "-" + the writer's pid + "-" + its number + ".SPR"
  if (name.size() < 16 || name[0] != 'S' || name[9] != '-' || !endsWith(name.c_str(), ".SPR")) return {};
  return name.substr(1, 8);
}

JournalQuiet::JournalQuiet() { ++quietDepth; }
JournalQuiet::~JournalQuiet() { --quietDepth; }
bool JournalQuiet::active() { return quietDepth > 0; }

}  // namespace xbase
