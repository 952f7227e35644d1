/*
 * Keeps a catalogue that describes how the program's tables are opened, and runs its entries on a
 * dataset that pairs one xBase table with its compound index. A call by name finds its entry, and
 * runOpener turns that into folder, file name and tags, set while the dataset is closed. A missing
 * index is made with the table held exclusively; then the table is reopened in its lasting mode
 * and the entry's tag is selected. Texts cross between QString and CP949 in the dataset's field
 * and seek methods. Threads keep their own lists of tables being indexed and their own cut watch,
 * while the write watch is shared by the whole process.
 */
#include "tables/uLibKV.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <cctype>
#include <exception>
#include <functional>
#include <map>
#include <stdexcept>

#include "platform/xbase/Index.h"
#include "tables/uLibDQ.h"
#include "tables/xFieldWriteWatch.h"
#include "tables/xIndexBuild.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "tables/xSchema.h"
#include "settings/xSettings.h"

namespace {

// Folds names for comparison without regard to letter case. The cast to unsigned char is needed
// because toupper is undefined for negative char values.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

std::string trim(std::string_view s) {
  // Strips blanks but no tabs. For a text of blanks b runs up to e, and the result is empty.
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

// Tags written as in the catalogue: "NAME: KEY; NAME: KEY (descending); ...".
std::vector<xTagDef> tags(std::string_view list) {
  // "KVCMSH01: KVCMSH01 (descending)" gives name KVCMSH01, key KVCMSH01 and descending set;
  // "KVB02: KVB02+KVB01" gives a key of two joined fields. The tags come out in the order written,
  // which is the order their numbers follow.
  std::vector<xTagDef> out;
  while (!list.empty()) {
    size_t semi = list.find(';');
    std::string_view item = list.substr(0, semi);
    // The last item has no semicolon: substr(0, npos) has taken the whole rest, and the emptied
    // list ends the loop.
    list = semi == std::string_view::npos ? std::string_view() : list.substr(semi + 1);
    const size_t colon = item.find(':');
    xTagDef t;
    t.name = trim(item.substr(0, colon));
    std::string key = trim(item.substr(colon + 1));
    constexpr std::string_view kDesc = "(descending)";
    // The marker counts at the end of the key and must leave something in front of it; a key that
    // is nothing but the marker stays as it is.
    if (key.size() > kDesc.size() && key.compare(key.size() - kDesc.size(), kDesc.size(), kDesc) == 0) {
      t.descending = true;
      key = trim(std::string_view(key).substr(0, key.size() - kDesc.size()));
    }
    t.key = key;
    out.push_back(std::move(t));
  }
  return out;
}

// An entry in the folder the caller gives, unless the caller of this helper changes the rule
// afterwards. `selected` counts tags from 1, and 0 selects none.
xOpenerDef fixed(const char* name, const char* table, const char* tagList, unsigned flags = 0, int selected = 1) {
  xOpenerDef d;
  d.name = name;
  d.table = table;
  // The schema code is the file name up to the dot, "KVC.DBF" giving "KVC". Entries whose schema
  // is named otherwise overwrite it after this call.
  d.schema = std::string(table).substr(0, std::string(table).find('.'));
  d.tags = tags(tagList);
  d.selected = selected;
  d.flags = flags;
  return d;
}

// An entry for a family of tables with one file per key. `prefix` lands in d.table and is only the
// start of a file name: "DB" with the key "202403" becomes DB202403.DBF in the folder COIN.
xOpenerDef perKey(const char* name, const char* prefix, const char* schema, const char* folder, const char* tagList,
                  unsigned flags) {
  xOpenerDef d = fixed(name, prefix, tagList, flags);
  d.schema = schema;
  d.shape = xOpenerShape::PerKey;
  d.folder = xFolderRule::DataRootSub;
  d.subFolder = folder;
  return d;
}

// An entry without tags: the runner makes no index for it and selects no order, but an index file
// lying beside the table is still attached at the open.
xOpenerDef preset(const char* name, const char* table, unsigned flags) {
  xOpenerDef d = fixed(name, table, "", flags | kOpenPresetName, 0);
  d.shape = xOpenerShape::Preset;
  return d;
}

// Tag order in these lists matters, because an opener selects its tag by number. Inserting a tag
// in front of others shifts the numbers behind it, and with them the order in which callers meet
// the records.
std::vector<xOpenerDef> buildMembers() {
  constexpr unsigned R = kOpenRebuild, C = kOpenClosesFirst, I = kOpenIndexClosed;
  std::vector<xOpenerDef> m;
  m.push_back(fixed("OpenKVEVENT", "KVEVENT.DBF", "KVEVENT01: KVEVENT01; KVEVENT05: KVEVENT05", kOpenPresetName));
  // The trailing 3 selects the third tag of the list, KVM05, instead of the usual first.
  m.push_back(fixed("OpenKVC", "KVC.DBF",
                    "KVM01: KVM01; KVM04: KVM04; KVM05: KVM05; KVC06: KVC06; KVM07: KVM07; "
                    "KVM17: KVM17; KVM21: KVM21; KVM31: KVM31; KVC41: KVM64; KVM65: KVM65; "
                    "KVM66: KVM66",
                    R, 3));
  m.push_back(fixed("OpenKVBANK", "KVBANK.DBF", "KVB01: KVB01; KVB02: KVB02+KVB01; KVB03: KVB03", R));
  m.push_back(fixed("OpenKVG", "KVG.DBF", "KVG01: KVG01", R));
  m.push_back(perKey("OpenCoinBook", "DB", "COIN", "COIN", "KVB01: KVB01; KVB02: KVB02+KVB03+KVB01; KVB03: KVB03", R));
  m.push_back(fixed("OpenKVLENT", "KVLENT.DBF", "KVB01: KVB01; KVB03: KVB03", R));
  m.push_back(fixed("OpenKVL", "KVL.DBF", "KVL01: KVL01", R));
  m.push_back(fixed("OpenKVCARD", "KVCARD.DBF", "KVB01: KVB01; KVB03: KVB03", R));
  m.push_back(fixed("OpenKVD", "KVD.DBF", "KVD01: KVD01", R));
  m.push_back(fixed("OpenKVMS", "KVMS.DBF",
                    "KVMS00: KVMS00; KVMS02: KVMS02; KVMS06: KVMS06; KVMS04: KVMS04; "
                    "KVMS08: KVMS08; KVDM12: KVDM12; KVDM05: KVDM05; KVMS02M: KVMS02M; "
                    "KVMS01: KVMS01+KVMS04+KVMS07"));
  m.push_back(preset("OpenPreset", "KVWITH.DBF", 0));
  {
    // Same tags as OpenZipCode below, but the folder is chosen at the time of the call, by where
    // POSTCODE.DBF is found.
    xOpenerDef d = fixed("OpenPostCode", "POSTCODE.DBF", "ZIPCODE: ZIPCODE; ETC: ETC");
    d.folder = xFolderRule::PostCode;
    m.push_back(d);
  }
  {
    xOpenerDef d = fixed("OpenZipCode", "ZIPCODE.DBF", "ZIPCODE: ZIPCODE; ETC: ETC");
    d.folder = xFolderRule::ProgramZip;
    m.push_back(d);
  }
  {
    // The table name may be preset, and the index file then follows that name. The schema is set
    // by hand, since fixed() would derive "ZIPSW" from the file name.
    xOpenerDef d = fixed("OpenZipArea", "ZIPSW.DBF", "ETC: ETC", kOpenPresetName | kOpenIndexFromName);
    d.schema = "ZIPAREA";
    d.folder = xFolderRule::GivenZip;
    m.push_back(d);
  }
  {
    // One table per year: "KV" and the key 2024 give KV2024.DBF in the folder TIME. It is filled
    // in directly because perKey() would set the other shape.
    xOpenerDef d;
    d.name = "OpenTimeTable";
    d.table = "KV";
    d.schema = "TIME";
    d.shape = xOpenerShape::PerYear;
    d.folder = xFolderRule::DataRootSub;
    d.subFolder = "TIME";
    d.tags = tags("DATE: DATE");
    d.selected = 1;
    m.push_back(d);
  }
  m.push_back(fixed("OpenKVLST", "KVLST.DBF",
                    "KVLST01: KVLST01+KVLST02+KVLST08; KVLST02: KVLST02+KVLST08; "
                    "KVLST03: KVLST03+KVLST09+KVLST01+KVLST02+KVLST08",
                    R));
  m.push_back(fixed("OpenKVFAM", "KVFAM.DBF", "KVFAM01: KVFAM01+KVFAM02", R));
  {
    // The tags here are single fields named like their key, so the list is generated as "KVM01:
    // KVM01; KVM02: KVM02" and so on. The c_str() has to live only through the call, as tags()
    // copies the parts into strings of its own.
    std::string list;
    for (const char* f : {"KVM01", "KVM02", "KVM04", "KVM05", "KVM06", "KVM07", "KVM08", "KVM09", "KVM17", "KVM19",
                          "KVM20", "KVM21", "KVM24", "KVM31", "KVM65", "KVM66", "KVM67", "KVM00"}) {
      if (!list.empty()) list += "; ";
      list += std::string(f) + ": " + f;
    }
    m.push_back(fixed("OpenKVM", "KVM.DBF", list.c_str(), R));
  }
  m.push_back(fixed("OpenKVCOM", "KVCOM.DBF", "KVCOM01: KVCOM01", R));
  m.push_back(preset("OpenPresetShared", "KVCOMT.DBF", kOpenPresetShared));
  m.push_back(fixed("OpenEJDOC", "EJDOC.DBF", "EJDOC01: EJDOC01+EJDOC35; EJDOC03: EJDOC03", R));
  m.push_back(fixed("OpenEJDOCLST", "EJDOCLST.DBF", "LST01: LST01+LST02; LST02: LST02+LST10+LST11+LST12"));
  m.push_back(fixed("OpenKVCMEM", "KVCMEM.DBF", "KVCMEM05: KVCMEM05+KVCMEM01; KVCMEM06: KVCMEM06"));
  m.push_back(fixed("OpenKVRASA", "KVRASA.DBF", "KVRASA00: KVRASA00"));
  m.push_back(fixed("OpenKVFRONT", "KVFRONT.DBF",
                    "KVFRONT01: KVFRONT01+KVFRONT02+KVFRONT03; KVFRONT03: KVFRONT03+KVFRONT01+KVFRONT02; "
                    "KVFRONT10: KVFRONT10; KVFRONT04: KVFRONT04; KVFRONT09: KVFRONT09+KVFRONT07+KVFRONT08; "
                    "KVFRONT77: KVFRONT77"));
  // The commit level of this entry follows xAutoSaveMode alone, whatever the caller passes as
  // fullCommit.
  m.push_back(preset("OpenPresetAuto", "KVPASS21.DBF", kOpenPresetAuto));
  m.push_back(fixed("OpenKVSMS", "KVSMS.DBF", "SMSGRP: SMSGRP+SMSMSG"));
  m.push_back(fixed("OpenKVCIDT", "KVCIDT.DBF",
                    "CIDDATE: CIDDATE+CIDTIME; CIDSERI: CIDSERI+CIDDATE+CIDTIME; CIDSNUM: CIDSNUM", C));
  m.push_back(fixed("OpenKVCID", "KVCID.DBF",
                    "CIDDATE: CIDDATE+CIDTIME; CIDSERI: CIDSERI+CIDDATE+CIDTIME; CIDSNUM: CIDSNUM", C));
  m.push_back(fixed("OpenKVMODEL", "KVMODEL.DBF",
                    "KVMODEL01: KVMODEL01; KVMODEL03: KVMODEL03; KVMODEL04: KVMODEL04+KVMODEL01; "
                    "KVMODEL05: KVMODEL05+KVMODEL01; KVMODEL06: KVMODEL06+KVMODEL01; KVMODEL09: KVMODEL09; "
                    "KVMODEL07: KVMODEL07+KVMODEL03; KVMODEL66: KVMODEL66"));
  m.push_back(fixed("OpenKVREL", "KVREL.DBF", "KVREL01: KVREL01"));
  m.push_back(fixed("OpenKVTAX", "KVTAX.DBF",
                    "KVTAX01: KVTAX01; KVTAX02: KVTAX02; KVTAX03: KVTAX03; "
                    "KVTAX04: KVTAX04+KVTAX02+KVTAX03; KVTAX05: KVTAX05; KVTAX29: KVTAX29"));
  m.push_back(fixed("OpenKVTAXB", "KVTAXB.DBF", "KVTAXB01: KVTAXB01+KVTAXB02"));
  m.push_back(fixed("OpenKVDOC", "KVDOC.DBF", "KVDOC01: KVDOC01"));
  m.push_back(fixed("OpenKVCCM", "KVCCM.DBF", "KVCCM01: KVCCM01"));
  m.push_back(fixed("OpenKVSONG", "KVSONG.DBF", "KVSONG01: KVSONG01; KVSONG11: KVSONG11; KVSON411: KVSONG41"));
  m.push_back(fixed("OpenKVCMS", "KVCMS.DBF",
                    "KVCMS01: KVCMS01; KVCMS21: KVCMS21; KVCMS02: KVCMS02; KVCMS51: KVCMS51; KVCMS91: KVCMS91",
                    C | I | R));
  m.push_back(fixed("OpenKVCMSH", "KVCMSH.DBF", "KVCMSH01: KVCMSH01 (descending)", C | I | R));
  m.push_back(fixed("OpenKVCMSB", "KVCMSB.DBF", "KVCMSB01: KVCMSB01 (descending)", C | I | R));
  m.push_back(fixed("OpenKVCMSP", "KVCMSP.DBF",
                    "KVCMSP01: KVCMSP01+KVCMSP07; KVCMSP02: KVCMSP02+KVCMSP03+KVCMSP08; "
                    "KVCMSP03: KVCMSP03+KVCMSP01; KVCMSP04: KVCMSP04; KVCMSP08: KVCMSP03+KVCMSP08; "
                    "KVCMSP51: KVCMSP51",
                    C | I | R));
  m.push_back(fixed("OpenKVCMSD", "KVCMSD.DBF", "KVCMSD01: KVCMSD01+KVCMSD02; KVCMSD02: KVCMSD02+KVCMSD10", C | I | R));
  m.push_back(fixed("OpenKVCMSBK", "KVCMSBK.DBF", "CMSBK01: CMSBK01", C | I | R));
  m.push_back(perKey("OpenBillTable", "M", "BILL", "BILL",
                     "BCMS01: BCMS01+BCMS32; BCMS06: BCMS06+BCMS02; BCMS02: BCMS02+BCMS23; "
                     "BCMS21: BCMS21; BCMS51: BCMS51",
                     C | I | R));
  m.push_back(perKey("OpenDocPay", "p", "DOCPAY", "DOCPAY",
                     "DPay01: DPay01; DPay02: DPay02+DPAY07+DPAY08; DPay04: DPay04", C | I | R));
  m.push_back(perKey("OpenDocMem", "m", "DOCMEM", "DOCMEM", "DMem01: DMem01; DMem02: DMem02", C | I | R));
  m.push_back(perKey("OpenDocAut", "a", "DOCAUT", "DOCAUT", "DAut02: DAut02+DAut01 (descending)", C | I | R));
  m.push_back(fixed("OpenKVTRANS", "KVTRANS.DBF",
                    "KVTR02: KVTR02+KVTR11+KVTR12+KVTR04; KVTR06: KVTR06+KVTR07; KVTR10: KVTR10+KVTR02", C | I | R));
  m.push_back(fixed("OpenKVMAIL", "KVMAIL.DBF", "MAILGRP: MAILGRP+MAILMSG"));
  m.push_back(fixed("OpenKVGJ", "KVGJ.DBF", "KVGJ01: KVGJ01; KVGJ02: KVGJ02; KVGJ04: KVGJ04"));
  m.push_back(fixed("OpenKVGJS", "KVGJS.DBF", "KVGJS01: KVGJS01+KVGJS07"));
  m.push_back(fixed("OpenKVBACK", "KVBACK.DBF", "KVBACK01: KVBACK01+KVBACK02 (descending)"));
  m.push_back(fixed("OpenKVECASH", "KVECASH.DBF", "KVEC18: KVEC18; KVEC01: KVEC01; KVEC04: KVEC04; KVEC65: KVEC65"));
  m.push_back(fixed("OpenKVSYNC", "KVSYNC.DBF", "SYNC01: SYNC01; SYNC09: SYNC09; SYNC12: SYNC12"));
  m.push_back(fixed("OpenKVSYME", "KVSYME.DBF", "SYME01: SYME01; SYME09: SYME09+SYME10; SYME12: SYME12"));
  {
    // The "P" is not used to build the file name: for the day shape the key carries the whole
    // name, "P240305". The schema is therefore set by hand as well.
    xOpenerDef d = fixed("OpenDayTable", "P", "DQD1Q: DQD1Q; DQD1R: DQD1R; DQD1S: DQD1S", C);
    d.schema = "DAY";
    d.shape = xOpenerShape::Day;
    d.folder = xFolderRule::DataRootSub;
    d.subFolder = "DATA";
    m.push_back(d);
  }
  m.push_back(fixed("OpenDQMTable", "DQM.DBF",
                    "KVM05: KVM05; KVM01: KVM01; DQM07: DQM07+DQM10; DQM01: DQM01; DQM15: DQM15; "
                    "DQM12: DQM12; DQM14: DQM14 (descending); DQM13: DQM13 (descending); "
                    "DQM03: DQM03 (descending); KVM31: KVM31; KVM32: KVM32; KVM34: KVM34; "
                    "DQM19: DQM19; KVM65: KVM65; KVM00: KVM00"));
  m.push_back(fixed("OpenDQGTable", "DQG.DBF", "DQG01: DQG01; DQG02: DQG02; DQG09: DQG09+DQG01"));
  m.push_back(fixed("OpenDQHTable", "DQH.DBF",
                    "DQH01: DQH01+DQH08+DQH02; DQH02: DQH02+DQH01+DQH08; DQH04: DQH04; "
                    "DQH05: DQH05+DQH01; DQH12: DQH12+DQH13+DQH14; DQH1Q: DQH1Q+DQH03"));
  m.push_back(fixed("OpenDQSTable", "DQS.DBF",
                    "DQS01: DQS01+DQS02+DQS03; DQS08: DQS08+DQS01+DQS02+DQS03; DQS02: DQS02; "
                    "DQS06: DQS06 (descending); DQS07: DQS07"));
  // The final reopening keeps this table exclusive, so a second opening of it elsewhere meets it
  // in use.
  m.push_back(fixed("OpenDQPTable", "DQP.DBF", "DQP01: DQP01+DQP02", kOpenStaysExclusive));
  m.push_back(fixed("OpenDQATable", "DQA.DBF", "DQA01: DQA01"));
  {
    xOpenerDef d = fixed("OpenDQBTable", "DQB.DBF", "DQB01: DQB01", kOpenPresetName);
    d.indexFile = "DQB.NSX";
    m.push_back(d);
  }
  {
    xOpenerDef d = fixed("OpenDQFTable", "DQF.DBF", "DQF01: DQF01", kOpenPresetName);
    d.indexFile = "DQF.NSX";
    m.push_back(d);
  }
  return m;
}

}  // namespace

// Built once at the first call and left unchanged after that, so the references and the pointers
// that xFindOpener gives out stay valid while the program runs.
const std::vector<xOpenerDef>& xOpenerMembers() {
  static const std::vector<xOpenerDef> members = buildMembers();
  return members;
}

// Ignores letter case and returns null for an unknown name. Callers that pass a literal name rely
// on its being in the catalogue.
const xOpenerDef* xFindOpener(std::string_view name) {
  const std::string u = upper(name);
  for (const xOpenerDef& d : xOpenerMembers())
    if (upper(d.name) == u) return &d;
  return nullptr;
}

// "M" with the key "2403" gives "M2403.DBF", while a day key "P240305" gives "P240305.DBF". Fixed
// and preset entries ignore the key. A ".DBF" already at the end of a day key is not taken off
// here; runOpener does that for itself.
std::string xOpenerFileName(const xOpenerDef& def, const std::string& key) {
  switch (def.shape) {
    case xOpenerShape::PerKey:
    case xOpenerShape::PerYear:
      return def.table + key + ".DBF";
    case xOpenerShape::Day:
      return key + ".DBF";
    default:
      return def.table;
  }
}

// ============================================================================
// Dataset
// ============================================================================

namespace {

constexpr const char* kErrOpen = "Cannot perform this operation on an open table";

// The engine takes paths as byte strings in the file system's encoding, which is a different
// conversion from the CP949 used for field contents.
std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromLocal(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// "D:\KV\" and "KVC.DBF" become "D:/KV/KVC.DBF". An empty folder leaves the bare name, which is
// then relative to the current directory.
QString join(const QString& folder, const QString& name) {
  QString f = folder;
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  if (f.isEmpty()) return name;
  return f + QLatin1Char('/') + name;
}

// Real spelling of an existing path (letter case ignored); a new path keeps
// the given spelling.
QString resolve(const QString& path) { return fromLocal(xbase::resolvePath(local(path))); }

// Goes through resolve(), so a file counts as there even when its name on disk differs in letter
// case.
bool exists(const QString& path) { return QFileInfo::exists(resolve(path)); }

// "KVC.DBF" -> "KVC.NSX"; any letter case of the extension.
QString swapExtension(const QString& tableName) {
  // A name without the extension gets ".NSX" appended: "P240305" becomes "P240305.NSX".
  QString n = tableName;
  if (n.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive)) n.chop(4);
  return n + QLatin1String(".NSX");
}

}  // namespace

// Guards the settings that open() reads. Changing them on an open table would make filePath() and
// indexPath() point at other files than the ones in use.
void xDataSet::requireClosed() const {
  if (active()) throw xbase::Error(kErrOpen);
}

void xDataSet::setDatabaseName(const QString& folder) {
  requireClosed();
  m_folder = folder;
}
void xDataSet::setTableName(const QString& fileName) {
  requireClosed();
  m_tableName = fileName;
}
void xDataSet::setExclusive(bool exclusive) {
  requireClosed();
  m_exclusive = exclusive;
}
void xDataSet::setPassword(const QString& password) {
  requireClosed();
  m_password = password.toStdString();
}
void xDataSet::setIndexName(const QString& fileName) {
  requireClosed();
  m_indexName = fileName;
}
// Unlike the other settings this one may change while the table is open: it takes effect at once
// and is kept for later openings.
void xDataSet::setCommitLevel(xbase::CommitLevel level) {
  m_commitLevel = level;
  if (active()) m_table->setCommitLevel(level);
}

// An empty m_indexName means that the index follows the table name, so changing the table name
// changes the index file too.
QString xDataSet::indexName() const { return m_indexName.isEmpty() ? swapExtension(m_tableName) : m_indexName; }
QString xDataSet::filePath() const { return resolve(join(m_folder, m_tableName)); }
QString xDataSet::indexPath() const { return resolve(join(m_folder, indexName())); }

// The constructor makes m_table and nothing here replaces it, so it needs no null check; whether
// the table is open is asked of the table itself.
bool xDataSet::active() const { return m_table->isOpen(); }

void xDataSet::open() { open({}); }

void xDataSet::open(const std::function<void(uint64_t done, uint64_t total)>& progress) {
  // An open dataset is left as it is, with its order and position. A caller that wants new
  // settings to apply must close it first.
  if (active()) return;
  if (m_tableName.isEmpty()) throw xbase::Error("No table name is set");
  xbase::OpenOptions o;
  o.exclusive = m_exclusive;
  o.password = m_password;
  m_table->open(local(filePath()), o);
  m_table->setCommitLevel(m_commitLevel);
  m_order = 0;
  // Table and index open together or not at all. Without the close, the caller would get an error
  // and still hold an open table whose index file is not attached.
  try {
    attachIndex(progress);
  } catch (...) {
    m_table->close();
    throw;
  }
}

// Closing a closed dataset does nothing. An error from the index is held back until the table is
// closed too, then raised, so after an index error the dataset is closed nevertheless.
void xDataSet::close() {
  if (!active()) return;
  m_order = 0;
  std::exception_ptr failure;
  try {
    // The index goes first because it was constructed on *m_table and works on that table.
    detachIndex();
  } catch (...) {
    failure = std::current_exception();
  }
  // A query belongs to one opening of the table.
  m_table->setOrder(nullptr);
  m_table->setFilter({});
  m_table->close();
  if (failure) std::rethrow_exception(failure);
}

xbase::Table& xDataSet::table() { return *m_table; }
const xbase::Table& xDataSet::table() const { return *m_table; }

// Decodes the stored CP949 bytes; setFieldText does the opposite conversion.
QString xDataSet::fieldText(const QString& field) const {
  return xFromCP949(QByteArray::fromStdString(table().text(field.toStdString())));
}

// One arg() call with three texts fills the places in a single pass, so a "%2" inside one of the
// texts is not taken for a place.
QString xFieldRefusedMessage(const QString& table, const QString& field, const QString& characters) {
  return QStringLiteral("%1의 %2 칸에는 '%3' 문자를 저장할 수 없습니다.").arg(table, field, characters);
}

namespace {
// One watch for the process, null when there is none. It is atomic because one thread may exchange
// it while another is writing fields.
std::atomic<xFieldWriteWatch> fieldWriteWatch{nullptr};
// Points into the innermost xFieldCutScope of this thread and is null outside such a scope.
thread_local const xFieldCutWatch* t_cutWatch = nullptr;
}  // namespace

// Scopes nest: the former watch is remembered here and put back by the destructor. They must
// therefore end in reverse order and on the thread that made them, which a local variable ensures.
// The pointer leads to this object's own member, so the object must stay where it is.
xFieldCutScope::xFieldCutScope(xFieldCutWatch watch) : m_watch(std::move(watch)), m_before(t_cutWatch) {
  t_cutWatch = &m_watch;
}
xFieldCutScope::~xFieldCutScope() { t_cutWatch = m_before; }

// Hands back the former watch so that the caller can restore it later.
xFieldWriteWatch xSetFieldWriteWatch(xFieldWriteWatch watch) { return fieldWriteWatch.exchange(watch); }

// Encodes the text, cuts it to the field and writes it into the current record. The conversion is
// checked before the record is touched, so a refused text leaves the old value standing. The write
// watch is told afterwards, and also when a missing field was skipped.
void xDataSet::setFieldText(const QString& field, const QString& value, unsigned flags) {
  xbase::Table& t = table();
  const std::string name = field.toStdString();
  const int i = t.fieldIndex(name);
  const xFieldWriteWatch watch = fieldWriteWatch.load();
  // With kFieldSkipMissing a table that lacks the column is accepted and the value is dropped.
  // Without the flag the code runs on, and replace() raises the error.
  if (i < 0 && (flags & kFieldSkipMissing)) {
    if (watch) watch(filePath(), field);
    return;
  }
  QString text = value;
  // Takes out just the characters CP949 lacks: "A", an emoji and "B" become "AB". The loop walks
  // over whole code points, so a character made of two UTF-16 units is dropped as one and leaves
  // no half behind.
  if ((flags & kFieldDropUnencodable) && !xCanEncodeCP949(text)) {
    const QString refused = xCP949Unencodable(text);
    text.clear();
    for (const char32_t c : value.toUcs4())
      if (!refused.contains(QString::fromUcs4(&c, 1))) text += QString::fromUcs4(&c, 1);
  }
  bool ok = false;
  QByteArray bytes = xToCP949(text, &ok);
  if (!ok)
    throw xbase::Error(
        xFieldRefusedMessage(QFileInfo(m_tableName).fileName(), field, xCP949Unencodable(text)).toStdString());
  // Widths count CP949 bytes, where a Hangul syllable takes two. With a width of 4, "abcd" plus
  // two blanks is 6 bytes and gets cut, but the cut watch is not told, since the text without its
  // blanks fits. "abcde" is cut and reported. Fields of other types go to the engine at full
  // length.
  if (i >= 0 && t.fields()[size_t(i)].type == 'C') {
    const int width = t.fields()[size_t(i)].width;
    // Blanks at the end are no part of the value: only a longer value is cut.
    if (t_cutWatch && *t_cutWatch && bytes.size() > width && xCP949Length(xTrimRight(text)) > width)
      (*t_cutWatch)(filePath(), field, text, width);
    bytes = xCP949CutBytes(bytes, width);
  }
  // An unknown field raises the engine's error here.
  t.replace(name, std::string_view(bytes.constData(), size_t(bytes.size())));
  if (watch) watch(filePath(), field);
}

// False on a closed dataset or one without an index, as tagNames() is empty then.
bool xDataSet::hasTag(const QString& name) const { return tagNames().contains(name, Qt::CaseInsensitive); }

// The list counts from 0 and tag numbers from 1, so the name at position 2 selects tag 3. With two
// tags of the same name the first one wins.
void xDataSet::setOrderByName(const QString& name) {
  const QStringList names = tagNames();
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
      setOrder(i + 1);
      return;
    }
  // The same wording as the engine's unknown field.
  throw xbase::Error("Tag " + name.toStdString() + " does not exist in " +
                     (active() ? table().path() : filePath().toStdString()));
}

