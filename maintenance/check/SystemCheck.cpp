/*
 * Packs and re-indexes the tables of a data root, empties or deletes its data and drops index
 * files, with a table packed, emptied or deleted only while it is held exclusively.
 * RunGeneralCheck and RunDeleteAll are the outer calls: they refuse on a client PC, run the work
 * and leave the closing text in m_message. CheckIndexes and DeleteAllData do the work; both reset
 * the problem list, set m_maximum and then report through step(). A general check needs a registry
 * filled by RegisterSystemTables first, because root tables are visited by registration, whereas
 * dated tables are found by listing their folders.
 */
#include "check/SystemCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <memory>
#include <vector>

#include "platform/xbase/Index.h"
#include "platform/xbase/Table.h"
#include "session/xModule.h"
#include "settings/xClientPC.h"
#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/xActionJournal.h"
#include "tables/uLibDQ.h"
#include "tables/uLibKV.h"
#include "tables/xSchema.h"
#include "tables/xTableRepairs.h"
#include "users/uKVPass21.h"

namespace {

constexpr int kMaxProblems = 100;
const QString kBuiltInClearCode = QStringLiteral("90817263");

// The table engine takes byte strings, so a path goes through Qt's file-name encoding before it
// gets there. DeleteIndexFiles sends the table password the same way.
std::string systemCheckLocal(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The preset openers take the table name from the dataset.
void openKVCOMT(const QString& folder, xDataSet& ds, bool fullCommit, bool) {
  ds.setTableName(QStringLiteral("KVCOMT.DBF"));
  OpenPresetShared(folder, ds, fullCommit);
}
// Goes through OpenPreset where openKVCOMT uses OpenPresetShared. The unnamed last flag is there
// only to fit the four arguments with which the registry's openers are called.
void openKVWITH(const QString& folder, xDataSet& ds, bool fullCommit, bool) {
  ds.setTableName(QStringLiteral("KVWITH.DBF"));
  OpenPreset(folder, ds, fullCommit);
}

// Turns a registry entry into a file name: "KVC.DBF/SMT" loses its last four characters and
// becomes "KVC.DBF", while "KVD.DBF" passes unchanged.
QString stripMark(const QString& entry) {
  QString name = entry;
  if (name.endsWith(QLatin1String("/SMT"), Qt::CaseInsensitive)) name.chop(4);
  return name.trimmed();
}

// "KVC.DBF" -> "KVC.NSX" (letters compared without case).
QString indexNameOf(const QString& table) {
  QString name = table;
  if (name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive)) name.chop(4);
  return name + QStringLiteral(".NSX");
}

// Drops only the last extension, so "COIN/DB202403.NSX" with ".DBF" gives DB202403.DBF in the same
// folder.
QString sibling(const QString& dbfPath, const QString& ext) {
  QFileInfo fi(dbfPath);
  return xResolvePath(fi.completeBaseName() + ext, fi.absolutePath());
}

// A side file of a table (or the journal of an index) by the engine's one
// rule, found without regard to letter case.
QString sideFileOf(const QString& path, xbase::SideFile kind) {
  // The kind is applied to whatever path comes in. The journal of a table's index therefore takes
  // two calls: table to index, then index to journal.
  const std::string side = xbase::sideFilePath(QFile::encodeName(path).toStdString(), kind);
  return QFile::decodeName(QByteArray::fromStdString(xbase::resolvePath(side)));
}

// The catalogue member that builds the tags of a table of fixed name.
const xOpenerDef* defForTable(const QString& table) {
  const xOpenerDef* found = nullptr;
  for (const xOpenerDef& d : xOpenerMembers()) {
    if (d.shape != xOpenerShape::Fixed && d.shape != xOpenerShape::Preset) continue;
    if (QString::fromStdString(d.table).compare(table, Qt::CaseInsensitive) != 0) continue;
    // The first match stands unless it has no tags and a later one has; the first definition with
    // tags then stays. With nullptr the caller derives the index name from the table name and
    // builds no tags.
    if (!found || (found->tags.empty() && !d.tags.empty())) found = &d;
  }
  return found;
}

// Tables of a folder whose names match prefix*.DBF in any letter case,
// zero-byte files left out, names never cut; sorted by name.
QStringList listTables(const QString& folder, const QString& prefix = QString()) {
  QStringList out;
  QDir dir(folder);
  // A dated folder that was never made is no problem: it yields no files and adds nothing to the
  // progress maximum.
  if (!dir.exists()) return out;
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& fi : files) {
    const QString n = fi.fileName();
    if (!n.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive)) continue;
    // An empty prefix matches every name, and a prefix is compared without case, so "m" also takes
    // M202403.DBF.
    if (!n.startsWith(prefix, Qt::CaseInsensitive)) continue;
    if (fi.size() == 0) continue;
    out << n;
  }
  return out;
}

