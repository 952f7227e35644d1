#include "tables/xActionJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "platform/xbase/ActionJournals.h"
#include "platform/xbase/Checkpoint.h"
#include "platform/xbase/Invariant.h"
#include "platform/xbase/Table.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xActionRepairs.h"
#include "tables/xJournalFile.h"
#include "widgets/xMessage.h"

// A journal is lines of text, each sealed with the CRC-32 of the rest of
// the line (" #xxxxxxxx"), written whole and flushed under a name no
// finisher reads, and only then named .ACT; nothing is added to it later:
//   ODACT2 <kind, base64> <subject, base64> [<note, base64>]
//   N <its own file name without its ending>          (journals written before it lack it)
//   T <table, base64> <layout stamp> <record count>    every table written, as the action found it
//   W <C|D|A> <recno> <table, base64> [<field>=<after, base64>:<before, base64> ...]
//   W <R|X> 0 <file, base64> [TO=<new name, base64>]  a file renamed or removed
//   END <writes> <bytes before this line> <CRC-32 of those bytes> [<kind> <subject> <note>]
// A Change names the fields it changes with what they held before; a
// Delete names every field of the record as it stood; an Append its
// non-blank fields (its record goes past the count the T line gives). A
// memo field's values are its texts, compared and written as texts.
// A journal written over a spare file (see SparePool) is followed by the
// spare's zeros up to the file's end; they are not part of its text.
// A journal that is not exactly this (cut, one byte changed, unreadable)
// is damaged: it is set aside and named, never acted on. Its note (the
// action's own account of what a repair needs, xActionRepairs.h), in the
// first line and again in the END line, is read from whichever of the two
// still holds its seal, or else from the copy of the first two lines its
// writer keeps beside it while its writes are made (headCopy).

namespace {

std::function<void(const QString&, int)>& stepHook() {
  static std::function<void(const QString&, int)> hook;
  return hook;
}

// The CRC-32 of zip and PNG (reflected 0xEDB88320), zlib's table-driven
// one: a journal's lines are sealed one by one and the whole text again.
uint32_t crc32Of(const char* p, qsizetype n) {
  uLong c = ::crc32(0L, Z_NULL, 0);
  while (n > 0) {
    const uInt piece = static_cast<uInt>(std::min<qsizetype>(n, qsizetype(1) << 30));
    c = ::crc32(c, reinterpret_cast<const Bytef*>(p), piece);
    p += piece;
    n -= piece;
  }
  return static_cast<uint32_t>(c);
}
uint32_t crc32Of(const QByteArray& b) { return crc32Of(b.constData(), b.size()); }

QByteArray hex8(uint32_t v) { return QByteArray::number(v, 16).rightJustified(8, '0'); }


// The line without its seal; false when the seal does not hold.
bool unseal(const QByteArray& raw, QByteArray* line) {
  const qsizetype at = raw.lastIndexOf(" #");
  if (at < 0 || raw.size() - at != 10) return false;
  *line = raw.left(at);
  return raw.mid(at + 2) == hex8(crc32Of(*line));
}

void writeAll(int fd, const QByteArray& b, const QString& path) {
  xWriteWhole(fd, b, path);
  xFlushFile(fd, path);
}

// The whole file; false when it could not be read to its end.
bool readAll(int fd, QByteArray* out) {
  out->clear();
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out->append(buffer, n);
    at += n;
  }
}

// The journal's own lock: held by its writer, then by whoever finishes it.
bool lockJournal(int fd, bool wait) { return xLockFileByte(fd, 0, F_WRLCK, wait); }

