#pragma once
// The work of the app-server sync console without a window: the counts of
// the send queue (KVSYNC.DBF) and the memo inbox (KVSYME.DBF), the rows of
// the three grids, the search, the send, resend and delete loops, the memo
// fetch and apply, and the account and option settings (KVVELOTA.INI).
//
//   TSyncComm comm;
//   SyncConsole console(comm);                 // the data root of xServerPath
//   std::vector<SyncRow> rows;
//   console.FillQueue(SyncPage::Waiting, rows);
//   console.Send(rows, false);                 // the ticked rows
//
// The actions and the saves of the settings answer with an Outcome whose
// message the window shows (the login's refusal included, and a memo file
// the server did not take); the delete answers first with its question,
// and the window calls it again once the user agreed. The fills and counts
// keep an engine error for the window in FillError(). Rights (with rights on): the
// deletes need xCanDel; send, resend and apply xCanRep; the saves of the
// two settings pages xCanSup.
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "sync/uKVSyncComm.h"

class QWidget;

enum class SyncPage { Sent = 1, Waiting = 2, Memo = 3 };

// At most so many data rows in a grid; the captions count them all.
inline constexpr int kSyncGridRows = 13000;

// One data row of a grid: the ten cells as shown (cell 0 the row number),
// the check box, and for memo rows what the record held at the fill.
struct SyncRow {
  std::array<QString, 10> cells;
  bool checked = false;
  uint32_t recNo = 0;                    // the record (memo rows)
  QString key, date, time, text, state;  // SYME01, SYME09, SYME10, SYME16, SYME12
};

struct SyncCounts {
  int sent = 0;     // SYNC12 "Y"
  int waiting = 0;  // every other SYNC12
  int memos = 0;    // SYME12 "N" or "P"
};

// " 1.전송완료(n) ", " 2.전송대기(n) ", " 3.메모수신(n) ".
QString xSyncPageCaption(SyncPage page, int count);
// The column titles of a page's grid.
const std::array<QString, 10>& xSyncGridTitles(SyncPage page);
// The question before "자료삭제하기".
QString xSyncDeleteQuestion();
// "구분" of a queue action: "A" 추가, "R" 변경, "D" 삭제, else 기타.
QString xSyncActionText(const QString& action);

// The loop's progress: the window " 진행상태" by default, a script in tests.
class SyncProgress {
 public:
  virtual ~SyncProgress() = default;
  virtual void Start(const QString& title, int max) = 0;
  // Shows the position; false once the user cancelled.
  virtual bool Position(int n) = 0;
  virtual void Finish() = 0;
};
std::unique_ptr<SyncProgress> xSyncProgressWindow(QWidget* parent);

// AddGuestMemoLine's shape: (customer number, date prefix, word prefix,
// memo text, out file) -> written.
using TAddMemoLine = std::function<bool(const QString& number, const QString& prefix1, const QString& prefix2,
                                        const QString& memo, QString& fileName)>;

// ST, BZ, ID, PW, A1, A2 of KVVELOTA.INI [SET].
struct SyncSettings {
  QString ST, BZ, ID, PW, A1, A2;
};

class SyncConsole {
 public:
  explicit SyncConsole(TSyncComm& comm, const QString& dataRoot = QString());

  // The hand-offs (FindGuestBySeqNo and AddGuestMemoLine by default).
  TFindGuest FindGuest;
  TAddMemoLine AddMemoLine;
  // Makes the progress of one loop (the window by default).
  std::function<std::unique_ptr<SyncProgress>()> MakeProgress;
  // The settings as last read or saved.
  SyncSettings Settings;

  const QString& DataRoot() const { return m_root; }
  void SetDataRoot(const QString& root) { m_root = root; }

  // ---- counts and grids
  // Each fill or count forgets the last error, and an engine error ends it
  // with what it had so far and its text in FillError().
  SyncCounts ShowCounts();
  // The rows of the sent or the waiting page (at most kSyncGridRows, in
  // record order, row numbers in cell 0); `counts` gets both queue counts.
  // SyncPage::Memo fills no rows and only counts.
  void FillQueue(SyncPage page, std::vector<SyncRow>& rows, SyncCounts* counts = nullptr);
  // The memo rows (every row not marked deleted, at most kSyncGridRows);
  // returns the table's record count for the caption.
  int FillMemos(std::vector<SyncRow>& rows);
  // Sorts the rows on a column's text (stable) and numbers them anew.
  static void SortRows(std::vector<SyncRow>& rows, int column, bool descending = false);
  // The engine error of the last fill or count, for the window to show;
  // empty when it ran through.
  const QString& FillError() const { return m_fillError; }

  // ---- search
  // The text searched for: trimmed; "/123" is the number right-aligned in 10.
  static QString SeekText(const QString& typed);
  // The first row from `from` on whose search columns contain the text
  // (5, 6, 7, 4; memo grid 4, 5, 6, 3); -1 when none or the text is empty.
  static int Seek(const std::vector<SyncRow>& rows, SyncPage page, const QString& typed, int from);

  // ---- actions on the ticked rows
  struct Outcome {
    bool ran = false;  // got past the login (and the question)
    // A question to put to the user before the action runs (nothing was
    // done): a yes calls the action again with `confirmed`.
    QString question;
    int done = 0;  // handled, deleted or applied
    int failed = 0;
    int changed = 0;  // rows another PC changed since the fill: left alone
    QString message;  // what the window shows: the closing message, a refusal or an engine error
  };
  // Send (page 2) or resend (page 1) of the ticked rows.
  Outcome Send(const std::vector<SyncRow>& rows, bool resend);
  // "자료삭제하기": sent page on the server and here, waiting page here only.
  // Unconfirmed it answers with the question only (after the rights test,
  // before the login).
  Outcome Delete(const std::vector<SyncRow>& rows, SyncPage page, bool confirmed = false);
  // Fetches the server's memos and applies every waiting one.
  Outcome FetchMemos();
  // "메모수신 반영하기": the ticked memo rows, from the last one up.
  Outcome ApplyTicked(const std::vector<SyncRow>& rows);

  // ---- settings
  // Reads the program's LOG/KVVELOTA.INI, or with `sharedCopy` the data
  // root's LOG/KVVELOTA.INI; false (nothing read) when that copy is missing.
  bool LoadSyncSet(bool sharedCopy);
  // Writes ST, BZ, ID, PW (account page) and reads the file back. `ran`
  // when written; else `message` says why (no right, the file not written).
  Outcome SaveAccount(const SyncSettings& s);
  // Writes A1 and A2 (options page); the members take them at once.
  // Answers as SaveAccount.
  Outcome SaveOptions(bool a1, bool a2);

 private:
  enum class Applied { No, Written, Posted };
  // Applies the memo at the dataset's current record (KVSYME.DBF open);
  // a failed upload leaves the client's message in `uploadFailure`.
  Applied applyMemo(class xDataSet& ds, uint32_t recNo, bool wasWaiting, bool* changed, QString* uploadFailure);
  // The rights test and the login; the refusal's text or the login's
  // message into `message` when either fails.
  bool begin(bool allowed, QString (*refusal)(), QString& message);
  // The fill's error: the first of a fill or count, kept in m_fillError.
  void fillFailed(const std::exception& e);

  TSyncComm& m_comm;
  QString m_root;
  QString m_fillError;
};