// The length is tested first so that at() stays in range. Codes above 127 are refused because
// isDigit() also accepts digits of other scripts. With from 2 and count 4, "KV2024.DBF" passes and
// "KVABCD.DBF" fails at the A.
bool digitsAt(const QString& name, int from, int count) {
  if (name.size() < from + count) return false;
  for (int i = from; i < from + count; ++i)
    if (!name.at(i).isDigit() || name.at(i).unicode() > 127) return false;
  return true;
}

// One dated folder of the check: which files, which of them re-open, how.
struct DatedFolder {
  const char* name;
  const char* prefix;
  const char* opener;  // nullptr: packed only
  // Gets the trimmed file name. A file that fails its rule still counts as a step and is tested
  // for existence, but is neither packed nor opened.
  std::function<bool(const QString&)> rule;
  // Cuts the period or number out of the file name for the opener. It is null for the kinds
  // without an opener, so the opener has to be tested before this is called.
  std::function<QString(const QString&)> key;
};

// The lengths include the extension: DB202403.DBF has 12 characters and key 202403, KV2024.DBF has
// 10 and key 2024, M202403.DBF has 11 and key 202403, p12345678.DBF has 13 and key 12345678.
// MONTH, GOON and DATA take names of up to 12 characters. CheckIndexes keeps pointers to these
// elements, which stay valid because the vector is static and constant.
const std::vector<DatedFolder>& datedFolders() {
  static const std::vector<DatedFolder> folders = {
      {"COIN", "", "OpenCoinBook", [](const QString& n) { return n.size() == 12; },
       [](const QString& n) { return n.mid(2, 6); }},
      {"TIME", "", "OpenTimeTable", [](const QString& n) { return n.size() == 10 && digitsAt(n, 2, 4); },
       [](const QString& n) { return n.mid(2, 4); }},
      {"MONTH", "", nullptr, [](const QString& n) { return n.size() < 13; }, nullptr},
      {"GOON", "", nullptr, [](const QString& n) { return n.size() < 13; }, nullptr},
      {"DATA", "", nullptr, [](const QString& n) { return n.size() < 13; }, nullptr},
      {"BILL", "m", "OpenBillTable", [](const QString& n) { return n.size() == 11 && digitsAt(n, 1, 6); },
       [](const QString& n) { return n.mid(1, 6); }},
      {"DocPay", "", "OpenDocPay", [](const QString& n) { return n.size() == 13 && digitsAt(n, 1, 8); },
       [](const QString& n) { return n.mid(1, 8); }},
      {"DocMem", "", "OpenDocMem", [](const QString& n) { return n.size() == 13 && digitsAt(n, 1, 8); },
       [](const QString& n) { return n.mid(1, 8); }},
      {"DocAut", "a", "OpenDocAut", [](const QString& n) { return n.size() == 13 && digitsAt(n, 1, 8); },
       [](const QString& n) { return n.mid(1, 8); }},
  };
  return folders;
}

// The tables delete-all never empties; and the per-period kinds and the
// address tables of the program folder, which are no data-root tables.
const QSet<QString>& keptByDeleteAll() {
  // Written in upper case and without extension to match the upper-cased schema codes in
  // DeleteAllData. The set compares exactly, so an entry in another case would not protect its
  // table.
  static const QSet<QString> kept = {"POSTCODE", "KVCMSBK", "KVWITH", "KVPASS21", "KVSONGCJ", "KVSONGHD",
                                     "KVSONGLG", "ZIPCODE", "DAY",    "COIN",     "TIME",     "BILL",
                                     "DOCPAY",   "DOCMEM",  "DOCAUT", "ZIPAREA"};
  return kept;
}

void removeIfThere(const QString& path) {
  if (QFileInfo::exists(path)) QFile::remove(path);
}

