#pragma once
// An action of a program that takes one durable step per action, stopped
// after any flush the program makes (the journal's, its folder's, a
// table's first commit, the checkpoint's) or once its checkpoint is
// through, by a kill or by a power cut; then the next program settles what
// was left. The kill and power-cut tables of the subsystems' tests
// (orders, corporate, customers, taxdocs) run their actions through it.
//
// Every flush of the program (the engine's, the journals', a folder's)
// passes the engine's flush seam: a round stops the program after the
// n-th, and the power cut keeps what each flush made durable. The
// checkpoint's thread flushes beside the action's: one flush is told at a
// time, so that the stop never lands while another thread's flush is half
// taken into the disk's copy (a state no disk is ever in).
#include <gtest/gtest.h>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/tests/ActionKillSupport.h"
#include "platform/xbase/Checkpoint.h"
#include "platform/xbase/Flush.h"
#include "platform/xbase/Table.h"
#include "settings/xSettings.h"
#include "tables/xActionJournal.h"

namespace odtest {

namespace powercut {
namespace fs = std::filesystem;

inline std::string rootPath() { return xServerPath().toStdString(); }

// The flush after which the program stops (0: never; kAtCheckpoint: as
// its checkpoint begins, before the checkpoint's first flush reaches the
// disk), and the flushes it made so far.
constexpr int kAtCheckpoint = -1;
inline std::atomic<int>& stopAt() {
  static std::atomic<int> n{0};
  return n;
}
inline std::atomic<int>& seen() {
  static std::atomic<int> n{0};
  return n;
}
// What a flush makes durable (the power cut's disk), while one is cut off.
inline std::function<void(const std::string&)>& durable() {
  static std::function<void(const std::string&)> f;
  return f;
}
inline void flushed(const std::string& path) {
  static std::mutex told;
  std::lock_guard<std::mutex> one(told);
  if (stopAt() == kAtCheckpoint && xbase::checkpointUnderWay()) ::raise(SIGKILL);
  if (durable()) durable()(path);
  if (++seen() == stopAt()) ::raise(SIGKILL);
}
// The flushes the last round's program made in all (when not stopped).
inline int& lastFlushes() {
  static int n = 0;
  return n;
}
}  // namespace powercut

// A process forked inside a stopped program (another PC) is not stopped
// at its flushes.
inline void neverStopAtFlush() { powercut::stopAt() = 0; }

// Bytes of a file that reached the disk at a power cut without a flush
// (the page cache writes dirty pages back when it likes, and a write may
// stop between two sectors).
struct Reached {
  std::string file;   // relative to the data root
  uint64_t from, to;  // up to the file's end
};

// What the disk holds of the data root when the power goes: each file as
// it was at its last flush (as it was before the round when it was not
// flushed in it, gone when it did not exist then), the ACTION folder's
// names as they were at its last flush (a file of it flushed since under
// the name it had then), and another folder's names as at
// its last flush (a file renamed before it under its new name, with what
// it held on the disk under its old one).
class PowerCutDisk {
 public:
  explicit PowerCutDisk(std::string store) : m_store(std::move(store)) {
    namespace fs = powercut::fs;
    ::sync();
    fs::remove_all(m_store);
    for (const auto& e : fs::recursive_directory_iterator(powercut::rootPath())) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), powercut::rootPath()).string();
      if (data(rel)) keep(rel);
    }
  }
  ~PowerCutDisk() { powercut::fs::remove_all(m_store); }
  PowerCutDisk(const PowerCutDisk&) = delete;
  PowerCutDisk& operator=(const PowerCutDisk&) = delete;

  // In the program before the cut: what the flush of `path` (a file or
  // a folder) made durable.
  void flushed(const std::string& path) {
    namespace fs = powercut::fs;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return;
    const std::string rel = fs::relative(p, fs::weakly_canonical(powercut::rootPath()), ec).string();
    if (ec || rel.empty() || rel.rfind("..", 0) == 0) return;
    if (fs::is_directory(p)) {
      if (rel == "ACTION") {
        fs::remove_all(m_store + "/ACTION");
        for (auto it = m_inode.begin(); it != m_inode.end();)
          it = it->first.rfind("ACTION/", 0) == 0 ? m_inode.erase(it) : std::next(it);
        for (const auto& e : fs::directory_iterator(p))
          if (e.is_regular_file()) keep("ACTION/" + e.path().filename().string());
        return;
      }
      // Another folder of the data root (the root itself: "."): its names.
      // A name that still names the file it named keeps what that file held
      // at its last flush; a file renamed to a name takes with it what it
      // held on the disk under its old name; a file made since holds what
      // it holds now.
      const std::string in = rel == "." ? std::string() : rel + "/";
      std::map<std::string, std::string> named;  // name -> the stored copy it takes
      for (const auto& e : fs::directory_iterator(p)) {
        const std::string name = in + e.path().filename().string();
        if (!e.is_regular_file() || !data(name)) continue;
        const FileId ino = inodeOf(e.path());
        const auto was = m_inode.find(name);
        if (was != m_inode.end() && was->second == ino) continue;
        named[name] = std::string();
        for (const auto& [other, otherIno] : m_inode)
          if (otherIno == ino && other.rfind(in, 0) == 0 && other.find('/', in.size()) == std::string::npos)
            named[name] = other;
      }
      const fs::path stored = fs::path(m_store) / in;
      std::map<std::string, std::string> bytes;
      for (const auto& [name, from] : named)
        if (!from.empty()) bytes[name] = readAll(fs::path(m_store) / from);
      if (fs::is_directory(stored))
        for (const auto& e : fs::directory_iterator(stored)) {
          const std::string name = in + e.path().filename().string();
          if (e.is_regular_file() && !fs::exists(p / e.path().filename())) {
            fs::remove(e.path());
            m_inode.erase(name);
          }
        }
      for (const auto& [name, from] : named) {
        if (from.empty()) {
          keep(name);
          continue;
        }
        std::ofstream(fs::path(m_store) / name, std::ios::binary | std::ios::trunc) << bytes[name];
        m_inode[name] = inodeOf(p / fs::path(name).filename());
      }
    } else if (data(rel) && rel.rfind("ACTION/", 0) != 0) {
      keep(rel);
    } else if (data(rel)) {
      // A file of ACTION keeps its name as at the folder's last flush: what
      // it holds now is on the disk under the name it had then (a spare
      // written over by a journal and renamed since), or under none.
      const FileId ino = inodeOf(p);
      for (const auto& [name, stored] : m_inode)
        if (stored == ino && name.rfind("ACTION/", 0) == 0 && fs::exists(fs::path(m_store) / name)) {
          std::error_code copied;
          fs::copy_file(p, fs::path(m_store) / name, fs::copy_options::overwrite_existing, copied);
        }
    }
  }

  // At the cut: these bytes reached the disk as the program last wrote
  // them, though their file was not flushed since.
  void reached(const Reached& r) { m_reached.push_back(r); }

  // Each 512-byte sector of the data root's tables' files that the
  // program wrote since its file's last flush: what the kernel may have
  // written back on its own before the cut. A file the disk holds under
  // no name yet is left out (its name was never flushed).
  std::vector<Reached> unflushedSectors() const {
    namespace fs = powercut::fs;
    constexpr uint64_t kSector = 512;
    std::vector<Reached> out;
    const std::string root = powercut::rootPath();
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), root).string();
      if (data(rel) && table(rel) && fs::exists(fs::path(m_store) / rel)) names.push_back(rel);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& rel : names) {
      const std::string live = readAll(fs::path(root) / rel), disk = readAll(fs::path(m_store) / rel);
      for (uint64_t at = 0; at < live.size(); at += kSector) {
        const std::string now = live.substr(at, kSector);
        // Zeros past the file's end on the disk are what it reads there
        // anyway (a log made room for ahead of its entries).
        const bool zeros = now.find_first_not_of('\0') == std::string::npos;
        if (at >= disk.size() ? !zeros : disk.substr(at, kSector) != now) out.push_back({rel, at, at + now.size()});
      }
    }
    return out;
  }

  // The shop's data: not the program's own folders.
  static bool data(const std::string& rel) {
    for (const char* own : {"LOG/", "keep/", "BackUp/"})
      if (rel.rfind(own, 0) == 0) return false;
    return true;
  }

  // After the cut: the root as the disk holds it.
  void powerBack() {
    namespace fs = powercut::fs;
    const std::string root = powercut::rootPath();
    std::vector<std::string> written;
    for (const Reached& r : m_reached) {
      const fs::path live = fs::path(root) / r.file;
      std::ifstream in(live, std::ios::binary);
      const uint64_t end = std::min<uint64_t>(r.to, fs::file_size(live));
      std::string bytes(end > r.from ? end - r.from : 0, '\0');
      in.seekg(static_cast<std::streamoff>(r.from));
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      bytes.resize(static_cast<size_t>(in.gcount()));
      written.push_back(std::move(bytes));
    }
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), root).string();
      if (data(rel)) fs::remove(e.path());
    }
    for (const auto& e : fs::recursive_directory_iterator(m_store)) {
      if (!e.is_regular_file()) continue;
      const fs::path to = fs::path(root) / fs::relative(e.path(), m_store);
      fs::create_directories(to.parent_path());
      fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
    }
    for (size_t i = 0; i < m_reached.size(); ++i) {
      std::fstream out(fs::path(root) / m_reached[i].file, std::ios::binary | std::ios::in | std::ios::out);
      out.seekp(static_cast<std::streamoff>(m_reached[i].from));
      out.write(written[i].data(), static_cast<std::streamsize>(written[i].size()));
    }
  }

 private:
  // A table's file: its records, memos, index or redo log.
  static bool table(const std::string& rel) {
    const std::string ext = powercut::fs::path(rel).extension().string();
    for (const char* e : {".DBF", ".SMT", ".NSX", ".NSW"})
      if (::strcasecmp(ext.c_str(), e) == 0) return true;
    return false;
  }
  void keep(const std::string& rel) {
    namespace fs = powercut::fs;
    const fs::path to = fs::path(m_store) / rel;
    fs::create_directories(to.parent_path());
    std::error_code ec;
    const fs::path live = fs::path(powercut::rootPath()) / rel;
    fs::copy_file(live, to, fs::copy_options::overwrite_existing, ec);
    m_inode[rel] = inodeOf(live);
  }
  // A file: its inode's number and the time it was made. The file system
  // hands a removed file's number to a file made after it, and the disk
  // never holds the old name over the new file: its removal reaches the
  // journal of the file system before the new file does.
  using FileId = std::pair<uint64_t, int64_t>;
  static FileId inodeOf(const powercut::fs::path& p) {
    struct statx st {};
    if (::statx(AT_FDCWD, p.c_str(), 0, STATX_INO | STATX_BTIME, &st) != 0) return {0, 0};
    const int64_t made =
        (st.stx_mask & STATX_BTIME) ? static_cast<int64_t>(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec : 0;
    return {static_cast<uint64_t>(st.stx_ino), made};
  }
  static std::string readAll(const powercut::fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string m_store;
  // The file (its inode) each stored name held when it was kept.
  std::map<std::string, FileId> m_inode;
  std::vector<Reached> m_reached;
};

enum class Stop { Kill, PowerCut };

// Runs `action` in a child that takes one durable step per action and is
// stopped after its `at`-th flush (0: never; past its flushes: once its
// checkpoint is through; powercut::kAtCheckpoint: as its checkpoint
// begins); after the action returns it says so, and then
// makes its checkpoint. Returns whether the child was stopped, and in
// `acknowledged` whether the action had returned. powercut::lastFlushes():
// the flushes of a child that was not stopped. `reached`: what of the
// files reached the disk besides their flushes; `unflushed`, when given,
// gets the sectors that could have (PowerCutDisk::unflushedSectors). An
// action that throws ends the child with 3: the round fails.
inline bool runStopped(Stop how, int at, const std::function<void()>& action, bool& acknowledged,
                       const std::vector<Reached>& reached = {}, std::vector<Reached>* unflushed = nullptr) {
  std::unique_ptr<PowerCutDisk> disk;
  // What this process's own actions (the round's setting out) left for
  // its checkpoint is on the disk before the round.
  xCheckpointActions();
  // One store a test process: the tests of a binary run side by side.
  if (how == Stop::PowerCut) {
    disk = std::make_unique<PowerCutDisk>(QDir::tempPath().toStdString() + "/one-flush-disk-" +
                                          std::to_string(::getpid()));
    for (const Reached& r : reached) disk->reached(r);
  }
  int pipeFd[2];
  if (::pipe(pipeFd) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFd[0]);
    xSetActionsFlushLater(true);
    if (disk) powercut::durable() = [&](const std::string& path) { disk->flushed(path); };
    powercut::seen() = 0;
    powercut::stopAt() = at;
    xbase::setFlushObserver(powercut::flushed);
    try {
      action();
    } catch (...) {
      _exit(3);
    }
    const char ack = 'A';
    (void)!::write(pipeFd[1], &ack, 1);
    xCheckpointActions();
    const unsigned char n = static_cast<unsigned char>(std::min(powercut::seen().load(), 255));
    (void)!::write(pipeFd[1], &n, 1);
    // Past its last flush: stopped once its checkpoint is through.
    if (powercut::stopAt() > powercut::seen()) ::raise(SIGKILL);
    _exit(0);
  }
  ::close(pipeFd[1]);
  unsigned char got[2] = {};
  ssize_t n = 0;
  for (ssize_t r; n < 2 && (r = ::read(pipeFd[0], got + n, static_cast<size_t>(2 - n))) > 0;) n += r;
  ::close(pipeFd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  acknowledged = n >= 1;
  powercut::lastFlushes() = n >= 2 ? got[1] : 0;
  const bool stopped = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  EXPECT_TRUE(stopped || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
      << "the action failed (exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
  if (disk && stopped && unflushed) *unflushed = disk->unflushedSectors();
  if (disk && stopped) disk->powerBack();
  return stopped;
}

// The next program: settles what the stopped one left (after a power cut
// in a boot of its own), then a backup's moment; no journal is left.
inline void settleAsTheNextProgram(Stop how) {
  if (how == Stop::PowerCut) ::setenv("ORDERDESK_BOOT_STAMP", "0badb007", 1);
  xFinishActions(xServerPath());
  { xActionMoment moment(xServerPath()); }
  ::unsetenv("ORDERDESK_BOOT_STAMP");
  QStringList left =
      QDir(xActionFolder(xServerPath())).entryList({"*.ACT", "*.DONE", "*.ASIDE", "*.NEW", "*.LOGGED"}, QDir::Files);
  // Spares: only this program's own (live, in its pool) stay.
  for (const QString& spare : QDir(xActionFolder(xServerPath())).entryList({"*.SPR"}, QDir::Files))
    if (!spare.contains(QStringLiteral("-%1-").arg(::getpid()))) left << spare;
  EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();
}

// The stop points of an action: after each flush it makes (the journal's,
// its folder's, a table's first commit, the checkpoint's) and after its
// checkpoint is through, by kill and by power cut. Rounds that run it
// whole count them; a long run (ORDERDESK_KILL_POINTS=all) then visits
// every one, a plain run the first, the last and two between them
// (ftest::KillPoints). `round` runs the action stopped after flush `at`
// (0: not stopped), checks what the next program finds and says whether
// it was stopped.
inline void everyStop(const std::string& name, const std::function<bool(Stop, int at)>& round) {
  for (Stop how : {Stop::Kill, Stop::PowerCut}) {
    const std::string what = name + (how == Stop::Kill ? " killed" : " cut off");
    // The first program of a fresh root makes more (its tables' first
    // writes): the second counts what a program makes in turn.
    for (int whole = 0; whole < 2; ++whole) {
      SCOPED_TRACE(name + " run whole");
      EXPECT_FALSE(round(how, 0));
    }
    const int flushes = powercut::lastFlushes();
    if (::testing::Test::HasFailure()) return;
    EXPECT_GT(flushes, 2) << name << " made fewer flushes than its journal's two";
    const ftest::KillPoints points(what, 1, flushes);
    for (int at : points.steps()) {
      SCOPED_TRACE(what + " after flush " + std::to_string(at));
      const bool stopped = round(how, at);
      EXPECT_TRUE(stopped || at == flushes) << "it made fewer flushes than its whole run";
      if (::testing::Test::HasFailure()) return;
    }
    // And once everything is acknowledged and checkpointed, with no flush after.
    SCOPED_TRACE(what + " after its checkpoint");
    EXPECT_TRUE(round(how, flushes + 1));
    if (::testing::Test::HasFailure()) return;
  }
}

// everyStop of a case of a table of actions taken on numbered records
// (`c.name`; `c.before(n)` lays record n out, `c.action(n)` takes the
// action on it, `c.done(n)` says whether it stands as the action leaves
// it). Each round takes the action on two records, the first checkpointed
// before the second begins: the checkpoint, its ACTION folder flushed,
// makes the removal of the first's journal durable, so that a stop after
// it finds no journal left to make the first whole again. Once acknowledged both are
// done; the last round's records stay as it left them (no later round's
// action, nor what the next program settles, changes them) unless
// `lastRoundKept` is false (an action that takes every record from a number
// on). `what` names a record in the messages.
template <class Number, class Case>
void everyStopOnTwoRecords(const Case& c, const std::string& what, bool lastRoundKept = true) {
  Number next = 0;
  std::vector<std::pair<Number, bool>> earlier;
  everyStop(c.name, [&](Stop how, int at) {
    const Number first = ++next, second = ++next;
    for (const Number n : {first, second}) {
      c.before(n);
      EXPECT_FALSE(c.done(n)) << what << " " << n << " is as the action leaves it before it";
    }
    bool acknowledged = false;
    const bool stopped = runStopped(
        how, at,
        [&] {
          c.action(first);
          xCheckpointActions();
          c.action(second);
        },
        acknowledged);
    settleAsTheNextProgram(how);
    for (const Number n : {first, second}) {
      SCOPED_TRACE(what + " " + std::to_string(n));
      const bool done = c.done(n);
      if (acknowledged) {
        EXPECT_TRUE(done);
      }
    }
    if (lastRoundKept) {
      for (const auto& [n, was] : earlier) {
        SCOPED_TRACE("the last round's " + what + " " + std::to_string(n));
        EXPECT_EQ(c.done(n), was);
      }
    }
    earlier = {{first, c.done(first)}, {second, c.done(second)}};
    return stopped;
  });
}

// An action cut off by a power cut as its checkpoint begins (its journal
// on the disk, its tables' commits not flushed), with what of the tables'
// files the kernel may have written back on its own meanwhile: each sector
// the action wrote alone (a table's header, a record, an index page, a
// piece of a log), a file's first sector with each later one, each file
// whole, every file but one. Each round starts
// from the files as they are now, so that a sector is the same bytes of
// the same record or page in every round; a long run
// (ORDERDESK_KILL_POINTS=all) takes every round, a plain run some.
// `check` looks at what the next program finds once it settled.
inline void everyWriteBack(const std::string& name, const std::function<void()>& action,
                           const std::function<void()>& check) {
  namespace fs = powercut::fs;
  xCheckpointActions();
  const fs::path root = powercut::rootPath();
  const fs::path kept = QDir::tempPath().toStdString() + "/write-back-" + std::to_string(::getpid());
  fs::remove_all(kept);
  fs::create_directories(kept);
  auto data = [](const fs::path& rel) { return PowerCutDisk::data(rel.string()) && rel.begin()->string() != "ACTION"; };
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const fs::path rel = fs::relative(e.path(), root);
    if (!e.is_regular_file() || !data(rel)) continue;
    fs::create_directories((kept / rel).parent_path());
    fs::copy_file(e.path(), kept / rel);
  }
  auto round = [&](const std::vector<Reached>& reached, std::vector<Reached>* unflushed) {
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      const fs::path rel = fs::relative(e.path(), root);
      if (e.is_regular_file() && data(rel) && !fs::exists(kept / rel)) fs::remove(e.path());
    }
    for (const auto& e : fs::recursive_directory_iterator(kept))
      if (e.is_regular_file())
        fs::copy_file(e.path(), root / fs::relative(e.path(), kept), fs::copy_options::overwrite_existing);
    bool acknowledged = false;
    const auto heldOpen = [&] {
      // Another window of the program keeps every table open, as the
      // program's main window does: the action's own close is not its
      // tables' last, which would empty their logs into them.
      std::vector<std::unique_ptr<xbase::Table>> held;
      for (const auto& e : fs::recursive_directory_iterator(root)) {
        const fs::path rel = fs::relative(e.path(), root);
        if (!e.is_regular_file() || !data(rel) || ::strcasecmp(e.path().extension().c_str(), ".DBF") != 0) continue;
        auto t = std::make_unique<xbase::Table>();
        try {
          t->open(e.path().string());
        } catch (const xbase::Error&) {
          continue;  // a ciphered table (its password is the screens' own): no action writes it
        }
        held.push_back(std::move(t));
      }
      action();
      xCheckpointActions();  // cut off here, the tables still open
    };
    const bool stopped =
        runStopped(Stop::PowerCut, powercut::kAtCheckpoint, heldOpen, acknowledged, reached, unflushed);
    settleAsTheNextProgram(Stop::PowerCut);
    check();
    return stopped;
  };
  std::vector<Reached> sectors;
  if (!round({}, &sectors)) {
    // Nothing was left to a checkpoint: every commit was flushed as it was
    // made (a table written around its log), so nothing waits for the kernel.
    std::printf("%s: every commit flushed at once, nothing to write back\n", name.c_str());
    fs::remove_all(kept);
    return;
  }
  EXPECT_FALSE(sectors.empty()) << name << " wrote nothing its checkpoint would flush";
  std::map<std::string, std::vector<Reached>> byFile;
  for (const Reached& r : sectors) byFile[r.file].push_back(r);
  std::vector<std::pair<std::string, std::vector<Reached>>> rounds;
  for (const Reached& r : sectors) rounds.push_back({r.file + " from " + std::to_string(r.from) + " alone", {r}});
  for (const auto& [file, whole] : byFile) {
    // Its header's sector with a later one (the count on the disk with
    // some of the records it counts).
    if (whole.front().from == 0)
      for (size_t i = 1; i < whole.size(); ++i)
        rounds.push_back({file + " from 0 with " + std::to_string(whole[i].from), {whole.front(), whole[i]}});
    rounds.push_back({file + " whole", whole});
    std::vector<Reached> allBut;
    for (const Reached& r : sectors)
      if (r.file != file) allBut.push_back(r);
    rounds.push_back({"every file but " + file, allBut});
  }
  if (!rounds.empty() && !::testing::Test::HasFailure()) {
    const ftest::KillPoints points(name + " written back", 1, static_cast<int>(rounds.size()));
    for (const int at : points.steps()) {
      SCOPED_TRACE(name + ": " + rounds[static_cast<size_t>(at - 1)].first);
      round(rounds[static_cast<size_t>(at - 1)].second, nullptr);
      if (::testing::Test::HasFailure()) break;
    }
  }
  fs::remove_all(kept);
}

// everyWriteBack of a case of a table of actions taken on numbered records
// (as everyStopOnTwoRecords): record `n` laid out, the action taken on it
// in every round; afterwards it stands as the action leaves it. The action
// is first taken on record n + 1, so that its tables are there and their
// logs live, as in a program that has run a while.
template <class Number, class Case>
void everyWriteBackOn(const Case& c, Number n, const std::string& what) {
  c.before(n + 1);
  c.action(n + 1);
  c.before(n);
  everyWriteBack(
      c.name, [&] { c.action(n); },
      [&] { EXPECT_TRUE(c.done(n)) << what << " " << n << " is not as " << c.name << " leaves it"; });
}

}  // namespace odtest
