#include "tables/xWriteJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xJournalFile.h"
#include "platform/xbase/ActionJournals.h"
#include "widgets/xMessage.h"

// A journal of writes is lines of text:
//   ODUND1 <table relative to the data root, base64>      flushed before any write
//   A <recno> <record after, base64>                      a record appended
//   C <recno> <before, base64> <after, base64>            a record changed
//   F                                                     the write of the line before failed
// A record named again keeps its first before-image and takes the newest
// after-image. A line cut by a kill (no end of line) never reached the table.

namespace {

std::function<void(int)>& undoStepHook() {
  static std::function<void(int)> hook;
  return hook;
}

// Notes one write into `entries`; `last` learns how to forget it again.
void noteEntry(std::vector<xWriteJournal::Entry>& entries, uint32_t recno, bool appended, std::string_view before,
               std::string_view after, bool* made, std::string* previousAfter) {
  const auto seen =
      std::find_if(entries.begin(), entries.end(), [&](const xWriteJournal::Entry& e) { return e.recno == recno; });
  if (seen != entries.end()) {
    // The first state is the one to go back to; the newest the one to find.
    if (made) *made = false;
    if (previousAfter) *previousAfter = seen->after;
    seen->after = std::string(after);
    return;
  }
  if (made) *made = true;
  entries.push_back({recno, appended, appended ? std::string() : std::string(before), std::string(after)});
}

// Takes `entries` back on `t`, newest first, adding the records left as
// they are to `left`; `done` counts the entries dealt with (an engine error
// goes on to the caller with the rest not dealt with).
void takeBack(xbase::Table& t, const std::vector<xWriteJournal::Entry>& entries, std::vector<uint32_t>& left,
              size_t& done) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it, ++done) {
    std::string now;
    // A record past the end was never written (the writer died between its
    // line and its write).
    if (!t.readRecord(it->recno, now)) {
      if (!it->appended) left.push_back(it->recno);
      continue;
    }
    t.goTo(it->recno);
    xbase::Table::RecordLock lock(t, it->recno);
    t.readRecord(it->recno, now);
    if (now != it->after) {
      // Not as the run left it: never written or already taken back
      // (nothing to do), or changed by someone since (theirs stands).
      const bool untouched =
          it->appended ? !now.empty() && now[0] == '*' && now.substr(1) == it->after.substr(1) : now == it->before;
      if (!untouched) left.push_back(it->recno);
      continue;
    }
    if (it->appended) {
      if (!t.deleted()) t.deleteRecord();
    } else {
      for (size_t i = 0; i < t.fields().size(); ++i) {
        const xbase::Field& f = t.fields()[i];
        t.replaceRaw(int(i), std::string_view(it->before).substr(size_t(1 + f.offset), size_t(f.width)));
      }
      const bool wasDeleted = !it->before.empty() && it->before[0] == '*';
      if (wasDeleted && !t.deleted()) t.deleteRecord();
      if (!wasDeleted && t.deleted()) t.recall();
    }
    t.commit();
  }
}

// Forgets the last note (of `recno`): the table did not write it.
void forgetLast(std::vector<xWriteJournal::Entry>& entries, uint32_t recno, bool made, const std::string& after) {
  const auto e =
      std::find_if(entries.begin(), entries.end(), [&](const xWriteJournal::Entry& x) { return x.recno == recno; });
  if (e == entries.end()) return;
  if (made)
    entries.erase(e);
  else
    e->after = after;
}

bool lockUndoFile(int fd, bool wait) { return xLockFileByte(fd, 0, F_WRLCK, wait); }

std::atomic<unsigned> undoFileSerial{0};

}  // namespace

void xWriteJournal::setStepHook(std::function<void(int)> hook) { undoStepHook() = std::move(hook); }