// With no host set the brackets go too, so the closing message reads on without an empty "()".
QString closingAddress() {
  const QString host = xSupportSiteHost();
  return host.isEmpty() ? QString() : QStringLiteral("(") + host + QStringLiteral(")");
}

// A key for comparing folders, not a path to open, since it is lower-cased. An existing folder is
// resolved through its links; one that does not exist is only cleaned up. "/srv/Shop/" and
// "/srv/Shop" therefore give the same key, and the length test keeps a bare "/" whole.
QString sameFolderKey(const QString& path) {
  QString p = path;
  p.replace('\\', '/');
  QFileInfo fi(p);
  QString c = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
  while (c.size() > 1 && c.endsWith('/')) c.chop(1);
  return c.toLower();
}

}  // namespace

// The order counts: once the check meets a table in use, the entries after it get no more than the
// existence test. Entries are numbered from 1, and tables the caller appends later follow these.
void RegisterSystemTables(xTableRegistry& r) {
  r.add("EJDOC.DBF/SMT", &OpenEJDOC);
  r.add("EJDOCLST.DBF", &OpenEJDOCLST);
  r.add("KVBACK.DBF", &OpenKVBACK);
  r.add("KVBANK.DBF/SMT", &OpenKVBANK);
  r.add("KVCARD.DBF/SMT", &OpenKVCARD);
  r.add("KVC.DBF/SMT", &OpenKVC);
  r.add("KVCCM.DBF/SMT", &OpenKVCCM);
  r.add("KVCID.DBF", &OpenKVCID);
  r.add("KVCIDT.DBF/SMT", &OpenKVCIDT);
  r.add("KVCMEM.DBF", &OpenKVCMEM);
  r.add("KVCMS.DBF", &OpenKVCMS);
  r.add("KVCMSH.DBF", &OpenKVCMSH);
  r.add("KVCMSB.DBF", &OpenKVCMSB);
  r.add("KVCMSP.DBF", &OpenKVCMSP);
  r.add("KVCMSD.DBF", &OpenKVCMSD);
  r.add("KVCMSBK.DBF", &OpenKVCMSBK);
  r.add("KVCOM.DBF", &OpenKVCOM);
  r.add("KVCOMT.DBF", &openKVCOMT);
  r.add("KVD.DBF", &OpenKVD);
  r.add("KVDOC.DBF", &OpenKVDOC);
  r.add("KVECASH.DBF", &OpenKVECASH);
  r.add("KVEVENT.DBF", &OpenKVEVENT);
  r.add("KVFAM.DBF", &OpenKVFAM);
  r.add("KVFRONT.DBF/SMT", &OpenKVFRONT);
  r.add("KVG.DBF", &OpenKVG);
  r.add("KVGJ.DBF/SMT", &OpenKVGJ);
  r.add("KVGJS.DBF", &OpenKVGJS);
  r.add("KVL.DBF", &OpenKVL);
  r.add("KVLENT.DBF/SMT", &OpenKVLENT);
  r.add("KVLST.DBF/SMT", &OpenKVLST);
  r.add("KVM.DBF/SMT", &OpenKVM);
  r.add("KVMAIL.DBF/SMT", &OpenKVMAIL);
  r.add("KVMODEL.DBF", &OpenKVMODEL);
  r.add("KVMS.DBF", &OpenKVMS);
  r.add("KVREL.DBF", &OpenKVREL);
  r.add("KVRASA.DBF", &OpenKVRASA);
  r.add("KVSMS.DBF/SMT", &OpenKVSMS);
  r.add("KVSONG.DBF", &OpenKVSONG);
  r.add("KVTAX.DBF", &OpenKVTAX);
  r.add("KVTAXB.DBF", &OpenKVTAXB);
  r.add("KVWITH.DBF", &openKVWITH);
  r.add("KVTRANS.DBF", &OpenKVTRANS);
  r.add("KVSYNC.DBF", &OpenKVSYNC);
}

// ---- server rule and approval code ------------------------------------------------

QString xServerOnlyText(const QString& dataRoot) {
  return QStringLiteral(
             "이 작업은 서버(Server)에서만 가능합니다.  클라이언트(Client)에서\r관리프로그램을 완전히 종료하고 "
             "서버 컴퓨터위치에서 시스템점검을\r다시 시도하십시오\r\r") +
         dataRoot;
}

