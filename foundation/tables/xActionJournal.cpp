#include "tables/xActionJournal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/xbase/Table.h"
#include "tables/uLibKV.h"
#include "tables/xJournalFile.h"

// A journal is lines of text:
//   ODACT1 <kind>
//   W <kind C|D|A> <recno> <table, base64> [<field>=<bytes, base64> ...]   one per write, in order
//   W <kind R|X> 0 <file, base64> [TO=<new name, base64>]   a file renamed or removed
//   END                        the plan is whole: without it nothing was written yet
//   N <write index> <recno>    an Append's claimed number, before its record is written
// A line cut by a kill (no end of line) is ignored.

namespace {

std::function<void(const QString&, int)>& stepHook() {
  static std::function<void(const QString&, int)> hook;
  return hook;
}

void writeAll(int fd, const QByteArray& b, const QString& path) {
  xWriteWhole(fd, b, path);
  xFlushFile(fd, path);
}

// The journal's own lock: held by its writer, then by whoever finishes it.
bool lockJournal(int fd, bool wait) { return xLockFileByte(fd, 0, F_WRLCK, wait); }

// The moment file: byte 0 is the turnstile a backup closes, byte 1 the
// gate every action passes shared and a backup holds alone.
constexpr off_t kTurnstile = 0, kGate = 1;

int openMoment(const QString& root) {
  QDir().mkpath(xActionFolder(root));
  const QString path = xActionFolder(root) + QStringLiteral("MOMENT.LCK");
  const int fd = ::open(xFsPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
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

char kindLetter(xActionWrite::Kind k) {
  switch (k) {
    case xActionWrite::Kind::Change:
      return 'C';
    case xActionWrite::Kind::Delete:
      return 'D';
    case xActionWrite::Kind::Append:
      return 'A';
    case xActionWrite::Kind::Rename:
      return 'R';
    case xActionWrite::Kind::Remove:
      return 'X';
  }
  return 'C';
}

// Whether a write names a record (not an appended one, not a file).
bool namesRecord(const xActionWrite& w) {
  return w.kind == xActionWrite::Kind::Change || w.kind == xActionWrite::Kind::Delete;
}

bool namesFile(const xActionWrite& w) {
  return w.kind == xActionWrite::Kind::Rename || w.kind == xActionWrite::Kind::Remove;
}

QByteArray planText(const QString& kind, const std::vector<xActionWrite>& writes) {
  QByteArray b = "ODACT1 " + kind.toUtf8().toBase64() + "\n";
  for (const xActionWrite& w : writes) {
    b += "W " + QByteArray(1, kindLetter(w.kind)) + ' ' + QByteArray::number(w.recno) + ' ' +
         w.table.toUtf8().toBase64();
    for (const auto& [name, bytes] : w.fields) b += ' ' + name.toLatin1() + '=' + bytes.toBase64();
    if (w.kind == xActionWrite::Kind::Rename) b += " TO=" + w.to.toUtf8().toBase64();
    b += '\n';
  }
  b += "END\n";
  return b;
}

// The writes of a journal; false when its plan is not whole.
bool parsePlan(const QByteArray& text, QString* kind, std::vector<xActionWrite>* writes) {
  const QList<QByteArray> lines = text.split('\n');
  // The last piece after the final end of line is a cut line (or empty).
  bool whole = false;
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    const QList<QByteArray> p = lines[i].split(' ');
    if (i == 0) {
      if (p.size() != 2 || p[0] != "ODACT1") return false;
      *kind = QString::fromUtf8(QByteArray::fromBase64(p[1]));
    } else if (!whole && p[0] == "W" && p.size() >= 4) {
      xActionWrite w;
      w.kind = p[1] == "C"   ? xActionWrite::Kind::Change
               : p[1] == "D" ? xActionWrite::Kind::Delete
               : p[1] == "R" ? xActionWrite::Kind::Rename
               : p[1] == "X" ? xActionWrite::Kind::Remove
                             : xActionWrite::Kind::Append;
      w.recno = p[2].toUInt();
      w.table = QString::fromUtf8(QByteArray::fromBase64(p[3]));
      for (qsizetype f = 4; f < p.size(); ++f) {
        const qsizetype eq = p[f].indexOf('=');
        if (eq <= 0) return false;
        w.fields.emplace_back(QString::fromLatin1(p[f].left(eq)), QByteArray::fromBase64(p[f].mid(eq + 1)));
      }
      if (w.kind == xActionWrite::Kind::Rename) {
        if (w.fields.size() != 1 || w.fields[0].first != QLatin1String("TO")) return false;
        w.to = QString::fromUtf8(w.fields[0].second);
        w.fields.clear();
      }
      writes->push_back(std::move(w));
    } else if (!whole && p[0] == "END") {
      whole = true;
    } else if (whole && p[0] == "N" && p.size() == 3) {
      const qsizetype at = p[1].toLongLong();
      if (at >= 0 && at < static_cast<qsizetype>(writes->size()))
        (*writes)[static_cast<size_t>(at)].recno = p[2].toUInt();
    }
  }
  return whole;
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
  TableSet(QString root, xActionTables given) : m_root(std::move(root)), m_given(std::move(given)) {}
  xbase::Table& of(const QString& table) {
    if (m_given)
      if (xbase::Table* t = m_given(table)) return *t;
    auto& own = m_own[table.toUpper()];
    if (!own) own = openForAction(m_root, table);
    return own->table();
  }

 private:
  QString m_root;
  xActionTables m_given;
  std::map<QString, std::unique_ptr<xDataSet>> m_own;
};

bool recordHolds(xbase::Table& t, const xActionWrite& w) {
  for (const auto& [name, bytes] : w.fields) {
    const int i = t.fieldIndex(name.toStdString());
    if (i < 0 || QByteArray::fromStdString(t.rawField(i)) != bytes) return false;
  }
  return true;
}

bool recordBlank(xbase::Table& t) {
  for (size_t i = 0; i < t.fields().size(); ++i)
    if (QByteArray::fromStdString(t.rawField(static_cast<int>(i))).trimmed().size() > 0) return false;
  return true;
}

void fill(xbase::Table& t, const xActionWrite& w) {
  for (const auto& [name, bytes] : w.fields) {
    const int i = t.fieldIndex(name.toStdString());
    if (i < 0) throw std::runtime_error(t.path() + ": no field " + name.toStdString());
    t.replaceRaw(i, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  }
}

// One write, as the action makes it and as a finisher makes it again.
// `claimed` is told an Append's new number before its record is written.
void redo(xbase::Table& t, xActionWrite& w, const std::function<void(uint32_t)>& claimed) {
  if (w.kind == xActionWrite::Kind::Append) {
    if (w.recno > 0 && w.recno <= t.recCount()) {
      t.goTo(w.recno);
      if (recordHolds(t, w)) return;
      if (recordBlank(t)) {
        const bool mine = t.isLocked(w.recno);
        if (!mine) t.lockRecord(w.recno);
        fill(t, w);
        t.commit();
        if (!mine) t.unlockRecord(w.recno);
        return;
      }
    }
    t.appendBlank();
    try {
      w.recno = t.claimAppendedRecNo();
      if (claimed) claimed(w.recno);
      fill(t, w);
      t.commit();
    } catch (...) {
      // Nothing of a record that failed may reach the file later (the
      // next append or the close would write a pending one).
      if (t.appendPending()) t.dropPendingAppend();
      if (w.recno > 0) t.releaseRecord(w.recno);
      throw;
    }
    t.unlockRecord(w.recno);
    return;
  }
  t.goTo(w.recno);
  const bool mine = t.isLocked(w.recno);
  if (!mine) t.lockRecord(w.recno);
  try {
    if (w.kind == xActionWrite::Kind::Delete) {
      if (!t.deleted()) t.deleteRecord();
    } else {
      fill(t, w);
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

// A file's write, made again the same way: a rename is done while the file
// stands at its old name and nothing at the new one, a removal while the
// file is there.
void redoFile(const QString& root, const xActionWrite& w) {
  const QString from = QDir(root).filePath(w.table);
  if (w.kind == xActionWrite::Kind::Remove) {
    if (QFileInfo::exists(from) && !QFile::remove(from)) throw std::runtime_error("Cannot remove " + xFsPath(from));
    return;
  }
  const QString to = QDir(root).filePath(w.to);
  if (!QFileInfo::exists(from) || QFileInfo::exists(to)) return;
  QDir().mkpath(QFileInfo(to).absolutePath());
  if (!QFile::rename(from, to)) throw std::runtime_error("Cannot rename " + xFsPath(from));
}

// One write of a journal, into its table or on its file.
void redoWrite(const QString& root, TableSet& set, xActionWrite& w, const std::function<void(uint32_t)>& claimed) {
  if (namesFile(w))
    redoFile(root, w);
  else
    redo(set.of(w.table), w, claimed);
}

bool names(const std::vector<xActionWrite>& writes, const std::vector<xActionRecord>& held) {
  for (const xActionWrite& w : writes)
    if (namesRecord(w))
      for (const xActionRecord& h : held)
        if (h.recno == w.recno && h.table.compare(w.table, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

QString xActionFolder(const QString& root) { return QDir(root).filePath(QStringLiteral("ACTION")) + QLatin1Char('/'); }

QString xActionTableName(const QString& root, const xbase::Table& table) {
  return QDir(root).relativeFilePath(QFile::decodeName(QByteArray::fromStdString(table.path())));
}

xActionTables xActionTablesOf(const QString& root, std::vector<xbase::Table*> tables) {
  return [root, tables = std::move(tables)](const QString& name) -> xbase::Table* {
    for (xbase::Table* t : tables)
      if (t && t->isOpen() && xActionTableName(root, *t).compare(name, Qt::CaseInsensitive) == 0) return t;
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

QStringList xActionJournals(const QString& root) {
  return QDir(xActionFolder(root)).entryList({QStringLiteral("*.ACT")}, QDir::Files, QDir::Name);
}

void xJournalAction::setStepHook(std::function<void(const QString&, int)> hook) { stepHook() = std::move(hook); }

xJournalAction::xJournalAction(QString root, QString kind) : m_root(std::move(root)), m_kind(std::move(kind)) {}
xJournalAction::~xJournalAction() = default;

void xJournalAction::takeChange(xbase::Table& t) {
  std::vector<std::string> edited(t.fields().size());
  for (size_t i = 0; i < edited.size(); ++i) edited[i] = t.rawField(static_cast<int>(i));
  t.refresh();
  xActionWrite w;
  w.kind = xActionWrite::Kind::Change;
  w.recno = t.recNo();
  w.table = xActionTableName(m_root, t);
  for (size_t i = 0; i < edited.size(); ++i) {
    if (t.rawField(static_cast<int>(i)) == edited[i]) continue;
    if (t.fields()[i].type == 'M') throw std::logic_error("an action cannot change a memo");
    w.fields.emplace_back(QString::fromStdString(t.fields()[i].name), QByteArray::fromStdString(edited[i]));
  }
  if (!w.fields.empty()) m_writes.push_back(std::move(w));
}

void xJournalAction::takeDelete(xbase::Table& t) {
  xActionWrite w;
  w.kind = xActionWrite::Kind::Delete;
  w.recno = t.recNo();
  w.table = xActionTableName(m_root, t);
  m_writes.push_back(std::move(w));
}

void xJournalAction::takeAppend(xbase::Table& t) {
  xActionWrite w;
  w.kind = xActionWrite::Kind::Append;
  w.table = xActionTableName(m_root, t);
  for (size_t i = 0; i < t.fields().size(); ++i) {
    const std::string raw = t.rawField(static_cast<int>(i));
    if (QByteArray::fromStdString(raw).trimmed().isEmpty()) continue;
    if (t.fields()[i].type == 'M') throw std::logic_error("an action cannot write a memo");
    w.fields.emplace_back(QString::fromStdString(t.fields()[i].name), QByteArray::fromStdString(raw));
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
  TableSet set(m_root, tables);
  // Every record changed is locked before the journal names it.
  std::vector<std::pair<xbase::Table*, uint32_t>> locked;
  struct Unlock {
    std::vector<std::pair<xbase::Table*, uint32_t>>& l;
    ~Unlock() {
      for (auto& [t, r] : l) t->releaseRecord(r);
    }
  } unlock{locked};
  for (const xActionWrite& w : m_writes) {
    if (!namesRecord(w)) continue;
    xbase::Table& t = set.of(w.table);
    if (t.isLocked(w.recno)) continue;
    t.goTo(w.recno);
    t.lockRecord(w.recno);
    locked.emplace_back(&t, w.recno);
  }

  GatePass pass(m_root);
  // The journal is made under a name no finisher reads, locked and written
  // whole, and only then takes its own name: a finisher never meets a
  // journal that is still unlocked or empty and takes it for a dead one.
  QString born, path;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    const QString name = QStringLiteral("%1-%2").arg(::getpid()).arg(reinterpret_cast<quintptr>(this) + attempt, 0, 16);
    born = xActionFolder(m_root) + name + QStringLiteral(".NEW");
    path = xActionFolder(m_root) + name + QStringLiteral(".ACT");
    fd = ::open(xFsPath(born).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 && QFileInfo::exists(path)) {
      ::close(fd);
      ::unlink(xFsPath(born).c_str());
      fd = -1;
      errno = EEXIST;
    }
    if (fd < 0 && (errno != EEXIST || attempt > 100))
      throw std::runtime_error("Cannot write " + xFsPath(born) + ": " + std::strerror(errno));
  }
  xFdCloser close{fd};
  struct Unborn {
    const QString* name;
    ~Unborn() {
      if (name) ::unlink(xFsPath(*name).c_str());
    }
  } unborn{&born};
  if (stepHook()) stepHook()(m_kind, -1);
  if (!lockJournal(fd, false)) throw std::runtime_error("Cannot lock " + xFsPath(born));
  writeAll(fd, planText(m_kind, m_writes), born);
  if (::rename(xFsPath(born).c_str(), xFsPath(path).c_str()) != 0)
    throw std::runtime_error("Cannot rename " + xFsPath(born) + ": " + std::strerror(errno));
  unborn.name = nullptr;
  if (const int dir = ::open(xFsPath(xActionFolder(m_root)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);  // the journal's name is on the disk before the first write
    ::close(dir);
  }
  m_journaled = true;
  if (stepHook()) stepHook()(m_kind, 0);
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
  for (size_t i = 0; i < m_writes.size(); ++i) {
    if (i == first) {
      // In the order of the tables' paths, as every consistent copy takes them.
      std::vector<xbase::Table*> ts;
      for (const QString& name : m_together) ts.push_back(&set.of(name));
      std::sort(ts.begin(), ts.end(), [](xbase::Table* a, xbase::Table* b) { return a->path() < b->path(); });
      ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
      for (xbase::Table* t : ts) headers.push_back(std::make_unique<xbase::Table::HeaderLock>(*t));
    }
    redoWrite(m_root, set, m_writes[i], [&](uint32_t recno) {
      writeAll(fd, "N " + QByteArray::number(static_cast<qulonglong>(i)) + ' ' + QByteArray::number(recno) + '\n',
               path);
    });
    if (i == last) headers.clear();
    if (stepHook()) stepHook()(m_kind, static_cast<int>(i + 1));
  }
  ::unlink(xFsPath(path).c_str());
}

namespace {

int finishActions(const QString& root, const xActionTables& tables, const std::vector<xActionRecord>& held,
                  bool underMoment) {
  int finished = 0;
  const QString folder = xActionFolder(root);
  // The gate is passed before any journal's lock is taken, so that no
  // finisher holds a journal while a backup's moment keeps it waiting.
  std::unique_ptr<GatePass> pass;
  for (const QString& name : xActionJournals(root)) {
    if (!underMoment && !pass) pass = std::make_unique<GatePass>(root);
    const QString path = folder + name;
    const int fd = ::open(xFsPath(path).c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0) continue;  // finished meanwhile
    xFdCloser close{fd};
    QString kind;
    std::vector<xActionWrite> writes;
    auto read = [&] {
      writes.clear();
      return parsePlan(xReadWhole(fd), &kind, &writes);
    };
    if (!lockJournal(fd, false)) {
      // Its writer runs, unless the journal names a record we hold: then
      // the writer is dying and its lock goes in a moment.
      if (held.empty() || (read(), !names(writes, held)) || !lockJournal(fd, true)) continue;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) continue;  // another finisher was first
    if (read()) {
      TableSet set(root, tables);
      for (size_t i = 0; i < writes.size(); ++i)
        redoWrite(root, set, writes[i], [&](uint32_t recno) {
          writeAll(fd, "N " + QByteArray::number(static_cast<qulonglong>(i)) + ' ' + QByteArray::number(recno) + '\n',
                   path);
        });
    }
    ::unlink(xFsPath(path).c_str());
    ++finished;
  }
  return finished;
}

}  // namespace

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

xActionMoment::xActionMoment(const QString& root) : m_fd(openMoment(root)) {
  if (!xLockFileByte(m_fd, kTurnstile, F_WRLCK, true) || !xLockFileByte(m_fd, kGate, F_WRLCK, true)) {
    ::close(m_fd);
    throw std::runtime_error("Cannot lock " + xFsPath(xActionFolder(root)) + "MOMENT.LCK");
  }
  try {
    // No action is inside its gate now: a journal still being born was
    // left by a program killed before its first write, and means nothing.
    for (const QString& name : QDir(xActionFolder(root)).entryList({QStringLiteral("*.NEW")}, QDir::Files, QDir::Name))
      ::unlink(xFsPath(xActionFolder(root) + name).c_str());
    finishActions(root, {}, {}, true);
  } catch (...) {
    ::close(m_fd);
    throw;
  }
}

xActionMoment::~xActionMoment() { ::close(m_fd); }

double xActionGateLongestWaitMs() { return static_cast<double>(longestGateWaitNs.load()) / 1e6; }
