/*
 * Seeds the queue, customer and memo tables under xServerPath() directly and reads them back the
 * same way, so a test can check what SyncConsole left on disk without relying on the console's own
 * fills. ConsoleTest adds a console on a TSyncComm and swaps its progress window for a scripted
 * one. A typical test seeds rows, calls fill(), ticks some rows, runs an action, then compares the
 * tables, the memo files and the requests the server got. The free helpers share no state in
 * memory, only those files.
 */
#pragma once
// Fixtures of the sync console's tests: queue and memo rows, customers, the
// fake app server (foundation's AppServerTest) and a scripted progress.
#include <QDir>
#include <QFile>
#include <deque>

#include "foundation/tests/FoundationTestSupport.h"
#include "appserver/SyncConsole.h"
#include "settings/xSettings.h"
#include "sync/tests/SyncTestSupport.h"
#include "tables/uLibDQ.h"
#include "text/xCodePage.h"

namespace synccon {

// `sent` goes into SYNC12, where "Y" puts the row on the sent page and any other value on the
// waiting page.
struct QueueRow {
  QString key, number, name, action, sent;
  QString memoFile = QString();
};

inline void addQueueRows(const std::vector<QueueRow>& rows) {
  xDataSet ds;
  OpenKVSYNC(xServerPath(), ds, false);
  for (const QueueRow& r : rows)
    ftest::appendRow(ds, {{"SYNC01", r.key},
                          {"SYNC02", r.number},
                          {"SYNC03", r.name},
                          {"SYNC04", QStringLiteral("단골")},
                          {"SYNC05", QStringLiteral("0212345678")},
                          {"SYNC06", QStringLiteral("01012345678")},
                          {"SYNC09", QStringLiteral("2024.03.05")},
                          {"SYNC10", QStringLiteral("14:30")},
                          {"SYNC11", r.action},
                          {"SYNC12", r.sent},
                          {"SYNC13", r.memoFile},
                          {"SYNC14", QStringLiteral("N")}});
  ds.close();
}

// SYNC12 of the queue row of a key; "<none>" when it has none.
inline QString queueState(const QString& key) {
  xDataSet ds;
  OpenKVSYNC(xServerPath(), ds, false);
  QString state = QStringLiteral("<none>");
  // The scan runs on after a match, so with duplicate keys the last row's state is returned.
  for (ds.table().goTop(); !ds.table().eof(); ds.table().skip())
    if (ds.fieldText(QStringLiteral("SYNC01")) == key) state = ds.fieldText(QStringLiteral("SYNC12"));
  return state;
}

inline void addCustomer(const QString& key, int number, const QString& name) {
  xDataSet ds;
  OpenDQMTable(xServerPath(), ds, false);
  // KVM05 holds the number right-aligned in 10 places: 11 is stored as eight spaces and "11", the
  // form the tests expect in SYME02.
  ftest::appendRow(ds, {{"KVM00", key}, {"KVM05", QStringLiteral("%1").arg(number, 10)}, {"KVM01", name}});
  ds.close();
}

// memoRows() fills this by position and all members are QString, so a changed member order would
// still compile but mix up the fields.
struct MemoRow {
  QString key, date, time, state, text, number{};
};

inline std::vector<MemoRow> memoRows() {
  xDataSet ds;
  OpenKVSYME(xServerPath(), ds, false);
  // Order 0 gives the rows in record order, so tests can address them by index.
  ds.setOrder(0);
  std::vector<MemoRow> out;
  xbase::Table& t = ds.table();
  for (t.goTop(); !t.eof(); t.skip())
    out.push_back({ds.fieldText("SYME01"), ds.fieldText("SYME09"), ds.fieldText("SYME10"), ds.fieldText("SYME12"),
                   xFromCP949(QByteArray::fromStdString(t.memo("SYME16"))), ds.fieldText("SYME02")});
  return out;
}

inline void addMemoRows(const std::vector<MemoRow>& rows) {
  xDataSet ds;
  OpenKVSYME(xServerPath(), ds, false);
  for (const MemoRow& r : rows)
    ftest::appendRow(ds, {{"SYME01", r.key},
                          {"SYME02", r.number},
                          {"SYME09", r.date},
                          {"SYME10", r.time},
                          {"SYME12", r.state},
                          {"SYME16", r.text}});
  ds.close();
}

inline QStringList memoFileLines(int number) {
  QFile f(xJoinPath(xServerPath(), QStringLiteral("MEMO/DQM-%1.TXT").arg(number)));
  // A missing file gives an empty list, the same as a file with nothing but line breaks.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return xFromCP949(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// A progress that never shows and cancels at a given position (0: never).
class ScriptedProgress : public SyncProgress {
 public:
  explicit ScriptedProgress(int cancelAt, QString* title = nullptr, int* max = nullptr)
      : m_cancelAt(cancelAt), m_title(title), m_max(max) {}
  void Start(const QString& title, int max) override {
    if (m_title) *m_title = title;
    if (m_max) *m_max = max;
  }
  // With m_cancelAt 3, positions 1 and 2 go on, and 3 and above report a cancel.
  bool Position(int n) override { return m_cancelAt == 0 || n < m_cancelAt; }
  void Finish() override {}

 private:
  int m_cancelAt;
  QString* m_title;
  int* m_max;
};

// The app server of the console's tests, with a console on the real
// client and a progress that never shows.
class ConsoleTest : public synctest::AppServerTest {
 protected:
  void SetUp() override {
    AppServerTest::SetUp();
    console = std::make_unique<SyncConsole>(comm);
    // cancelAt is read when a loop asks for its progress, so a test may set it after SetUp. The
    // title and maximum go to fixture members and can be checked once the progress is gone.
    console->MakeProgress = [this] {
      return std::make_unique<ScriptedProgress>(cancelAt, &progressTitle, &progressMax);
    };
    console->LoadSyncSet(false);
  }
  // The page's rows as the console fills them, all ticked or as filled.
  std::vector<SyncRow> fill(SyncPage page) {
    std::vector<SyncRow> rows;
    if (page == SyncPage::Memo)
      console->FillMemos(rows);
    else
      console->FillQueue(page, rows);
    return rows;
  }
  // A status object as the server sends it (CP949).
  static std::string status(const char* result, const char* msg) {
    return std::string("{\"msg\":\"") + xToCP949(QString::fromUtf8(msg)).toStdString() + "\",\"result\":\"" + result +
           "\",\"bizRegNo\":\"1234567890\"}";
  }
  std::vector<std::string> formValues(const std::string& path, const std::string& field) const {
    std::vector<std::string> out;
    for (const auto& r : server->requests())
      if (r.path == path) out.push_back(r.formValue(field));
    return out;
  }

  // Declared before the console, which keeps a reference to it, so it is destroyed after the
  // console.
  TSyncComm comm;
  std::unique_ptr<SyncConsole> console;
  int cancelAt = 0;
  QString progressTitle;
  // Stays -1 until a loop calls Start, which tells "no loop ran" from a loop over 0 rows.
  int progressMax = -1;
};

}  // namespace synccon
