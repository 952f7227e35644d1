#include "restore/RestoreRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/xbase/Lock.h"
#include "platform/xbase/Table.h"
#include "backup/BackupRun.h"
#include "check/SystemCheck.h"
#include "restore/RestoreArchive.h"
#include "settings/xClientPC.h"
#include "settings/xSettings.h"
#include "shell/xHandOff.h"
#include "tables/xActionJournal.h"
#include "tables/xRestoreJournal.h"
#include "tables/xSessionLock.h"
#include "tables/xTableRepairs.h"

namespace {

// The archives of the earlier program were all made under this password.
const QString kOldArchivePassword = QStringLiteral("90817263");

const QString kUnchanged = QStringLiteral("\r\r자료는 변경되지 않았습니다.");

QString damagedText() {
  return QStringLiteral("백업파일을 읽을 수 없습니다.\r손상되었거나 백업파일이 아닙니다.") + kUnchanged;
}

bool isTable(const QString& name) { return name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive); }

std::string restoreRunLocal(const QString& p) { return QFile::encodeName(p).toStdString(); }

// Looks paths up below the data root without regard to letter case and
// without going through links: a path that meets a link (or a file where a
// folder should be) is blocked.
class Resolver {
 public:
  explicit Resolver(QString root) : m_root(std::move(root)) {}

  // The existing spelling of `rel` (a file, or a folder when `folder`),
  // components that do not exist kept as given; empty when blocked.
  // `missing` gets the folders still to make.
  QString resolve(const QString& rel, QStringList* missing = nullptr, bool folder = false) {
    const QStringList parts = rel.split('/');
    QString done;
    bool exists = true;
    for (int i = 0; i < parts.size(); ++i) {
      const bool last = i + 1 == parts.size();
      QString part = parts[i];
      if (exists) {
        const QString found = lookUp(done, part);
        if (found.isEmpty()) {
          exists = false;
        } else {
          part = found;
          QFileInfo fi(m_root + QLatin1Char('/') + (done.isEmpty() ? part : done + QLatin1Char('/') + part));
          if (fi.isSymLink()) return QString();
          if (!last && !fi.isDir()) return QString();
          if (last && fi.isDir() != folder) return QString();
        }
      }
      done = done.isEmpty() ? part : done + QLatin1Char('/') + part;
      if (!exists && !last && missing && !missing->contains(done)) *missing << done;
    }
    return done;
  }

  // Every name in a folder (relative; "" the root).
  const QStringList& names(const QString& folder) { return listing(folder).names; }

 private:
  // A folder's names, and each case-folded name's first spelling in them.
  struct Listing {
    QStringList names;
    QSet<QString> exact;
    QHash<QString, QString> folded;
  };

  const Listing& listing(const QString& folder) {
    auto it = m_cache.find(folder);
    if (it == m_cache.end()) {
      Listing l;
      l.names = QDir(folder.isEmpty() ? m_root : m_root + QLatin1Char('/') + folder)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      for (const QString& n : l.names) {
        l.exact.insert(n);
        const QString f = n.toCaseFolded();
        if (!l.folded.contains(f)) l.folded.insert(f, n);
      }
      it = m_cache.insert(folder, std::move(l));
    }
    return *it;
  }

  QString lookUp(const QString& folder, const QString& name) {
    const Listing& l = listing(folder);
    if (l.exact.contains(name)) return name;
    return l.folded.value(name.toCaseFolded());
  }

  QString m_root;
  QHash<QString, Listing> m_cache;
};

// A table held exclusively by a lock of its own, as an exclusive open of
// the engine holds it, without reading or writing a byte of it: other
// programs' opens fail until it is let go. Held through the moves: the
// lock belongs to the file, whatever name it then has.
class Holds {
 public:
  ~Holds() {
    for (int fd : m_fds) ::close(fd);
  }
  // False when another window or process has the table open.
  bool hold(const QString& path) {
    if (m_held.contains(path)) return true;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    bool ok = false;
    try {
      ok = xbase::lock::tryLock(fd, xbase::lock::kUsage, true, restoreRunLocal(path));
    } catch (const std::exception&) {
    }
    if (!ok) {
      ::close(fd);
      return false;
    }
    m_fds.push_back(fd);
    m_held.insert(path);
    return true;
  }

 private:
  std::vector<int> m_fds;
  QSet<QString> m_held;
};