// Empty in record order, where m_order is 0.
QString xDataSet::orderName() const {
  if (m_order <= 0) return QString();
  const QStringList names = tagNames();
  return m_order <= names.size() ? names[m_order - 1] : QString();
}

// ============================================================================
// Openers
// ============================================================================

xbase::CommitLevel xOpenerCommitLevel(bool fullCommit) {
  // Full commit needs both the caller's wish and the auto-save setting; either one missing gives
  // Normal.
  return fullCommit && xAutoSaveMode() ? xbase::CommitLevel::Full : xbase::CommitLevel::Normal;
}

// Keeps the order of the schema, which becomes the order of the columns in a table created from
// the result.
std::vector<xbase::Field> xEngineFields(const std::string& schemaCode) {
  std::vector<xbase::Field> out;
  for (const xFieldDef& f : xSchema(schemaCode).fields) {
    xbase::Field e;
    e.name = f.name;
    e.type = f.type;
    e.width = f.width;
    out.push_back(e);
  }
  return out;
}

// The dataset is only closed here; it is neither pointed at the new file nor opened on it. Engine
// errors turn into false, and other exceptions pass through.
bool xCreateTable(xDataSet& ds, const QString& fullPath, const std::string& schemaCode, const QString& password) {
  ds.close();
  try {
    xbase::CreateOptions o;
    o.password = password.toStdString();
    xbase::Table::create(local(fullPath), xEngineFields(schemaCode), o);
    return true;
  } catch (const xbase::Error&) {
    return false;
  }
}

