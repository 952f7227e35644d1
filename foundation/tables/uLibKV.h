#pragma once
// The table catalogue: every shared table is opened through its one opener,
// which fixes folder and file name, builds the compound index when it is
// missing (or when a rebuild is asked for), opens the table shared with the
// commit level the caller asks for and selects the starting tag.
//
// All openers are driven by one member table (xOpenerMembers): file name,
// folder rule, tags with their keys in creation order, the selected tag and
// the variant flags.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/Table.h"
#include "text/xYesNo.h"

class xIndexBuildBehind;

namespace xbase {
class Index;
}

// How an opener is called.
enum class xOpenerShape {
  Fixed,    // (folder, dataset, full commit, rebuild)
  PerKey,   // (data root, dataset, full commit, key text, rebuild)
  PerYear,  // (data root, dataset, full commit, year)
  Day,      // (data root, dataset, full commit, day name)
  Preset,   // (folder, dataset[, full commit]): table name set on the dataset
};

// Where the table lies.
enum class xFolderRule {
  Given,        // the folder argument
  DataRootSub,  // data root + "/" + subFolder (created when missing, except DATA)
  ProgramZip,   // program folder + "/ZIPCODE"; the argument is not used
  PostCode,     // program folder's ZIPCODE when it holds POSTCODE.DBF, else given
  GivenZip,     // folder argument + "/ZIPCODE"
};

enum xOpenerFlag : unsigned {
  kOpenRebuild = 1u << 0,         // honours the rebuild argument
  kOpenClosesFirst = 1u << 1,     // closes an open dataset first
  kOpenIndexClosed = 1u << 2,     // closes the dataset right after building tags
  kOpenStaysExclusive = 1u << 3,  // ends open exclusive
  kOpenPresetName = 1u << 4,      // table name comes from the dataset
  kOpenPresetShared = 1u << 5,    // preset: closes and opens shared
  kOpenPresetAuto = 1u << 6,      // preset: full commit whenever AutoSaveMode allows
  kOpenIndexFromName = 1u << 7,   // index file = table name with ".DBF" -> ".NSX"
};

struct xTagDef {
  std::string name;
  std::string key;  // xBase key expression
  bool descending = false;
};

struct xOpenerDef {
  std::string name;    // "OpenKVC"
  std::string table;   // "KVC.DBF"; per-key/per-year/day: the file prefix ("DB")
  std::string schema;  // xSchema code of the table layout ("KVC", "COIN", ...)
  xOpenerShape shape = xOpenerShape::Fixed;
  xFolderRule folder = xFolderRule::Given;
  std::string subFolder;      // "COIN", "TIME", "DATA", ... for DataRootSub
  std::vector<xTagDef> tags;  // in creation order
  int selected = 0;           // tag number selected at the end (1-based); 0: none
  unsigned flags = 0;
  std::string indexFile;  // fixed index file name ("DQB.NSX"); empty: from the table

  bool has(unsigned flag) const { return (flags & flag) != 0; }
};

// Every opener of the catalogue, in the catalogue's order.
const std::vector<xOpenerDef>& xOpenerMembers();
// The member of that name ("OpenKVC"), letter case ignored; nullptr when unknown.
const xOpenerDef* xFindOpener(std::string_view name);
// The file name an opener uses for a key (per-key: prefix + key + ".DBF";
// per-year: "KV" + year; day: the day name + ".DBF"; others: the table).
std::string xOpenerFileName(const xOpenerDef& def, const std::string& key = std::string());

// Runs `write` on the current record of `t`, which the caller holds locked,
// and commits it; the record's lock is given up afterwards, also when the
// write or the commit fails (the error goes on to the caller; a new record
// that was not written is dropped then). A new record
// of a shared table (appendBlank) takes its number and its lock at its
// commit, in one bracket with its index keys: its number is asked for only
// after that (when the commit took none, nothing is locked).
template <typename Write>
void xCommitLocked(xbase::Table& t, Write&& write) {
  const bool fresh = t.appendPending();
  const uint32_t recno = fresh ? 0 : t.recNo();
  auto unlock = [&] {
    if (!fresh)
      t.unlockRecord(recno);
    else if (!t.appendPending())
      t.unlockRecord(t.recNo());
  };
  try {
    write();
    t.commit();
  } catch (...) {
    // A new record that could not be written is dropped, so that neither
    // the next append nor the close writes it behind the caller's back.
    if (fresh && t.appendPending())
      t.dropPendingAppend();
    else
      unlock();
    throw;
  }
  unlock();
}