// The engine's side files of a table (index, its journal, the redo log,
// the pack's files and cut-off records), as they are spelled in `names`.
QStringList sideFilesOf(const QString& table, const QStringList& names) {
  QStringList sides;
  for (const xbase::SideFile kind : {xbase::SideFile::Index, xbase::SideFile::Journal, xbase::SideFile::RedoLog,
                                     xbase::SideFile::Pack, xbase::SideFile::PackInProgress})
    sides << QFile::decodeName(QByteArray::fromStdString(xbase::sideFilePath(restoreRunLocal(table), kind)));
  QStringList out;
  for (const QString& n : names) {
    const bool side =
        sides.contains(n, Qt::CaseInsensitive) || n.startsWith(table + QStringLiteral(".cut-"), Qt::CaseInsensitive);
    if (side) out << n;
  }
  return out;
}

// Opens a staged table alone and reads every record and memo; false with
// the engine's reason when it is damaged or needed a repair.
bool tableReadsWhole(const QString& path, QString* why) {
  xRepairCollector quiet;
  try {
    xbase::Table t;
    xbase::OpenOptions o;
    o.exclusive = true;
    o.password = restoreRunLocal(xUserTablePassword());
    t.open(restoreRunLocal(path), o);
    t.setShowDeleted(true);
    std::vector<int> memos;
    for (size_t i = 0; i < t.fields().size(); ++i)
      if (t.fields()[i].type == 'M') memos.push_back(static_cast<int>(i));
    for (t.goTop(); !t.eof(); t.skip())
      for (int m : memos) (void)t.memo(m);
    const bool clean = t.repairs().empty();
    t.close();
    if (!clean) *why = QStringLiteral("repaired on open: ") + path;
    return clean;
  } catch (const std::exception& e) {
    *why = QString::fromLocal8Bit(e.what());
    return false;
  }
}

}  // namespace

RestoreRun::RestoreRun(QString archive, QString root)
    : m_archive(std::move(archive)),
      m_root(root.isEmpty() ? xServerPath() : std::move(root)),
      m_clock([] { return QDateTime::currentDateTime(); }),
      m_free(&RestoreRun::FreeSpace) {}