TServerInformation GetServerInformation() {
  TServerInformation info;
  xEnsureLogFolder();
  const QString program = xProgramFolder();
  info.ServerName =
      xIniRead(xLogFile(QStringLiteral("KVUSER.INI")), QStringLiteral("SERVER"), QStringLiteral("ServerName"), program);
  QString name = info.ServerName.trimmed();
  // A blank setting counts like an absent one: the program folder is then its own server.
  // ServerName itself is handed back as it was read.
  if (name.isEmpty()) name = program;
  // Both tests are needed. The first refuses a network path such as "//server/share"; the second
  // refuses a local folder other than the program's, while a closing slash makes no difference.
  info.IsServer = !xIsClientPath(name) && sameFolderKey(name) == sameFolderKey(program);
  return info;
}

namespace {
// Empty when no code is stored, which both callers treat as "none set".
QString storedClearCode() {
  return xIniRead(xLogFile(QStringLiteral("KVUSER.INI")), QStringLiteral("PASS"), QStringLiteral("ClearCode"),
                  QString());
}
}  // namespace

bool xCheckClearCode(const QString& typed) {
  // Refused before the setting is read, so an empty entry can never match whatever is stored.
  if (typed.isEmpty()) return false;
  const QString stored = storedClearCode();
  // The built-in value counts only while no code is stored; once the shop has set its own, this
  // branch is not reached.
  if (stored.trimmed().isEmpty()) return typed == kBuiltInClearCode;
  return xIsPasswordHash(stored) ? xVerifyPassword(typed, stored) : typed == stored;
}

void xHashStoredClearCode() {
  const QString stored = storedClearCode();
  // A value that is already a hash must be left alone: hashed a second time, it would no longer
  // match the code people type.
  if (stored.trimmed().isEmpty() || xIsPasswordHash(stored)) return;
  xIniWrite(xLogFile(QStringLiteral("KVUSER.INI")), QStringLiteral("PASS"), QStringLiteral("ClearCode"),
            xHashPassword(stored));
}

// ---- the check -------------------------------------------------------------------------

SystemCheck::SystemCheck(const xTableRegistry& registry, const QString& dataRoot)
    : m_registry(registry), m_root(dataRoot) {
  // The registry is kept as a reference, so the caller's object must outlive this one. The root is
  // brought to forward slashes without a closing one, which keeps joined paths and the messages
  // uniform.
  m_root.replace('\\', '/');
  while (m_root.size() > 1 && m_root.endsWith('/')) m_root.chop(1);
}

// Success is judged by m_problemCount, which goes on counting after the stored lines reach
// kMaxProblems.
void SystemCheck::addProblem(const QString& text) {
  ++m_problemCount;
  if (m_problems.size() < kMaxProblems) m_problems << text;
}

QString SystemCheck::problemLines() const {
  QString out;
  for (const QString& p : m_problems) out += p + QStringLiteral("\r");
  // With 104 problems, 100 lines are stored and the last line reports the other 4.
  if (m_problemCount > m_problems.size())
    out += QStringLiteral("외 ") + QString::number(m_problemCount - m_problems.size()) + QStringLiteral("건\r");
  return out;
}

void SystemCheck::step(const QString& label) {
  // Raised before the callback, so the first report is 1 and the last equals m_maximum. That holds
  // because the loops call step() for the items they skip as well.
  ++m_position;
  if (m_progress) m_progress(m_position, m_maximum, label);
}