// The write bracket of an existing record: locks the current record of `t`
// (the engine reads it again), runs `write` on it and commits; the lock is
// given up on every path (xCommitLocked). Every change of a stored record
// goes through here or, for a record a check has locked already
// (xLockIfUnchanged), through xCommitLocked.
template <typename Write>
void xLockedWrite(xbase::Table& t, Write&& write) {
  t.lockRecord(t.recNo());
  xCommitLocked(t, std::forward<Write>(write));
}

// The same bracket for a record that is either the current one or a new
// one: a new record is appended blank (it takes its number and its lock at
// its commit), the current one is locked.
enum class xWriteTo { Current, NewRecord };
template <typename Write>
void xLockedWrite(xbase::Table& t, xWriteTo to, Write&& write) {
  if (to == xWriteTo::NewRecord)
    t.appendBlank();
  else
    t.lockRecord(t.recNo());
  xCommitLocked(t, std::forward<Write>(write));
}

// Relaxations of xDataSet::setFieldText, for the callers that depend on them.
enum xFieldWriteFlag : unsigned {
  // A field the table lacks is left alone: only where the table may be an older
  // edition's or set-up's (caller-ID log, postal tables); each use says which.
  kFieldSkipMissing = 1u << 0,
  // Characters CP949 cannot hold are left out instead of refusing the text
  // (texts that come from outside without a person to ask, such as a
  // caller's name from the telephone line).
  kFieldDropUnencodable = 1u << 1,
};

// The refusal of a text CP949 cannot hold ("KVM.DBF의 KVM01 칸에는 '😀' 문자를
// 저장할 수 없습니다.").
QString xFieldRefusedMessage(const QString& table, const QString& field, const QString& characters);

// Told of every text xDataSet::setFieldText cuts to its character field's
// width on this thread: (the table's file, the field, the text as given, the
// width in bytes). The watch may refuse the write by throwing. While a scope
// lives its watch is the one in force; scopes nest, the inner one counts.
using xFieldCutWatch = std::function<void(const QString& table, const QString& field, const QString& text, int width)>;
class xFieldCutScope {
 public:
  explicit xFieldCutScope(xFieldCutWatch watch);
  ~xFieldCutScope();
  xFieldCutScope(const xFieldCutScope&) = delete;
  xFieldCutScope& operator=(const xFieldCutScope&) = delete;

 private:
  xFieldCutWatch m_watch;
  const xFieldCutWatch* m_before;
};

// ---- the dataset --------------------------------------------------------------

// One table as a screen holds it: folder, file name, exclusive flag, table
// password and commit level are set while it is closed (changing them on an
// open dataset raises "Cannot perform this operation on an open table"), then
// it is opened; the compound index (<NAME>.NSX unless another index file is
// named) is kept up to date with every change and gives the tag orders.
class xDataSet {
 public:
  xDataSet();
  ~xDataSet();
  xDataSet(const xDataSet&) = delete;
  xDataSet& operator=(const xDataSet&) = delete;

  void setDatabaseName(const QString& folder);
  const QString& databaseName() const { return m_folder; }
  void setTableName(const QString& fileName);  // "KVC.DBF"
  const QString& tableName() const { return m_tableName; }
  void setExclusive(bool exclusive);
  bool exclusive() const { return m_exclusive; }
  void setPassword(const QString& password);
  // Allowed at any time; applies to the open table at once.
  void setCommitLevel(xbase::CommitLevel level);
  xbase::CommitLevel commitLevel() const { return m_commitLevel; }
  // Index file name in the same folder; empty: the table's name with ".NSX".
  void setIndexName(const QString& fileName);
  QString indexName() const;
  // Tags to rebuild the index from when its file proves stale, damaged or
  // foreign at open (the openers give their member's tags).
  void setIndexTags(const std::vector<xTagDef>& tags);
  // Why the last open could not use the index file ("stale", ...); empty
  // when it was fine or there was none.
  const QString& indexProblem() const { return m_indexProblem; }

