/*
 * Finds out by trial whether a folder carries the table engine's locks between two PCs. One
 * process holds and the other probes, and they take turns through two small files, each written by
 * one side and read by the other, so the messages need no lock. In each lock step the holder
 * announces "held", the prober "tried", the holder "released" and the prober "done". Both sides
 * must go through the same steps in the same order, since each waits for an exact step and phase.
 * The prober judges and sends its verdict back at the end.
 */
#include "XbToolLockTest.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "platform/xbase/Table.h"

namespace fs = std::filesystem;

namespace xbtool {

namespace {

// The three names share the prefix LOCKTEST. by which removeScratch() finds them; a scratch file
// named otherwise would be left behind.
constexpr const char* kTable = "LOCKTEST.DBF";
constexpr const char* kHolderFile = "LOCKTEST.HLD";
constexpr const char* kProberFile = "LOCKTEST.PRB";
// How long a conflicting request is tried while the other side holds the
// lock, and how long a free lock may take to be granted.
constexpr int kRefuseMs = 1500;
constexpr int kGrantMs = 10000;
// How long one side waits for the other's next step.
constexpr int kStepSeconds = 60;

// `step` is the word written into the files and must equal the one the holder uses; `label`
// appears only in the report.
struct Kind {
  const char* step;
  const char* label;
};
// The prober picks its entries by index, so their order matters. Labels are filled up to 32
// columns in the report, and a longer one would be cut.
constexpr Kind kKinds[] = {
    {"record", "record lock (record 1)"}, {"header", "header lock"},       {"append", "append lock"},
    {"usage", "shared-open usage lock"},  {"exclusive", "exclusive open"}, {"write", "write seen by the other side"},
};

class Timeout : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One line "SESSION STEP PHASE [EXTRA]" in a small file that both sides
// read. Written in place with one write (a network file system shows a file
// closed by one PC to the next open on another); a reader that finds no
// complete line reads again.
void announce(const fs::path& file, const std::string& session, const std::string& step, const std::string& phase,
              const std::string& extra = {}) {
  // The newline comes last and is what tells a reader that the line is complete, as in "pc-42-1f
  // record held".
  std::string line = session + " " + step + " " + phase + (extra.empty() ? "" : " " + extra) + "\n";
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) throw std::runtime_error("cannot write " + file.string());
  const bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  // fclose() is checked as well, because buffered bytes may be written only then and a full disk
  // would show up here.
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + file.string());
}

// The words are separated by blanks, so none of them may contain one. `extra` stays empty when the
// line has only three words.
struct State {
  std::string session, step, phase, extra;
};

bool readState(const fs::path& file, State& s) {
  std::ifstream in(file);
  std::string line;
  // getline() reaches the end of the file when the newline is missing, so a half-written "pc-42-1f
  // record he" is turned away and read again later.
  if (!in || !std::getline(in, line) || in.eof()) return false;  // no complete line yet
  std::istringstream words(line);
  s = {};
  if (!(words >> s.session >> s.step >> s.phase)) return false;
  words >> s.extra;
  return true;
}