// Works in two stages. A failed open may set inUse; a failure afterwards, in the pack or the
// index, gives only a reason. CheckIndexes relies on the difference: a table in use ends its
// packing, while a damaged one costs just that table.
bool SystemCheck::TestOpenTable(const QString& path, bool pack, const QString& indexName, const QString& openerName,
                                QString* why, bool* inUse) {
  if (inUse) *inUse = false;
  xbase::Table t;
  try {
    xbase::OpenOptions o;
    o.exclusive = true;
    t.open(systemCheckLocal(path), o);
  } catch (const std::exception& e) {
    if (why) *why = QString::fromLocal8Bit(e.what());
    // Asked only after the open has failed, to tell a table somebody else is using from one that
    // cannot be read.
    if (inUse) *inUse = xbase::tableInUse(systemCheckLocal(path));
    return false;
  }
  try {
    // Packing comes before the index because it removes the deleted rows and so renumbers the rows
    // behind them; tags built earlier would point at the wrong records.
    if (pack) t.pack();
    if (!indexName.isEmpty()) {
      // The index and its journal go while the table is held; the tags of
      // its opener are built at once, still held.
      const QString folder = QFileInfo(path).absolutePath();
      const QString index = xResolvePath(indexName, folder);
      removeIfThere(index);
      removeIfThere(sideFileOf(index, xbase::SideFile::Journal));
      // With no opener name, or one without tags, the old index is gone and none is built here.
      // This is how the day tables in DATA are treated.
      const xOpenerDef* def = openerName.isEmpty() ? nullptr : xFindOpener(openerName.toStdString());
      if (def && !def->tags.empty()) {
        std::vector<xbase::TagDef> tags;
        for (const xTagDef& tg : def->tags) tags.push_back({tg.name, tg.key, tg.descending});
        xbase::Index idx(t, systemCheckLocal(index));
        idx.open();
        idx.createTags(tags);
        idx.close();
      }
    }
    t.close();
  } catch (const std::exception& e) {
    if (why) *why = QString::fromLocal8Bit(e.what());
    // The first error is the one reported; a second one from closing is swallowed so that it
    // cannot replace it or leave this method.
    try {
      t.close();
    } catch (...) {
    }
    return false;
  }
  return true;
}

bool SystemCheck::CheckIndexes() {
  m_problems.clear();
  m_problemCount = 0;
  m_repairs.clear();
  // Lives through both loops, so that repairs reported while tables are opened are there to be
  // read and logged at the end.
  xRepairCollector collector;

  struct Listed {
    const DatedFolder* kind;
    QString folderPath;
    QStringList files;
  };
  // The dated files are listed before the first step, because the progress maximum must be known
  // by then.
  std::vector<Listed> listed;
  int files = 0;
  for (const DatedFolder& f : datedFolders()) {
    const QString folderPath = xResolvePath(QString::fromLatin1(f.name), m_root);
    Listed l{&f, folderPath, listTables(folderPath, QString::fromLatin1(f.prefix))};
    files += l.files.size();
    listed.push_back(std::move(l));
  }
  int entries = 0;
  // Counts up to the first blank name or kMax, whichever comes first. The entries are numbered
  // from 1, hence at(entries + 1), and the bounds are tested before it is called.
  while (entries < m_registry.count() && entries < xTableRegistry::kMax &&
         !m_registry.at(entries + 1).name.trimmed().isEmpty())
    ++entries;
  m_position = 0;
  m_maximum = entries + files;

  bool stopped = false;
  for (int n = 1; n <= entries; ++n) {
    const xTableRegistryEntry& e = m_registry.at(n);
    step(QStringLiteral("인덱스검사: ") + e.name);
    const QString name = stripMark(e.name);
    const QString path = xResolvePath(name, m_root);
    // Comes before the test of `stopped`, so tables that are not there are still named after the
    // packing has ended.
    if (!QFileInfo::exists(path)) {
      addProblem(QStringLiteral("인덱스검사 : ") + name + QStringLiteral(" (not exists)"));
      continue;
    }
    if (stopped) continue;
    const xOpenerDef* def = defForTable(name);
    // The catalogue may give a table an index file that does not carry the table's own name; the
    // derived name is only the fallback.
    const QString indexName =
        def && !def->indexFile.empty() ? QString::fromStdString(def->indexFile) : indexNameOf(name);
    QString why;
    bool inUse = false;
    if (!TestOpenTable(path, true, indexName, def ? QString::fromStdString(def->name) : QString(), &why, &inUse)) {
      if (inUse) {
        // A table in use is listed by name alone; other failures carry the engine's reason in
        // brackets.
        addProblem(QStringLiteral("인덱스검사 : ") + name);
        stopped = true;
      } else {
        addProblem(QStringLiteral("인덱스검사 : ") + name + QStringLiteral(" (") + why + QStringLiteral(")"));
      }
      continue;
    }
    try {
      // The exclusive hold has ended, so the table is opened once more through its regular opener.
      // An error there becomes a problem line and the loop goes on.
      xDataSet ds;
      e.opener(m_root, ds, false, false);
      ds.close();
    } catch (const std::exception& ex) {
      addProblem(QStringLiteral("인덱스검사 : ") + name + QStringLiteral(" (") + QString::fromLocal8Bit(ex.what()) +
                 QStringLiteral(")"));
    }
  }

  for (const Listed& l : listed) {
    const QString shown = QStringLiteral("/") + QString::fromLatin1(l.kind->name) + QStringLiteral("/");
    for (const QString& file : l.files) {
      step(QStringLiteral("인덱스검사: ") + shown + file);
      const QString path = xJoinPath(l.folderPath, file);
      // The list was made before the registry tables were worked through, so a file may have gone
      // since.
      if (!QFileInfo::exists(path)) {
        addProblem(QStringLiteral("인덱스검사 : ") + shown + file + QStringLiteral(" (not exists)"));
        continue;
      }
      if (stopped || !l.kind->rule(file.trimmed())) continue;
      const QString opener = l.kind->opener ? QString::fromLatin1(l.kind->opener) : QString();
      QString why;
      bool inUse = false;
      if (!TestOpenTable(path, true, indexNameOf(file), opener, &why, &inUse)) {
        if (inUse) {
          addProblem(QStringLiteral("인덱스검사 : ") + shown + file);
          stopped = true;
        } else {
          addProblem(QStringLiteral("인덱스검사 : ") + shown + file + QStringLiteral(" (") + why + QStringLiteral(")"));
        }
        continue;
      }
      // The packed-only kinds must leave here, as they have no key function to call below.
      if (opener.isEmpty()) continue;
      try {
        xDataSet ds;
        // The opener finds the file from the root and the key, for example 202403 for
        // COIN/DB202403.DBF.
        xCallOpener(opener, m_root, ds, false, false, l.kind->key(file.trimmed()));
        ds.close();
      } catch (const std::exception& ex) {
        addProblem(QStringLiteral("인덱스검사 : ") + shown + file + QStringLiteral(" (") +
                   QString::fromLocal8Bit(ex.what()) + QStringLiteral(")"));
      }
    }
  }
  m_repairs = collector.texts();
  collector.logAll();
  return m_problemCount == 0;
}