// Locks a journal being born; false when its lock is busy or its name
// was taken away meanwhile (see xActionMoment).
bool lockedWithName(int fd) {
  struct stat st {};
  return lockJournal(fd, false) && ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// The moment file: byte 0 is the turnstile a backup closes, byte 1 the
// gate every action passes shared and a backup holds alone.
constexpr off_t kTurnstile = 0, kGate = 1;

int openMoment(const QString& root) {
  const QString path = xActionFolder(root) + QStringLiteral("MOMENT.LCK");
  int fd = ::open(xFsPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ENOENT) {
    // The folder is made the first time (a root that was never laid out).
    QDir().mkpath(xActionFolder(root));
    fd = ::open(xFsPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd < 0) throw std::runtime_error("Cannot open " + xFsPath(path) + ": " + std::strerror(errno));
  return fd;
}

std::atomic<qint64> longestGateWaitNs{0};

// An action's pass through the gate, for as long as the object lives.
class GatePass {
 public:
  explicit GatePass(const QString& root) : m_fd(openMoment(root)) {
    QElapsedTimer waited;
    waited.start();
    if (!xLockFileByte(m_fd, kTurnstile, F_RDLCK, true) || !xLockFileByte(m_fd, kGate, F_RDLCK, true)) {
      ::close(m_fd);
      throw std::runtime_error("Cannot lock " + xFsPath(xActionFolder(root)) + "MOMENT.LCK");
    }
    xLockFileByte(m_fd, kTurnstile, F_UNLCK, false);
    const qint64 ns = waited.nsecsElapsed();
    for (qint64 was = longestGateWaitNs.load(); ns > was && !longestGateWaitNs.compare_exchange_weak(was, ns);) {
    }
  }
  ~GatePass() { ::close(m_fd); }
  GatePass(const GatePass&) = delete;
  GatePass& operator=(const GatePass&) = delete;

 private:
  int m_fd;
};

using Kind = xActionWrite::Kind;

std::optional<bool>& flushLaterSeam() {
  static std::optional<bool> seam;
  return seam;
}

// The start of the name of a journal whose action's commits wait for a
// checkpoint: "L", its time (16 hex digits of ns since the boot, so that
// the names of one boot sort in the order the journals were written), "-",
// this boot's stamp, "-". Not the wall clock: NTP or a clerk setting the
// date moves it back, and a later action's journal would sort before an
// earlier one's, whose writes a finisher after a power cut then makes
// over the later's. The boot's clock is one for every process of the boot
// and never goes back (it counts a suspend too).
QString laterJournalPrefix() {
  timespec ts{};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  const quint64 ns = static_cast<quint64>(ts.tv_sec) * 1000000000ull + static_cast<quint64>(ts.tv_nsec);
  return QStringLiteral("L%1-%2-").arg(ns, 16, 16, QLatin1Char('0')).arg(QString::fromStdString(xbase::bootStamp()));
}

// Journals of several boots in the order they were written: those of
// another boot (a power cut's) before this boot's, each boot's by its own
// clock (its names sort so); two other boots by the older of their
// journals' times on the disk (their clocks say nothing of each other).
// Other names keep their place by name. Only when a name of another boot
// is there is anything besides the names looked at.
void orderByBoot(const QString& root, QStringList& names) {
  std::map<std::string, qint64> boots;  // another boot -> its first journal's time on the disk
  for (const QString& name : names) {
    const std::string boot = xbase::journalBoot(name.toStdString());
    if (!boot.empty() && boot != xbase::bootStamp()) boots.emplace(boot, 0);
  }
  if (boots.empty()) return;
  if (boots.size() > 1)
    for (const QString& name : names) {
      const auto it = boots.find(xbase::journalBoot(name.toStdString()));
      struct stat st {};
      if (it == boots.end() || ::stat(xFsPath(xActionFolder(root) + name).c_str(), &st) != 0) continue;
      const qint64 t = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
      if (it->second == 0 || t < it->second) it->second = t;
    }
  // The rank of a name: 0 not a later journal's (stays where it is), then
  // the other boots, then this boot's; among the other boots by their first
  // time.
  std::vector<std::pair<qint64, std::string>> order;
  for (const auto& [boot, first] : boots) order.emplace_back(first, boot);
  std::sort(order.begin(), order.end());
  auto rank = [&](const QString& name) -> size_t {
    const std::string boot = xbase::journalBoot(name.toStdString());
    if (boot.empty()) return 0;
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i].second == boot) return i + 1;
    return order.size() + 1;
  };
  // The later journals' places keep theirs, in their new order.
  std::vector<qsizetype> places;
  QStringList later;
  for (qsizetype i = 0; i < names.size(); ++i)
    if (rank(names[i]) > 0) {
      places.push_back(i);
      later << names[i];
    }
  std::stable_sort(later.begin(), later.end(), [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
  for (size_t i = 0; i < places.size(); ++i) names[places[i]] = later[static_cast<qsizetype>(i)];
}

// The files of the data root's ACTION folder whose names end in one of
// `suffixes` (in any case), sorted: the order the journals were written
// in (orderByBoot). One read of the folder; nothing else is looked at
// unless a journal of another boot is there.
QStringList journalFiles(const QString& root, std::initializer_list<const char*> suffixes) {
  QStringList out;
  DIR* dir = ::opendir(xFsPath(xActionFolder(root)).c_str());
  if (!dir) return out;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
    const size_t length = std::strlen(e->d_name);
    for (const char* suffix : suffixes) {
      const size_t n = std::strlen(suffix);
      if (length > n && ::strcasecmp(e->d_name + length - n, suffix) == 0) {
        out << QFile::decodeName(e->d_name);
        break;
      }
    }
  }
  ::closedir(dir);
  out.sort();
  orderByBoot(root, out);
  return out;
}

// Whether the journal `name` was written in another boot by an action
// whose commits waited for a checkpoint: what it wrote may be lost in part.
bool writtenBeforeABoot(const QString& name) {
  const std::string boot = xbase::journalBoot(name.toStdString());
  return !boot.empty() && boot != xbase::bootStamp();
}

// What the log entry of an action's write under a journal that waits for
// a checkpoint carries (xbase::FlushLater::tag): the journal's name without
// its ending, and the write's place in it.
std::string writeTag(const QString& journalBase, size_t write) {
  return journalBase.toStdString() + '#' + std::to_string(write);
}

// A journal's file name without its ending.
QString journalBase(const QString& name) { return name.left(name.lastIndexOf(QLatin1Char('.'))); }

// The file that says a write of the journal `name` came back from its
// table's log after a power loss (xbase::noteLoggedWrites).
QString loggedNote(const QString& root, const QString& name, size_t write) {
  return xActionFolder(root) + QString::fromStdString(writeTag(journalBase(name), write)) + QStringLiteral(".LOGGED");
}

// The copy of the journal `name`'s first lines (what it was for, and its
// own name) that its writer keeps beside it while its writes are made. A
// journal cut short of its first line (by a hand, or a disk that lost the
// file's end) still says from it which action it was and what it found,
// and the tables are put right from that as from a journal whose first
// line is whole. It is never flushed: it serves against a journal damaged
// while its writer's page cache lives, and is trusted only when both its
// lines hold their seals and the second names the journal.
QString headCopy(const QString& root, const QString& name) {
  return xActionFolder(root) + journalBase(name) + QStringLiteral(".HEAD");
}

// Writes the head copy of the journal `name` (file name) from its text:
// its first two lines. No flush, and no failure of the action: the
// journal itself is whole on the disk already; this only serves if it is
// damaged later.
void writeHeadCopy(const QString& root, const QString& name, const QByteArray& text) {
  const qsizetype first = text.indexOf('\n');
  const qsizetype second = first < 0 ? -1 : text.indexOf('\n', first + 1);
  if (second < 0) return;
  const QString path = headCopy(root, name);
  const int fd = ::open(xFsPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  xFdCloser close{fd};
  try {
    xWriteWhole(fd, text.left(second + 1), path);
  } catch (const std::exception&) {
    ::unlink(xFsPath(path).c_str());  // half a copy says nothing
  }
}

// Removes the notes of the journal `name`'s `writes` writes (made by the
// first opener after a power loss, or by a checkpoint that voided their
// log entries while the journal was there); once the journal has gone
// they say nothing.
void dropNotes(const QString& root, const QString& name, size_t writes) {
  for (size_t i = 0; i < writes; ++i) ::unlink(xFsPath(loggedNote(root, name, i)).c_str());
}

// Removes the journal `name` (file name), the copy of its first lines
// first: no copy outlives its journal (one whose journal a power cut or a
// hand took goes at a moment, dropOrphanNotes).
void removeJournal(const QString& root, const QString& name) {
  ::unlink(xFsPath(headCopy(root, name)).c_str());
  ::unlink(xFsPath(xActionFolder(root) + name).c_str());
}

// Spare journal files: a journal made anew costs its action the making of
// a file (the kernel's look for a free inode) and a flush of the ACTION
// folder for its name, besides its own flush. So a process that takes one
// durable step per action makes files ahead, off its actions' way (after
// a checkpoint, on the checkpoint's thread): ACTION/S<boot>-<pid>-<n>.SPR,
// each kSpareBytes of zeros, written and flushed, their names flushed with
// the folder once for the batch, and each held under its lock for as long
// as the process keeps it. An action writes its journal over one from its
// start (no size change: its flush writes its data only), flushes it and
// renames it to its journal's name, without a flush of the folder: a
// power cut may keep the spare's name, and the journal in it names itself
// (its N line), so that the settler gives it back its name before anything
// reads the journals of that boot (settleSpares). The pool is the
// process's own memory: no listing of the folder finds one.
constexpr qsizetype kSpareBytes = 32 * 1024;
constexpr size_t kSparesKept = 12;  // after each checkpoint
constexpr size_t kFirstSpares = 2;  // made by the first action of a process itself

struct Spare {
  int fd = -1;
  QString path;
};

struct SparePool {
  std::mutex lock;
  std::map<QString, std::vector<Spare>> of;  // by ACTION folder
  std::set<QString> begun;                   // folders whose first spares were made
  unsigned serial = 0;
  bool ending = false;
};

void dropSpare(const Spare& spare) {
  ::unlink(xFsPath(spare.path).c_str());
  ::close(spare.fd);
}

SparePool& spares() {
  static SparePool* pool = [] {
    auto* made = new SparePool;
    // A forked child keeps nothing of its parent's (the parent's locks stay
    // the parent's: the child only lets go of its copies).
    ::pthread_atfork([] { spares().lock.lock(); }, [] { spares().lock.unlock(); },
                     [] {
                       SparePool& p = spares();
                       for (auto& [folder, list] : p.of)
                         for (const Spare& spare : list) ::close(spare.fd);
                       p.of.clear();
                       p.begun.clear();
                       p.lock.unlock();
                     });
    // At the program's end its spares go (one its end missed, a kill's,
    // is cleared away by the next backup's moment).
    std::atexit([] {
      SparePool& p = spares();
      std::lock_guard<std::mutex> hold(p.lock);
      p.ending = true;
      for (auto& [folder, list] : p.of)
        for (const Spare& spare : list) dropSpare(spare);
      p.of.clear();
    });
    return made;
  }();
  return *pool;
}

// Makes up to `count` spares in `folder`, flushes the folder once (their
// names, and what the checkpoint removed there) and only then gives them
// to the pool: a journal written over a spare whose name could still be
// lost would be lost with it.
void makeSpares(const QString& folder, size_t count) {
  SparePool& pool = spares();
  std::vector<Spare> made;
  const QByteArray zeros(kSpareBytes, '\0');
  for (size_t i = 0, attempts = 0; i < count && attempts < count + 20; ++attempts) {
    unsigned n;
    {
      std::lock_guard<std::mutex> hold(pool.lock);
      if (pool.ending) break;
      n = ++pool.serial;
    }
    Spare spare;
    spare.path =
        folder +
        QStringLiteral("S%1-%2-%3.SPR").arg(QString::fromStdString(xbase::bootStamp())).arg(::getpid()).arg(n, 0, 16);
    spare.fd = ::open(xFsPath(spare.path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (spare.fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // A backup's moment that took it before its lock did clears it away.
    if (!lockedWithName(spare.fd) || !xbase::holdAsMaker(spare.fd)) {
      ::close(spare.fd);
      continue;
    }
    try {
      xWriteWhole(spare.fd, zeros, spare.path);
      xFlushFile(spare.fd, spare.path);
    } catch (const std::exception&) {
      dropSpare(spare);
      break;
    }
    made.push_back(spare);
    ++i;
  }
  xSyncFolder(folder);
  std::lock_guard<std::mutex> hold(pool.lock);
  for (const Spare& spare : made) {
    if (pool.ending)
      dropSpare(spare);
    else
      pool.of[folder].push_back(spare);
  }
}

// A spare of this process's pool in `folder`, unless none is left; the
// first action of a process there makes its first ones itself.
std::optional<Spare> takeSpare(const QString& folder) {
  SparePool& pool = spares();
  for (bool first = true;; first = false) {
    {
      std::lock_guard<std::mutex> hold(pool.lock);
      std::vector<Spare>& list = pool.of[folder];
      while (!list.empty()) {
        const Spare spare = list.back();
        list.pop_back();
        struct stat st {};
        if (::fstat(spare.fd, &st) == 0 && st.st_nlink > 0) return spare;
        ::close(spare.fd);  // taken away by hand: its name is gone
      }
      if (!first || pool.ending || !pool.begun.insert(folder).second) return std::nullopt;
      // A new data root for this process: the spares of a root that went
      // meanwhile (a test's, a restored one's) are let go.
      for (auto& [other, list] : pool.of)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const Spare& spare) {
                                    struct stat st {};
                                    if (::fstat(spare.fd, &st) == 0 && st.st_nlink > 0) return false;
                                    ::close(spare.fd);
                                    return true;
                                  }),
                   list.end());
    }
    makeSpares(folder, kFirstSpares);
  }
}

// A spare the action did not use goes back to the pool as it was.
void giveBack(const QString& folder, const Spare& spare) {
  SparePool& pool = spares();
  std::lock_guard<std::mutex> hold(pool.lock);
  if (pool.ending)
    dropSpare(spare);
  else
    pool.of[folder].push_back(spare);
}

// After a checkpoint that removed done journals of `folder`: their
// removal made durable (a journal that came back after a power cut would
// be made again over what later writers left), and, on the checkpoint's
// thread, the pool filled up again with the same flush of the folder.
void afterCheckpointIn(const QString& folder) {
  size_t wanted = 0;
  if (xbase::onCheckpointThread()) {
    SparePool& pool = spares();
    std::lock_guard<std::mutex> hold(pool.lock);
    const auto it = pool.of.find(folder);
    const size_t kept = it == pool.of.end() ? 0 : it->second.size();
    if (!pool.ending && kept < kSparesKept) wanted = kSparesKept - kept;
  }
  try {
    makeSpares(folder, wanted);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
}

char kindLetter(Kind k) {
  switch (k) {
    case Kind::Change:
      return 'C';
    case Kind::Delete:
      return 'D';
    case Kind::Append:
      return 'A';
    case Kind::Rename:
      return 'R';
    case Kind::Remove:
      return 'X';
  }
  return 'C';
}

// A field as an action names it: its padded bytes, or a memo's text.
std::string fieldValue(xbase::Table& t, int field) {
  return t.fields()[static_cast<size_t>(field)].type == 'M' ? t.memo(field) : t.rawField(field);
}

// Whether a write names a record (not an appended one, not a file).
bool namesRecord(const xActionWrite& w) { return w.kind == Kind::Change || w.kind == Kind::Delete; }

bool namesFile(const xActionWrite& w) { return w.kind == Kind::Rename || w.kind == Kind::Remove; }

// A table as the action found it.
struct TableMark {
  QString table;
  int stamp = 0;
  uint32_t count = 0;
};

struct Plan {
  QString name;  // the journal's own name, without its ending (empty in older journals)
  QString kind, subject;
  xActionNote note;
  std::vector<TableMark> tables;
  std::vector<xActionWrite> writes;
};

QByteArray b64(const QString& s) { return s.toUtf8().toBase64(); }
QString unb64(const QByteArray& b) { return QString::fromUtf8(QByteArray::fromBase64(b)); }

// A note as one base64 token: "name=value" lines, the values base64.
QByteArray noteText(const xActionNote& note) {
  QByteArray b;
  for (const auto& [name, value] : note) {
    b += name.toUtf8();
    b += '=';
    b += value.toBase64();
    b += '\n';
  }
  return b.toBase64();
}

bool parseNote(const QByteArray& token, xActionNote* note) {
  note->clear();
  for (const QByteArray& line : QByteArray::fromBase64(token).split('\n')) {
    if (line.isEmpty()) continue;
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) return false;
    (*note)[QString::fromUtf8(line.left(eq))] = QByteArray::fromBase64(line.mid(eq + 1));
  }
  return true;
}

QByteArray planText(const Plan& plan) {
  // Built in place, piece by piece: a new caller's order is some 9 KB of
  // lines, each sealed as it ends.
  QByteArray b, line;
  auto seal = [&] {
    b += line;
    b += " #";
    b += hex8(crc32Of(line));
    b += '\n';
    line.clear();
  };
  const QByteArray who = b64(plan.kind) + ' ' + b64(plan.subject);
  const QByteArray note = plan.note.empty() ? QByteArray() : ' ' + noteText(plan.note);
  line += "ODACT2 ";
  line += who;
  line += note;
  seal();
  if (!plan.name.isEmpty()) {
    line += "N ";
    line += plan.name.toLatin1();
    seal();
  }
  for (const TableMark& m : plan.tables) {
    line += "T ";
    line += b64(m.table);
    line += ' ';
    line += QByteArray::number(m.stamp);
    line += ' ';
    line += QByteArray::number(m.count);
    seal();
  }
  for (const xActionWrite& w : plan.writes) {
    line += "W ";
    line += kindLetter(w.kind);
    line += ' ';
    line += QByteArray::number(w.recno);
    line += ' ';
    line += b64(w.table);
    if (w.kind == Kind::Delete) {
      for (const auto& [name, bytes] : w.before) {
        line += ' ';
        line += name.toLatin1();
        line += "=:";
        line += bytes.toBase64();
      }
    } else {
      for (size_t i = 0; i < w.fields.size(); ++i) {
        line += ' ';
        line += w.fields[i].first.toLatin1();
        line += '=';
        line += w.fields[i].second.toBase64();
        line += ':';
        if (i < w.before.size()) line += w.before[i].second.toBase64();
      }
    }
    if (w.kind == Kind::Rename) {
      line += " TO=";
      line += b64(w.to);
    }
    seal();
  }
  line += "END ";
  line += QByteArray::number(static_cast<qulonglong>(plan.writes.size()));
  line += ' ';
  line += QByteArray::number(b.size());
  line += ' ';
  line += hex8(crc32Of(b));
  if (!note.isEmpty()) {
    line += ' ';
    line += who;
    line += note;
  }
  seal();
  return b;
}

// Whether every name a write gives (its table or file, a rename's new
// name) stays in the data root.
bool namesOnlyTheRoot(const xActionWrite& w) {
  return xStaysInRoot(w.table) && (w.kind != Kind::Rename || xStaysInRoot(w.to));
}

// The plan of a journal's text; false with the reason when it is not
// exactly what a writer wrote.
bool parsePlan(const QByteArray& file, Plan* plan, QString* reason) {
  auto bad = [&](const char* why) {
    *reason = QString::fromLatin1(why);
    return false;
  };
  // A journal's text holds no zero byte: those after it are a spare's.
  qsizetype length = file.size();
  while (length > 0 && file[length - 1] == '\0') --length;
  const QByteArray text = QByteArray::fromRawData(file.constData(), length);
  if (text.isEmpty()) return bad("empty");
  if (!text.endsWith('\n')) return bad("cut short");
  const qsizetype endAt = text.lastIndexOf('\n', text.size() - 2) + 1;
  QByteArray end;
  if (!unseal(text.mid(endAt, text.size() - endAt - 1), &end)) return bad("last line damaged or cut short");
  const QList<QByteArray> e = end.split(' ');
  if ((e.size() != 4 && e.size() != 7) || e[0] != "END") return bad("cut short");
  if (e[2].toLongLong() != endAt || e[3] != hex8(crc32Of(text.constData(), endAt))) return bad("checksum");
  const QList<QByteArray> lines = text.left(endAt).split('\n');
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    QByteArray line;
    if (!unseal(lines[i], &line)) return bad("line checksum");
    const QList<QByteArray> p = line.split(' ');
    if (i == 0) {
      if ((p.size() != 3 && p.size() != 4) || p[0] != "ODACT2") return bad("not a journal");
      plan->kind = unb64(p[1]);
      plan->subject = unb64(p[2]);
      if (p.size() == 4 && !parseNote(p[3], &plan->note)) return bad("note");
    } else if (i == 1 && p[0] == "N" && p.size() == 2) {
      plan->name = QString::fromLatin1(p[1]);
    } else if (p[0] == "T" && p.size() == 4) {
      plan->tables.push_back({unb64(p[1]), p[2].toInt(), p[3].toUInt()});
      if (!xStaysInRoot(plan->tables.back().table)) return bad("a table outside the data root");
    } else if (p[0] == "W" && p.size() >= 4 && p[1].size() == 1) {
      xActionWrite w;
      switch (p[1][0]) {
        case 'C':
          w.kind = Kind::Change;
          break;
        case 'D':
          w.kind = Kind::Delete;
          break;
        case 'A':
          w.kind = Kind::Append;
          break;
        case 'R':
          w.kind = Kind::Rename;
          break;
        case 'X':
          w.kind = Kind::Remove;
          break;
        default:
          return bad("unknown write");
      }
      w.recno = p[2].toUInt();
      w.table = unb64(p[3]);
      for (qsizetype f = 4; f < p.size(); ++f) {
        const qsizetype eq = p[f].indexOf('=');
        if (eq <= 0) return bad("field");
        const QString name = QString::fromLatin1(p[f].left(eq));
        const QByteArray value = p[f].mid(eq + 1);
        if (w.kind == Kind::Rename) {
          if (name != QLatin1String("TO") || f != 4 || p.size() != 5) return bad("rename");
          w.to = unb64(value);
          continue;
        }
        const qsizetype colon = value.indexOf(':');
        if (colon < 0) return bad("field");
        const QByteArray after = QByteArray::fromBase64(value.left(colon)),
                         before = QByteArray::fromBase64(value.mid(colon + 1));
        if (w.kind != Kind::Delete) w.fields.emplace_back(name, after);
        if (w.kind != Kind::Append) w.before.emplace_back(name, before);
      }
      if (!namesOnlyTheRoot(w)) return bad("a table or file outside the data root");
      plan->writes.push_back(std::move(w));
    } else {
      return bad("unknown line");
    }
  }
  if (static_cast<qulonglong>(plan->writes.size()) != e[1].toULongLong()) return bad("writes missing");
  return true;
}

// Opens tables for a finisher (or an action) that the caller does not hold.
// Opens a table of the data root (relative name) through its opener in the
// catalogue, with its index, so that the index takes the writes (a table
// written without it would leave its index stale for every other PC); one
// the catalogue does not name is opened bare.
std::unique_ptr<xDataSet> openForAction(const QString& root, const QString& table) {
  auto ds = std::make_unique<xDataSet>();
  const QFileInfo name(table);
  const QString folder = name.path() == QLatin1String(".") ? QString() : name.path();
  const QString key = name.completeBaseName();
  for (const xOpenerDef& def : xOpenerMembers()) {
    const bool inRoot = def.folder == xFolderRule::Given && folder.isEmpty();
    const bool inSub = def.folder == xFolderRule::DataRootSub &&
                       folder.compare(QString::fromStdString(def.subFolder), Qt::CaseInsensitive) == 0;
    if (!inRoot && !inSub) continue;
    if (def.shape == xOpenerShape::Fixed &&
        name.fileName().compare(QString::fromStdString(def.table), Qt::CaseInsensitive) == 0) {
      xRunOpener(def, root, *ds, true);
      return ds;
    }
    if (def.shape == xOpenerShape::Day && inSub &&
        name.fileName().compare(QString::fromStdString(xOpenerFileName(def, key.toStdString())), Qt::CaseInsensitive) ==
            0) {
      xRunOpener(def, root, *ds, true, false, key);
      return ds;
    }
  }
  ds->table().open(xFsPath(QDir(root).filePath(table)));
  return ds;
}

class TableSet {
 public:
  TableSet(QString root, xActionTables given, int lockTimeoutMs = 0)
      : m_root(std::move(root)), m_given(std::move(given)), m_lockTimeoutMs(lockTimeoutMs) {}
  TableSet(const TableSet&) = delete;
  TableSet& operator=(const TableSet&) = delete;
  ~TableSet() {
    for (auto& [t, level] : m_raised) {
      try {
        t->setCommitLevel(level);
      } catch (...) {
        // The level goes back with the table's next open.
      }
    }
    for (auto& [t, ms] : m_waits) t->setLockTimeoutMs(ms);
  }
  xbase::Table& of(const QString& table) {
    // What a damaged journal's note names too: never a table elsewhere.
    if (!xStaysInRoot(table)) throw std::runtime_error("A table outside the data root: " + xFsPath(table));
    if (m_given)
      if (xbase::Table* t = m_given(table)) {
        atActionLevel(*t);
        waitsBriefly(*t);
        return *t;
      }
    auto& own = m_own[table.toUpper()];
    if (!own) {
      own = openForAction(m_root, table);
      if (m_lockTimeoutMs > 0) own->table().setLockTimeoutMs(m_lockTimeoutMs);
    }
    return own->table();
  }

 private:
  // A caller's table opened below the level the action's own tables are
  // opened at (a list's view of the day at the normal level) writes the
  // action's records at that level while the set lasts. A write at the
  // normal level goes around the table's redo log and reaches the disk at
  // no flush of the action's: once the journal went (its removal made
  // durable by the next journal's name), a power cut would lose that write
  // and keep the others, half an action that was acknowledged.
  void atActionLevel(xbase::Table& t) {
    if (t.commitLevel() != xbase::CommitLevel::Normal || xOpenerCommitLevel(true) != xbase::CommitLevel::Full) return;
    m_raised.emplace_back(&t, t.commitLevel());
    t.setCommitLevel(xbase::CommitLevel::Full);
  }

  // A caller's table a settler writes through waits for another record as
  // briefly as the settler's own tables do, not for the caller's time-out.
  void waitsBriefly(xbase::Table& t) {
    if (m_lockTimeoutMs <= 0 || t.lockTimeoutMs() <= m_lockTimeoutMs) return;
    for (const auto& [seen, ms] : m_waits)
      if (seen == &t) return;
    m_waits.emplace_back(&t, t.lockTimeoutMs());
    t.setLockTimeoutMs(m_lockTimeoutMs);
  }

  QString m_root;
  xActionTables m_given;
  int m_lockTimeoutMs;
  std::vector<std::pair<xbase::Table*, int>> m_waits;
  std::map<QString, std::unique_ptr<xDataSet>> m_own;
  std::vector<std::pair<xbase::Table*, xbase::CommitLevel>> m_raised;
};


// One write, as the action makes it and as a finisher makes it again.
void redo(xbase::Table& t, xActionWrite& w) {
  if (w.kind == Kind::Append) {
    // The new record takes its number in its one commit: a program killed
    // before it leaves no record, and none stands blank.
    t.appendBlank();
    try {
      xFillRecord(t, w.fields);
      t.commit();
    } catch (...) {
      // Nothing of a record that failed may reach the file later (the
      // next append or the close would write a pending one).
      if (t.appendPending()) t.dropPendingAppend();
      throw;
    }
    w.recno = t.recNo();
    t.unlockRecord(w.recno);
    return;
  }
  t.goTo(w.recno);
  const bool mine = t.isLocked(w.recno);
  if (!mine) t.lockRecord(w.recno);
  try {
    if (w.kind == Kind::Delete) {
      if (!t.deleted()) t.deleteRecord();
    } else {
      xFillRecord(t, w.fields);
    }
    t.commit();
  } catch (...) {
    // Edits that failed to commit are not left for the caller's next commit.
    if (!mine) {
      t.releaseRecord(w.recno);
    } else {
      try {
        t.refresh();
      } catch (...) {
      }
    }
    throw;
  }
  if (!mine) t.unlockRecord(w.recno);
}

// A lost append made again in its own place, a record the header counts
// whose page the disk never got: blank, then its fields.
void redoInto(xbase::Table& t, const xActionWrite& w) {
  t.goTo(w.recno);
  t.lockRecord(w.recno);
  try {
    t.blankRecord();
    xFillRecord(t, w.fields);
    t.commit();
  } catch (...) {
    t.releaseRecord(w.recno);
    throw;
  }
  t.unlockRecord(w.recno);
}

// A file's write, made again the same way: a rename is done while the file
// stands at its old name and nothing at the new one, a removal while the
// file is there.
void redoFile(const QString& root, const xActionWrite& w) {
  const QString from = QDir(root).filePath(w.table);
  if (w.kind == Kind::Remove) {
    if (QFileInfo::exists(from) && !QFile::remove(from)) throw std::runtime_error("Cannot remove " + xFsPath(from));
    return;
  }
  const QString to = QDir(root).filePath(w.to);
  if (!QFileInfo::exists(from) || QFileInfo::exists(to)) return;
  QDir().mkpath(QFileInfo(to).absolutePath());
  if (!QFile::rename(from, to)) throw std::runtime_error("Cannot rename " + xFsPath(from));
}

// The folders whose names a journal's file writes make or remove (the
// old name's and the new one's): a rename is on the disk once they are.
std::set<QString> foldersOfFiles(const QString& root, const std::vector<xActionWrite>& writes) {
  std::set<QString> out;
  for (const xActionWrite& w : writes) {
    if (!namesFile(w)) continue;
    out.insert(QFileInfo(QDir(root).filePath(w.table)).absolutePath());
    if (w.kind == Kind::Rename) out.insert(QFileInfo(QDir(root).filePath(w.to)).absolutePath());
  }
  return out;
}

void syncFoldersOfFiles(const QString& root, const std::vector<xActionWrite>& writes) {
  for (const QString& folder : foldersOfFiles(root, writes)) xSyncFolder(folder);
}

// One write of a journal, into its table or on its file.
void redoWrite(const QString& root, TableSet& set, xActionWrite& w) {
  if (namesFile(w))
    redoFile(root, w);
  else
    redo(set.of(w.table), w);
}

bool names(const std::vector<xActionWrite>& writes, const std::vector<xActionRecord>& held) {
  for (const xActionWrite& w : writes)
    if (namesRecord(w))
      for (const xActionRecord& h : held)
        if (h.recno == w.recno && h.table.compare(w.table, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString recordName(const xActionWrite& w) {
  if (namesFile(w)) return w.table;
  if (w.kind == Kind::Append) return w.table + QStringLiteral(" 새 자료");
  return w.table + QStringLiteral(" %1번").arg(w.recno);
}

// What a finisher found: which writes are made already (and where an
// Append's record stands), or why the journal cannot be finished.
struct Verdict {
  QString conflict;  // empty: the journal can be finished
  std::vector<bool> done;
};

bool fileExists(const QString& root, const QString& relative) {
  return QFileInfo::exists(QString::fromStdString(xbase::resolvePath(xFsPath(QDir(root).filePath(relative)))));
}

// Compares every record the journal names with what it held before the
// action and after each of its writes, reading only. A record another
// writer changed meanwhile, a table packed or made again, a missing table
// or file makes the verdict a conflict.
Verdict judge(const QString& root, TableSet& set, const Plan& plan) {
  Verdict v;
  v.done.assign(plan.writes.size(), false);
  std::map<QString, const TableMark*> marks;
  for (const TableMark& m : plan.tables) {
    if (!fileExists(root, m.table)) {
      v.conflict = m.table + QStringLiteral(" 없음");
      return v;
    }
    // Records go only by a pack or a zap, which change the stamp: fewer
    // than the action counted means another table under that name.
    xbase::Table& t = set.of(m.table);
    if (t.layoutStamp() != m.stamp || t.recCountWithoutPending() < m.count) {
      v.conflict = m.table + QStringLiteral(" 정리(pack)되었거나 다시 만들어짐");
      return v;
    }
    marks[m.table.toUpper()] = &m;
  }
  // Records, each with the writes naming it in their order: the record
  // must stand as before the first of them or after one of them.
  std::map<std::pair<QString, uint32_t>, std::vector<size_t>> records;
  std::vector<std::pair<QString, uint32_t>> order;
  for (size_t i = 0; i < plan.writes.size(); ++i) {
    const xActionWrite& w = plan.writes[i];
    if (!namesRecord(w)) continue;
    const auto key = std::make_pair(w.table.toUpper(), w.recno);
    if (!records.count(key)) order.push_back(key);
    records[key].push_back(i);
  }
  for (const auto& key : order) {
    const std::vector<size_t>& ws = records[key];
    const xActionWrite& first = plan.writes[ws.front()];
    if (!marks.count(key.first)) {
      v.conflict = recordName(first) + QStringLiteral(": 표 정보 없음");
      return v;
    }
    xbase::Table& t = set.of(first.table);
    if (key.second == 0 || key.second > t.recCountWithoutPending()) {
      v.conflict = recordName(first) + QStringLiteral(" 없음");
      return v;
    }
    t.goTo(key.second);
    // The states the record goes through: before the first write, after each.
    std::vector<std::map<QString, QByteArray>> states(1);
    std::vector<int> deleted(1, 0);
    bool deletes = false;
    for (size_t i : ws) {
      const xActionWrite& w = plan.writes[i];
      for (const auto& [name, bytes] : w.before)
        if (!states.front().count(name)) states.front()[name] = bytes;
      // A field first named later stood the same in every earlier state.
      for (auto& s : states)
        for (const auto& [name, bytes] : w.before)
          if (!s.count(name)) s[name] = bytes;
      std::map<QString, QByteArray> next = states.back();
      for (const auto& [name, bytes] : w.fields) next[name] = bytes;
      states.push_back(std::move(next));
      deleted.push_back(w.kind == Kind::Delete ? 1 : deleted.back());
      deletes = deletes || w.kind == Kind::Delete;
    }
    int at = -1;
    for (int j = static_cast<int>(states.size()) - 1; j >= 0 && at < 0; --j) {
      if (deletes && t.deleted() != (deleted[static_cast<size_t>(j)] != 0)) continue;
      std::vector<std::pair<QString, QByteArray>> fields(states[static_cast<size_t>(j)].begin(),
                                                         states[static_cast<size_t>(j)].end());
      if (xRecordHolds(t, fields)) at = j;
    }
    if (at < 0) {
      v.conflict = recordName(first) + QStringLiteral(" 다른 곳에서 바뀜");
      return v;
    }
    for (int j = 0; j < at; ++j) v.done[ws[static_cast<size_t>(j)]] = true;
  }
  // An Append is made when a record past the count the action found holds
  // its fields (one record for each Append).
  std::map<QString, std::set<uint32_t>> taken;
  for (size_t i = 0; i < plan.writes.size(); ++i) {
    const xActionWrite& w = plan.writes[i];
    if (namesFile(w)) {
      // A file's write is made again only while its file stands at its
      // old name (and, for a rename, nothing at the new one: an earlier
      // write of the action may move that aside first).
      v.done[i] = !fileExists(root, w.table);
      continue;
    }
    if (w.kind != Kind::Append) continue;
    const auto mark = marks.find(w.table.toUpper());
    if (mark == marks.end()) {
      v.conflict = recordName(w) + QStringLiteral(": 표 정보 없음");
      return v;
    }
    xbase::Table& t = set.of(w.table);
    std::set<uint32_t>& used = taken[w.table.toUpper()];
    const uint32_t n = t.recCountWithoutPending();
    for (uint32_t r = mark->second->count + 1; r <= n && !v.done[i]; ++r) {
      if (used.count(r)) continue;
      t.goTo(r);
      if (t.deleted() || !xRecordHolds(t, w.fields)) continue;
      used.insert(r);
      v.done[i] = true;
    }
  }
  return v;
}

// The clerk's words for an action.
struct KindWords {
  const char* kind;
  const char* name;
  const char* check;
};
constexpr KindWords kKindWords[] = {
    {"delivery", "배달처리", "이 주문이 배달처리되었는지와 고객의 미수금, 미수금 내역을 확인하여 주십시오."},
    {"payment", "미수금 입금", "고객의 미수금과 미수금 내역의 입금을 확인하여 주십시오."},
    {"order", "주문 저장", "이 주문의 내용과 고객의 주문횟수, 주문금액을 확인하여 주십시오."},
    {"cancel", "주문 취소", "이 주문의 취소 여부와 고객의 주문횟수, 주문금액을 확인하여 주십시오."},
    {"reaccept", "주문 재접수", "이 주문의 접수 여부와 고객의 주문횟수, 주문금액을 확인하여 주십시오."},
    {"undeliver", "배달취소", "이 주문의 배달 여부와 주문내역의 배달 표시를 확인하여 주십시오."},
    {"stamp", "배달표시", "이 주문의 배달 여부와 주문내역의 배달 표시를 확인하여 주십시오."},
    {"misudel", "미수금 삭제", "고객의 미수금과 미수금 내역을 확인하여 주십시오."},
    {"renumber", "번호 변경", "옛 번호와 새 번호의 자료(거래내역, 미수금, 기념일, 메모, 그림)를 확인하여 주십시오."},
    {"guestdel", "고객 삭제", "이 고객이 삭제되었는지와 기념일, 사업자정보, 첨부문서, 그림을 확인하여 주십시오."},
    {"guestlinks", "고객 관련자료 삭제", "이 고객의 기념일, 사업자정보, 첨부문서, 그림을 확인하여 주십시오."},
    {"corpdel", "업체 삭제", "이 업체가 삭제되었는지와 변경내역을 확인하여 주십시오."},
    {"quote", "견적서 저장", "이 견적서의 내용과 품목, 비고를 확인하여 주십시오."},
    {"quotedel", "견적서 삭제", "이 견적서가 삭제되었는지와 그 품목을 확인하여 주십시오."},
    {"taxdoc", "세금계산서 저장", "이 세금계산서의 내용과 품목을 확인하여 주십시오."},
    {"taxdel", "세금계산서 삭제", "이 세금계산서가 삭제되었는지와 그 품목을 확인하여 주십시오."},
    {"taxrepad", "세금계산서 번호 정리", "이 세금계산서와 그 품목의 문서번호를 확인하여 주십시오."},
    {"sgrenum", "거래처 번호 변경", "이 거래처의 관리번호와 메모, 거래 품목의 번호를 확인하여 주십시오."},
    {"sgdel", "거래처 삭제", "이 거래처가 삭제되었는지와 그 거래 품목을 확인하여 주십시오."},
};

QString kindName(const QString& kind) {
  for (const KindWords& k : kKindWords)
    if (kind == QLatin1String(k.kind)) return QString::fromUtf8(k.name);
  return QStringLiteral("작업");
}

QString kindCheck(const QString& kind) {
  for (const KindWords& k : kKindWords)
    if (kind == QLatin1String(k.kind)) return QString::fromUtf8(k.check);
  return QStringLiteral("관련된 자료를 확인하여 주십시오.");
}

// Shows the clerk a set-aside journal once: at once without an event loop
// (a test's seam, a tool), otherwise after the event being handled, so
// that no box stands while a write holds its locks.
void tellClerk(const QString& text) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread() && QThread::currentThread()->loopLevel() > 0) {
    QTimer::singleShot(0, app, [text] { xMessage(text); });
    return;
  }
  xMessage(text);
}

// What a damaged journal still says of its action: its first line, or the
// copy of it in its END line, whichever still holds its own seal.
struct Salvage {
  bool known = false;
  QString kind, subject;
  xActionNote note;
};

Salvage salvage(const QByteArray& text) {
  Salvage head, tail;
  for (const QByteArray& raw : text.split('\n')) {
    QByteArray line;
    if (!unseal(raw, &line)) continue;
    const QList<QByteArray> p = line.split(' ');
    if (!head.known && p[0] == "ODACT2" && (p.size() == 3 || p.size() == 4)) {
      head.kind = unb64(p[1]);
      head.subject = unb64(p[2]);
      head.known = p.size() == 3 || parseNote(p[3], &head.note);
    } else if (!tail.known && p[0] == "END" && p.size() == 7) {
      tail.kind = unb64(p[4]);
      tail.subject = unb64(p[5]);
      tail.known = parseNote(p[6], &tail.note);
    }
  }
  return head.known ? head : tail;
}

// What the head copy of the journal `name` says of it (headCopy): known
// only when its first line holds its seal and its second, sealed too,
// names this journal.
Salvage salvageFromHeadCopy(const QString& root, const QString& name) {
  QFile f(headCopy(root, name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QList<QByteArray> lines = f.read(64 * 1024).split('\n');
  QByteArray own;
  if (lines.size() < 2 || !unseal(lines[1], &own) || own != "N " + journalBase(name).toLatin1()) return {};
  return salvage(lines[0] + '\n');
}

// Moves a journal that cannot be finished out of the way (its writes
// stay as they are, but what a repair from the tables put right), logs it
// and tells the clerk. `plan` is null for a journal that could not be read
// whole; `said` is what it still says of its action, `repaired` what its
// repair did.
// Renames the journal `name` to its .ASIDE name (a number added where one
// stands already) and returns that name.
QString moveAside(const QString& root, const QString& name) {
  const QString folder = xActionFolder(root);
  const QString base = name.left(name.lastIndexOf(QLatin1Char('.')));
  QString aside = base + QStringLiteral(".ASIDE");
  for (int n = 2; QFileInfo::exists(folder + aside); ++n) aside = base + QStringLiteral("-%1.ASIDE").arg(n);
  // What its copy of its first lines said was read before; the copy goes
  // first, as at a removal.
  ::unlink(xFsPath(headCopy(root, name)).c_str());
  if (::rename(xFsPath(folder + name).c_str(), xFsPath(folder + aside).c_str()) != 0)
    throw std::runtime_error("Cannot rename " + xFsPath(folder + name) + ": " + std::strerror(errno));
  return aside;
}

QStringList recordsOf(const Plan* plan) {
  QStringList records;
  if (plan)
    for (const xActionWrite& w : plan->writes) records << recordName(w);
  return records;
}

void setAside(const QString& root, const QString& name, const Plan* plan, const QString& reason,
              const Salvage* said = nullptr, const xActionRepairOutcome* repaired = nullptr) {
  const QString aside = moveAside(root, name);
  const QStringList records = recordsOf(plan);
  // A damaged journal still names what it was for when its first line (or
  // its copy in the last) is whole: the clerk is told which action and
  // whom to check.
  const bool head = !plan && said && said->known;
  const QString kind = plan ? kindName(plan->kind) : head ? kindName(said->kind) : QStringLiteral("알 수 없는 작업");
  const QString subject = plan && !plan->subject.isEmpty()   ? plan->subject
                          : head && !said->subject.isEmpty() ? said->subject
                                                             : QStringLiteral("-");
  QString repair;
  if (repaired)
    repair = QStringLiteral(", 바로잡음: %1, 확인할 것: %2")
                 .arg(repaired->done.join(QLatin1Char(' ')), repaired->check.join(QLatin1Char(' ')));
  xAppendLogLine(QStringLiteral("ENGINE.LOG"),
                 QStringLiteral("중단된 작업을 끝내지 못해 따로 두었습니다: ACTION/%1, %2, %3, "
                                "자료 %4 (%5)%6")
                     .arg(aside, kind, subject, records.join(QStringLiteral(", ")), reason, repair));
  QString text;
  if (plan) {
    text = QStringLiteral("다른 컴퓨터에서 중간에 멈춘 %1(%2)을(를) 마무리하지 못했습니다.\r%3\r(%4)")
               .arg(kind, subject, kindCheck(plan->kind), reason);
  } else if (head) {
    text = QStringLiteral("다른 컴퓨터에서 중간에 멈춘 %1(%2)의 기록(ACTION/%3)이 손상되어 마무리하지 못했습니다.")
               .arg(kind, subject, aside);
    if (repaired) {
      // What the tables proved and what they did not.
      if (!repaired->done.isEmpty())
        text += QStringLiteral("\r남은 자료로 확인하였습니다: ") + repaired->done.join(' ');
      if (!repaired->check.isEmpty()) text += QStringLiteral("\r") + repaired->check.join(' ');
    } else {
      text += QStringLiteral("\r") + kindCheck(said->kind);
    }
  } else {
    text = QStringLiteral(
               "중간에 멈춘 작업의 기록(ACTION/%1)이 손상되어 마무리하지 못했습니다.\r최근의 배달처리, 미수금 입금, "
               "주문 저장이 제대로 되었는지 고객의 미수금과 주문을 확인하여 주십시오.")
               .arg(aside);
    if (repaired && !repaired->check.isEmpty()) text += QStringLiteral("\r") + repaired->check.join(' ');
  }
  tellClerk(text);
}

// Flushes the tables of this boot's done journals whose writers died
// before their checkpoint, and removes them (see flushDone).
void flushDeadDoneJournals(const QString& root);

}  // namespace

QString xActionFolder(const QString& root) { return QDir(root).filePath(QStringLiteral("ACTION")) + QLatin1Char('/'); }

QString xActionTableName(const QString& root, const xbase::Table& table) {
  return QDir(root).relativeFilePath(QFile::decodeName(QByteArray::fromStdString(table.path())));
}

xActionTables xActionTablesOf(const QString& root, std::vector<xbase::Table*> tables) {
  // Each table's name is worked out once for its file, again only when
  // the table is reopened on another: an action looks its tables up some
  // dozens of times.
  struct Names {
    std::mutex lock;
    std::vector<std::pair<std::string, QString>> of;  // the path each was worked out for, and the name
  };
  auto names = std::make_shared<Names>();
  names->of.resize(tables.size());
  return [root, tables = std::move(tables), names](const QString& name) -> xbase::Table* {
    std::lock_guard<std::mutex> hold(names->lock);
    for (size_t i = 0; i < tables.size(); ++i) {
      xbase::Table* t = tables[i];
      if (!t || !t->isOpen()) continue;
      auto& [path, known] = names->of[i];
      if (known.isNull() || path != t->path()) {
        path = t->path();
        known = xActionTableName(root, *t);
      }
      if (known.compare(name, Qt::CaseInsensitive) == 0) return t;
    }
    return nullptr;
  };
}

QString xActionRootOf(const xbase::Table& rootTable) {
  return QFileInfo(QFile::decodeName(QByteArray::fromStdString(rootTable.path()))).absolutePath();
}

void xPrepareActionFolder(const QString& root) { ::close(openMoment(root)); }

xActionWrite xActionRename(const QString& root, const QString& from, const QString& to) {
  xActionWrite w;
  w.kind = xActionWrite::Kind::Rename;
  w.table = QDir(root).relativeFilePath(from);
  w.to = QDir(root).relativeFilePath(to);
  return w;
}

xActionWrite xActionRemove(const QString& root, const QString& file) {
  xActionWrite w;
  w.kind = xActionWrite::Kind::Remove;
  w.table = QDir(root).relativeFilePath(file);
  return w;
}

QStringList xActionJournals(const QString& root) { return journalFiles(root, {".ACT"}); }

size_t xActionSparesHeld(const QString& root) {
  SparePool& pool = spares();
  std::lock_guard<std::mutex> hold(pool.lock);
  const auto it = pool.of.find(xActionFolder(root));
  return it == pool.of.end() ? 0 : it->second.size();
}

size_t xActionSparesKept() { return kSparesKept; }

void xJournalAction::setStepHook(std::function<void(const QString&, int)> hook) { stepHook() = std::move(hook); }

xJournalAction::xJournalAction(QString root, QString kind) : m_root(std::move(root)), m_kind(std::move(kind)) {}
xJournalAction::~xJournalAction() = default;

void xJournalAction::takeChange(xbase::Table& t) {
  // A memo field's edit is its text (pending until a commit places it),
  // not the ten bytes that point to it. A memo that cannot be read (its
  // pointer damaged) and is not edited changes nothing here, as before.
  auto valueOf = [&t](int i) {
    try {
      return fieldValue(t, i);
    } catch (const xbase::Error&) {
      return t.rawField(i);
    }
  };
  std::vector<std::string> edited(t.fields().size());
  for (size_t i = 0; i < edited.size(); ++i) edited[i] = valueOf(static_cast<int>(i));
  t.refresh();
  xActionWrite w;
  w.kind = Kind::Change;
  w.recno = t.recNo();
  w.table = xActionTableName(m_root, t);
  for (size_t i = 0; i < edited.size(); ++i) {
    const std::string now = valueOf(static_cast<int>(i));
    if (now == edited[i]) continue;
    const QString name = QString::fromStdString(t.fields()[i].name);
    w.fields.emplace_back(name, QByteArray::fromStdString(edited[i]));
    w.before.emplace_back(name, QByteArray::fromStdString(now));
  }
  if (!w.fields.empty()) m_writes.push_back(std::move(w));
}

void xJournalAction::takeDelete(xbase::Table& t) {
  xActionWrite w;
  w.kind = Kind::Delete;
  w.recno = t.recNo();
  w.table = xActionTableName(m_root, t);
  // The record as it stands: a finisher deletes only this record.
  for (size_t i = 0; i < t.fields().size(); ++i)
    if (t.fields()[i].type != 'M')
      w.before.emplace_back(QString::fromStdString(t.fields()[i].name),
                            QByteArray::fromStdString(t.rawField(static_cast<int>(i))));
  m_writes.push_back(std::move(w));
}

void xJournalAction::takeAppend(xbase::Table& t) {
  xActionWrite w;
  w.kind = Kind::Append;
  w.table = xActionTableName(m_root, t);
  for (size_t i = 0; i < t.fields().size(); ++i) {
    const std::string value = fieldValue(t, static_cast<int>(i));
    if (QByteArray::fromStdString(value).trimmed().isEmpty()) continue;
    w.fields.emplace_back(QString::fromStdString(t.fields()[i].name), QByteArray::fromStdString(value));
  }
  t.dropPendingAppend();
  m_writes.push_back(std::move(w));
}

std::vector<xActionRecord> xJournalAction::touched() const {
  std::vector<xActionRecord> out;
  for (const xActionWrite& w : m_writes)
    if (namesRecord(w)) out.push_back({w.table, w.recno});
  return out;
}

void xJournalAction::run(const xActionTables& tables) {
  if (m_writes.empty()) return;
  // No finisher would take a journal that names a file elsewhere.
  for (const xActionWrite& w : m_writes)
    if (!namesOnlyTheRoot(w))
      throw std::runtime_error("An action names a file outside its data root " + xFsPath(m_root) + ": " +
                               xFsPath(w.table) + (w.to.isEmpty() ? std::string() : " -> " + xFsPath(w.to)));
  xbase::JournalQuiet quiet;  // the action finishes itself; its writes settle nothing
  TableSet set(m_root, tables);
  // Every record changed is locked before the journal names it.
  std::vector<std::pair<xbase::Table*, uint32_t>> locked;
  auto unlockRecords = [&]() noexcept {
    for (auto& [t, r] : locked) t->releaseRecord(r);
    locked.clear();
  };
  struct Unlock {
    std::function<void()> f;
    ~Unlock() { f(); }
  } unlock{unlockRecords};
  for (const xActionWrite& w : m_writes) {
    if (!namesRecord(w)) continue;
    xbase::Table& t = set.of(w.table);
    if (t.isLocked(w.recno)) continue;
    t.goTo(w.recno);
    t.lockRecord(w.recno);
    locked.emplace_back(&t, w.recno);
  }
  // A write made by hand (add) names no before-image: the record as it
  // stands now, locked, gives it.
  for (xActionWrite& w : m_writes) {
    if (!namesRecord(w)) continue;
    const size_t wanted = w.kind == Kind::Delete ? 1 : w.fields.size();
    if (w.before.size() >= wanted) continue;
    xbase::Table& t = set.of(w.table);
    std::string raw;
    if (!t.readRecord(w.recno, raw)) throw std::runtime_error(t.path() + ": no record " + std::to_string(w.recno));
    auto bytesOf = [&](const xbase::Field& f) {
      return QByteArray::fromStdString(raw.substr(static_cast<size_t>(1 + f.offset), static_cast<size_t>(f.width)));
    };
    w.before.clear();
    if (w.kind == Kind::Delete) {
      for (const xbase::Field& f : t.fields())
        if (f.type != 'M') w.before.emplace_back(QString::fromStdString(f.name), bytesOf(f));
    } else {
      for (const auto& [name, after] : w.fields) {
        const int i = t.fieldIndex(name.toStdString());
        if (i < 0) throw std::runtime_error(t.path() + ": no field " + name.toStdString());
        const xbase::Field& f = t.fields()[static_cast<size_t>(i)];
        if (f.type == 'M') {
          // A memo by its text, as the action's writes name it.
          t.goTo(w.recno);
          w.before.emplace_back(name, QByteArray::fromStdString(t.memo(i)));
        } else {
          w.before.emplace_back(name, bytesOf(f));
        }
      }
    }
  }
  // Each table written, as found now: its stamp, and the count past which
  // the action's new records go.
  Plan plan;
  plan.kind = m_kind;
  plan.subject = m_subject;
  for (const xActionWrite& w : m_writes) {
    if (namesFile(w)) continue;
    XB_INVARIANT(w.kind == Kind::Append || set.of(w.table).isLocked(w.recno),
                 "action journal: a record is locked before the journal names it");
    bool known = false;
    for (const TableMark& m : plan.tables) known = known || m.table.compare(w.table, Qt::CaseInsensitive) == 0;
    if (known) continue;
    xbase::Table& t = set.of(w.table);
    plan.tables.push_back({w.table, t.layoutStamp(), t.recCountWithoutPending()});
  }
  plan.writes = m_writes;
  // The note's new records go past the counts of the T lines.
  plan.note = m_note;
  for (auto& [key, value] : plan.note) {
    if (!key.endsWith(QLatin1String(".count")) || !value.isEmpty()) continue;
    const auto named = m_note.find(key.left(key.size() - 6) + QStringLiteral(".table"));
    if (named == m_note.end()) continue;
    for (const TableMark& m : plan.tables)
      if (m.table.compare(QString::fromUtf8(named->second), Qt::CaseInsensitive) == 0)
        value = QByteArray::number(m.count);
  }

  // One durable step: the journal's flush is the only one the action waits
  // for; its tables' commits are flushed by a later checkpoint.
  const bool later = xActionsFlushLater(m_root);
  // The journal is made under a name no finisher reads, locked and written
  // whole, and only then takes its own name: a finisher never meets a
  // journal that is still unlocked or empty and takes it for a dead one.
  const QString folder = xActionFolder(m_root);
  QString born, path;
  QByteArray text;
  int fd = -1;
  // Where the process keeps spares, the journal is written over one of
  // them, which needs no new file and no flush of the folder for its name.
  bool spare = false;
  if (later)
    if (const std::optional<Spare> taken = takeSpare(folder)) {
      plan.name =
          laterJournalPrefix() + QStringLiteral("%1-%2").arg(::getpid()).arg(reinterpret_cast<quintptr>(this), 0, 16);
      path = folder + plan.name + QStringLiteral(".ACT");
      text = planText(plan);
      if (text.size() <= kSpareBytes && !QFileInfo::exists(path)) {
        fd = taken->fd;
        born = taken->path;
        spare = true;
      } else {
        giveBack(folder, *taken);
      }
    }
  for (int attempt = 0; fd < 0; ++attempt) {
    QString name = QStringLiteral("%1-%2").arg(::getpid()).arg(reinterpret_cast<quintptr>(this) + attempt, 0, 16);
    if (later) name = laterJournalPrefix() + name;
    born = folder + name + QStringLiteral(".NEW");
    path = folder + name + QStringLiteral(".ACT");
    plan.name = name;
    fd = ::open(xFsPath(born).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT && attempt == 0) {
      // The first action of a root that was never laid out makes its folder.
      QDir().mkpath(xActionFolder(m_root));
      errno = EEXIST;
      continue;
    }
    if (fd >= 0 && QFileInfo::exists(path)) {
      ::close(fd);
      ::unlink(xFsPath(born).c_str());
      fd = -1;
      errno = EEXIST;
    }
    // A backup's moment clears away births whose lock is free (left by
    // programs killed before their journal was whole): one that took this
    // file before its writer locked it leaves it without a name, and the
    // birth starts again under another.
    if (fd >= 0 && (!lockedWithName(fd) || !xbase::holdAsMaker(fd))) {
      ::close(fd);
      fd = -1;
      errno = EEXIST;
    }
    if (fd < 0 && (errno != EEXIST || attempt > 100))
      throw std::runtime_error("Cannot write " + xFsPath(born) + ": " + std::strerror(errno));
  }
  // The journal's lock goes after the records' locks, whatever happens: a
  // finisher that finds the journal dead finds its records free.
  struct JournalClose {
    int fd;
    std::function<void()> records;
    ~JournalClose() {
      records();
      if (fd >= 0) ::close(fd);
    }
  } close{fd, unlockRecords};
  struct Unborn {
    const QString* name;
    ~Unborn() {
      if (name) ::unlink(xFsPath(*name).c_str());
    }
  } unborn{&born};
  if (stepHook()) stepHook()(m_kind, -1);
  if (!spare) text = planText(plan);
  // Over a spare from its start: its zeros after the text stay.
  if (spare && ::lseek(fd, 0, SEEK_SET) != 0)
    throw std::runtime_error("Cannot write " + xFsPath(born) + ": " + std::strerror(errno));
  writeAll(fd, text, born);
  if (::rename(xFsPath(born).c_str(), xFsPath(path).c_str()) != 0)
    throw std::runtime_error("Cannot rename " + xFsPath(born) + ": " + std::strerror(errno));
  unborn.name = nullptr;
  // A new journal's name is on the disk before the first write. A spare's
  // name was: after a power cut the settler finds the journal under it and
  // gives it back its own name (settleSpares).
  if (!spare) xSyncFolder(folder);
  m_journaled = true;
  writeHeadCopy(m_root, QFileInfo(path).fileName(), text);
  if (stepHook()) stepHook()(m_kind, 0);
  // Only the writes pass the backup's gate: the journal is on the disk
  // before it, so that a backup waits for no flush of it. While this
  // action waits at the gate with its journal written and none of its
  // writes made, a moment skips the journal (its lock is held) and reads
  // the tables without it, as if the action came after.
  GatePass pass(m_root);
  // The writes the header locks of m_together span.
  auto together = [&](const xActionWrite& w) {
    for (const QString& name : m_together)
      if (name.compare(w.table, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  size_t first = m_writes.size(), last = 0;
  for (size_t i = 0; i < m_writes.size(); ++i)
    if (together(m_writes[i])) {
      first = std::min(first, i);
      last = i;
    }
  std::vector<std::unique_ptr<xbase::Table::HeaderLock>> headers;
  std::optional<xbase::FlushLater> flushLater;
  if (later) flushLater.emplace();
  struct Untag {
    ~Untag() { xbase::FlushLater::tag({}); }
  } untag;
  const QString base = journalBase(QFileInfo(path).fileName());
  for (size_t i = 0; i < m_writes.size(); ++i) {
    if (later) xbase::FlushLater::tag(writeTag(base, i));
    if (i == first) {
      // In the order of the tables' paths, as every consistent copy takes them.
      std::vector<xbase::Table*> ts;
      for (const QString& name : m_together) ts.push_back(&set.of(name));
      std::sort(ts.begin(), ts.end(), [](xbase::Table* a, xbase::Table* b) { return a->path() < b->path(); });
      ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
      for (xbase::Table* t : ts) headers.push_back(std::make_unique<xbase::Table::HeaderLock>(*t));
    }
    XB_INVARIANT(namesFile(m_writes[i]) || std::any_of(plan.tables.begin(), plan.tables.end(),
                                                       [&](const TableMark& m) {
                                                         return m.table.compare(m_writes[i].table,
                                                                                Qt::CaseInsensitive) == 0;
                                                       }),
                 "action journal: a new record is named in the journal before it is written");
    redoWrite(m_root, set, m_writes[i]);
    if (i == last) headers.clear();
    if (stepHook()) stepHook()(m_kind, static_cast<int>(i + 1));
  }
  flushLater.reset();
  // The files it renamed or removed are on the disk once their folders
  // are: with its tables at the checkpoint, or now, before the journal goes.
  for (const QString& folder : foldersOfFiles(m_root, m_writes)) {
    if (later)
      xbase::oweFolderFlush(xFsPath(folder));
    else
      xSyncFolder(folder);
  }
  if (!later || !xbase::flushesOwed()) {
    removeJournal(m_root, QFileInfo(path).fileName());
    return;
  }
  // Done: every write is in the files, not yet on the disk. The journal
  // keeps its lock (no finisher takes it for a dead one) under a name that
  // says so, until the checkpoint that flushes its tables removes it.
  const QString done = path.left(path.size() - 4) + QStringLiteral(".DONE");
  if (::rename(xFsPath(path).c_str(), xFsPath(done).c_str()) != 0)
    throw std::runtime_error("Cannot rename " + xFsPath(path) + ": " + std::strerror(errno));
  const int held = close.fd;
  close.fd = -1;
  // Once it goes, a done journal that another program of the root left
  // when it died before its checkpoint goes too (its tables flushed).
  xbase::afterCheckpoint(
      [held, root = m_root, done, writes = m_writes.size()] {
        removeJournal(root, QFileInfo(done).fileName());
        dropNotes(root, QFileInfo(done).fileName(), writes);
        ::close(held);
        flushDeadDoneJournals(root);
      },
      "spares " + xFsPath(folder), [folder] { afterCheckpointIn(folder); });
}

namespace {

// How finishing went for one journal.
enum class Finish { Finished, SetAside, Left };

// Finishes one dead journal whose lock `fd` holds, or sets it aside. In a
// settler (`settling`) a record another program holds is waited for only
// briefly, and the journal is then left for later; an error while writing
// it sets it aside there instead of failing the caller's write.
// Flushes the redo logs of the tables a journal names: what its writer
// committed without a flush is on the disk once they are.
// And the folders of the files it renamed or removed.
void flushTablesOf(const QString& root, const Plan& plan) {
  for (const TableMark& m : plan.tables) {
    const std::string path = xbase::resolvePath(xFsPath(QDir(root).filePath(m.table)));
    if (QFileInfo::exists(QString::fromStdString(path))) xbase::flushLogOf(path);
  }
  syncFoldersOfFiles(root, plan.writes);
}

// The values each field of a record took in the journals of another boot
// that a finisher found (what each write found and what it left), by
// table (upper case), record and field: several actions may have written
// one field before their checkpoint, and a sector of the last one's write
// may have reached the disk beside a sector of what the first found.
//
// And the records (table upper case, number) that each of those journals
// changes or deletes, with the journal's name and the write's place in it:
// a write noted as come back from its log (loggedNote) is on the disk, and
// so is every earlier write of its record, which no finisher may then make
// again over it.
struct LostValues {
  std::map<std::tuple<QString, uint32_t, QString>, std::vector<QByteArray>> fields;
  std::map<std::pair<QString, uint32_t>, std::vector<std::pair<QString, size_t>>> writes;
  std::map<QString, size_t> place;  // each journal's place in the order they were written
};

// Whether `now` is what a write left, or what it found, or (a sector of it
// written and the next not, when the power went) a mix of those, byte by
// byte; `others` are what the field held in the other lost writes of it.
// A field another writer wrote since holds something else.
bool lostMix(const QByteArray& now, const QByteArray& before, const QByteArray& after,
             const std::vector<QByteArray>* others = nullptr) {
  if (now.size() != after.size()) return false;
  for (qsizetype k = 0; k < now.size(); ++k) {
    if (now[k] == after[k] || (k < before.size() && now[k] == before[k])) continue;
    bool some = false;
    if (others)
      for (const QByteArray& v : *others) some = some || (v.size() == now.size() && v[k] == now[k]);
    if (!some) return false;
  }
  return true;
}

const std::vector<QByteArray>* lostValuesOf(const LostValues* lost, const QString& table, uint32_t recno,
                                            const QString& field) {
  if (!lost) return nullptr;
  const auto it = lost->fields.find({table.toUpper(), recno, field});
  return it == lost->fields.end() ? nullptr : &it->second;
}

// Whether a journal of another boot written after the one named `name`
// changed or deleted the table's record `recno` in a write that came back
// from the table's log: the record holds that write or a later one.
bool loggedLater(const QString& root, const QString& name, const LostValues* lost, const QString& table,
                 uint32_t recno) {
  if (!lost) return false;
  const auto it = lost->writes.find({table.toUpper(), recno});
  if (it == lost->writes.end()) return false;
  const auto mine = lost->place.find(name);
  if (mine == lost->place.end()) return false;
  for (const auto& [journal, write] : it->second)
    if (lost->place.at(journal) > mine->second && QFileInfo::exists(loggedNote(root, journal, write))) return true;
  return false;
}

// What a record's field holds as a journal names it: its bytes, or a
// memo's text. A memo that cannot be read holds its pointer's bytes,
// which are no text a write found or left.
struct Held {
  QByteArray value;
  bool memo = false;
};

Held heldIn(xbase::Table& t, const QString& name) {
  Held h;
  const int i = t.fieldIndex(name.toStdString());
  if (i < 0) return h;
  h.memo = t.fields()[static_cast<size_t>(i)].type == 'M';
  try {
    h.value = QByteArray::fromStdString(fieldValue(t, i));
  } catch (const xbase::Error&) {
    h.value = QByteArray::fromStdString(t.rawField(i));
  }
  return h;
}

// Whether a field holds what a lost write found or left, as lostMix tells
// for the bytes of a field. A memo's text is never half written (its
// record points to whole blocks, M1): it is the text the write found or
// left, or that another lost write of it found or left.
bool lostHolds(const Held& now, const QByteArray& before, const QByteArray& after,
               const std::vector<QByteArray>* others) {
  if (!now.memo) return lostMix(now.value, before, after, others);
  if (now.value == before || now.value == after) return true;
  if (others)
    for (const QByteArray& v : *others)
      if (now.value == v) return true;
  return false;
}

// A write of a done action made again after its writer's page cache was
// lost (a power cut, a crash of the system): each field that holds what
// the write found or what it left, or a mix of those and of what the other
// lost writes of the field found and left, gets what it left (the last of
// them, made again after it, leaves its own); a field holding anything
// else was written since and stays.
void redoLost(const QString& root, const QString& name, TableSet& set, const Plan& plan, xActionWrite& w,
              std::map<QString, std::set<uint32_t>>& taken, const LostValues* lostValues, bool logged) {
  if (namesFile(w)) {
    redoFile(root, w);
    return;
  }
  const TableMark* mark = nullptr;
  for (const TableMark& m : plan.tables)
    if (m.table.compare(w.table, Qt::CaseInsensitive) == 0) mark = &m;
  if (!mark || !fileExists(root, w.table)) return;
  xbase::Table& t = set.of(w.table);
  // A table packed, zapped or made anew since was rewritten and flushed
  // whole after the action: nothing of it is lost.
  if (t.layoutStamp() != mark->stamp) return;
  const uint32_t count = t.recCountWithoutPending();
  if (w.kind == Kind::Append) {
    std::set<uint32_t>& used = taken[w.table.toUpper()];
    for (uint32_t r = mark->count + 1; r <= count; ++r) {
      if (used.count(r)) continue;
      t.goTo(r);
      if (t.unwritten()) {
        // The count that takes this record in reached the disk, its page
        // did not (zeros): the first lost append looked for that is not
        // found before it is made here, in its own place.
        used.insert(r);
        w.recno = r;
        redoInto(t, w);
        return;
      }
      if (t.deleted()) continue;
      bool made = true, ours = true;
      for (const auto& [name, after] : w.fields) {
        const Held now = heldIn(t, name);
        made = made && now.value == after;
        // A new record's field was blank (a memo without text) before the write.
        const QByteArray blank = now.memo ? QByteArray() : QByteArray(after.size(), ' ');
        ours = ours && lostHolds(now, blank, after, lostValuesOf(lostValues, w.table, r, name));
      }
      if (!ours) continue;
      used.insert(r);
      w.recno = r;
      if (made || logged || loggedLater(root, name, lostValues, w.table, r)) return;
      xActionWrite again = w;
      again.kind = Kind::Change;
      again.before.clear();
      redo(t, again);
      return;
    }
    if (logged) return;
    redo(t, w);
    used.insert(w.recno);
    return;
  }
  if (logged || w.recno == 0 || w.recno > count || loggedLater(root, name, lostValues, w.table, w.recno)) return;
  t.goTo(w.recno);
  if (w.kind == Kind::Delete) {
    if (!t.deleted() && xRecordHolds(t, w.before)) redo(t, w);
    return;
  }
  xActionWrite lost = w;
  lost.fields.clear();
  for (size_t i = 0; i < w.fields.size(); ++i) {
    const Held now = heldIn(t, w.fields[i].first);
    const QByteArray before = i < w.before.size() ? w.before[i].second : QByteArray();
    if (now.value != w.fields[i].second &&
        lostHolds(now, before, w.fields[i].second, lostValuesOf(lostValues, w.table, w.recno, w.fields[i].first)))
      lost.fields.push_back(w.fields[i]);
  }
  if (!lost.fields.empty()) redo(t, lost);
}

// Whether a finisher's failure is of the moment, not of the journal or its
// tables: a record or table another program holds, no room left on the
// disk (another program filled it), a read or write the disk or the share
// failed (a server gone away for a moment). The journal is then left for a
// later write, which finishes it once the records are free, there is room
// or the disk answers; setting it aside would leave its action half made
// for good.
bool forLater(const xbase::Error& e) {
  return e.kind() == xbase::ErrorKind::LockTimeout || e.kind() == xbase::ErrorKind::InUse ||
         e.kind() == xbase::ErrorKind::DiskFull || e.kind() == xbase::ErrorKind::Io;
}

// What kept this thread's last journal left for later (forLater): a pack
// or zap refused for it says so in its kind.
thread_local std::optional<xbase::Error> leftBecause;

Finish leftFor(const xbase::Error& e) {
  leftBecause = e;
  return Finish::Left;
}

// Makes a finisher's `writes` of `plan`, then removes the journal. A
// record another program holds, or a full disk, leaves the journal for later in a settler;
// any other error sets it aside there; outside a settler both go to the
// caller. `writes` may end the finish itself (a journal it set aside).
template <class Writes>
Finish writeThenRemove(const QString& root, const QString& name, Plan& plan, bool settling, Writes writes) {
  try {
    if (const std::optional<Finish> ended = writes()) return *ended;
  } catch (const xbase::Error& e) {
    if (forLater(e)) {
      if (settling) return leftFor(e);
      throw;
    }
    if (!settling) throw;
    setAside(root, name, &plan, QString::fromLocal8Bit(e.what()));
    return Finish::SetAside;
  } catch (const std::exception& e) {
    if (!settling) throw;
    setAside(root, name, &plan, QString::fromLocal8Bit(e.what()));
    return Finish::SetAside;
  }
  removeJournal(root, name);
  dropNotes(root, name, plan.writes.size());
  return Finish::Finished;
}

// A damaged journal (`text`, maybe empty when unreadable): set aside, once
// the repair its note allows (xActionRepairs.h) has put the books right
// from the tables. A record another program holds leaves it for later in
// a settler, as a finisher's writes do; another error while repairing
// sets it aside with the kind's own advice.
Finish setAsideDamaged(const QString& root, const QString& name, int fd, const QByteArray& text, const QString& reason,
                       const xActionTables& tables, bool settling) {
  Salvage said = salvage(text);
  if (!said.known) said = salvageFromHeadCopy(root, name);
  std::optional<xActionRepairOutcome> repaired;
  QString failed;
  TableSet set(root, tables, settling ? 300 : 0);
  const xActionRepairTables tableOf = [&](const QString& table) -> xbase::Table& {
    if (!fileExists(root, table)) throw std::runtime_error(xFsPath(table) + " missing");
    return set.of(table);
  };
  if (!said.known) {
    // Nothing names the action: what the tables show is only named.
    try {
      const QStringList hints = xDamagedJournalHints(tableOf);
      if (!hints.isEmpty()) repaired = xActionRepairOutcome{{}, hints};
    } catch (const std::exception&) {
    }
  } else if (!said.note.empty()) {
    try {
      repaired = xRepairFromTables(said.kind, said.note, tableOf);
    } catch (const xbase::Error& e) {
      if (forLater(e)) {
        if (settling) return leftFor(e);
        throw;
      }
      failed = QString::fromLocal8Bit(e.what());
    } catch (const std::exception& e) {
      failed = QString::fromLocal8Bit(e.what());
    }
  }
  // What a writer that took one durable step committed without a flush
  // goes to the disk before its journal goes aside: which tables it wrote
  // is not known, so the whole file system.
  if (!xbase::journalBoot(name.toStdString()).empty()) ::syncfs(fd);
  setAside(root, name, nullptr, failed.isEmpty() ? reason : reason + QStringLiteral("; 바로잡지 못함: ") + failed,
           &said, repaired ? &*repaired : nullptr);
  return Finish::SetAside;
}

// A journal of a done (or running) action whose writer's boot has ended:
// the tables' logs gave back what reached the disk when they were opened;
// an index the power cut may have torn is made anew (removed here while
// nobody has its table open, and built by the opener); then the writes are
// made again as redoLost says, flushed, and the journal goes.
Finish recoverOne(const QString& root, const QString& name, int fd, const xActionTables& tables, bool settling,
                  const LostValues* lostValues) {
  QByteArray text;
  Plan plan;
  QString reason;
  if (!readAll(fd, &text))
    return setAsideDamaged(root, name, fd, QByteArray(), QStringLiteral("읽을 수 없음"), tables, settling);
  if (!parsePlan(text, &plan, &reason))
    return setAsideDamaged(root, name, fd, text, QStringLiteral("손상됨: ") + reason, tables, settling);
  // The notes of writes that came back go once their journal has gone.
  struct Notes {
    const QString& root;
    const QString& name;
    const Plan& plan;
    bool keep = true;
    ~Notes() {
      if (keep) return;
      for (size_t i = 0; i < plan.writes.size(); ++i) ::unlink(xFsPath(loggedNote(root, name, i)).c_str());
    }
  } notes{root, name, plan};
  const Finish finish = writeThenRemove(root, name, plan, settling, [&]() -> std::optional<Finish> {
    for (const TableMark& m : plan.tables) {
      const std::string path = xbase::resolvePath(xFsPath(QDir(root).filePath(m.table)));
      if (!QFileInfo::exists(QString::fromStdString(path)) || xbase::tableInUse(path)) continue;
      {
        // Opened alone, the table replays its log (into the index too)
        // and empties it at the close; only then may the index go.
        xbase::Table alone;
        alone.open(path);
        alone.close();
      }
      const std::string index = xbase::resolvePath(xbase::sideFilePath(path, xbase::SideFile::Index));
      ::unlink(index.c_str());
    }
    // The writes whose entries the first opener of their table gave back
    // (noted before it emptied the log: xbase::noteLoggedWrites) are on the
    // disk, and a field of theirs that holds what they found was set back
    // by a later writer. So are those whose entries a live log of their
    // table still holds: the journal's boot has not ended, it is another
    // machine's (to this one every boot of the server's is another), whose
    // killed program's writes every PC reads in the files. The logs are
    // read before the notes: a checkpoint that voids an entry notes it
    // first.
    std::set<std::string> inLogs;
    for (const TableMark& m : plan.tables)
      for (std::string& tag : xbase::tagsInLiveLog(xbase::resolvePath(xFsPath(QDir(root).filePath(m.table)))))
        inLogs.insert(std::move(tag));
    const QString base = journalBase(name);
    std::set<size_t> logged;
    for (size_t i = 0; i < plan.writes.size(); ++i)
      if (inLogs.count(writeTag(base, i)) || QFileInfo::exists(loggedNote(root, name, i))) logged.insert(i);
    TableSet set(root, tables, settling ? 300 : 0);
    std::map<QString, std::set<uint32_t>> taken;
    for (size_t i = 0; i < plan.writes.size(); ++i)
      redoLost(root, name, set, plan, plan.writes[i], taken, lostValues, logged.count(i) > 0);
    flushTablesOf(root, plan);
    return std::nullopt;
  });
  notes.keep = finish == Finish::Left;
  return finish;
}

// A done journal of this boot whose writer died before its checkpoint:
// its writes are in the files; they are flushed and the journal goes, its
// folder flushed: a journal that came back after a power cut would be
// written again over what later writes left in its fields.
Finish flushDone(const QString& root, const QString& name, int fd) {
  QByteArray text;
  Plan plan;
  QString reason;
  if (readAll(fd, &text) && parsePlan(text, &plan, &reason))
    flushTablesOf(root, plan);
  else
    ::syncfs(fd);  // which tables it named is not known: the whole file system
  removeJournal(root, name);
  dropNotes(root, name, plan.writes.size());
  xSyncFolder(xActionFolder(root));
  return Finish::Finished;
}

void flushDeadDoneJournals(const QString& root) {
  const QString folder = xActionFolder(root);
  try {
    for (const QString& name : journalFiles(root, {".DONE"})) {
      if (xbase::journalBoot(name.toStdString()) != xbase::bootStamp()) continue;  // a settler's
      const int fd = ::open(xFsPath(folder + name).c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) continue;
      xFdCloser close{fd};
      if (!lockJournal(fd, false)) continue;  // its writer runs, or a finisher has it
      struct stat st {};
      if (::fstat(fd, &st) != 0 || st.st_nlink == 0) continue;
      flushDone(root, name, fd);
    }
  } catch (const std::exception& e) {
    // Left for the next checkpoint or a backup's moment.
    std::fprintf(stderr, "%s\n", e.what());
  }
}

// Finishes one dead journal whose lock `fd` holds, or sets it aside. In a
// settler (`settling`) a record another program holds is waited for only
// briefly, and the journal is then left for later; an error while writing
// it sets it aside there instead of failing the caller's write.
Finish finishOne(const QString& root, const QString& name, int fd, const xActionTables& tables, bool settling,
                 const LostValues* lostValues) {
  if (writtenBeforeABoot(name)) return recoverOne(root, name, fd, tables, settling, lostValues);
  if (name.endsWith(QLatin1String(".DONE"))) return flushDone(root, name, fd);
  QByteArray text;
  Plan plan;
  QString reason;
  if (!readAll(fd, &text))
    return setAsideDamaged(root, name, fd, QByteArray(),
                           QStringLiteral("읽을 수 없음: ") + QString::fromLocal8Bit(std::strerror(errno)), tables,
                           settling);
  if (!parsePlan(text, &plan, &reason))
    return setAsideDamaged(root, name, fd, text, QStringLiteral("손상됨: ") + reason, tables, settling);
  TableSet set(root, tables, settling ? 300 : 0);
  return writeThenRemove(root, name, plan, settling, [&]() -> std::optional<Finish> {
    const Verdict v = judge(root, set, plan);
    if (!v.conflict.isEmpty()) {
      setAside(root, name, &plan, v.conflict);
      return Finish::SetAside;
    }
    for (size_t i = 0; i < plan.writes.size(); ++i)
      if (!v.done[i]) redoWrite(root, set, plan.writes[i]);
    // What the dead writer committed without a flush goes to the disk
    // before its journal does.
    if (!xbase::journalBoot(name.toStdString()).empty())
      flushTablesOf(root, plan);
    else
      syncFoldersOfFiles(root, plan.writes);  // its tables' commits were flushed as made
    return std::nullopt;
  });
}

// The journals a finisher looks at (file names, in the order they were
// written): every running one, the done ones written before this boot,
// and with `ownBoot` this boot's done ones too (whose dead writers left
// only flushes to make). One listing of the folder.
QStringList journalsToLookAt(const QStringList& files, bool ownBoot) {
  QStringList out;
  for (const QString& name : files) {
    const bool done = name.endsWith(QLatin1String(".DONE"));
    if (name.endsWith(QLatin1String(".ACT")) || (done && (ownBoot || writtenBeforeABoot(name)))) out << name;
  }
  return out;
}

// What the fields took in the journals of another boot among `names`, in
// the order they were written (read without their locks: a journal is
// never written again once named).
LostValues lostValuesIn(const QString& root, const QStringList& names) {
  LostValues out;
  for (const QString& name : names) {
    if (!writtenBeforeABoot(name)) continue;
    out.place.emplace(name, out.place.size());
    QFile f(xActionFolder(root) + name);
    Plan plan;
    QString reason;
    if (!f.open(QIODevice::ReadOnly) || !parsePlan(f.readAll(), &plan, &reason)) continue;
    for (size_t k = 0; k < plan.writes.size(); ++k) {
      const xActionWrite& w = plan.writes[k];
      if (namesRecord(w)) out.writes[{w.table.toUpper(), w.recno}].emplace_back(name, k);
      if (w.kind != Kind::Change) continue;
      for (size_t i = 0; i < w.fields.size(); ++i) {
        std::vector<QByteArray>& values = out.fields[{w.table.toUpper(), w.recno, w.fields[i].first}];
        values.push_back(w.fields[i].second);
        if (i < w.before.size()) values.push_back(w.before[i].second);
      }
    }
  }
  return out;
}

// Notes and head copies whose journal went without them (a power cut
// between the removals, a journal set aside or removed by hand) go at a
// moment.
void dropOrphanNotes(const QString& root) {
  const QStringList notes = journalFiles(root, {".LOGGED", ".HEAD"});
  if (notes.isEmpty()) return;
  QSet<QString> journals;
  for (const QString& name : journalFiles(root, {".ACT", ".DONE"})) journals.insert(journalBase(name));
  for (const QString& note : notes) {
    const qsizetype hash = note.indexOf(QLatin1Char('#'));
    if (!journals.contains(hash < 0 ? journalBase(note) : note.left(hash)))
      ::unlink(xFsPath(xActionFolder(root) + note).c_str());
  }
}

// Spares (see SparePool) whose lock is free: their maker is dead. One of
// this boot was killed before a journal in it took its name, so before the
// action's first write: it goes. One of another boot may hold a whole
// journal whose flush returned and whose name the power took: it takes
// that name back (from then on it is that journal), before the journals
// of that boot are read; anything else in it (zeros, a text cut short)
// is an action that never began, and goes. Nothing here is set aside or
// told to the clerk. The folder is flushed after: a removed spare whose
// journal came back would be made again. Of the `files` of the folder,
// only spares of another boot are looked at, unless `ownBoot` (a backup's
// moment, which clears away the leftovers of killed programs): every
// program's live spares are of this boot, and a settler that runs at each
// save opens none of them. Whether anything changed.
bool settleSpares(const QString& root, const QStringList& files, bool ownBoot) {
  const QString folder = xActionFolder(root);
  bool changed = false;
  for (const QString& name : files) {
    const std::string boot = xbase::spareBoot(name.toStdString());
    if (boot.empty() || (!ownBoot && boot == xbase::bootStamp())) continue;
    const std::string path = xFsPath(folder + name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    xFdCloser close{fd};
    if (!lockedWithName(fd)) continue;  // its maker runs, or another settler has it
    if (boot != xbase::bootStamp()) {
      QByteArray text;
      Plan plan;
      QString reason;
      const bool whole = readAll(fd, &text) && parsePlan(text, &plan, &reason);
      const std::string own = plan.name.toStdString();
      if (whole && xbase::journalBoot(own) == boot && own.find('/') == std::string::npos &&
          own.find('.') == std::string::npos) {
        const QString named = folder + plan.name;
        if (!QFileInfo::exists(named + QStringLiteral(".ACT")) && !QFileInfo::exists(named + QStringLiteral(".DONE")) &&
            ::rename(path.c_str(), xFsPath(named + QStringLiteral(".ACT")).c_str()) == 0) {
          changed = true;
          continue;
        }
      }
    }
    ::unlink(path.c_str());
    changed = true;
  }
  if (changed) xSyncFolder(folder);
  return changed;
}

// A journal a settler left for later, and what kept it.
struct LeftJournal {
  QString name;
  xbase::Error why;
};

int finishActions(const QString& root, const xActionTables& tables, const std::vector<xActionRecord>& held,
                  bool underMoment, bool settling = false, int* left = nullptr, bool allDone = false,
                  std::vector<LeftJournal>* leftOnes = nullptr) {
  int finished = 0;
  const QString folder = xActionFolder(root);
  xbase::JournalQuiet quiet;  // what a finisher writes settles nothing in turn
  // The gate is passed before any journal's lock is taken, so that no
  // finisher holds a journal while a backup's moment keeps it waiting.
  std::unique_ptr<GatePass> pass;
  // In the order they were written: a later action's write of a record
  // goes after an earlier one's.
  // One listing of the folder; again only when a spare took its journal's name.
  QStringList files = journalFiles(root, {".ACT", ".DONE", ".SPR"});
  // The spares and done journals of another machine's running programs
  // are theirs.
  const auto othersKept = [&](QStringList list) {
    std::vector<std::string> names;
    for (const QString& name : list) names.push_back(name.toStdString());
    xbase::RunningBoots running(xFsPath(folder), std::move(names));
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const QString& name) { return running.keeps(name.toStdString()); }),
               list.end());
    return list;
  };
  files = othersKept(files);
  if (settleSpares(root, files, underMoment)) files = othersKept(journalFiles(root, {".ACT", ".DONE"}));
  const QStringList journals = journalsToLookAt(files, allDone);
  const LostValues lostValues = lostValuesIn(root, journals);
  for (const QString& name : journals) {
    if (!underMoment && !pass) pass = std::make_unique<GatePass>(root);
    const QString path = folder + name;
    const int fd = ::open(xFsPath(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;  // finished meanwhile
    xFdCloser close{fd};
    if (!lockJournal(fd, false)) {
      // Its writer runs, unless the journal names a record we hold: then
      // the writer is dying and its lock goes in a moment. (A done one's
      // writer holds no record any more.)
      QByteArray text;
      Plan plan;
      QString reason;
      if (held.empty() || name.endsWith(QLatin1String(".DONE")) || !readAll(fd, &text) ||
          !parsePlan(text, &plan, &reason) || !names(plan.writes, held) || !lockJournal(fd, true))
        continue;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) continue;  // another finisher was first
    leftBecause.reset();
    if (finishOne(root, name, fd, tables, settling, &lostValues) != Finish::Left) {
      ++finished;
      continue;
    }
    if (left) ++*left;
    if (leftOnes)
      leftOnes->push_back(
          {name, leftBecause.value_or(xbase::Error("left for later", xbase::ErrorKind::LockTimeout, std::string()))});
  }
  return finished;
}

// Reads the journal open at `fd` into `plan` and tells whether it writes a
// table `isOne` takes (by its name in journals); a journal that cannot be
// read whole (`whole` false) may write any.
bool writesOneOf(int fd, Plan& plan, bool& whole, const std::function<bool(const QString&)>& isOne) {
  QByteArray text;
  QString reason;
  whole = readAll(fd, &text) && parsePlan(text, &plan, &reason);
  if (!whole) return true;
  for (const TableMark& m : plan.tables)
    if (isOne(m.table)) return true;
  return false;
}

// Whether the journal `name` writes one of the tables `tables` (their
// names in journals), or cannot be read to tell.
bool journalNamesOneOf(const QString& root, const QString& name, const QStringList& tables) {
  const int fd = ::open(xFsPath(xActionFolder(root) + name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // finished meanwhile
  xFdCloser close{fd};
  Plan plan;
  bool whole = false;
  return writesOneOf(fd, plan, whole, [&](const QString& t) { return tables.contains(t, Qt::CaseInsensitive); });
}

}  // namespace

void xJournalAction::setSubject(QString subject) { m_subject = std::move(subject); }

int xFinishActions(const QString& root, const xActionTables& tables, const std::vector<xActionRecord>& held) {
  return finishActions(root, tables, held, false);
}

xActionTables xFinishActionsOnRecord(xbase::Table& t, uint32_t recno, std::vector<xbase::Table*> others) {
  const QString root = xActionRootOf(t);
  others.insert(others.begin(), &t);
  xActionTables tables = xActionTablesOf(root, std::move(others));
  xFinishActions(root, tables, {{xActionTableName(root, t), recno}});
  t.goTo(recno);
  t.refresh();
  return tables;
}

void xInstallActionSettler() {
  xbase::setJournalSettler([](const std::string& root, const xbase::SettleCall& call) {
    const QString r = QFile::decodeName(QByteArray::fromStdString(root));
    xbase::Table* caller = call.caller;
    xActionTables tables;
    std::vector<xActionRecord> held;
    if (caller) {
      tables = xActionTablesOf(r, {caller});
      // A record the caller was given after waiting for it: its holder's
      // journal, if it names it, is waited for (its writer is dying) and
      // finished through the caller.
      if (call.heldRecord) held.push_back({xActionTableName(r, *caller), call.heldRecord});
    }
    // The caller's write goes on whatever happens here: a journal that
    // cannot be finished is set aside, one whose records are busy is left.
    // A pack, a zap or a table swapped in does not: it would move or
    // replace the records a left journal names by number, which then could
    // only be set aside.
    std::vector<LeftJournal> leftOnes;
    try {
      const uint32_t at = caller ? caller->recNo() : 0;
      finishActions(r, tables, held, false, true, nullptr, false, call.rewritten.empty() ? nullptr : &leftOnes);
      if (caller && at > 0) caller->goTo(at);
    } catch (const std::exception& e) {
      xAppendLogLine(
          QStringLiteral("ENGINE.LOG"),
          QStringLiteral("중단된 작업을 마무리하지 못했습니다: %1 (%2)").arg(r, QString::fromLocal8Bit(e.what())));
    }
    if (leftOnes.empty()) return;
    QStringList names;
    for (const std::string& path : call.rewritten)
      names << QDir(r).relativeFilePath(QFile::decodeName(QByteArray::fromStdString(path)));
    for (const LeftJournal& l : leftOnes) {
      if (!journalNamesOneOf(r, l.name, names)) continue;
      throw xbase::Error("Cannot rewrite table " + xFsPath(names.join(QStringLiteral(", "))) +
                             ": the half-done action " + xFsPath(xActionFolder(r) + l.name) +
                             " names it and could not be finished yet (" + l.why.what() + ")",
                         l.why.kind(), l.why.file());
    }
  });
}

namespace {
// Every program that runs actions finishes dead ones wherever it writes.
const bool kSettlerInstalled = (xInstallActionSettler(), true);
}  // namespace

xActionMoment::xActionMoment(const QString& root) : m_root(root), m_fd(openMoment(root)) {
  for (int attempt = 0;; ++attempt) {
    if (!xLockFileByte(m_fd, kTurnstile, F_WRLCK, true) || !xLockFileByte(m_fd, kGate, F_WRLCK, true)) {
      ::close(m_fd);
      throw std::runtime_error("Cannot lock " + xFsPath(xActionFolder(root)) + "MOMENT.LCK");
    }
    int left = 0;
    try {
      // A journal still being born whose lock is free was left by a
      // program killed before it was whole, and means nothing (a live one
      // is locked: its writer is yet to pass the gate).
      for (const QString& name : journalFiles(root, {".NEW"})) {
        const std::string born = xFsPath(xActionFolder(root) + name);
        const int fd = ::open(born.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        if (lockJournal(fd, false)) ::unlink(born.c_str());
        ::close(fd);
      }
      // What this program's done actions wrote is flushed first, and what
      // dead programs' done actions wrote too: the moment is a checkpoint.
      // (A running program's done actions are in the files the moment
      // reads; their own checkpoint flushes them.)
      xbase::checkpointOwed();
      finishActions(root, {}, {}, true, true, &left, true);
      dropOrphanNotes(root);
    } catch (...) {
      ::close(m_fd);
      throw;
    }
    if (left == 0 || attempt >= 50) {
      m_left = left;
      m_quiet = std::make_unique<xbase::JournalQuiet>();
      break;
    }
    // A dead journal's record is held by an action waiting at the gate
    // (it finishes that journal itself once through): the gate opens for
    // it a moment, and the moment is taken again.
    xLockFileByte(m_fd, kGate, F_UNLCK, false);
    xLockFileByte(m_fd, kTurnstile, F_UNLCK, false);
    QThread::msleep(20);
  }
}

xActionMoment::~xActionMoment() { ::close(m_fd); }

int xActionMoment::setAsideOn(const QStringList& tables, const QString& why) {
  auto named = [&](const QString& table) {
    for (const QString& t : tables)
      if (QDir(m_root).relativeFilePath(t).compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  int count = 0;
  for (const QString& name : journalFiles(m_root, {".ACT", ".DONE"})) {
    const QString path = xActionFolder(m_root) + name;
    const int fd = ::open(xFsPath(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    xFdCloser close{fd};
    // A live writer's (it waits at the gate, on tables the caller does
    // not hold) is its own.
    if (!lockedWithName(fd)) continue;
    Plan plan;
    bool whole = false;
    if (!writesOneOf(fd, plan, whole, named)) continue;
    if (name.endsWith(QLatin1String(".DONE"))) {
      // Done, on tables that are gone: nothing of it is to be had.
      removeJournal(m_root, name);
    } else {
      // The restore or the deletion stands whatever happens here: a
      // journal that cannot be renamed is named in the log.
      QString aside;
      try {
        aside = moveAside(m_root, name);
      } catch (const std::exception& e) {
        xAppendLogLine(QStringLiteral("ENGINE.LOG"),
                       QStringLiteral("중단된 작업을 따로 두지 못했습니다: ACTION/%1 (%2)")
                           .arg(name, QString::fromLocal8Bit(e.what())));
        continue;
      }
      xAppendLogLine(QStringLiteral("ENGINE.LOG"),
                     QStringLiteral("중단된 작업의 표가 %1(으)로 바뀌어 따로 두었습니다: ACTION/%2, %3, %4, 자료 %5")
                         .arg(why, aside, whole ? kindName(plan.kind) : QStringLiteral("알 수 없는 작업"),
                              plan.subject.isEmpty() ? QStringLiteral("-") : plan.subject,
                              recordsOf(whole ? &plan : nullptr).join(QStringLiteral(", "))));
    }
    dropNotes(m_root, name, plan.writes.size());
    ++count;
  }
  if (count > 0) {
    dropOrphanNotes(m_root);
    xSyncFolder(xActionFolder(m_root));
  }
  return count;
}

std::unique_ptr<xActionMoment> xActionMoment::ofLaidOutRoot(const QString& root) {
  if (!QFileInfo(xActionFolder(root)).isDir()) return nullptr;
  return std::make_unique<xActionMoment>(root);
}

namespace {
// Whether actions take one durable step unless told otherwise.
constexpr bool kFlushLaterByDefault = true;
}  // namespace

bool xActionsFlushLater(const QString& root) {
  bool on = kFlushLaterByDefault;
  // "now": every commit of an action flushed as it is made; "later": one
  // durable step (the default).
  if (const char* e = std::getenv("ORDERDESK_ACTION_FLUSH"); e && *e) {
    if (std::strcmp(e, "now") == 0) on = false;
    if (std::strcmp(e, "later") == 0) on = true;
  }
  if (flushLaterSeam()) on = *flushLaterSeam();
  // Only where a kill can be told from a lost page cache: the boot is
  // known and the data root lies on a disk of this machine.
  return on && xbase::bootStamp() != "unknown0" && xbase::onLocalDisk(xFsPath(xActionFolder(root)));
}

void xSetActionsFlushLater(std::optional<bool> on) { flushLaterSeam() = on; }

void xCheckpointActions() { xbase::checkpointOwed(); }

double xActionGateLongestWaitMs() { return static_cast<double>(longestGateWaitNs.load()) / 1e6; }

bool xRecordHolds(xbase::Table& t, const std::vector<std::pair<QString, QByteArray>>& fields) {
  for (const auto& [name, bytes] : fields) {
    const int i = t.fieldIndex(name.toStdString());
    if (i < 0 || QByteArray::fromStdString(fieldValue(t, i)) != bytes) return false;
  }
  return true;
}

void xFillRecord(xbase::Table& t, const std::vector<std::pair<QString, QByteArray>>& fields) {
  for (const auto& [name, bytes] : fields) {
    const int i = t.fieldIndex(name.toStdString());
    if (i < 0) throw std::runtime_error(t.path() + ": no field " + name.toStdString());
    const std::string_view value(bytes.constData(), static_cast<size_t>(bytes.size()));
    // A memo's text goes to new blocks that the record's commit points
    // to: the record and its memo are written together.
    if (t.fields()[static_cast<size_t>(i)].type == 'M')
      t.replace(i, value);
    else
      t.replaceRaw(i, value);
  }
}