qint64 RestoreRun::FreeSpace(const QString& path) {
  struct statvfs st;
  if (::statvfs(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize);
}

void RestoreRun::step(const QString& name) {
  if (m_hook) m_hook(name);
}

void RestoreRun::progress(int percent, const QString& text) {
  if (m_progress) m_progress(percent, text);
}

QString RestoreRun::ProgramsInText(int others) {
  const QString who = others > 0 ? QStringLiteral("다른 프로그램 ") + QString::number(others) + QStringLiteral("개가")
                                 : QStringLiteral("다른 프로그램이");
  return who + QStringLiteral(" 자료를 사용중이라 복구할 수 없습니다.\r") +
         QStringLiteral("다른 컴퓨터와 이 컴퓨터의 주문배달, 발신자표시(CID)를 모두 종료한 뒤에 다시 하십시오.") +
         kUnchanged;
}

QString RestoreRun::labelText() const {
  return m_archive + QStringLiteral("  파일복구 갯수:  ") + QString::number(m_restored) + QStringLiteral("개");
}

QString RestoreRun::closingText() const {
  QString text = m_archive + QStringLiteral("으로부터 ") + QStringLiteral("\r") + QString::number(m_restored) +
                 QStringLiteral("개의 파일을 복구하였습니다.") + QStringLiteral("\r");
  if (m_skipped > 0) {
    text += QStringLiteral("복구하지 않은 파일 : ") + QString::number(m_skipped) + QStringLiteral("개\r");
    // The first ten by name, then how many more.
    constexpr int kNamed = 10;
    for (int i = 0; i < std::min<int>(kNamed, static_cast<int>(m_skippedNames.size())); ++i)
      text += QStringLiteral("  ") + m_skippedNames.at(i) + QStringLiteral("\r");
    if (m_skippedNames.size() > kNamed)
      text += QStringLiteral("  외 ") + QString::number(m_skippedNames.size() - kNamed) + QStringLiteral("개\r");
  }
  if (!m_aside.isEmpty()) text += QStringLiteral("복구 전의 파일은 ") + m_aside + QStringLiteral(" 에 보관하였습니다.");
  return text;
}

bool RestoreRun::refuse(const QString& text) {
  m_message = text;
  return false;
}

bool RestoreRun::Run() {
  m_message.clear();
  m_restored = m_skipped = 0;
  m_skippedNames.clear();
  m_aside.clear();
  // 1. Only on the PC that holds the data root.
  if (xIsClientPath(m_root)) {
    return refuse(xServerOnlyText(m_root));
  }
  // No other program in the data root for the whole restore, even one that
  // holds no table at this moment.
  xDataRootHold alone(m_root);
  if (!alone.held()) {
    return refuse(ProgramsInText(alone.others()));
  }

  // 2-3. The archive read whole with the first password that opens it;
  // entries of no accepted shape skipped.
  progress(0, QStringLiteral("백업파일 검사"));
  RestoreArchive archive(m_archive);
  switch (archive.check({xBackupPassword(), kOldArchivePassword}, m_ask)) {
    case RestoreArchive::Ok:
      break;
    case RestoreArchive::Damaged:
    case RestoreArchive::NotBackup:
      return refuse(damagedText());
    case RestoreArchive::WrongPassword:
      return refuse(QStringLiteral("백업파일의 암호가 맞지 않습니다.") + kUnchanged);
    case RestoreArchive::Cancelled:
      return refuse(QStringLiteral("자료복구를 취소하였습니다.") + kUnchanged);
    case RestoreArchive::MultiDisk:
      return refuse(QStringLiteral("여러 장의 디스켓으로 나뉜 백업파일은 복구할 수 없습니다."));
  }

  // Where each entry lands: an existing file of any letter case, never
  // through a link.
  Resolver resolver(m_root);
  QHash<QString, QString> target;  // entry name -> path below the root
  QStringList newFolders;
  archive.dropEntries([&](const RestoreArchive::Entry& e) {
    const QString t = resolver.resolve(e.name, &newFolders);
    if (t.isEmpty()) return true;
    target.insert(e.name, t);
    return false;
  });
  m_skipped = archive.skipped();
  m_skippedNames = archive.skippedNames();
  if (archive.entries().empty()) {
    return refuse(damagedText());
  }

  // 4. Room for the new files beside the old ones (which are moved, not copied).
  constexpr qint64 kReserve = 4LL * 1024 * 1024;
  const qint64 room = m_free ? m_free(m_root) : -1;
  if (room >= 0 && room < archive.totalSize() + kReserve) {
    return refuse(QStringLiteral("디스크 공간이 부족하여 복구할 수 없습니다.") + kUnchanged);
  }

  // 5. Staged inside the data root, every table checked by the engine.
  xRestoreJournal journal(m_root);
  QString why;
  if (!journal.begin(&why)) {
    return refuse(QStringLiteral("자료복구를 시작할 수 없습니다.\r\r") + why + kUnchanged);
  }
  const int count = static_cast<int>(archive.entries().size());
  if (!archive.extractTo(journal.stagingFolder(), &why, [&](int i) {
        progress(5 + 60 * (i + 1) / count, QStringLiteral("%p% 압축풀기"));
        step(QStringLiteral("stage %1").arg(i));
      })) {
    qWarning("restore: %s", qUtf8Printable(why));
    return refuse(damagedText());
  }
  step(QStringLiteral("staged"));
  for (const RestoreArchive::Entry& e : archive.entries()) {
    if (!isTable(e.name)) continue;
    if (!tableReadsWhole(journal.stagingFolder() + QLatin1Char('/') + e.name, &why)) {
      qWarning("restore: %s", qUtf8Printable(why));
      return refuse(damagedText());
    }
  }
  step(QStringLiteral("checked"));

  // 6. Held: the system check's tables, each table replaced, each staged
  // table; first the data root's moment, under which every action a killed
  // program left is finished on the tables it wrote or set aside, and no
  // new one begins until the restore is done.
  const std::unique_ptr<xActionMoment> moment = xActionMoment::ofLaidOutRoot(m_root);
  Holds holds;
  QStringList inUse;
  auto holdOrName = [&](const QString& rel, const QString& path) {
    if (!holds.hold(path) && !inUse.contains(rel)) inUse << rel;
  };
  xTableRegistry registry;
  RegisterSystemTables(registry);
  xAppendMainWindowTables(registry);
  for (int i = 1; i <= registry.count(); ++i) {
    QString name = registry.at(i).name;
    if (name.endsWith(QLatin1String("/SMT"), Qt::CaseInsensitive)) name.chop(4);
    const QString rel = resolver.resolve(name.trimmed());
    if (!rel.isEmpty()) holdOrName(rel, m_root + QLatin1Char('/') + rel);
  }
  for (const RestoreArchive::Entry& e : archive.entries()) {
    if (!isTable(e.name)) continue;
    const QString rel = target.value(e.name);
    holdOrName(rel, m_root + QLatin1Char('/') + rel);
    holdOrName(rel, journal.stagingFolder() + QLatin1Char('/') + e.name);
  }
  if (!inUse.isEmpty()) {
    return refuse(QStringLiteral("다음 파일을 다른 창이나 다른 사용자가 사용중이라 복구할 수 없습니다.\r\r") +
                  inUse.join(QStringLiteral("\r")) + QStringLiteral("\r자료는 변경되지 않았습니다."));
  }
  step(QStringLiteral("held"));

  // 7. The journal, then the moves.
  QString asideRel = resolver.resolve(QStringLiteral("BackUp"), nullptr, true);
  if (asideRel.isEmpty()) asideRel = QStringLiteral("BackUp-") + QString::number(::getpid());
  QStringList folders = newFolders;
  const bool backUpMissing = !QFileInfo::exists(m_root + QLatin1Char('/') + asideRel);
  const QString stamp = m_clock().toString(QStringLiteral("yyyy-MM-dd-HHmm"));
  QString asideName = asideRel + QStringLiteral("/before-restore-") + stamp;
  for (int n = 2; QFileInfo::exists(m_root + QLatin1Char('/') + asideName); ++n)
    asideName = asideRel + QStringLiteral("/before-restore-") + stamp + QStringLiteral("-") + QString::number(n);
  QStringList asideFolders;
  std::vector<xRestoreJournal::Move> moves;
  auto asideFor = [&](const QString& rel) {
    const QString a = asideName + QLatin1Char('/') + rel;
    // Its folders, parents first.
    QStringList parts = a.split('/');
    parts.removeLast();
    QString dir;
    for (const QString& p : parts) {
      dir = dir.isEmpty() ? p : dir + QLatin1Char('/') + p;
      if (dir == asideRel && !backUpMissing) continue;
      if (!asideFolders.contains(dir)) asideFolders << dir;
    }
    return a;
  };
  for (const RestoreArchive::Entry& e : archive.entries()) {
    const QString rel = target.value(e.name);
    const QString path = m_root + QLatin1Char('/') + rel;
    const bool replaced = QFileInfo(path).isFile();
    moves.push_back({rel, journal.stagingRelative() + QLatin1Char('/') + e.name, replaced ? asideFor(rel) : QString()});
    if (replaced && isTable(rel)) {
      const int cut = rel.lastIndexOf('/');
      const QString folder = cut < 0 ? QString() : rel.left(cut);
      const QString file = cut < 0 ? rel : rel.mid(cut + 1);
      for (const QString& side : sideFilesOf(file, resolver.names(folder))) {
        const QString sideRel = folder.isEmpty() ? side : folder + QLatin1Char('/') + side;
        moves.push_back({sideRel, QString(), asideFor(sideRel)});
      }
    }
  }
  folders << asideFolders;
  if (!journal.write(folders, moves, &why)) {
    return refuse(QStringLiteral("자료복구를 시작할 수 없습니다.\r\r") + why + kUnchanged);
  }
  step(QStringLiteral("journal"));
  const int total = folders.size() + static_cast<int>(moves.size());
  if (!journal.apply(
          [&](int i) {
            progress(65 + 35 * (i + 1) / std::max(total, 1), QStringLiteral("%p% 복구"));
            step(QStringLiteral("move %1").arg(i));
          },
          &why)) {
    return refuse(QStringLiteral("파일을 옮기지 못하여 복구 전의 자료로 되돌렸습니다.\r\r") + why + kUnchanged);
  }

  // 8. The restore stands; then the locks go. A journal the moment could
  // not finish (the disk failed it) was written for the tables now moved
  // aside and goes aside too: finished on the restored ones, it would put
  // back what the archive never held.
  journal.close();
  step(QStringLiteral("closed"));
  journal.finish();
  if (moment) {
    QStringList restored;
    for (const RestoreArchive::Entry& e : archive.entries())
      if (isTable(e.name)) restored << target.value(e.name);
    moment->setAsideOn(restored, QStringLiteral("자료복구"));
  }
  m_restored = count;
  if (!asideFolders.isEmpty()) m_aside = m_root + QLatin1Char('/') + asideName;
  progress(100, QStringLiteral("%p% 복구"));
  return true;
}