bool CreateCoinTable(xDataSet& ds, const QString& p) { return xCreateTable(ds, p, "COIN"); }
bool CreateTimeTable(xDataSet& ds, const QString& p) { return xCreateTable(ds, p, "TIME"); }
bool CreateBillTable(xDataSet& ds, const QString& p) { return xCreateTable(ds, p, "BILL"); }
bool CreateDocPayTable(xDataSet& ds, const QString& p) { return xCreateTable(ds, p, "DOCPAY"); }
bool CreateDocMemTable(xDataSet& ds, const QString& p) { return xCreateTable(ds, p, "DOCMEM"); }
bool CreateDocAutTable(xDataSet& ds, const QString& p) { return xCreateTable(ds, p, "DOCAUT"); }

namespace {

QString programZipFolder() { return join(xProgramFolder(), QStringLiteral("ZIPCODE")); }

// Finds the folder an entry's table lies in. For the subfolder rule it may also create that
// folder, so it is not a mere lookup.
QString memberFolder(const xOpenerDef& def, const QString& folder) {
  switch (def.folder) {
    case xFolderRule::Given:
      return folder;
    case xFolderRule::DataRootSub: {
      // Resolved first, so that a folder already there in other letter case is used instead of a
      // second one being made beside it.
      const QString dir = resolve(join(folder, QString::fromStdString(def.subFolder)));
      // One directory level below the data root; DATA is laid out by the
      // first start and never created here. A failure shows at the open.
      if (def.subFolder != "DATA" && !QFileInfo(dir).isDir()) QDir().mkdir(dir);
      return dir;
    }
    case xFolderRule::ProgramZip:
      return programZipFolder();
    case xFolderRule::PostCode: {
      // The file itself decides: with POSTCODE.DBF in the program's ZIPCODE folder that folder is
      // used, otherwise the one the caller gave.
      const QString zip = programZipFolder();
      return exists(join(zip, QStringLiteral("POSTCODE.DBF"))) ? zip : folder;
    }
    case xFolderRule::GivenZip:
      return join(folder, QStringLiteral("ZIPCODE"));
  }
  return folder;
}

// How long an open waits for another PC that is building a table's missing
// index (a large customer table takes a few seconds).
constexpr int kIndexBuildWaitMs = 20000;
// How long an open waits when the table is held exclusively elsewhere and
// its index is there (another PC finishing a build, or a pack, which this
// then reports).
constexpr int kExclusiveMomentWaitMs = 3000;

bool runCreator(const xOpenerDef& def, xDataSet& ds, const QString& path) { return xCreateTable(ds, path, def.schema); }

// The tables whose index this thread is making behind the index window.
// While the window is up the thread runs timers and posted calls; one of
// them that opened such a table again would find it held by the making (and
// wait for an end that cannot come before it returns), or close the very
// data set the making works on.
struct TableUnderBuild {
  // Both are kept because either can collide: the same dataset used for another table, or the same
  // file opened through another dataset.
  const xDataSet* ds;
  QString path;
};
// Used as a stack, since a call that runs during one making may start the making of a different
// table.
thread_local std::vector<TableUnderBuild> tablesUnderBuild;

// Ties the entry to a scope, so it also goes when the making throws. A copy would take a second
// entry off the list, hence the deleted copy operations.
struct UnderBuild {
  UnderBuild(const xDataSet& ds) { tablesUnderBuild.push_back({&ds, ds.filePath()}); }
  ~UnderBuild() { tablesUnderBuild.pop_back(); }
  UnderBuild(const UnderBuild&) = delete;
  UnderBuild& operator=(const UnderBuild&) = delete;
};

// Refuses an open of a table this thread is making the index of.
void refuseTableUnderBuild(const xDataSet* ds, const QString& path, const QString& table) {
  // Can match by dataset, by path or by both. runOpener asks with the dataset alone before it
  // knows the path, and with a null dataset and the path once that is known; an empty path matches
  // nothing.
  for (const TableUnderBuild& b : tablesUnderBuild)
    if (b.ds == ds || (!path.isEmpty() && b.path == path))
      throw xbase::Error(xTableUnderBuildMessage(table.isEmpty() ? QFileInfo(b.path).fileName() : table).toStdString());
}

}  // namespace