bool SystemCheck::RunGeneralCheck() {
  m_message.clear();
  // Only a client path is refused here. RunDeleteAll asks for more: there the server setting and
  // the root must both lead to the program folder.
  if (xIsClientPath(m_root)) {
    m_message = xServerOnlyText(m_root);
    return false;
  }
  const bool ok = CheckIndexes();
  // Repairs do not count as problems; they are added to the closing message on success and on
  // failure alike.
  QString repaired;
  if (!m_repairs.isEmpty())
    repaired = QStringLiteral("\r\r점검 중에 다음과 같이 복구하였습니다.\r") + m_repairs.join(QStringLiteral("\r"));
  const QString site = QStringLiteral("홈페이지") + closingAddress() + QStringLiteral(" 수리센터에 올려주세요");
  if (ok) {
    m_message = (QStringLiteral("시스템점검을 완료하였습니다.\r\r만약, 문제가 계속 발생한다면 더 이상 다른 작업을 하지 "
                                "마시고\r현재 프로그램이 설치된 ") +
                 m_root + QStringLiteral(" 폴더를 압축하여") + QStringLiteral("\r") + site + repaired);
  } else {
    m_message =
        (QStringLiteral("시스템점검을 중지하였습니다.\r\r원인은 시스템점검 외의 모든 창이 닫혀 있지 않거나 "
                        "네트웍상에 다른 사용자가\r프로그램을 사용중이기 때문입니다.\r\r다음과 같은 방법으로 "
                        "문제를 해결하십시오.\r\r  1. 프로그램을 완전히 종료하고 나서 다시 실행하십시오.\r      "
                        "다른 메뉴에는 들어가지 말고 시스템점검을 다시 시도하십시오.\r  2. 그래도 이 메시지가 "
                        "보이면 컴퓨터를 껐다 키고\r      시스템점검을 다시 시도하십시오.\r  3. 그래도 이 "
                        "메시지가 보이면\r      현재 프로그램이 설치된 ") +
         m_root + QStringLiteral(" 폴더를 압축하여") + QStringLiteral("\r") + QStringLiteral("      ") + site +
         QStringLiteral("\r\r\r") +
         QStringLiteral("다음과 같은 파일들에서 문제가 발견되었습니다.\r-------------------------------------------"
                        "--------------------\r") +
         problemLines() + repaired);
  }
  return ok;
}