// Waits until `file` says `step phase` for `session` (any session when
// empty) and returns what it says.
State await(const fs::path& file, const std::string& session, const std::string& step, const std::string& phase,
            int seconds) {
  // The steady clock keeps the wait right even if the PC's time of day is set meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  State s;
  for (;;) {
    // Only the latest line of a side exists, as each announcement overwrites the one before. A
    // side must therefore wait for the other's answer before it announces again, or the other
    // could miss a phase and wait in vain.
    if (readState(file, s) && (session.empty() || s.session == session) && s.step == step && s.phase == phase) return s;
    if (std::chrono::steady_clock::now() >= deadline)
      throw Timeout("the other side did not reach \"" + step + " " + phase + "\" in " + file.string() + " within " +
                    std::to_string(seconds) + " s");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string hostName() {
  // The zeroed buffer with one byte held back keeps the name terminated even if it is cut.
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "pc";
  return buf;
}

// Host, process number and time together keep the messages of an earlier run from matching this
// one. Blanks become underscores because readState() splits at them: host "till 1" with process 42
// starts the id as till_1-42-.
std::string newSession() {
  const auto t = std::chrono::system_clock::now().time_since_epoch().count();
  std::ostringstream s;
  s << hostName() << "-" << getpid() << "-" << std::hex << t;
  std::string id = s.str();
  for (char& c : id)
    if (c == ' ') c = '_';
  return id;
}

// What a request of the prober came to.
enum class Outcome { Granted, Refused, Failed };
struct Attempt {
  Outcome outcome = Outcome::Failed;
  std::string why;  // the engine's text when refused or failed
};

// The engine's texts for a lock or open that another holder refused.
bool isRefusal(const std::string& text) {
  // The refusal is known by its wording alone. If the engine's texts change, these must follow, or
  // a proper refusal counts as Failed and the lock is reported as not carried.
  return text.find("lock time-out") != std::string::npos ||
         text.find("cannot be opened exclusively") != std::string::npos ||
         text.find("opened exclusively by another user") != std::string::npos;
}

// Turns an exception into an outcome, so that the prober's step goes on to announce "tried", which
// the holder is waiting for.
template <class F>
Attempt attempt(F&& request) {
  try {
    request();
    return {Outcome::Granted, {}};
  } catch (const std::exception& e) {
    return {isRefusal(e.what()) ? Outcome::Refused : Outcome::Failed, e.what()};
  }
}

xbase::OpenOptions sharedOpen() { return {}; }
xbase::OpenOptions exclusiveOpen() {
  xbase::OpenOptions o;
  o.exclusive = true;
  return o;
}

// Opens the table; an open that another user's open refuses is tried
// again for `timeoutMs`, as a lock is waited for: over a network mount the
// other side's close may reach the file server a moment after it returned.
void openWith(xbase::Table& t, const fs::path& path, const xbase::OpenOptions& o, int timeoutMs) {
  // The default is set before the open and the table's own time-out after it, so both follow
  // timeoutMs. The default is static and stays changed after this call.
  xbase::Table::setDefaultLockTimeoutMs(timeoutMs);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    try {
      t.open(path.string(), o);
      break;
    } catch (const xbase::Error& e) {
      // Only a table in use is worth another try. Once the time is up the engine's exception goes
      // on unchanged, since isRefusal() reads its text.
      if (e.kind() != xbase::ErrorKind::InUse || std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  t.setLockTimeoutMs(timeoutMs);
}

std::string readValue(xbase::Table& t, uint32_t recno) {
  // The lock comes before goTo(), so the record is fetched while the other side cannot be writing
  // it.
  t.lockRecord(recno);
  t.goTo(recno);
  std::string v = t.text("VAL");
  t.unlockRecord(recno);
  return v;
}

void writeValue(xbase::Table& t, uint32_t recno, const std::string& value) {
  t.lockRecord(recno);
  t.goTo(recno);
  t.replace("VAL", value);
  // Committed while the lock is still held, so that whoever gets the lock next finds the new
  // value.
  t.commit();
  t.unlockRecord(recno);
}

// Removes whatever starts with LOCKTEST. in upper or lower case. A folder that cannot be opened or
// a file that cannot be removed is passed over without an error.
void removeScratch(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.rfind("LOCKTEST.", 0) == 0) fs::remove(e.path(), ec);
  }
}

// ---- the holder ------------------------------------------------------------

int hold(const fs::path& folder, int waitSeconds, std::ostream& out, std::ostream& err) {
  const fs::path table = folder / kTable, mine = folder / kHolderFile, theirs = folder / kProberFile;
  // Leftovers must go first: the prober accepts any session that says "start ready" and would
  // otherwise join one that is long over.
  removeScratch(folder);
  const std::string session = newSession();
  // Stays 1 until the prober's last word is "ok", so a time-out or an error counts as a failure
  // too.
  int rc = 1;
  try {
    xbase::Table::create(table.string(), {{"ID", 'C', 10}, {"VAL", 'C', 40}});
    xbase::Table t;
    openWith(t, table, sharedOpen(), kGrantMs);
    // Record 1 serves the record lock and the holder's value, record 2 the prober's value. Both
    // must exist before "ready" is announced, because the prober opens the table on that word.
    for (const char* id : {"1", "2"}) {
      t.appendBlank();
      t.replace("ID", id);
      t.commit();
      t.unlockAll();
    }
    announce(mine, session, "start", "ready");
    out << "Holding the scratch table " << table.string() << " (session " << session << ").\n"
        << "Run on the other PC:  xbtool locktest FOLDER --probe\n"
        << "(FOLDER as that PC mounts this folder). Waiting " << waitSeconds << " s for it.\n"
        << std::flush;
    // Only this wait takes the time from the command line, as someone has to start the other side
    // first; later ones use kStepSeconds.
    await(theirs, session, "start", "joined", waitSeconds);

    // The lock is taken before "held" is announced and let go before "released"; the other way
    // round, the prober would test a state that does not exist yet.
    auto step = [&](const char* name, const auto& take, const auto& release) {
      take();
      announce(mine, session, name, "held");
      await(theirs, session, name, "tried", kStepSeconds);
      release();
      announce(mine, session, name, "released");
      await(theirs, session, name, "done", kStepSeconds);
      out << "  " << name << ": held and let go\n" << std::flush;
    };
    step(
        "record", [&] { t.lockRecord(1); }, [&] { t.unlockRecord(1); });
    step(
        "header", [&] { t.lockHeader(); }, [&] { t.unlockHeader(); });
    step(
        "append", [&] { t.lockAppend(); }, [&] { t.unlockAppend(); });
    // The table has been open shared all along: that is the usage lock.
    step(
        "usage", [] {}, [&] { t.close(); });
    // The prober has closed its tables by now, so this open should succeed; openWith() allows for
    // a close that arrives late.
    step(
        "exclusive", [&] { openWith(t, table, exclusiveOpen(), kGrantMs); }, [&] { t.close(); });

    // Each side writes a record the other reads next.
    openWith(t, table, sharedOpen(), kGrantMs);
    // The prefix and at most 30 characters of the session make 32, which fits the 40 of VAL. The
    // session in the value keeps other text from passing for this run's record.
    writeValue(t, 1, "H-" + session.substr(0, 30));
    announce(mine, session, "write", "held");
    // Here "tried" means that the prober has read record 1, written record 2 and closed its table.
    await(theirs, session, "write", "tried", kStepSeconds);
    const bool seen = readValue(t, 2) == "P-" + session.substr(0, 30);
    t.close();
    // The result travels as the extra word, because the verdict on this step is made by the
    // prober.
    announce(mine, session, "write", "released", seen ? "seen" : "unseen");
    await(theirs, session, "write", "done", kStepSeconds);
    out << "  write: the prober's record was " << (seen ? "seen" : "NOT seen") << " here\n";

    announce(mine, session, "end", "end");
    const State verdict = await(theirs, session, "end", "finished", kStepSeconds);
    if (verdict.extra == "ok") {
      out << "The prober reports every kind of lock carried.\n";
      rc = 0;
    } else {
      out << "The prober reports locks NOT carried: see its report.\n";
    }
  } catch (const Timeout& e) {
    err << "xbtool locktest: " << e.what() << "\n";
  } catch (const std::exception& e) {
    err << "xbtool locktest: " << e.what() << "\n";
  }
  // Runs after a failure as well; after a full run the prober has already written its last
  // message.
  removeScratch(folder);
  return rc;
}

// ---- the prober ------------------------------------------------------------

int probe(const fs::path& folder, int waitSeconds, std::ostream& out, std::ostream& err) {
  const fs::path table = folder / kTable, mine = folder / kProberFile, theirs = folder / kHolderFile;
  std::vector<std::string> lines;
  bool allCarried = true;
  std::string session;
  auto verdict = [&](const Kind& kind, const Attempt& whileHeld, const Attempt& afterwards) {
    std::string line = std::string(kind.label);
    line.resize(32, ' ');
    // Both halves are needed. A grant while the lock is held means that it does not reach this PC,
    // and a refusal afterwards means that requests fail whether or not the lock is held. One bad
    // kind makes allCarried false for good.
    if (whileHeld.outcome == Outcome::Refused && afterwards.outcome == Outcome::Granted) {
      line += "carried";
    } else {
      allCarried = false;
      line += "NOT carried";
      if (whileHeld.outcome == Outcome::Granted)
        line += " (granted here while the other side held it)";
      else if (whileHeld.outcome == Outcome::Failed)
        line += " (" + whileHeld.why + ")";
      else if (afterwards.outcome == Outcome::Refused)
        line += " (still refused after the other side let it go: " + afterwards.why + ")";
      else
        line += " (" + afterwards.why + ")";
    }
    lines.push_back(line);
    out << line << "\n" << std::flush;
  };
  try {
    out << "Waiting " << waitSeconds << " s for the holder in " << folder.string() << "\n" << std::flush;
    // The empty session accepts whichever holder is ready; its id then marks every later message
    // of this side.
    session = await(theirs, "", "start", "ready", waitSeconds).session;
    xbase::Table t;
    // Opened before "joined" is announced and kept open through the first three steps, which lock
    // parts of this table.
    openWith(t, table, sharedOpen(), kRefuseMs);
    announce(mine, session, "start", "joined");

    auto step = [&](const Kind& kind, const auto& request, const auto& undo) {
      await(theirs, session, kind.step, "held", kStepSeconds);
      // The short time is enough here, since a refusal is the expected answer; the request after
      // the release gets kGrantMs instead.
      Attempt held = attempt([&] { request(kRefuseMs); });
      // A lock granted against expectation is given back before "tried" is announced, so that it
      // cannot get in the way of the holder's next step.
      if (held.outcome == Outcome::Granted) undo();
      announce(mine, session, kind.step, "tried");
      await(theirs, session, kind.step, "released", kStepSeconds);
      Attempt freed = attempt([&] { request(kGrantMs); });
      if (freed.outcome == Outcome::Granted) undo();
      announce(mine, session, kind.step, "done");
      verdict(kind, held, freed);
    };
    step(
        kKinds[0],
        [&](int ms) {
          t.setLockTimeoutMs(ms);
          t.lockRecord(1);
        },
        [&] { t.unlockRecord(1); });
    step(
        kKinds[1],
        [&](int ms) {
          t.setLockTimeoutMs(ms);
          t.lockHeader();
        },
        [&] { t.unlockHeader(); });
    step(
        kKinds[2],
        [&](int ms) {
          t.setLockTimeoutMs(ms);
          t.lockAppend();
        },
        [&] { t.unlockAppend(); });
    // The holder's shared open must keep an exclusive open out, and its
    // exclusive open a shared one.
    t.close();
    xbase::Table other;
    step(
        kKinds[3], [&](int ms) { openWith(other, table, exclusiveOpen(), ms); }, [&] { other.close(); });
    step(
        kKinds[4], [&](int ms) { openWith(other, table, sharedOpen(), ms); }, [&] { other.close(); });

    // Done without step(), because nothing is to be refused here: the question is whether each
    // side sees what the other wrote.
    await(theirs, session, "write", "held", kStepSeconds);
    openWith(t, table, sharedOpen(), kGrantMs);
    const bool seenHere = readValue(t, 1) == "H-" + session.substr(0, 30);
    writeValue(t, 2, "P-" + session.substr(0, 30));
    // Closed before "tried" is announced, since the holder reads record 2 on that word.
    t.close();
    announce(mine, session, "write", "tried");
    const bool seenThere = await(theirs, session, "write", "released", kStepSeconds).extra == "seen";
    announce(mine, session, "write", "done");
    // The pair refused, then granted is what verdict() takes for carried, so `a` is preset and `b`
    // decides. If only the holder missed a record, `b` becomes Failed and the line ends with "NOT
    // carried (this side's record was not seen by the holder)".
    Attempt a{Outcome::Refused, {}}, b{Outcome::Granted, {}};
    if (!seenHere || !seenThere) {
      b = {Outcome::Failed, std::string(!seenHere ? "the holder's record was not seen here" : "") +
                                (!seenHere && !seenThere ? "; " : "") +
                                (!seenThere ? "this side's record was not seen by the holder" : "")};
    }
    verdict(kKinds[5], a, b);

    await(theirs, session, "end", "end", kStepSeconds);
    announce(mine, session, "end", "finished", allCarried ? "ok" : "fail");
  } catch (const std::exception& e) {
    err << "xbtool locktest: " << e.what() << "\n";
    // Without a session there is no holder to tell. Otherwise the "fail" ends the holder's last
    // wait at once; a holder still in an earlier step runs into its time-out. An error while
    // telling it is dropped, as the first one is already reported.
    if (!session.empty()) {
      try {
        announce(mine, session, "end", "finished", "fail");
      } catch (const std::exception&) {
      }
    }
    out << "The test did not finish: the locks of this folder are NOT proven.\n";
    return 1;
  }
  if (allCarried)
    out << "Every kind of lock is carried: PCs that mount this folder this way may share it.\n";
  else
    out << "Some locks are NOT carried: PCs must not share this folder as it is mounted.\n";
  return allCarried ? 0 : 1;
}

int xbToolLockUsage(std::ostream& err) {
  err << "usage: xbtool locktest FOLDER --hold  [--wait SECONDS]   (on one PC)\n"
         "       xbtool locktest FOLDER --probe [--wait SECONDS]   (on the other PC)\n";
  return 2;
}

}  // namespace

int lockTest(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string folder, role;
  int waitSeconds = 600;
  // The role, the folder and --wait may come in any order. A second role or folder, an unknown
  // option or a --wait without a number ends with the usage.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--hold" || a == "--probe") {
      if (!role.empty()) return xbToolLockUsage(err);
      role = a;
    } else if (a == "--wait" && i + 1 < args.size()) {
      char* end = nullptr;
      const long v = std::strtol(args[++i].c_str(), &end, 10);
      // Takes whole numbers from 1 to 86400, which is one day. "10s" fails at the leftover letter,
      // an empty text gives 0 and fails the lower bound, and a number too large for long is cut to
      // its limit and fails the upper one.
      if (*end || v <= 0 || v > 86400) return xbToolLockUsage(err);
      waitSeconds = static_cast<int>(v);
    } else if (folder.empty() && !a.empty() && a[0] != '-') {
      folder = a;
    } else {
      return xbToolLockUsage(err);
    }
  }
  if (folder.empty() || role.empty()) return xbToolLockUsage(err);
  std::error_code ec;
  // With the error code a path that does not exist gives false instead of an exception.
  if (!fs::is_directory(folder, ec)) {
    err << "xbtool locktest: " << folder << " is not a folder\n";
    return 1;
  }
  return role == "--hold" ? hold(folder, waitSeconds, out, err) : probe(folder, waitSeconds, out, err);
}

}  // namespace xbtool