namespace {

// Step 5 of an opener: the table opened shared (or exclusive) with the
// commit level, its index attached, the member's tag selected.
void reopenAfterBuild(const xOpenerDef& def, xDataSet& ds, xbase::CommitLevel level) {
  // Must come before setExclusive(), which refuses an open dataset.
  ds.close();
  ds.setExclusive(def.has(kOpenStaysExclusive));
  ds.setCommitLevel(level);
  ds.open();
  if (def.selected > 0) ds.setOrder(def.selected);
}

// After a failed making: never an index with part of its tags (the next
// open makes it again); the table closed.
void dropPartMade(xDataSet& ds) {
  const QString built = ds.indexPath();
  // Closing lets go of the index file, which Windows would not delete while it is held open. The
  // exclusive mode is taken back last, as that needs a closed dataset.
  ds.close();
  QFile::remove(built);
  ds.setExclusive(false);
}

// False without an application object and in a program that has no GUI application. The cast
// yields null for a null pointer, so app->thread() is not reached then.
bool onGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return qobject_cast<const QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

// xRunOpener; with `behind`, a missing index of a fixed member is not made
// here: the table stays open exclusively without it, and *behind gets the
// making (not started), which ends as this would have.
void runOpener(const xOpenerDef& def, const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild,
               const QString& key, std::unique_ptr<xIndexBuildBehind>* behind) {
  // Comes before the first close(): a dataset whose index is being made further up this thread's
  // call stack must not be closed under it.
  refuseTableUnderBuild(&ds, QString(), ds.tableName());
  if (def.shape == xOpenerShape::Preset) {
    // This entry may be called with an open dataset. The other presets need a closed one, or
    // setDatabaseName() below raises its error.
    if (def.has(kOpenPresetShared)) {
      ds.close();
      ds.setExclusive(false);
    }
    ds.setCommitLevel(def.has(kOpenPresetAuto)
                          ? (xAutoSaveMode() ? xbase::CommitLevel::Full : xbase::CommitLevel::Normal)
                          : xOpenerCommitLevel(fullCommit));
    ds.setDatabaseName(folder);
    // The caller's table name stands; the catalogue's name fills in when none is set.
    if (ds.tableName().isEmpty()) ds.setTableName(QString::fromStdString(def.table));
    refuseTableUnderBuild(nullptr, ds.filePath(), ds.tableName());
    ds.open();
    return;
  }

  const bool periodic =
      def.shape == xOpenerShape::PerKey || def.shape == xOpenerShape::PerYear || def.shape == xOpenerShape::Day;
  // An open dataset that is not closed here is refused by setDatabaseName() at step 1.
  if (def.has(kOpenClosesFirst) || periodic) ds.close();

  // The key becomes part of a file name, so it is checked before a folder or file is made from it.
  // A key such as ".DBF" or blanks is refused too: nothing would be left of it to name the table.
  if (periodic &&
      (!xIsSafeFileKey(key) || QString(key).remove(QLatin1String(".DBF"), Qt::CaseInsensitive).trimmed().isEmpty()))
    throw xbase::Error("Invalid table name [" + key.toStdString() + "]");
  const QString dir = memberFolder(def, folder);

  QString table;
  // The extension is taken off and put back, so a key with it and a key without it lead to the
  // same file name.
  if (def.shape == xOpenerShape::Day) {
    QString name = key;
    name.replace(QLatin1String(".DBF"), QString(), Qt::CaseInsensitive);
    table = name.trimmed() + QLatin1String(".DBF");
  } else if (periodic) {
    table = QString::fromStdString(xOpenerFileName(def, key.toStdString()));
  } else if (def.has(kOpenPresetName) && !ds.tableName().isEmpty()) {
    table = ds.tableName();
  } else {
    table = QString::fromStdString(def.table);
  }

  refuseTableUnderBuild(nullptr, resolve(join(dir, table)), table);
  // A screen of this program making the index behind it: the table is its
  // until the index is whole.
  xWaitForIndexBuildBehind(resolve(join(dir, table)));
  // Tables kept by key, year or day come into being at their first use; a fixed table that is not
  // there fails at the open instead. The creator's result is not looked at, because the open below
  // raises the error if there is still no table.
  if (periodic && !exists(join(dir, table))) {
    runCreator(def, ds, resolve(join(dir, table)));
    ds.close();
  }

  QString index;
  if (!def.indexFile.empty())
    index = QString::fromStdString(def.indexFile);
  else if (def.has(kOpenIndexFromName))
    index = swapExtension(table);
  else
    index = QString();  // the table's own <NAME>.NSX

  // Step 1: folder and table name (refused by an open dataset).
  ds.setDatabaseName(dir);
  ds.setTableName(table);
  // Set even when empty, which clears an index name left on a reused dataset by an earlier
  // opening.
  ds.setIndexName(index);
  // The tags stay on the dataset because attachIndex() hands them to the engine whenever the table
  // is opened with an index file present.
  ds.setIndexTags(def.tags);

  // Another PC may be building the index of a table that has none yet (a
  // new day's table made by two PCs at once, or the first start after the
  // index files were deleted). It holds the table exclusively for that
  // moment, and its index file shows before it is whole, so an open here
  // that meets a table held exclusively waits a little and tries again
  // instead of failing the order that opened the table; longer when the
  // index was still missing, as the build may be of a large table.
  const bool indexMissing = !def.tags.empty() && !QFileInfo::exists(ds.indexPath());
  // Once true, the dataset belongs to the making: neither step 5 nor the tag selection at the end
  // may run on it here.
  bool leftBehind = false;
  // One attempt, which the loop below may repeat. It looks for the index file anew at each run, so
  // if another PC has made the index in the meantime, the next attempt skips the making and simply
  // opens the table.
  const auto openNow = [&] {
    // Steps 3 and 4: the tags are built with the table open exclusively when
    // the index file is missing, or anew when a rebuild is asked for. The old
    // index is deleted only once the exclusive open has succeeded, so a table
    // in use by another PC keeps its index (and the engine's error is raised).
    const bool rebuildNow = def.has(kOpenRebuild) && rebuild && QFileInfo::exists(ds.indexPath());
    // An entry without tags goes straight to step 5. For the others a missing index file is reason
    // enough, even without kOpenRebuild.
    if (!def.tags.empty() && (rebuildNow || !QFileInfo::exists(ds.indexPath()))) {
      ds.close();
      ds.setExclusive(true);
      try {
        ds.open();
      } catch (...) {
        // The failed open has left the dataset closed, so the mode can be set back; otherwise the
        // caller's next open would be exclusive as well.
        ds.setExclusive(false);
        throw;
      }
      // A making behind the screen is limited to fixed entries with no index yet, on the GUI
      // thread and without kOpenIndexClosed. In other cases the index is made right here and
      // *behind stays null.
      if (behind && !rebuildNow && def.shape == xOpenerShape::Fixed && !def.has(kOpenIndexClosed) && onGuiThread()) {
        // The making on its own thread, which alone uses the data set until
        // the making's end; the table stays held exclusively meanwhile, so
        // no other PC opens it before its index is whole.
        const xbase::CommitLevel level = xOpenerCommitLevel(fullCommit);
        const QString name = ds.tableName();
        const uint32_t records = ds.table().recCount();
        *behind = std::make_unique<xIndexBuildBehind>(
            name, ds.filePath(), records, [&ds, def, level, name, records](const xIndexBuildProgress& told) {
              try {
                xRunIndexBuild(name, records, [&](const xIndexBuildProgress& progress) {
                  ds.indexTags(def.tags, [&](uint64_t done, uint64_t total) {
                    // Two listeners hear of the progress: the one from xRunIndexBuild, which may
                    // be empty, and the one given to the making.
                    if (progress) progress(done, total);
                    told(done, total);
                  });
                });
              } catch (...) {
                // Clears away the half-made index first, then passes the error on as the outcome
                // of the making.
                dropPartMade(ds);
                throw;
              }
              // The last act of a successful making: the dataset comes back in its lasting mode
              // with its tag selected, as it would after a direct open.
              reopenAfterBuild(def, ds, level);
            });
        leftBehind = true;
        return;
      }
      try {
        if (rebuildNow) ds.dropIndex();
        // Ends with the try block, so the table is off the list again before dropPartMade() runs.
        const UnderBuild underBuild(ds);
        xRunIndexBuild(ds.tableName(), ds.table().recCount(),
                       [&ds, &def](const xIndexBuildProgress& progress) { ds.indexTags(def.tags, progress); });
      } catch (...) {
        dropPartMade(ds);
        throw;
      }
      if (def.has(kOpenIndexClosed)) ds.close();
    }

    // Step 5: reopen shared (or exclusive) with the commit level, select the tag.
    ds.close();
    ds.setExclusive(def.has(kOpenStaysExclusive));
    // Set before the open, which passes the level on to the table.
    ds.setCommitLevel(xOpenerCommitLevel(fullCommit));
    try {
      ds.open();
    } catch (const xbase::Error&) {
      // An index file that proves stale, damaged or foreign is rebuilt from the
      // member's tags, which needs the table for a moment exclusively (the
      // error of a table in use by another PC stands).
      if (ds.indexProblem().isEmpty() || ds.exclusive()) throw;
      ds.close();
      ds.setExclusive(true);
      const UnderBuild underBuild(ds);
      // No record count can be read at this point, as the table is closed until the open inside
      // the making; hence the 0. That open repairs the index from the tags set in step 1 and
      // reports its progress.
      xRunIndexBuild(ds.tableName(), 0, [&ds](const xIndexBuildProgress& progress) { ds.open(progress); });
      // The repair held the table exclusively. It is closed so that the open below can share it
      // with other PCs.
      ds.close();
      ds.setExclusive(false);
      ds.open();
    }
  };
  // One deadline for all attempts together: 20 seconds when there was no index file at the start,
  // otherwise 3.
  const QDeadlineTimer buildWait(indexMissing ? kIndexBuildWaitMs : kExclusiveMomentWaitMs);
  for (;;) {
    try {
      openNow();
      break;
    } catch (const xbase::Error& e) {
      // A table in use is worth another try; other errors go to the caller at once. The deadline
      // is looked at after a failure, so at least one attempt is made.
      if (e.kind() != xbase::ErrorKind::InUse || buildWait.hasExpired()) throw;
      // The failed attempt may have ended in exclusive mode, so the next one starts from a closed,
      // shared dataset.
      ds.close();
      ds.setExclusive(false);
      // With 25 ms between attempts, the 3-second wait allows about 120 of them at most. The
      // thread sleeps here and handles no events meanwhile.
      QThread::msleep(25);
    }
  }
  if (leftBehind) return;
  // An entry with 0 keeps record order. setOrder() raises an error when the index has fewer tags
  // than the number asks for.
  if (def.selected > 0) ds.setOrder(def.selected);
}

}  // namespace

