#pragma once
// The document files of a company (or customer), without a window: the
// folder they are copied into, the names they get, the copy, the check
// before one is opened, and the KVDOC.DBF row of an owner (nine docs).
#include <QString>
#include <array>

class xDataSet;
class xLoadedRecord;

struct TDocSlot {
  QString Description;  // KVDOCn1
  QString FileName;     // KVDOCn2: a name without a folder
};
using TDocSlots = std::array<TDocSlot, 9>;

// KVDOC.INI [KVDOC] PATH of the program's LOG folder, trimmed; "_" (or
// nothing stored) is given back as "_".
QString xReadDocPathSetting();
// The document folder: the stored path, or <data root>/DOCRUN for "_".
QString xDocFolder();
// The proposal of the folder dialog: <data root>/DOCRUN (a drive root or a
// host's share cannot be derived from a mount point).
QString xDocFolderProposal();

// The prefix of a copied file: the owner name without blanks and
// \ / : * ? " < > |, followed by "_".
QString xDocPrefix(const QString& ownerName);
// The stored name of a chosen file: prefix + the file name of the path with
// every occurrence of the prefix (any letter case) taken out.
QString xDocStoredName(const QString& prefix, const QString& sourcePath);
// The description proposed for a file name: the name up to its first ".";
// empty when it holds no ".".
QString xDocDescription(const QString& fileName);

// Copies the chosen file into the folder (made when missing) under its
// stored name, replacing a file of that name; no copy when the source
// already is the target. False with `error` naming the file and the
// system's reason when the folder cannot be made or the copy fails (an
// existing target is then left as it was).
bool xDocAttach(const QString& folder, const QString& sourcePath, const QString& storedName, QString& error);

// The path a slot's file may be opened from: the real path of an existing
// file whose real path lies inside the folder's real path (links resolved),
// not ending ".desktop" and without an execute permission. Empty with `why`
// (the message) otherwise.
QString xDocOpenablePath(const QString& folder, const QString& fileName, QString& why);

// The owner's row: the docs from KVDOC.DBF (open, tag KVDOC01); empty
// docs when there is none. With `loaded`, the row is noted as the screen
// loads it (`what` names it in the answers), or forgotten when there is none.
TDocSlots xLoadDocSlots(xDataSet& kvdoc, const QString& ownerKey, xLoadedRecord* loaded = nullptr,
                        const QString& what = QString());
// Writes the docs with a file name into the owner's row, compacted from
// slot 1, the rest emptied and KVDOC02 the count: the row `loaded` holds
// only as it was loaded (-1, nothing written, when another PC deleted or
// changed it: the check says which), else the live one or one appended
// under the table's append lock after a second look, so one owner never
// gets two rows. Returns the count written.
int xSaveDocSlots(xDataSet& kvdoc, const QString& ownerKey, const TDocSlots& docs, xLoadedRecord* loaded = nullptr);