  // Paths as found on disk (letter case ignored); new files keep the given case.
  QString filePath() const;
  QString indexPath() const;

  void open();  // throws xbase::Error (the engine's text)
  // The same, telling `progress` (xbase::BuildProgress) how a rebuild of a
  // stale, damaged or foreign index goes.
  void open(const std::function<void(uint64_t done, uint64_t total)>& progress);
  void close();  // no-op when closed
  bool active() const;
  // The engine's table: one object for the dataset's whole life (a grid
  // model may keep it across close and open); its operations raise the
  // engine's "closed table" error while the dataset is closed.
  xbase::Table& table();
  const xbase::Table& table() const;
  // The compound index of the open table; nullptr when it has none.
  xbase::Index* index();

  // sx_IndexTag: creates (or replaces) a tag of the compound index; the
  // table must be open exclusively. The first tag creates the index file.
  void indexTag(const QString& name, const QString& key, bool descending = false);
  // The same for several tags in their order (one pass over the table);
  // `progress` (xbase::BuildProgress) is told how the making goes.
  void indexTags(const std::vector<xTagDef>& tags,
                 const std::function<void(uint64_t done, uint64_t total)>& progress = {});
  // Deletes the index file of the table open exclusively (before building
  // its tags anew).
  void dropIndex();
  // sx_SetOrder: 1-based tag number; 0 gives the physical order.
  void setOrder(int tagNumber);
  // Selects a tag by name (letter case ignored); a name the index does not
  // hold raises the engine's error naming the table and the tag, as an
  // unknown field does. Where an older table may lack the tag, ask hasTag.
  void setOrderByName(const QString& name);
  // True when the open table's index holds a tag of that name (letter case
  // ignored).
  bool hasTag(const QString& name) const;
  int order() const { return m_order; }  // 0: physical
  QString orderName() const;
  QStringList tagNames() const;
  // The key expression of tag n (1-based), or "" for none.
  QString tagKey(int tagNumber) const;
  bool tagDescending(int tagNumber) const;
  // sx_Seek on the selected tag with soft seek: true on an exact match;
  // otherwise the nearest following record is current (or eof).
  bool seek(const QString& key);

  // Field access as text (CP949 converted; trailing blanks removed).
  QString fieldText(const QString& field) const;
  // The one writer of a text into a field of the current record: the text
  // is cut between characters to the field's width in CP949 bytes (a memo
  // field takes it whole). Text CP949 cannot hold is refused: nothing is
  // stored and xbase::Error is raised with a Korean message naming the
  // table, the field and the characters. An unknown field raises the
  // engine's error. `flags` (xFieldWriteFlag) relax the rule where a caller
  // depends on it.
  void setFieldText(const QString& field, const QString& value, unsigned flags = 0);

 private:
  void requireClosed() const;
  void attachIndex(const std::function<void(uint64_t done, uint64_t total)>& progress);
  void detachIndex();

  QString m_folder;
  QString m_tableName;
  QString m_indexName;
  bool m_exclusive = false;
  std::string m_password;
  xbase::CommitLevel m_commitLevel = xbase::CommitLevel::Normal;
  int m_order = 0;
  std::vector<xTagDef> m_rebuildTags;
  QString m_indexProblem;
  std::unique_ptr<xbase::Table> m_table;
  struct IndexState;
  std::unique_ptr<IndexState> m_index;
};

// xLockedWrite on the data set's current record.
template <typename Write>
void xLockedWrite(xDataSet& ds, Write&& write) {
  xLockedWrite(ds.table(), std::forward<Write>(write));
}

// ---- openers ------------------------------------------------------------------

// Runs the member `def` (by its shape):
//  folder    the folder argument (data root for per-key/per-year/day members)
//  key       per-key: the key text; per-year: the year digits; day: the day name
// Raises the engine's error (xbase::Error) when the table cannot be opened.
void xRunOpener(const xOpenerDef& def, const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false,
                const QString& key = QString());

// The same for a fixed member, except that a missing index is not made here
// but behind the caller: the table is left open exclusively without its
// index (records in their physical order), and the making is given back
// unstarted (xIndexBuildBehind); once it ends, on its own thread, the table
// is open as xRunOpener leaves it. nullptr when the table opened as ever
// (its index was there, or the making cannot go behind: off the GUI thread).
std::unique_ptr<xIndexBuildBehind> xRunOpenerBehind(const xOpenerDef& def, const QString& folder, xDataSet& ds,
                                                    bool fullCommit);