// ---- delete-all ----------------------------------------------------------------------------

bool SystemCheck::DeleteAllData() {
  // The order of the steps carries the guarantee: list the tables, settle pending actions, hold
  // every table, write the mark, and only then empty and delete. A table that cannot be held ends
  // the run before one row is gone.
  m_problems.clear();
  m_problemCount = 0;

  // What goes: the root tables of the schema (less the kept ones), and the
  // dated tables by their name rules.
  QStringList emptied;
  // Going by the schema leaves unknown tables in the root alone; a schema table that is not there
  // is passed over.
  for (const xTableSchema& s : xAllSchemas()) {
    const QString code = QString::fromStdString(s.code).toUpper();
    if (keptByDeleteAll().contains(code)) continue;
    const QString path = xResolvePath(code + QStringLiteral(".DBF"), m_root);
    if (QFileInfo::exists(path)) emptied << path;
  }
  QStringList deleted;
  const QString coin = xResolvePath(QStringLiteral("COIN"), m_root);
  // The name rules pick the dated files: DB202403.DBF has 12 characters, KV2024.DBF has 10 with
  // four digits from position 2, and P240305.DBF in DATA has 11, more than the 10 asked for.
  // KVABCD.DBF in TIME stays.
  for (const QString& f : listTables(coin, QStringLiteral("DB")))
    if (f.size() == 12) deleted << xJoinPath(coin, f);
  const QString time = xResolvePath(QStringLiteral("TIME"), m_root);
  for (const QString& f : listTables(time, QStringLiteral("KV")))
    if (f.size() == 10 && digitsAt(f, 2, 4)) deleted << xJoinPath(time, f);
  const QString data = xResolvePath(QStringLiteral("DATA"), m_root);
  for (const QString& f : listTables(data))
    if (f.size() > 10) deleted << xJoinPath(data, f);

  m_position = 0;
  m_maximum = static_cast<int>(emptied.size() + deleted.size());

  // The data root's moment first: every action a killed program left is
  // finished or set aside, and none begins until the tables are emptied.
  const std::unique_ptr<xActionMoment> moment = xActionMoment::ofLaidOutRoot(m_root);
  // Every one held before any is touched.
  std::vector<std::unique_ptr<xbase::Table>> held;
  // The tables to empty come first, so the position alone tells the loop below whether to empty or
  // delete.
  QStringList all = emptied + deleted;
  // Goes on after a failure so that the message can name all the tables in use at once.
  for (const QString& path : all) {
    auto t = std::make_unique<xbase::Table>();
    try {
      xbase::OpenOptions o;
      o.exclusive = true;
      t->open(systemCheckLocal(path), o);
    } catch (const std::exception&) {
      addProblem(QFileInfo(path).fileName());
      continue;
    }
    held.push_back(std::move(t));
  }
  // Errors on closing are swallowed one by one, so that a table that fails to close does not keep
  // the others held.
  auto releaseAll = [&] {
    for (auto& t : held) {
      try {
        t->close();
      } catch (...) {
      }
    }
    held.clear();
  };
  if (m_problemCount > 0) {
    releaseAll();
    return false;
  }
  // From here on the change log gets its row even if the program is
  // killed before the end (the next start writes it).
  if (!xBeginAllClear(m_root)) {
    // Without the mark nothing may be deleted, so the run ends here and the mark's own file name
    // appears in the problem list.
    addProblem(QFileInfo(xAllClearMarkPath(m_root)).fileName());
    releaseAll();
    return false;
  }
  QStringList gone;
  for (int i = 0; i < all.size(); ++i) {
    const QString& path = all.at(i);
    step(QFileInfo(path).fileName());
    try {
      if (i < emptied.size()) {
        // held and all have the same order and length here, because a single failed open has
        // already ended the run; that is what makes the shared index valid.
        held[static_cast<size_t>(i)]->zap();
        // The old index describes rows that are gone. The table's regular opener builds a new one
        // at its next use.
        removeIfThere(sideFileOf(path, xbase::SideFile::Index));
        removeIfThere(sideFileOf(sideFileOf(path, xbase::SideFile::Index), xbase::SideFile::Journal));
      } else {
        const QString index = sideFileOf(path, xbase::SideFile::Index);
        // The table itself goes last, so a run cut short here leaves a table without side files
        // rather than side files without a table.
        for (const QString& side :
             {sideFileOf(path, xbase::SideFile::Memo), sideFileOf(index, xbase::SideFile::Journal), index,
              sideFileOf(path, xbase::SideFile::RedoLog)})
          removeIfThere(side);
        if (!QFile::remove(path)) {
          addProblem(QFileInfo(path).fileName());
          continue;
        }
      }
      // Reached only when the table was emptied or deleted, so actions waiting on a table that
      // failed are not set aside below.
      gone << path;
    } catch (const std::exception&) {
      addProblem(QFileInfo(path).fileName());
    }
  }
  // What the moment could not finish (the disk failed it) was written for
  // rows that are gone.
  if (moment) moment->setAsideOn(gone, QStringLiteral("모든자료삭제"));
  releaseAll();
  return m_problemCount == 0;
}

