#include "tables/xTableSwap.h"

#include "platform/xbase/ActionJournals.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "widgets/xMessage.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

const QString kWork = QStringLiteral(".import-work");
const QString kAside = QStringLiteral("old");

// The files that make up a table on disk.
bool tableFile(const QString& name) {
  static const QSet<QString> kinds = {QStringLiteral("DBF"), QStringLiteral("SMT"), QStringLiteral("FPT"),
                                      QStringLiteral("DBT"), QStringLiteral("NSX"), QStringLiteral("CDX")};
  return kinds.contains(QFileInfo(name).suffix().toUpper());
}

QString base(const QString& name) { return QFileInfo(name).completeBaseName().toUpper(); }

}  // namespace

QString xTableSwapWorkName() { return kWork; }

xTableSwap::xTableSwap(QString folder) : m_folder(std::move(folder)), m_journal(m_folder, kWork) {}

xTableSwap::~xTableSwap() {
  if (m_begun) abandon();
}

bool xTableSwap::begin(QString* why) {
  if (m_begun) return true;
  if (!m_journal.begin(why)) return false;
  if (!QDir().mkpath(m_journal.stagingFolder()) ||
      !QDir().mkpath(m_folder + QLatin1Char('/') + kWork + QLatin1Char('/') + kAside)) {
    if (why) *why = QStringLiteral("cannot make ") + m_folder + QLatin1Char('/') + kWork;
    m_journal.finish();
    return false;
  }
  m_begun = true;
  return true;
}

QString xTableSwap::stagingFolder() const { return m_journal.stagingFolder(); }

bool xTableSwap::stageCopy(const QStringList& paths, QString* why) {
  for (const QString& p : paths) {
    if (p.isEmpty() || !QFileInfo::exists(p)) continue;
    const QString to = stagingFolder() + QLatin1Char('/') + QFileInfo(p).fileName();
    QFile::remove(to);
    if (!QFile::copy(p, to)) {
      if (why) *why = QStringLiteral("cannot copy ") + p;
      return false;
    }
    // A read-only source must not make a read-only table.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
  }
  return true;
}

bool xTableSwap::commit(QString* why, const std::function<void(int)>& afterEach) {
  if (!m_begun) {
    if (why) *why = QStringLiteral("no swap was begun");
    return false;
  }
  const QString stagedRel = m_journal.stagingRelative();
  const QString asideRel = kWork + QLatin1Char('/') + kAside;
  const QStringList staged = QDir(stagingFolder()).entryList(QDir::Files | QDir::Hidden);
  const QDir dir(m_folder);
  QStringList present = dir.entryList(QDir::Files | QDir::Hidden);
  // The name on disk wins (letter case ignored), so no second file of the
  // same table appears beside the old one.
  auto onDisk = [&present](const QString& n) {
    for (const QString& p : present)
      if (p.compare(n, Qt::CaseInsensitive) == 0) return p;
    return n;
  };
  QSet<QString> stagedUpper, replacedBases;
  std::vector<std::string> replaced;
  for (const QString& n : staged)
    if (tableFile(n)) {
      stagedUpper << n.toUpper();
      if (QFileInfo(n).suffix().toUpper() != QLatin1String("DBF")) continue;
      replacedBases << base(n);
      replaced.push_back(QFile::encodeName(dir.filePath(onDisk(n))).toStdString());
    }
  // A dead action journal that may name a table about to be replaced is
  // finished on the old one, or set aside, first; one that must wait (its
  // records held elsewhere, the disk full or failing for a moment) keeps
  // the old table until it is finished.
  try {
    if (!replaced.empty()) xbase::settleJournalsBeforeReplacing(xbase::actionRootOf(replaced.front()), replaced);
  } catch (const std::exception& e) {
    if (why) *why = xEngineErrorText(e);
    return false;
  }
  present = dir.entryList(QDir::Files | QDir::Hidden);
  std::vector<xRestoreJournal::Move> moves;
  for (const QString& n : staged) {
    if (!tableFile(n)) continue;
    const QString target = onDisk(n);
    const bool there = QFileInfo::exists(dir.filePath(target));
    moves.push_back(
        {target, stagedRel + QLatin1Char('/') + n, there ? asideRel + QLatin1Char('/') + target : QString()});
  }
  // Memo and index files of a replaced table that no new file replaces.
  for (const QString& p : present)
    if (tableFile(p) && replacedBases.contains(base(p)) && !stagedUpper.contains(p.toUpper()))
      moves.push_back({p, QString(), asideRel + QLatin1Char('/') + p});
  if (!m_journal.write({}, moves, why)) return false;
  if (!m_journal.apply(afterEach, why)) {
    m_journal.close();
    abandon();
    return false;
  }
  if (!m_journal.close()) {
    // The journal could not go: the journal's own end (this object's end)
    // or else the next start puts the old files back.
    if (why) *why = QStringLiteral("cannot close the journal in ") + m_folder;
    m_begun = false;
    return false;
  }
  m_journal.finish();
  m_begun = false;
  return true;
}

void xTableSwap::stageEmptyTable(const char* opener, const QString& fileName, const std::vector<xbase::Field>& fields,
                                 xDataSet& ds) {
  const xOpenerDef* live = xFindOpener(opener);
  if (!live) throw xbase::Error(std::string("No opener ") + opener);
  const QString path = stagingFolder() + QLatin1Char('/') + fileName;
  QFile::remove(path);
  xbase::Table::create(QFile::encodeName(path).toStdString(), fields);
  xOpenerDef def = *live;
  def.folder = xFolderRule::Given;
  // Nobody else opens the staging folder: the new table is held alone, so
  // an import may gather its rows in batches (beginAppendBatch).
  def.flags |= kOpenStaysExclusive;
  ds.close();
  ds.setTableName(fileName);
  xRunOpener(def, stagingFolder(), ds, false);
}

void xTableSwap::abandon() {
  if (!m_begun) return;
  m_journal.finish();
  m_begun = false;
}

xRestoreRecovery xRecoverTableSwap(const QString& folder, QString* why) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return xRestoreRecovery::None;
  return xRecoverRestore(folder, why, kWork);
}

void xRecoverTableSwapsAtStart(const QString& dataRoot) {
  for (const QString& folder : {dataRoot, xJoinPath(xProgramFolder(), QStringLiteral("ZIPCODE"))}) {
    QString why;
    if (xRecoverTableSwap(xResolvePath(folder), &why) == xRestoreRecovery::Failed)
      xMessage(QStringLiteral("중단된 자료 교체 작업을 되돌리지 못하였습니다.\r\r") + why);
  }
}