// Calls the opener routine of that name (OpenKVC, OpenDQMTable, OpenDayTable,
// OpenCoinBook, OpenPresetAuto, ...) with the arguments its shape takes:
// `key` is the key text, the year digits or the day name; `rebuild` and
// `fullCommit` are passed where the routine takes them. For registries of
// table openers (the system check) and tests. Throws std::invalid_argument
// for an unknown name.
void xCallOpener(const QString& name, const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false,
                 const QString& key = QString());

// The commit level of step 5: full only when the caller asks for it and the
// PC's AutoSaveMode is not "0".
xbase::CommitLevel xOpenerCommitLevel(bool fullCommit);

// Fixed tables: (folder, dataset, full commit wanted, rebuild index).
void OpenKVEVENT(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVC(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVBANK(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVG(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVLENT(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVL(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCARD(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVD(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVMS(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
// The yearly mark KVMS05 of an anniversary row, as every reader takes it:
// "N" marks a one-time date (its own year only); anything else, a blank
// mark of a row an older edition wrote among them, is a date of every year.
inline bool xKVMSYearly(std::string_view kvms05) { return !xNo(kvms05); }
inline bool xKVMSYearly(const QString& kvms05) { return !xNo(kvms05); }
void OpenPostCode(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenZipCode(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenZipArea(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVLST(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVFAM(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVM(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCOM(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenEJDOC(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenEJDOCLST(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCMEM(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVRASA(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVFRONT(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVSMS(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCIDT(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCID(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVMODEL(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVREL(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVTAX(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVTAXB(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVDOC(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCCM(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVSONG(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCMS(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCMSH(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCMSB(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCMSP(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCMSD(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVCMSBK(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVTRANS(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVMAIL(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVGJ(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVGJS(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVBACK(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVECASH(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVSYNC(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);
void OpenKVSYME(const QString& folder, xDataSet& ds, bool fullCommit, bool rebuild = false);

// Presets: the table name (and for KVPASS21.DBF the password) is set on the
// dataset by the caller.
void OpenPreset(const QString& folder, xDataSet& ds, bool fullCommit);
void OpenPresetShared(const QString& folder, xDataSet& ds, bool fullCommit);
void OpenPresetAuto(const QString& folder, xDataSet& ds);

// Per-key and per-year tables below the data root (created when missing).
void OpenCoinBook(const QString& dataRoot, xDataSet& ds, bool fullCommit, const QString& yyyymm, bool rebuild = false);
void OpenTimeTable(const QString& dataRoot, xDataSet& ds, bool fullCommit, int year);
void OpenBillTable(const QString& dataRoot, xDataSet& ds, bool fullCommit, const QString& key, bool rebuild = false);
void OpenDocPay(const QString& dataRoot, xDataSet& ds, bool fullCommit, const QString& key, bool rebuild = false);
void OpenDocMem(const QString& dataRoot, xDataSet& ds, bool fullCommit, const QString& key, bool rebuild = false);
void OpenDocAut(const QString& dataRoot, xDataSet& ds, bool fullCommit, const QString& key, bool rebuild = false);

// ---- creators -------------------------------------------------------------------

// Writes a new empty table with the layout of `schemaCode` (xSchema.h) at the
// full path; closes the dataset first. True when the table was written; false
// when it could not be (folder missing, file exists, ...). No index.
bool xCreateTable(xDataSet& ds, const QString& fullPath, const std::string& schemaCode,
                  const QString& password = QString());
bool CreateCoinTable(xDataSet& ds, const QString& fullPath);
bool CreateTimeTable(xDataSet& ds, const QString& fullPath);
bool CreateBillTable(xDataSet& ds, const QString& fullPath);
bool CreateDocPayTable(xDataSet& ds, const QString& fullPath);
bool CreateDocMemTable(xDataSet& ds, const QString& fullPath);
bool CreateDocAutTable(xDataSet& ds, const QString& fullPath);

// The engine's field list of a layout.
std::vector<xbase::Field> xEngineFields(const std::string& schemaCode);