bool SystemCheck::RunDeleteAll() {
  const TServerInformation info = GetServerInformation();
  const QString root = xServerPath();
  m_message.clear();
  // Three conditions: the setting names this program folder, the root is no client path, and the
  // root is the program folder itself.
  if (!info.IsServer || xIsClientPath(root) || sameFolderKey(root) != sameFolderKey(xProgramFolder())) {
    m_message = xServerOnlyText(root);
    return false;
  }
  // From here the root given to the constructor no longer counts; delete-all works on the server
  // path.
  m_root = root;
  const bool ok = DeleteAllData();
  // The change log's row, also after a delete-all that stopped part-way:
  // what it emptied is gone either way.
  try {
    // Also runs when no table could be touched; with no mark written it adds no row. An error here
    // does not change the result of the run.
    xFinishAllClear(m_root);
  } catch (...) {
  }
  if (ok) {
    // Done only after a complete run, so a stopped one leaves the stored code as it was.
    xHashStoredClearCode();
    m_message = (QStringLiteral("모든 자료를 삭제하였습니다.\r\r경우에 따라 제품정보는 삭제되지 않을수도 있습니다.\r"));
  } else {
    m_message = (QStringLiteral("모든자료삭제를 중지하였습니다.\r\r화일의 삭제중에 문제가 발생하였습니다.\r\r\r\r") +
                 QStringLiteral("다음과 같은 파일들을 찾지못하거나 다른사용자가 사용중입니다.\r-----------------------"
                                "-------------------------------------\r") +
                 problemLines());
  }
  return ok;
}

// ---- index files after a restore --------------------------------------------------------

QStringList SystemCheck::DeleteIndexFiles() {
  // Only removes: nothing is rebuilt here, and a table gets its index back when its regular opener
  // next opens it.
  QStringList inUse;
  QStringList folders = {m_root};
  for (const char* sub : {"COIN", "TIME", "DATA"}) {
    const QString f = xResolvePath(QString::fromLatin1(sub), m_root);
    if (QFileInfo(f).isDir()) folders << f;
  }
  for (const QString& folder : folders) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files) {
      if (fi.suffix().compare(QLatin1String("NSX"), Qt::CaseInsensitive) != 0) continue;
      const QString table = sibling(fi.absoluteFilePath(), QStringLiteral(".DBF"));
      // An index without its table has nobody to hold against, so it goes at once.
      if (!QFileInfo::exists(table)) {
        QFile::remove(fi.absoluteFilePath());
        continue;
      }
      xbase::Table t;
      try {
        xbase::OpenOptions o;
        o.exclusive = true;
        // Given for each table, since the loop does not tell which one needs it.
        o.password = systemCheckLocal(xUserTablePassword());
        t.open(systemCheckLocal(table), o);
      } catch (const std::exception&) {
        // Whatever the reason for the failed open, the table is named to the caller and its index
        // stays.
        inUse << QFileInfo(table).fileName();
        continue;
      }
      // Index and journal go before the table is closed, so nobody can open the table between the
      // two.
      QFile::remove(fi.absoluteFilePath());
      removeIfThere(sideFileOf(fi.absoluteFilePath(), xbase::SideFile::Journal));
      try {
        t.close();
      } catch (...) {
      }
    }
  }
  return inUse;
}
