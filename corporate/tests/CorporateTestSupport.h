#pragma once
// What the corporate tests share: the screen's tables on the test's data
// root and companies put in as fixtures.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTest>
#include <deque>
#include <map>
#include <vector>

#include "company/CorpWriter.h"
#include "platform/xbase/Filter.h"
#include "foundation/tests/FoundationTestSupport.h"
#include "settings/xSettings.h"
#include "tables/uKVEvent.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "testsupport/RowElsewhere.h"
#include "testsupport/TestPaths.h"
#include "text/xCodePage.h"
#include "text/xText.h"

namespace corptest {

inline QString no(int n) { return xPadLeft(QString::number(n), 10); }

// Another PC's screen on row `recNo` of a table of the data root
// (orders_peer row): {"delete"} deletes it, {field, text} writes a field.
inline void rowElsewhere(const QString& table, uint32_t recNo, const QStringList& what) {
  odtest::rowElsewhere(ORDERS_PEER, xServerPath(), table, recNo, what);
}

// One way another PC meets a side window's owner row (one row per company)
// before F12, and what the window and the row show afterwards.
struct OwnerRowCase {
  const char* name;
  QStringList elsewhere;  // as for rowElsewhere
  std::deque<bool> answers;
  QString shown;   // the first text's start
  bool closed;     // saved and closed
  QString screen;  // the typed field on the screen afterwards
  QString stored;  // that field of the owner's row afterwards ("" without a row)
  QString owner;   // the row's key afterwards
};
// The five: the row deleted (refused: it goes only with its company); one
// of its fields (`field`, shown as `caption`) changed to `theirs` and kept,
// loaded again or written over with the `typed` text; the row renumbered to
// `renumbered` and written over, keeping that number. `what` names the row.
inline std::vector<OwnerRowCase> ownerRowCases(const QString& what, const QString& keyField, const QString& owner,
                                               const QString& renumbered, const QString& field, const QString& caption,
                                               const QString& theirs, const QString& typed) {
  const QString deleted = "다른 컴퓨터에서 삭제된 " + what + "입니다.";
  const QString changed = "다른 컴퓨터에서 바뀐 " + what + "입니다 (" + caption + ").";
  return {
      {"deleted", {"delete"}, {}, deleted, false, typed, "", owner},
      {"changed, kept", {field, theirs}, {false, false}, changed, false, typed, theirs, owner},
      {"changed, loaded again", {field, theirs}, {false, true}, changed, false, theirs, theirs, owner},
      {"changed, written over", {field, theirs}, {true}, changed, true, typed, typed, owner},
      {"renumbered, written over",
       {keyField, renumbered},
       {true},
       "다른 컴퓨터에서 바뀐 " + what + "입니다.",
       true,
       typed,
       typed,
       renumbered},
  };
}

// A side window holding one owner's row while another PC deletes or
// changes it (row 1 of `table`, `elsewhere` as for rowElsewhere), then F12
// with `answers`: the first text shown starts with `shown`, the window is
// closed (saved) or still open as `closed` says, and while it stays open the
// table is byte for byte as the other PC left it.
inline void f12AfterRowElsewhere(QWidget& window, ftest::RecordingMessages& messages, const QString& table,
                                 const QStringList& elsewhere, std::deque<bool> answers, const QString& shown,
                                 bool closed) {
  rowElsewhere(table, 1, elsewhere);
  const QByteArray before = ftest::readFile(xServerPath() + "/" + table);
  messages.restart(std::move(answers));
  QTest::keyClick(&window, Qt::Key_F12);
  EXPECT_TRUE(messages.firstShown(shown));
  EXPECT_EQ(window.isVisible(), !closed);
  if (!closed) {
    EXPECT_EQ(ftest::readFile(xServerPath() + "/" + table), before);
  }
}

// Every table the corporate screens use, created empty when missing.
inline void createTables() {
  const QString root = xServerPath();
  for (const char* name : {"KVEVENT", "KVC", "KVDOC", "KVCIDT", "KVWITH", "KVREL"}) {
    const QString path = root + "/" + QString::fromLatin1(name) + ".DBF";
    if (!QFileInfo::exists(path)) {
      xDataSet ds;
      xCreateTable(ds, path, name);
    }
  }
}

// The master screen's two tables, open on the test's data root.
struct Tables {
  xDataSet kvc, events;
  Tables() {
    createTables();
    OpenKVEVENT(xServerPath(), events, false);
    OpenKVC(xServerPath(), kvc, false);
  }
};

// A company row with number n and the given fields.
inline void addCompany(xDataSet& kvc, int n, ftest::FieldTexts fields = {}, bool deleted = false) {
  fields.insert(fields.begin(), {QStringLiteral("KVM05"), no(n)});
  ftest::appendRow(kvc, fields, deleted);
}

// Rows of a table whose field equals the text, counted over live rows.
// One row in every table beside the roster that carries company `o`'s
// number (details, related persons, members, serials, documents, both
// registrations, two caller-ID rows and one call): what a renumbering or a
// deletion of the company must carry or remove.
inline void addRowsCarrying(const QString& o) {
  const QString root = xServerPath();
  xDataSet com, rel, mem, model, doc, ej, cidt, cid;
  OpenKVCOM(root, com, false);
  ftest::appendRow(com, {{"KVCOM01", o + "C"}});
  OpenKVREL(root, rel, false);
  ftest::appendRow(rel, {{"KVREL01", o + "C"}});
  OpenKVCMEM(root, mem, false);
  ftest::appendRow(mem, {{"KVCMEM06", o}});
  OpenKVMODEL(root, model, false);
  ftest::appendRow(model, {{"KVMODEL07", o}});
  OpenKVDOC(root, doc, false);
  ftest::appendRow(doc, {{"KVDOC01", "C" + o}});
  OpenEJDOC(root, ej, false);
  ftest::appendRow(ej, {{"EJDOC01", o}, {"EJDOC35", "M"}});
  ftest::appendRow(ej, {{"EJDOC01", o}, {"EJDOC35", "C"}});
  OpenKVCIDT(root, cidt, false);
  ftest::appendRow(cidt, {{"CIDSERI", o}, {"CIDMODE", "P"}});
  ftest::appendRow(cidt, {{"CIDSERI", o}, {"CIDMODE", "C"}});
  OpenKVCID(root, cid, false);
  ftest::appendRow(cid, {{"CIDSERI", o}, {"CIDMODE", "C"}});
}

inline int countRows(xDataSet& ds, const QString& field, const QString& text) {
  int n = 0;
  xbase::Table& t = ds.table();
  ds.setOrder(0);
  for (t.goTop(); !t.eof(); t.skip(1))
    if (ds.fieldText(field) == text) ++n;
  return n;
}

// The tables beside the roster that carry a company's number, created
// empty when missing (with the screens' own, createTables).
inline void createCarrierTables() {
  createTables();
  for (const char* name : {"KVLST", "KVCOM", "KVCMEM", "KVMODEL", "KVREL", "KVDOC", "EJDOC", "KVCIDT", "KVCID"}) {
    const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
    if (QFileInfo::exists(path)) continue;
    xDataSet ds;
    xCreateTable(ds, path, name);
  }
}

// Company n with every row and file that carries its number (and a
// customer's registration and call of the same number, which stay), two
// ledger rows of 10,000 and 4,000 and a memo that a deleted company left at
// `leftAt`.
inline void seedCompany(int n, int leftAt) {
  const QString root = xServerPath();
  const QString o = no(n);
  Tables t;
  addCompany(t.kvc, n, {{"KVM01", "회사" + QString::number(n)}});
  xDataSet lst;
  OpenKVLST(root, lst, false);
  ftest::appendRow(lst, {{"KVLST01", o + "C"}, {"KVLST02", "2025.03.08"}, {"KVLST05", "10000"}, {"KVLST07", "10000"}});
  ftest::appendRow(lst, {{"KVLST01", o + "C"}, {"KVLST02", "2025.03.09"}, {"KVLST05", "4000"}, {"KVLST07", "14000"}});
  addRowsCarrying(o);
  QDir().mkpath(root + "/IMAGE");
  QDir().mkpath(root + "/MEMO");
  ftest::writeFile(xCorpPicturePath(o), "picture");
  ftest::writeFile(xCorpMemoPath(o), xToCP949("회사 메모"));
  ftest::writeFile(xCorpMemoPath(no(leftAt)), xToCP949("남은 메모"));
}

// Live rows carrying company n's number, by table (the customer's rows of
// the same number left out), and its picture and memo.
inline std::map<QString, int> companyRows(int n) {
  const QString root = xServerPath();
  const QString k = no(n);
  struct Carrier {
    const char* table;
    void (*opener)(const QString&, xDataSet&, bool, bool);
    const char* field;
    QString value;
    const char* mode;  // a second field that must hold "C"
  } carriers[] = {
      {"KVC", &OpenKVC, "KVM05", k, nullptr},
      {"KVLST", &OpenKVLST, "KVLST01", k + "C", nullptr},
      {"KVCOM", &OpenKVCOM, "KVCOM01", k + "C", nullptr},
      {"KVCMEM", &OpenKVCMEM, "KVCMEM06", k, nullptr},
      {"KVMODEL", &OpenKVMODEL, "KVMODEL07", k, nullptr},
      {"KVREL", &OpenKVREL, "KVREL01", k + "C", nullptr},
      {"KVDOC", &OpenKVDOC, "KVDOC01", "C" + k, nullptr},
      {"EJDOC", &OpenEJDOC, "EJDOC01", k, "EJDOC35"},
      {"KVCIDT", &OpenKVCIDT, "CIDSERI", k, "CIDMODE"},
      {"KVCID", &OpenKVCID, "CIDSERI", k, "CIDMODE"},
  };
  std::map<QString, int> out;
  for (const Carrier& c : carriers) {
    xDataSet ds;
    c.opener(root, ds, false, false);
    ds.setOrder(0);
    int rows = 0;
    for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1))
      if (ds.fieldText(c.field) == c.value && (!c.mode || ds.fieldText(c.mode) == "C")) ++rows;
    out[c.table] = rows;
  }
  out["picture"] = QFile::exists(xCorpPicturePath(k)) ? 1 : 0;
  out["memo"] = QFile::exists(xCorpMemoPath(k)) ? 1 : 0;
  return out;
}

}  // namespace corptest
