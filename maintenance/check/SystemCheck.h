#pragma once
// The work of the system check dialog without a window: the general check
// (every registered and dated table held alone, packed and given fresh
// index tags), delete-all behind the approval code, the removal of index
// files after a restore, and the server rule these share.
//
//   xTableRegistry reg;  RegisterSystemTables(reg);  xAppendMainWindowTables(reg);
//   SystemCheck check(reg, dataRoot);
//   check.setProgress([](int pos, int max, const QString& label) { ... });
//   check.RunGeneralCheck();
//   show(check.message());              // the closing message, or the refusal
//
// A table is packed and re-indexed only while this PC holds it exclusively;
// after the first table another PC or window uses, the remaining tables get
// only the existence test and keep their indexes.
#include <QString>
#include <QStringList>
#include <functional>

#include "shell/xHandOff.h"

// The 43 shared tables of the check, in their order, each with its opener.
void RegisterSystemTables(xTableRegistry& registry);

// ServerName of the program's KVUSER.INI and whether this PC is the server
// (the data root is this PC's program folder, and not on a network).
struct TServerInformation {
  QString ServerName;
  bool IsServer = false;
};
TServerInformation GetServerInformation();

// "이 작업은 서버(Server)에서만 가능합니다. ..." + the data root.
QString xServerOnlyText(const QString& dataRoot);

// The approval code of delete-all: [PASS] ClearCode of the program's
// KVUSER.INI (a hash, or an older clear text), or the built-in value when
// absent.
bool xCheckClearCode(const QString& typed);
// Stores the code as a hash (a clear text found there is replaced).
void xHashStoredClearCode();

class SystemCheck {
 public:
  // (position, maximum, label); the dialog draws its bar and processes
  // window messages here.
  using Progress = std::function<void(int position, int maximum, const QString& label)>;

  SystemCheck(const xTableRegistry& registry, const QString& dataRoot);

  void setProgress(Progress progress) { m_progress = std::move(progress); }

  // The whole general check: the server test, CheckIndexes and the closing
  // message (success or the problem list) in message(). False when refused
  // or problems were found.
  bool RunGeneralCheck();
  // True when no problem was recorded.
  bool CheckIndexes();
  // Holds the table exclusively; packs it when asked, then drops its index
  // and builds `tags` (none: no index is built), all while held. False with
  // `why` (the engine's reason) and `inUse` when it could not be held.
  bool TestOpenTable(const QString& path, bool pack, const QString& indexName = QString(),
                     const QString& openerName = QString(), QString* why = nullptr, bool* inUse = nullptr);

  // Delete-all as the dialog's button runs it: the server test, holding
  // every table concerned, emptying and deleting, the change-log row and
  // the closing message (or the refusal) in message(). True when everything
  // was done.
  bool RunDeleteAll();
  bool DeleteAllData();

  // Deletes the index files of the data root and its COIN, TIME and DATA
  // folders, each only while its table is held (an index whose table is
  // missing goes too). Returns the names of tables in use, whose index stays.
  QStringList DeleteIndexFiles();

  const QStringList& problems() const { return m_problems; }
  int problemCount() const { return m_problemCount; }
  // The problem lines as the messages list them: each followed by "\r";
  // after 100, the line "외 " + N + "건".
  QString problemLines() const;
  // Repairs the engine reported during the last check.
  const QStringList& repairs() const { return m_repairs; }
  const QString& dataRoot() const { return m_root; }
  // What the last RunGeneralCheck() or RunDeleteAll() has to say: its
  // closing message or its refusal. Shown by the dialog.
  const QString& message() const { return m_message; }

 private:
  void addProblem(const QString& text);
  void step(const QString& label);

  const xTableRegistry& m_registry;
  QString m_root;
  Progress m_progress;
  QStringList m_problems;
  int m_problemCount = 0;
  QStringList m_repairs;
  int m_position = 0;
  int m_maximum = 0;
  QString m_message;
};