xWriteJournal::xWriteJournal(xbase::Table& table, const QString& root) : m_table(table) {
  if (!root.isEmpty()) {
    xPrepareActionFolder(root);
    // Made under a name finishers do not take, locked and headed, and only
    // then given its own: another PC's start at that instant never takes it
    // for a dead one.
    QString making;
    while (m_fd < 0) {
      making = xActionFolder(root) + QStringLiteral("%1-%2.UNDNEW").arg(::getpid()).arg(undoFileSerial++);
      m_fd = ::open(xFsPath(making).c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
      if (m_fd < 0 && errno != EEXIST)
        throw std::runtime_error("Cannot write " + xFsPath(making) + ": " + std::strerror(errno));
    }
    try {
      if (!lockUndoFile(m_fd, false)) throw std::runtime_error("Cannot lock " + xFsPath(making));
      xWriteWhole(m_fd, "ODUND1 " + xActionTableName(root, table).toUtf8().toBase64() + '\n', making);
      xFlushFile(m_fd, making);
      const QString named = making.left(making.size() - 3);  // ".UND"
      if (::rename(xFsPath(making).c_str(), xFsPath(named).c_str()) != 0)
        throw std::runtime_error("Cannot write " + xFsPath(named) + ": " + std::strerror(errno));
      m_path = named;
      xSyncFolder(xActionFolder(root));  // the journal's name is on the disk before the first write
    } catch (...) {
      if (m_path.isEmpty()) {
        ::unlink(xFsPath(making).c_str());
        ::close(m_fd);
        m_fd = -1;
      } else {
        endFile();
      }
      throw;
    }
  }
  m_next = table.changeListener();
  table.setChangeListener(this);
  m_attached = true;
}

xWriteJournal::~xWriteJournal() {
  detach();
  endFile();
}

void xWriteJournal::endFile() {
  if (m_fd < 0) return;
  ::unlink(xFsPath(m_path).c_str());
  ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

void xWriteJournal::detach() {
  if (!m_attached) return;
  m_attached = false;
  // Only while still in front: a closed table let every listener go.
  if (m_table.isOpen() && m_table.changeListener() == this) m_table.setChangeListener(m_next);
}

void xWriteJournal::note(uint32_t recno, bool appended, std::string_view before, std::string_view after) {
  // A write through the watched table under an action's journal (a dead
  // action finished through it, as a record lock that waited out its
  // holder does) is the action's: taken back with the run's own, it would
  // leave the action half made.
  if (xbase::JournalQuiet::active()) {
    m_last.valid = false;
    return;
  }
  m_last.valid = true;
  m_last.recno = recno;
  noteEntry(m_entries, recno, appended, before, after, &m_last.made, &m_last.after);
  if (m_fd < 0) return;
  QByteArray line = QByteArray(appended ? "A " : "C ") + QByteArray::number(recno) + ' ';
  if (!appended) line += QByteArray(before.data(), qsizetype(before.size())).toBase64() + ' ';
  line += QByteArray(after.data(), qsizetype(after.size())).toBase64() + '\n';
  xWriteWhole(m_fd, line, m_path);
  if (undoStepHook()) undoStepHook()(++m_lines);
}

void xWriteJournal::recordAppended(uint32_t recno, std::string_view record) {
  note(recno, true, {}, record);
  if (m_next) m_next->recordAppended(recno, record);
}

void xWriteJournal::recordWritten(uint32_t recno, std::string_view blank, std::string_view record) {
  note(recno, true, {}, record);
  if (m_next) m_next->recordWritten(recno, blank, record);
}

void xWriteJournal::recordChanged(uint32_t recno, std::string_view before, std::string_view after) {
  note(recno, false, before, after);
  if (m_next) m_next->recordChanged(recno, before, after);
}

void xWriteJournal::tableZapped() {
  m_entries.clear();
  m_last.valid = false;
  if (m_next) m_next->tableZapped();
}

void xWriteJournal::tablePacked() {
  m_entries.clear();  // record numbers moved: nothing can be taken back
  m_last.valid = false;
  if (m_next) m_next->tablePacked();
}

void xWriteJournal::sync() {
  if (m_fd >= 0) xFlushFile(m_fd, m_path);
}

void xWriteJournal::prepareWrite(xbase::CommitLevel level) {
  // A write the disk keeps has its line kept first.
  if (level == xbase::CommitLevel::Full) sync();
  if (m_next) m_next->prepareWrite(level);
}

void xWriteJournal::flushed(xbase::CommitLevel level) {
  m_last.valid = false;
  if (m_next) m_next->flushed(level);
}

void xWriteJournal::changeFailed() {
  // The table wrote nothing of the last note: forget it.
  if (m_last.valid) {
    m_last.valid = false;
    forgetLast(m_entries, m_last.recno, m_last.made, m_last.after);
    if (m_fd >= 0) {
      try {
        xWriteWhole(m_fd, "F\n", m_path);
      } catch (...) {
      }
    }
  }
  if (m_next) m_next->changeFailed();
}

void xWriteJournal::tableClosing() {
  xbase::ChangeListener* next = m_next;
  m_attached = false;
  if (next) next->tableClosing();
}

// Every change is seen, also one that moves no key of the index.
bool xWriteJournal::keysMoved(std::string_view, std::string_view) { return true; }

bool xWriteJournal::logsWrites(std::string& file) { return m_next && m_next->logsWrites(file); }

void xWriteJournal::collectWrites(xbase::LogEntry& entry) {
  sync();  // the table's log entry is flushed right after this
  if (m_next) m_next->collectWrites(entry);
}

std::vector<uint32_t> xWriteJournal::undo() {
  std::vector<Entry> entries;
  entries.swap(m_entries);
  m_last.valid = false;
  detach();  // the writes back are not journalled
  std::vector<uint32_t> failed;
  size_t done = 0;
  try {
    takeBack(m_table, entries, failed, done);
  } catch (const std::exception&) {
    // What could not be reached stays in the file for the next start.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    for (size_t i = done; i < entries.size(); ++i) failed.push_back(entries[entries.size() - 1 - i].recno);
    return failed;
  }
  endFile();
  return failed;
}

namespace {

struct DeadJournal {
  QString table;
  std::vector<xWriteJournal::Entry> entries;
};

// The journal's writes; false when its first line is not whole (the writer
// died before its first write).
bool parseUndo(const QByteArray& text, DeadJournal* out) {
  const QList<QByteArray> lines = text.split('\n');
  bool headed = false;
  bool lastValid = false, lastMade = false;
  uint32_t lastRecno = 0;
  std::string lastAfter;
  // The last piece after the final end of line is a cut line (or empty).
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    const QList<QByteArray> p = lines[i].split(' ');
    if (i == 0) {
      if (p.size() != 2 || p[0] != "ODUND1") return false;
      out->table = QString::fromUtf8(QByteArray::fromBase64(p[1]));
      headed = true;
    } else if ((p[0] == "A" && p.size() == 3) || (p[0] == "C" && p.size() == 4)) {
      const bool appended = p[0] == "A";
      lastRecno = p[1].toUInt();
      noteEntry(out->entries, lastRecno, appended,
                appended ? std::string() : QByteArray::fromBase64(p[2]).toStdString(),
                QByteArray::fromBase64(p.last()).toStdString(), &lastMade, &lastAfter);
      lastValid = true;
    } else if (p[0] == "F" && lastValid) {
      lastValid = false;
      forgetLast(out->entries, lastRecno, lastMade, lastAfter);
    }
  }
  return headed;
}

// The table of a journal opened by the finisher: with its index when it
// has a good one, else alone (an index made before is then stale and made
// anew at its next open).
class OwnTable {
 public:
  explicit OwnTable(const QString& path) {
    const QFileInfo file(path);
    m_ds.setDatabaseName(file.absolutePath());
    m_ds.setTableName(file.fileName());
    try {
      m_ds.open();
      m_table = &m_ds.table();
    } catch (const std::exception&) {
      m_bare.open(xFsPath(path));
      m_table = &m_bare;
    }
  }
  xbase::Table& table() { return *m_table; }

 private:
  xDataSet m_ds;
  xbase::Table m_bare;
  xbase::Table* m_table = nullptr;
};

}  // namespace

QStringList xWriteJournals(const QString& root) {
  return QDir(xActionFolder(root)).entryList({QStringLiteral("*.UND")}, QDir::Files, QDir::Name);
}

int xUndoDeadWrites(const QString& root, const xActionTables& tables, int* notTakenBack) {
  int done = 0;
  // A journal whose writer died while making it never reached its name:
  // nothing was written under it.
  for (const QString& name :
       QDir(xActionFolder(root)).entryList({QStringLiteral("*.UNDNEW")}, QDir::Files, QDir::Name)) {
    const QString path = xActionFolder(root) + name;
    const int fd = ::open(xFsPath(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    if (lockUndoFile(fd, false)) ::unlink(xFsPath(path).c_str());
    ::close(fd);
  }
  for (const QString& name : xWriteJournals(root)) {
    const QString path = xActionFolder(root) + name;
    const int fd = ::open(xFsPath(path).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;  // taken back meanwhile
    xFdCloser close{fd};
    if (!lockUndoFile(fd, false)) continue;  // its writer runs
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) continue;  // another finisher was first
    const QByteArray text = xReadWhole(fd);
    DeadJournal j;
    if (parseUndo(text, &j) && !j.entries.empty()) {
      const QString tablePath = QDir(root).filePath(j.table);
      if (!xStaysInRoot(j.table)) {
        // No run of this root's writes: a file of the shared folder that
        // names a table elsewhere (of the PC that reads it) is not acted on.
        xAppendLogLine(QStringLiteral("ENGINE.LOG"),
                       QStringLiteral("자료 폴더 밖의 표를 가리키는 중단된 저장은 되돌리지 않았습니다: ") + j.table);
      } else if (!QFileInfo::exists(QString::fromStdString(xbase::resolvePath(xFsPath(tablePath))))) {
        xAppendLogLine(QStringLiteral("ENGINE.LOG"),
                       QStringLiteral("중단된 저장의 표가 없어 되돌리지 않았습니다: ") + j.table);
      } else {
        xbase::Table* given = tables ? tables(j.table) : nullptr;
        std::unique_ptr<OwnTable> own;
        if (!given) own = std::make_unique<OwnTable>(tablePath);
        std::vector<uint32_t> left;
        size_t dealt = 0;
        takeBack(given ? *given : own->table(), j.entries, left, dealt);
        if (notTakenBack) *notTakenBack += int(left.size());
        xAppendLogLine(QStringLiteral("ENGINE.LOG"),
                       QStringLiteral("중단된 저장을 되돌렸습니다: %1, %2건 (그대로 둔 자료 %3건)")
                           .arg(j.table)
                           .arg(j.entries.size() - left.size())
                           .arg(left.size()));
      }
    }
    ::unlink(xFsPath(path).c_str());
    ++done;
  }
  return done;
}

void xUndoDeadWritesAtStart(const QString& root) {
  try {
    xUndoDeadWrites(root);
  } catch (const std::exception& e) {
    xMessage(QStringLiteral("중단된 엑셀 저장을 되돌리지 못하였습니다.\r다음에 시작하거나 엑셀 자료를 저장할 때 다시 "
                            "되돌립니다.\r\r") +
             xEngineErrorText(e));
  }
}