void xRunOpener(const xOpenerDef& def, const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild,
                const QString& key) {
  // Without a place for a making behind, a missing index is complete before this returns.
  runOpener(def, folder, ds, fullCommit, rebuild, key, nullptr);
}

std::unique_ptr<xIndexBuildBehind> xRunOpenerBehind(const xOpenerDef& def, const QString& folder, xDataSet& ds,
                                                    bool fullCommit) {
  // Null on return means that the dataset is open and ready. Otherwise the caller has a making
  // still to be started, and must leave the dataset alone until it has ended.
  std::unique_ptr<xIndexBuildBehind> behind;
  runOpener(def, folder, ds, fullCommit, false, QString(), &behind);
  return behind;
}

namespace {

// The name must be in the catalogue, since the pointer is used without a check. The wrappers below
// pass their own names, so a renamed entry needs its wrapper renamed with it.
void runNamed(const char* name, const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild,
              const QString& key = QString()) {
  const xOpenerDef* def = xFindOpener(name);
  xRunOpener(*def, folder, ds, fullCommit, rebuild, key);
}

}  // namespace

// #NAME makes the function's name the search key, so a new fixed opener takes a catalogue entry
// and a line below, both spelled alike.
#define OD_FIXED_OPENER(NAME)                                                     \
  void NAME(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild) { \
    runNamed(#NAME, folder, ds, fullCommit, rebuild);                             \
  }
OD_FIXED_OPENER(OpenKVEVENT)
OD_FIXED_OPENER(OpenKVC)
OD_FIXED_OPENER(OpenKVBANK)
OD_FIXED_OPENER(OpenKVG)
OD_FIXED_OPENER(OpenKVLENT)
OD_FIXED_OPENER(OpenKVL)
OD_FIXED_OPENER(OpenKVCARD)
OD_FIXED_OPENER(OpenKVD)
OD_FIXED_OPENER(OpenKVMS)
OD_FIXED_OPENER(OpenPostCode)
OD_FIXED_OPENER(OpenZipCode)
OD_FIXED_OPENER(OpenZipArea)
OD_FIXED_OPENER(OpenKVLST)
OD_FIXED_OPENER(OpenKVFAM)
OD_FIXED_OPENER(OpenKVM)
OD_FIXED_OPENER(OpenKVCOM)
OD_FIXED_OPENER(OpenEJDOC)
OD_FIXED_OPENER(OpenEJDOCLST)
OD_FIXED_OPENER(OpenKVCMEM)
OD_FIXED_OPENER(OpenKVRASA)
OD_FIXED_OPENER(OpenKVFRONT)
OD_FIXED_OPENER(OpenKVSMS)
OD_FIXED_OPENER(OpenKVCIDT)
OD_FIXED_OPENER(OpenKVCID)
OD_FIXED_OPENER(OpenKVMODEL)
OD_FIXED_OPENER(OpenKVREL)
OD_FIXED_OPENER(OpenKVTAX)
OD_FIXED_OPENER(OpenKVTAXB)
OD_FIXED_OPENER(OpenKVDOC)
OD_FIXED_OPENER(OpenKVCCM)
OD_FIXED_OPENER(OpenKVSONG)
OD_FIXED_OPENER(OpenKVCMS)
OD_FIXED_OPENER(OpenKVCMSH)
OD_FIXED_OPENER(OpenKVCMSB)
OD_FIXED_OPENER(OpenKVCMSP)
OD_FIXED_OPENER(OpenKVCMSD)
OD_FIXED_OPENER(OpenKVCMSBK)
OD_FIXED_OPENER(OpenKVTRANS)
OD_FIXED_OPENER(OpenKVMAIL)
OD_FIXED_OPENER(OpenKVGJ)
OD_FIXED_OPENER(OpenKVGJS)
OD_FIXED_OPENER(OpenKVBACK)
OD_FIXED_OPENER(OpenKVECASH)
OD_FIXED_OPENER(OpenKVSYNC)
OD_FIXED_OPENER(OpenKVSYME)
#undef OD_FIXED_OPENER

void OpenPreset(const QString& folder, xDataSet& ds, bool fullCommit) {
  runNamed("OpenPreset", folder, ds, fullCommit, false);
}
void OpenPresetShared(const QString& folder, xDataSet& ds, bool fullCommit) {
  runNamed("OpenPresetShared", folder, ds, fullCommit, false);
}
// The `true` has no effect: this entry takes its commit level from xAutoSaveMode.
void OpenPresetAuto(const QString& folder, xDataSet& ds) { runNamed("OpenPresetAuto", folder, ds, true, false); }

void OpenCoinBook(const QString& root, xDataSet& ds, bool fullCommit, const QString& yyyymm, bool rebuild) {
  runNamed("OpenCoinBook", root, ds, fullCommit, rebuild, yyyymm);
}
void OpenTimeTable(const QString& root, xDataSet& ds, bool fullCommit, int year) {
  // The year is written out in full, so 2024 opens KV2024.DBF.
  runNamed("OpenTimeTable", root, ds, fullCommit, false, QString::number(year));
}
void OpenBillTable(const QString& root, xDataSet& ds, bool fullCommit, const QString& key, bool rebuild) {
  runNamed("OpenBillTable", root, ds, fullCommit, rebuild, key);
}
void OpenDocPay(const QString& root, xDataSet& ds, bool fullCommit, const QString& key, bool rebuild) {
  runNamed("OpenDocPay", root, ds, fullCommit, rebuild, key);
}
void OpenDocMem(const QString& root, xDataSet& ds, bool fullCommit, const QString& key, bool rebuild) {
  runNamed("OpenDocMem", root, ds, fullCommit, rebuild, key);
}
void OpenDocAut(const QString& root, xDataSet& ds, bool fullCommit, const QString& key, bool rebuild) {
  runNamed("OpenDocAut", root, ds, fullCommit, rebuild, key);
}

// Lets a caller choose the opener at run time. The call goes through the public function of that
// name and not straight to the runner, so it behaves like a direct call. Arguments the chosen
// opener does not take are dropped.
void xCallOpener(const QString& name, const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild,
                 const QString& key) {
  using Fixed = void (*)(const QString&, xDataSet&, bool, bool);
  using PerKey = void (*)(const QString&, xDataSet&, bool, const QString&, bool);
  // The two maps exist because the signatures differ: fixed openers take no key, and keyed ones
  // take it before the rebuild flag.
  static const std::map<std::string, Fixed> fixed = {
#define OD_ENTRY(NAME) {#NAME, &NAME},
      OD_ENTRY(OpenKVEVENT) OD_ENTRY(OpenKVC) OD_ENTRY(OpenKVBANK) OD_ENTRY(OpenKVG) OD_ENTRY(OpenKVLENT)
          OD_ENTRY(OpenKVL) OD_ENTRY(OpenKVCARD) OD_ENTRY(OpenKVD) OD_ENTRY(OpenKVMS) OD_ENTRY(OpenPostCode)
              OD_ENTRY(OpenZipCode) OD_ENTRY(OpenZipArea) OD_ENTRY(OpenKVLST) OD_ENTRY(OpenKVFAM) OD_ENTRY(OpenKVM)
                  OD_ENTRY(OpenKVCOM) OD_ENTRY(OpenEJDOC) OD_ENTRY(OpenEJDOCLST) OD_ENTRY(OpenKVCMEM)
                      OD_ENTRY(OpenKVRASA) OD_ENTRY(OpenKVFRONT) OD_ENTRY(OpenKVSMS) OD_ENTRY(OpenKVCIDT)
                          OD_ENTRY(OpenKVCID) OD_ENTRY(OpenKVMODEL) OD_ENTRY(OpenKVREL) OD_ENTRY(OpenKVTAX)
                              OD_ENTRY(OpenKVTAXB) OD_ENTRY(OpenKVDOC) OD_ENTRY(OpenKVCCM) OD_ENTRY(OpenKVSONG)
                                  OD_ENTRY(OpenKVCMS) OD_ENTRY(OpenKVCMSH) OD_ENTRY(OpenKVCMSB) OD_ENTRY(OpenKVCMSP)
                                      OD_ENTRY(OpenKVCMSD) OD_ENTRY(OpenKVCMSBK) OD_ENTRY(OpenKVTRANS)
                                          OD_ENTRY(OpenKVMAIL) OD_ENTRY(OpenKVGJ) OD_ENTRY(OpenKVGJS)
                                              OD_ENTRY(OpenKVBACK) OD_ENTRY(OpenKVECASH) OD_ENTRY(OpenKVSYNC)
                                                  OD_ENTRY(OpenKVSYME) OD_ENTRY(OpenDQMTable) OD_ENTRY(OpenDQGTable)
                                                      OD_ENTRY(OpenDQHTable) OD_ENTRY(OpenDQSTable)
                                                          OD_ENTRY(OpenDQPTable) OD_ENTRY(OpenDQATable)
                                                              OD_ENTRY(OpenDQBTable) OD_ENTRY(OpenDQFTable)};
  static const std::map<std::string, PerKey> perKey = {
      OD_ENTRY(OpenCoinBook) OD_ENTRY(OpenBillTable) OD_ENTRY(OpenDocPay) OD_ENTRY(OpenDocMem) OD_ENTRY(OpenDocAut)
#undef OD_ENTRY
  };
  const xOpenerDef* def = xFindOpener(name.toStdString());
  if (!def) throw std::invalid_argument("no opener named " + name.toStdString());
  // The catalogue's spelling is used from here on. The lookup above ignores letter case, but the
  // maps and comparisons below do not.
  const std::string n = def->name;
  if (auto it = fixed.find(n); it != fixed.end()) return it->second(folder, ds, fullCommit, rebuild);
  if (auto it = perKey.find(n); it != perKey.end()) return it->second(folder, ds, fullCommit, key, rebuild);
  // The year comes from the key's text; a key that is not a number becomes 0.
  if (n == "OpenTimeTable") return OpenTimeTable(folder, ds, fullCommit, key.toInt());
  if (n == "OpenDayTable") return OpenDayTable(folder, ds, fullCommit, key);
  if (n == "OpenPreset") return OpenPreset(folder, ds, fullCommit);
  if (n == "OpenPresetShared") return OpenPresetShared(folder, ds, fullCommit);
  if (n == "OpenPresetAuto") return OpenPresetAuto(folder, ds);
  // Reached when the catalogue has an entry that no branch above knows, so an entry added there
  // needs a line here as well.
  throw std::invalid_argument("no routine for opener " + n);
}

// ============================================================================
// Compound index
// ============================================================================

struct xDataSet::IndexState {
  // A null index means that none is attached. The state object itself exists as long as the
  // dataset does.
  std::unique_ptr<xbase::Index> index;
};

// Null on a closed dataset and on a table opened without an index file, so callers have to check.
xbase::Index* xDataSet::index() { return active() ? m_index->index.get() : nullptr; }

xDataSet::xDataSet() : m_table(std::make_unique<xbase::Table>()), m_index(std::make_unique<IndexState>()) {}
xDataSet::~xDataSet() {
  // An exception leaving a destructor would end the program, so errors are swallowed here. A
  // caller that must know whether closing succeeded calls close() itself.
  try {
    close();
  } catch (...) {
  }
}

void xDataSet::setIndexTags(const std::vector<xTagDef>& tags) {
  requireClosed();
  m_rebuildTags = tags;
}

// Runs on the freshly opened table. No index file is no error: the table then opens without tags,
// which is how the opener gets it open to make them.
void xDataSet::attachIndex(const std::function<void(uint64_t done, uint64_t total)>& progress) {
  // Speaks of the latest opening only. runOpener reads it to tell a bad index, which it can make
  // anew, from a table that would not open.
  m_indexProblem.clear();
  if (!QFileInfo::exists(indexPath())) return;
  std::vector<xbase::TagDef> tags;
  for (const xTagDef& t : m_rebuildTags) tags.push_back({t.name, t.key, t.descending});
  // Kept in a local variable until it is open, so a failed index is thrown away and m_index stays
  // empty.
  auto idx = std::make_unique<xbase::Index>(*m_table, local(indexPath()));
  try {
    idx->open(tags, progress);
  } catch (...) {
    m_indexProblem = QString::fromStdString(idx->problem());
    // The problem must not be empty after a failure here, since runOpener takes an empty one to
    // mean that the index was not at fault.
    if (m_indexProblem.isEmpty()) m_indexProblem = QStringLiteral("unusable");
    throw;
  }
  m_index->index = std::move(idx);
}

void xDataSet::detachIndex() {
  if (m_index->index) {
    // Moved out before closing, so that an error in close() does not leave a half-closed index
    // behind in m_index.
    std::unique_ptr<xbase::Index> idx = std::move(m_index->index);
    idx->close();
  }
}

// Lets go of the index before deleting its file, then leaves the table open in record order. A
// file that is already gone counts as success.
void xDataSet::dropIndex() {
  if (!table().isExclusive()) throw xbase::Error(xbase::kErrExclusive);
  detachIndex();
  m_order = 0;
  // Without this the table's order would still refer to the index just closed.
  m_table->setOrder(nullptr);
  const QString path = indexPath();
  if (QFileInfo::exists(path) && !QFile::remove(path)) throw xbase::Error("Cannot delete index file " + local(path));
}

// Adds one tag, selecting nothing. The first call on a table without an index creates the index
// object, and later calls add to the same one.
void xDataSet::indexTag(const QString& name, const QString& key, bool descending) {
  xbase::Table& t = table();
  if (!t.isExclusive()) throw xbase::Error(xbase::kErrExclusive);
  if (!m_index->index) {
    auto idx = std::make_unique<xbase::Index>(t, local(indexPath()));
    idx->open();
    m_index->index = std::move(idx);
  }
  m_index->index->createTag({name.toStdString(), key.toStdString(), descending});
}

// Hands the tags to the engine in one call and in the order given. The current order is left
// alone; the opener selects its tag after reopening.
void xDataSet::indexTags(const std::vector<xTagDef>& tags,
                         const std::function<void(uint64_t done, uint64_t total)>& progress) {
  xbase::Table& t = table();
  if (!t.isExclusive()) throw xbase::Error(xbase::kErrExclusive);
  if (!m_index->index) {
    auto idx = std::make_unique<xbase::Index>(t, local(indexPath()));
    idx->open();
    m_index->index = std::move(idx);
  }
  std::vector<xbase::TagDef> defs;
  for (const xTagDef& d : tags) defs.push_back({d.name, d.key, d.descending});
  m_index->index->createTags(defs, progress);
}

// Valid numbers run from 0 to the tag count: with two tags 0, 1 and 2 pass, while -1 and 3 raise
// an error. 0 is also accepted without an index, so record order can be asked for on a plain
// table.
void xDataSet::setOrder(int tagNumber) {
  if (tagNumber == 0 && !m_index->index) {
    m_order = 0;
    return;
  }
  if (!m_index->index || tagNumber < 0 || tagNumber > m_index->index->tagCount())
    throw xbase::Error("Index tag " + std::to_string(tagNumber) + " does not exist in " + local(filePath()));
  m_index->index->setOrder(tagNumber);
  // Stored last, so a number that was refused leaves the former order in place.
  m_order = tagNumber;
}

// Tag n stands at position n - 1, which setOrderByName() and orderName() rely on.
QStringList xDataSet::tagNames() const {
  QStringList out;
  if (!m_index->index) return out;
  for (int i = 1; i <= m_index->index->tagCount(); ++i) out << QString::fromStdString(m_index->index->tag(i).name);
  return out;
}

// Counts from 1. A number out of range, or no index at all, gives an empty text instead of an
// error.
QString xDataSet::tagKey(int n) const {
  if (!m_index->index || n < 1 || n > m_index->index->tagCount()) return QString();
  return QString::fromStdString(m_index->index->tag(n).expression);
}

// False can also mean that there is no such tag; tagKey() tells the two apart.
bool xDataSet::tagDescending(int n) const {
  if (!m_index->index || n < 1 || n > m_index->index->tagCount()) return false;
  return m_index->index->tag(n).descending;
}

bool xDataSet::seek(const QString& key) {
  // A search needs a selected tag. Record order has no key to search by, so this raises an error
  // instead of reporting "not found".
  if (!m_index->index || m_order == 0) throw xbase::Error("No index tag is selected in " + local(filePath()));
  bool ok = false;
  const QByteArray bytes = xToCP949(key, &ok);
  // The keys are CP949 bytes, so a text that cannot be encoded cannot match one. It counts as not
  // found, and the current record does not move.
  if (!ok) return false;
  return m_index->index->seek(std::string_view(bytes.constData(), size_t(bytes.size())), true);
}
