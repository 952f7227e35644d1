/*
 * Works the queue of customer changes for the app server and the memos that come back from it. The
 * fills read the tables into grid rows; the actions take those rows back, act on the ticked ones
 * and find each record again, because other PCs may have changed it since. Each action passes
 * begin() for rights and login before touching a table, and reports through an Outcome with counts
 * and a closing message. A memo moves from waiting to "P" once its line is in the customer's file,
 * and to "Y" once the server has that file.
 */
#include "appserver/SyncConsole.h"

#include <QFileInfo>
#include <algorithm>

#include "excel/xSheetCheck.h"
#include "session/xRights.h"
#include "settings/xSettings.h"
#include "sync/uSyncGuest.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "tables/xUniqueKeys.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xMessage.h"
#include "widgets/xProgress.h"

namespace {

const QString kY = QStringLiteral("Y");
const QString kPending = QStringLiteral("P");

// A field of a scanned record: its CP949 bytes as text, trailing blanks gone.
QString rawText(const xbase::RecordView& r, int field) {
  // A field the table does not have comes in as a negative index and reads as empty text.
  if (field < 0) return QString();
  const std::string_view b = r.raw(static_cast<size_t>(field));
  return xTrimRight(xFromCP949(QByteArray(b.data(), static_cast<qsizetype>(b.size()))));
}

QString rowNumber(int n) { return xPadLeft(QString::number(n), 5); }

// Seeks a queue key on tag SYNC01: true only when that very key is there.
bool seekQueueKey(xDataSet& ds, const QString& key) {
  if (xTrim(key).isEmpty()) return false;
  return ds.seek(key) && ds.fieldText(QStringLiteral("SYNC01")) == xTrimRight(key);
}

QString memoText(xDataSet& ds) { return xFromCP949(QByteArray::fromStdString(ds.table().memo("SYME16"))); }

// The closing line for rows another PC changed meanwhile.
QString changedLine(int n) {
  return n > 0 ? QStringLiteral("\r%1건은 다른 곳에서 먼저 변경되어 그대로 두었습니다").arg(n) : QString();
}

// The closing lines for memos whose file the server did not take: the
// client's message once, however many failed (they are posted again at the
// next fetch).
QString uploadFailureLine(const QString& failure) {
  return failure.isEmpty() ? QString() : QStringLiteral("\r\r") + failure;
}

// The message when KVVELOTA.INI could not be written.
QString settingsNotSaved() { return QStringLiteral("설정을 저장할 수 없습니다.\r\r") + xVelotaIniPath(); }

// Position() reports false once the user has cancelled, and the action loops break on that.
class WindowProgress : public SyncProgress {
 public:
  explicit WindowProgress(QWidget* parent) : m_window(parent) {}
  void Start(const QString& title, int max) override {
    m_window.SetTitle(title);
    m_window.SetCount(1);
    m_window.SetMax(max);
    m_window.show();
  }
  bool Position(int n) override {
    m_window.SetPosition(n);
    return !m_window.Cancelled;
  }
  void Finish() override { m_window.hide(); }

 private:
  TFormProgressTerm m_window;
};

// Runs one loop of an action with its progress window; an engine error
// ends it with its text in `message`. False when it ended so.
bool withProgress(const std::function<std::unique_ptr<SyncProgress>()>& make, const QString& title, int max,
                  const std::function<void(SyncProgress&)>& work, QString& message) {
  // Finish() runs on both ways out, so the window never stays up after an engine error. A
  // cancelled loop simply returns from `work` and counts as a normal end, so the caller still
  // builds its closing message.
  std::unique_ptr<SyncProgress> progress = make();
  progress->Start(title, max);
  try {
    work(*progress);
  } catch (const std::exception& e) {
    progress->Finish();
    message = xEngineErrorText(e);
    return false;
  }
  progress->Finish();
  return true;
}

}  // namespace

// ---- texts ------------------------------------------------------------------------

QString xSyncPageCaption(SyncPage page, int count) {
  switch (page) {
    case SyncPage::Sent:
      return QStringLiteral(" 1.전송완료(%1) ").arg(count);
    case SyncPage::Waiting:
      return QStringLiteral(" 2.전송대기(%1) ").arg(count);
    case SyncPage::Memo:
      break;
  }
  return QStringLiteral(" 3.메모수신(%1) ").arg(count);
}

const std::array<QString, 10>& xSyncGridTitles(SyncPage page) {
  static const std::array<QString, 10> sent = {QStringLiteral("순번"),       QStringLiteral("수정일시"),
                                               QStringLiteral("구분"),       QStringLiteral("완료"),
                                               QStringLiteral("  고객번호"), QStringLiteral("고객명/고객정보"),
                                               QStringLiteral("전화번호"),   QStringLiteral("휴대폰"),
                                               QStringLiteral("메모파일"),   QStringLiteral("고객고유번호")};
  // Copied from the sent titles so that both queue pages keep the same columns; only the heading
  // of column 3 differs.
  static const std::array<QString, 10> waiting = [] {
    std::array<QString, 10> t = sent;
    t[3] = QStringLiteral("대기");
    return t;
  }();
  static const std::array<QString, 10> memo = {
      QStringLiteral("순번"),       QStringLiteral("작성일자"),        QStringLiteral("반영"),
      QStringLiteral("  고객번호"), QStringLiteral("고객명/고객정보"), QStringLiteral("전화번호"),
      QStringLiteral("휴대폰"),     QStringLiteral("메모내용"),        QStringLiteral("고객고유번호"),
      QStringLiteral("자료위치")};
  return page == SyncPage::Sent ? sent : page == SyncPage::Waiting ? waiting : memo;
}

QString xSyncDeleteQuestion() {
  return QStringLiteral("선택된 자료를 앱서버와 화면에서 동시에 삭제합니다\r확실히 삭제하겠습니까 ?");
}

QString xSyncActionText(const QString& action) {
  if (action == QLatin1String("A")) return QStringLiteral("추가");
  if (action == QLatin1String("R")) return QStringLiteral("변경");
  if (action == QLatin1String("D")) return QStringLiteral("삭제");
  return QStringLiteral("기타");
}

std::unique_ptr<SyncProgress> xSyncProgressWindow(QWidget* parent) { return std::make_unique<WindowProgress>(parent); }

// ---- the console ------------------------------------------------------------------

SyncConsole::SyncConsole(TSyncComm& comm, const QString& dataRoot)
    : FindGuest(&FindGuestBySeqNo),
      AddMemoLine(&AddGuestMemoLine),
      MakeProgress([] { return xSyncProgressWindow(nullptr); }),
      m_comm(comm),
      m_root(dataRoot.isEmpty() ? xServerPath() : dataRoot) {}

// `refusal` is called only when `allowed` is false, so an action that needs no right may pass null
// for it. The login is tried after the right is granted.
bool SyncConsole::begin(bool allowed, QString (*refusal)(), QString& message) {
  if (!allowed) {
    message = refusal();
    return false;
  }
  if (m_comm.Login(false)) return true;
  message = m_comm.LastMessage();
  return false;
}

void SyncConsole::fillFailed(const std::exception& e) {
  // The first error of a fill is kept; a later one does not overwrite it.
  if (m_fillError.isEmpty()) m_fillError = xEngineErrorText(e);
}

SyncCounts SyncConsole::ShowCounts() {
  SyncCounts c;
  std::vector<SyncRow> none;
  // This must come before the memo scan: FillQueue clears m_fillError and would wipe out an error
  // noted there.
  FillQueue(SyncPage::Memo, none, &c);  // the memo page has no queue rows: counts only
  try {
    xDataSet ds;
    OpenKVSYME(m_root, ds, false);
    ds.setOrder(0);
    xbase::Table& t = ds.table();
    const int state = t.fieldIndex("SYME12");
    t.scanRecords(1, t.recCount(), [&](const xbase::RecordView& r) {
      const QString s = r.deleted() ? QString() : rawText(r, state);
      // "P" still counts as waiting, since the upload of that memo is owed.
      if (xNo(s) || s == kPending) ++c.memos;
      return true;
    });
    ds.close();
  } catch (const std::exception& e) {
    fillFailed(e);
  }
  return c;
}

// One scan both counts the queue and fills the rows of one page. Only `sent` and `waiting` are
// written to `counts`, so the caller's `memos` is left as it was. After an engine error the counts
// hold what was seen up to then.
void SyncConsole::FillQueue(SyncPage page, std::vector<SyncRow>& rows, SyncCounts* counts) {
  rows.clear();
  m_fillError.clear();
  SyncCounts c;
  const bool wantSent = page == SyncPage::Sent;
  const bool fill = page == SyncPage::Sent || page == SyncPage::Waiting;
  try {
    xDataSet ds;
    OpenKVSYNC(m_root, ds, false);
    ds.setOrder(0);
    xbase::Table& t = ds.table();
    // Field positions are looked up once before the scan. The index runs one behind the field's
    // number: f[0] is SYNC01, the key, and f[11] is SYNC12, the state.
    int f[14];
    for (int i = 0; i < 14; ++i) f[i] = t.fieldIndex(TSyncData::fieldNames().at(i).toStdString());
    const int state = f[11];
    t.scanRecords(1, t.recCount(), [&](const xbase::RecordView& r) {
      if (r.deleted()) return true;
      // Sent is "Y"; every other value (blank too) still waits.
      const std::string_view s = state >= 0 ? r.raw(static_cast<size_t>(state)) : std::string_view();
      const bool sent = xYes(s.substr(0, 1));
      if (sent)
        ++c.sent;
      else
        ++c.waiting;
      // A full grid does not end the scan: the remaining records are still counted, so the page
      // captions can show more than the grid holds.
      if (!fill || sent != wantSent || rows.size() >= size_t(kSyncGridRows)) return true;
      SyncRow row;
      row.cells[0] = rowNumber(int(rows.size()) + 1);
      row.cells[1] = rawText(r, f[8]) + QLatin1Char(' ') + rawText(r, f[9]);
      row.cells[2] = xSyncActionText(rawText(r, f[10]));
      row.cells[3] = sent ? QStringLiteral("완료") : QStringLiteral("대기");
      // Waiting rows start ticked and sent rows do not, so sending straight after a fill takes
      // what is still owed.
      row.checked = !sent;
      row.cells[4] = rawText(r, f[1]);
      row.cells[5] = xTrim(rawText(r, f[2])) + QLatin1Char(' ') + xTrim(rawText(r, f[3]));
      row.cells[6] = xTrim(rawText(r, f[4]));
      row.cells[7] = xTrim(rawText(r, f[5]));
      row.cells[8] = rawText(r, f[12]);
      // Cell 9 carries the queue key; Send and Delete find the record again by it, so it must stay
      // in this column.
      row.cells[9] = rawText(r, f[0]);
      row.recNo = r.recno;
      rows.push_back(std::move(row));
      return true;
    });
    ds.close();
  } catch (const std::exception& e) {
    fillFailed(e);
  }
  if (counts) {
    counts->sent = c.sent;
    counts->waiting = c.waiting;
  }
}

// Returns the table's record count, not the number of rows filled: the grid stops at
// kSyncGridRows, so the result can be larger than rows.size().
int SyncConsole::FillMemos(std::vector<SyncRow>& rows) {
  rows.clear();
  m_fillError.clear();
  int total = 0;
  try {
    xDataSet ds;
    OpenKVSYME(m_root, ds, false);
    ds.setOrder(0);
    xbase::Table& t = ds.table();
    total = int(t.recCount());
    for (t.goTop(); !t.eof() && rows.size() < size_t(kSyncGridRows); t.skip()) {
      SyncRow row;
      row.recNo = t.recNo();
      // Key, date, time and text are kept beside the cells as they were read, because ApplyTicked
      // compares them with the record to make sure it is still the same memo.
      row.key = ds.fieldText(QStringLiteral("SYME01"));
      row.date = ds.fieldText(QStringLiteral("SYME09"));
      row.time = ds.fieldText(QStringLiteral("SYME10"));
      row.state = ds.fieldText(QStringLiteral("SYME12"));
      row.text = memoText(ds);
      // Only "Y" is done; a memo at "P" shows as waiting and starts ticked, so applying the ticked
      // rows tries its upload again.
      const bool done = xYes(row.state);
      row.cells[0] = rowNumber(int(rows.size()) + 1);
      row.cells[1] = row.date + QLatin1Char(' ') + row.time;
      row.cells[2] = done ? QStringLiteral("완료") : QStringLiteral("대기");
      row.checked = !done;
      row.cells[3] = ds.fieldText(QStringLiteral("SYME02"));
      row.cells[4] = xTrim(ds.fieldText(QStringLiteral("SYME03"))) + QLatin1Char(' ') +
                     xTrim(ds.fieldText(QStringLiteral("SYME04")));
      row.cells[5] = xTrim(ds.fieldText(QStringLiteral("SYME05")));
      row.cells[6] = xTrim(ds.fieldText(QStringLiteral("SYME06")));
      row.cells[7] = xTrim(row.text);
      row.cells[8] = row.key;
      row.cells[9] = QString::number(row.recNo);
      rows.push_back(std::move(row));
    }
    ds.close();
  } catch (const std::exception& e) {
    fillFailed(e);
  }
  return total;
}

void SyncConsole::SortRows(std::vector<SyncRow>& rows, int column, bool descending) {
  // Column 0 is the running number and is never sorted by; it or a column out of range leaves the
  // order alone and just renumbers.
  if (column >= 1 && column < 10) {
    std::stable_sort(rows.begin(), rows.end(), [&](const SyncRow& a, const SyncRow& b) {
      // Cells compare as text, so plain digits of unequal length do not sort by value: "10" comes
      // before "9". Descending turns the comparison round instead of reversing the list, so equal
      // rows keep their order both ways.
      const int c = QString::compare(a.cells[size_t(column)], b.cells[size_t(column)]);
      return descending ? c > 0 : c < 0;
    });
  }
  for (size_t i = 0; i < rows.size(); ++i) rows[i].cells[0] = rowNumber(int(i) + 1);
}

// ---- search -----------------------------------------------------------------------

QString SyncConsole::SeekText(const QString& typed) {
  const QString text = xTrim(typed);
  // A leading slash asks for a customer number: "/123" becomes 123 padded on the left to ten
  // characters, so it does not match a longer number that merely contains 123.
  if (text.startsWith(QLatin1Char('/'))) return xPadLeft(text.mid(1), 10);
  return text;
}

// Returns the first row at or after `from` with a match, or -1. `from` itself is searched, so
// going on from a hit at row 7 takes 8; a negative value starts at the top.
int SyncConsole::Seek(const std::vector<SyncRow>& rows, SyncPage page, const QString& typed, int from) {
  const QString text = SeekText(typed);
  // A slash with nothing after it leaves only padding, which is refused here like empty input.
  if (xTrim(text).isEmpty()) return -1;
  // The cells searched are customer name, the two phone numbers and customer number. The memo page
  // has no action column, so there each of them sits one place further left.
  static const int queueColumns[] = {5, 6, 7, 4};
  static const int memoColumns[] = {4, 5, 6, 3};
  const int* columns = page == SyncPage::Memo ? memoColumns : queueColumns;
  for (int i = std::max(0, from); i < int(rows.size()); ++i)
    for (int k = 0; k < 4; ++k)
      if (rows[size_t(i)].cells[size_t(columns[k])].contains(text, Qt::CaseSensitive)) return i;
  return -1;
}

// ---- send and resend ----------------------------------------------------------------

SyncConsole::Outcome SyncConsole::Send(const std::vector<SyncRow>& rows, bool resend) {
  Outcome o;
  // On a refusal `ran` stays false and the message says why; no table has been opened.
  if (!begin(xCanRep(), &xNoRepMessageText, o.message)) return o;
  o.ran = true;
  const QString title = resend ? QStringLiteral("앱서버 연동작업 재전송") : QStringLiteral("앱서버 연동작업 전송");
  const bool done = withProgress(
      MakeProgress, title, int(rows.size()),
      [&](SyncProgress& progress) {
        xDataSet ds;
        OpenKVSYNC(m_root, ds, false);
        // seekQueueKey seeks in the current order, so SYNC01 must be selected before the loop.
        ds.setOrderByName(QStringLiteral("SYNC01"));
        const QStringList& names = TSyncData::fieldNames();
        for (size_t i = 0; i < rows.size(); ++i) {
          // Cancelling ends the loop but undoes nothing; rows already handled stay sent and are in
          // the totals.
          if (!progress.Position(int(i) + 1)) break;
          if (!rows[i].checked) continue;
          // Reads what other PCs have written since the last row, so the seek and the fields below
          // see the queue as it is now, not as the grid shows it.
          ds.table().refresh();
          if (!seekQueueKey(ds, rows[i].cells[9])) continue;  // left the queue: not counted
          // `done` counts the rows tried, failures included: five found with two refused give done
          // 5 and failed 2.
          ++o.done;
          TSyncData& d = m_comm.Data;
          // A fresh record, so nothing of the previous row goes out with this one and SYNC12 stays
          // at its default.
          d = TSyncData();
          for (int f = 0; f < names.size(); ++f)
            if (f != 11) d.field(f) = ds.fieldText(names[f]);  // all but SYNC12
          // Stays false for an action other than the three below, so such a row counts as failed
          // without a call to the server.
          bool ok = false;
          // "A" (added) is a change of the customer on the server as "R" is;
          // any other letter is no action the server knows.
          if (d.SYNC11 == QLatin1String("R") || d.SYNC11 == QLatin1String("A"))
            ok = m_comm.UpdateCustomer(false);
          else if (d.SYNC11 == QLatin1String("D"))
            ok = m_comm.DeleteCustomer(false);
          if (!ok) ++o.failed;
        }
        ds.close();
      },
      o.message);
  if (!done) return o;
  o.message = o.done > 0 ? QStringLiteral("%1건을 재전송하였습니다\r%2건이 실패하였습니다").arg(o.done).arg(o.failed)
                         : QStringLiteral("재전송대상이 없습니다");
  return o;
}

// ---- delete -------------------------------------------------------------------------

SyncConsole::Outcome SyncConsole::Delete(const std::vector<SyncRow>& rows, SyncPage page, bool confirmed) {
  Outcome o;
  // The first call deletes nothing: it returns either the refusal or the question to put to the
  // user. The caller calls again with `confirmed` set, and the right is then checked once more.
  if (!confirmed) {
    if (!xCanDel())
      o.message = xNoDelMessageText();
    else
      o.question = xSyncDeleteQuestion();
    return o;
  }
  if (!begin(xCanDel(), &xNoDelMessageText, o.message)) return o;
  o.ran = true;
  const bool sentPage = page == SyncPage::Sent;
  int selected = 0;
  const bool done = withProgress(
      MakeProgress, QStringLiteral("자료삭제하기"), int(rows.size()),
      [&](SyncProgress& progress) {
        xDataSet ds;
        OpenKVSYNC(m_root, ds, false);
        ds.setOrderByName(QStringLiteral("SYNC01"));
        xbase::Table& t = ds.table();
        // Deletes the row of `key` when, locked and read again, it is still
        // in the state the page showed; false (nothing deleted) otherwise.
        auto deleteAsShown = [&](const QString& key, bool* changed) {
          t.refresh();
          if (!seekQueueKey(ds, key)) return false;
          // The seek ran without a lock, so another PC may have changed the row in between; the
          // state is trusted only when read under the lock.
          xRecordLock lock(t, t.recNo());
          const bool sent = xYes(ds.fieldText(QStringLiteral("SYNC12")));
          // On the sent page a row that now reads as waiting has sent false against sentPage true,
          // so it stays and `changed` is set. A key that is simply gone returns false above with
          // `changed` untouched, which lets the caller tell the two apart.
          if (ds.fieldText(QStringLiteral("SYNC01")) != xTrimRight(key) || sent != sentPage) {
            *changed = true;
            return false;
          }
          xCommitLocked(t, [&] { t.deleteRecord(); });
          return true;
        };
        for (size_t i = 0; i < rows.size(); ++i) {
          if (!progress.Position(int(i) + 1)) break;
          if (!rows[i].checked) continue;
          const QString key = rows[i].cells[9];
          bool changed = false;
          // A sent row is deleted on the server first and in the queue only after that succeeded,
          // so a failed call leaves the row here to be tried again. A waiting row is deleted in
          // the queue alone.
          if (sentPage) {
            t.refresh();
            if (!seekQueueKey(ds, key)) continue;  // only rows still queued are selected
            ++selected;
            // Asked before the server call, so that a customer with a newer change waiting is not
            // deleted there.
            if (!xYes(ds.fieldText(QStringLiteral("SYNC12")))) {
              // Queued again by another PC since the fill: its newer change stays.
              ++o.changed;
              ++o.failed;
              continue;
            }
            m_comm.Data = TSyncData();
            m_comm.Data.SYNC01 = ds.fieldText(QStringLiteral("SYNC01"));
            if (!m_comm.DeleteCustomer(false)) {
              ++o.failed;
              continue;
            }
            // The server has deleted the customer by now, so the row counts as done whatever the
            // result; if it was queued again during the call, it stays in the queue.
            deleteAsShown(key, &changed);
            ++o.done;
          } else {
            ++selected;
            if (!deleteAsShown(key, &changed) && changed) {
              // Sent by another PC since the fill: it stays on the sent page.
              ++o.changed;
              ++o.failed;
              continue;
            }
            ++o.done;  // a key that has left the queue counts as deleted
          }
        }
        ds.close();
      },
      o.message);
  if (!done) return o;
  // Rows changed elsewhere are counted among the failures and named again in a line of their own:
  // of four ticked with one changed, three are deleted, one failed and one was changed.
  o.message = selected > 0 ? QStringLiteral("%1건을 삭제하였습니다\r%2건이 실패하였습니다").arg(o.done).arg(o.failed) +
                                 changedLine(o.changed)
                           : QStringLiteral("삭제대상이 없습니다");
  return o;
}

// ---- memos --------------------------------------------------------------------------

SyncConsole::Applied SyncConsole::applyMemo(xDataSet& ds, uint32_t recNo, bool wasWaiting, bool* changed,
                                            QString* uploadFailure) {
  // Takes one memo through its steps: find the customer, write the line to the memo file, mark the
  // row "P", post the file, mark it "Y". A stop in between leaves a state from which the next call
  // goes on. `No` means nothing was achieved, `Written` that the line was added, `Posted` that an
  // owed upload went through.
  xbase::Table& t = ds.table();
  t.goTo(recNo);
  if (t.eof() || t.deleted()) return Applied::No;
  const QString key = ds.fieldText(QStringLiteral("SYME01"));
  // The customer is looked up again: one created or renumbered since the
  // fetch gets the memo under its number now; an unknown one stays waiting.
  QString number, name, info, tel, mobile;
  if (!FindGuest || !FindGuest(key, number, name, info, tel, mobile) || xTrim(number).isEmpty()) return Applied::No;
  xRecordLock lock(t, recNo);  // read again under the lock
  const QString state = ds.fieldText(QStringLiteral("SYME12"));
  // `wasWaiting` is what the caller saw. A row that was already shown as applied comes with false,
  // so ticking it on purpose passes this test and writes its line again.
  if (wasWaiting && xYes(state)) {
    // Applied by another PC since the grid was filled.
    *changed = true;
    return Applied::No;
  }
  // Stores the customer's present number, name and phones together with the state, so the row
  // matches the customer the memo was filed under. It must run inside a locked write.
  const auto setState = [&](const QString& s) {
    ds.setFieldText(QStringLiteral("SYME02"), number);
    ds.setFieldText(QStringLiteral("SYME03"), name);
    ds.setFieldText(QStringLiteral("SYME04"), info);
    ds.setFieldText(QStringLiteral("SYME05"), tel);
    ds.setFieldText(QStringLiteral("SYME06"), mobile);
    ds.setFieldText(QStringLiteral("SYME12"), s);
  };
  QString file;
  if (state == kPending) {
    // The line is in the file already; only the upload is still owed.
    lock.release();
    file = xCustomerMemoPath(number);
  } else {
    // The settings choose what goes before the text: A1 the memo's date, A2 the word for the app.
    // Either is empty when switched off.
    const QString datePrefix = xYes(Settings.A1) ? ds.fieldText(QStringLiteral("SYME09")) : QString();
    const QString wordPrefix = xYes(Settings.A2) ? QStringLiteral("앱") : QString();
    // Done while the lock is held, so two PCs cannot both find the memo waiting and write its
    // line. On failure the state is unchanged and the memo is tried again later.
    if (!AddMemoLine || !AddMemoLine(number, datePrefix, wordPrefix, memoText(ds), file)) return Applied::No;
    // Until the server has the file, the row says the line is written
    // and the upload pending, so no later pass writes it twice.
    xCommitLocked(t, [&] { setState(kPending); });
    // Released before the server call, so the record is not locked against other PCs while the
    // upload runs.
    lock.release();
  }
  m_comm.Data = TSyncData();
  m_comm.Data.SYNC01 = key;
  m_comm.Data.SYNC13 = file;
  const bool posted = m_comm.UpdateMemo(false);
  // A later failure overwrites an earlier one, so the caller ends up with a single message.
  if (!posted && !m_comm.LastMessage().isEmpty()) *uploadFailure = m_comm.LastMessage();
  // Without a successful post the row stays at "P", which the next fetch picks up for the upload
  // alone.
  if (posted) {
    t.goTo(recNo);
    xLockedWrite(t, [&] { setState(kY); });
  }
  // A row that came in at "P" counts only if the upload worked this time. A freshly written line
  // counts even when its upload failed, because the memo is in the customer's file.
  if (state == kPending) return posted ? Applied::Posted : Applied::No;
  return Applied::Written;
}

SyncConsole::Outcome SyncConsole::FetchMemos() {
  Outcome o;
  if (!begin(true, nullptr, o.message)) return o;
  o.ran = true;
  // The fetch gets the same customer lookup that applyMemo uses, so a replaced FindGuest holds for
  // both.
  m_comm.OnFindGuest = FindGuest;
  m_comm.FetchMemos(false);
  // Taken now, because the uploads below go through the same object and leave their own messages.
  // A failed fetch does not end the action: memos already waiting in the table are still applied.
  const QString fetchFailure = m_comm.LastMessage();
  QString uploadFailure;
  try {
    xDataSet ds;
    OpenKVSYME(m_root, ds, false);
    ds.setOrderByName(QStringLiteral("SYME09"));
    xbase::Table& t = ds.table();
    // The record numbers are gathered first, because applyMemo moves the record position and
    // rewrites fields, which would disturb a walk still under way.
    std::vector<uint32_t> waiting;
    for (t.goTop(); !t.eof(); t.skip()) {
      const QString s = ds.fieldText(QStringLiteral("SYME12"));
      if (xNo(s) || s == kPending) waiting.push_back(t.recNo());
    }
    for (uint32_t recNo : waiting) {
      bool changed = false;
      // Changed rows are not reported here, unlike in ApplyTicked: another PC has applied them, so
      // nothing is left to do.
      if (applyMemo(ds, recNo, true, &changed, &uploadFailure) != Applied::No) ++o.done;
    }
    ds.close();
  } catch (const std::exception& e) {
    o.message = xEngineErrorText(e);
    return o;
  }
  // What came, what did not (each named), and why a fetch stopped.
  QStringList parts;
  // The line that nothing came is used only when the fetch itself had no failure; otherwise the
  // failure text below explains the empty result.
  if (o.done > 0)
    parts << QStringLiteral("%1건을 수신하였습니다").arg(o.done);
  else if (fetchFailure.isEmpty())
    parts << QStringLiteral("수신자료가 없습니다");
  if (!m_comm.NotReceived().isEmpty())
    parts << xNamedRowsNote(TSyncComm::NotReceivedText(int(m_comm.NotReceived().size())), m_comm.NotReceived());
  if (!fetchFailure.isEmpty()) parts << fetchFailure;
  o.message = parts.join(QStringLiteral("\r\r"));
  o.message += uploadFailureLine(uploadFailure);
  return o;
}

SyncConsole::Outcome SyncConsole::ApplyTicked(const std::vector<SyncRow>& rows) {
  Outcome o;
  if (!begin(xCanRep(), &xNoRepMessageText, o.message)) return o;
  o.ran = true;
  QString uploadFailure;
  const bool done = withProgress(
      MakeProgress, QStringLiteral("메모수신 반영하기"), int(rows.size()),
      [&](SyncProgress& progress) {
        xDataSet ds;
        OpenKVSYME(m_root, ds, false);
        ds.setOrder(0);
        xbase::Table& t = ds.table();
        // Does the current record still hold the memo the grid showed?
        const auto holds = [&](const SyncRow& row) {
          // The record number alone proves nothing after a pack, so key, date, time and text must
          // all match what the grid read.
          return !t.eof() && !t.deleted() && ds.fieldText(QStringLiteral("SYME01")) == row.key &&
                 ds.fieldText(QStringLiteral("SYME09")) == row.date &&
                 ds.fieldText(QStringLiteral("SYME10")) == row.time && memoText(ds) == row.text;
        };
        // Counts the steps by itself, since the rows are taken backwards while the progress runs
        // forwards.
        int position = 0;
        // Goes from the last row to the first. The test comes before the decrement, so three rows
        // give 2, 1, 0 and the unsigned index never wraps inside the loop; an empty list does
        // nothing.
        for (size_t i = rows.size(); i-- > 0;) {
          if (!progress.Position(++position)) break;
          const SyncRow& row = rows[i];
          if (!row.checked) continue;
          // The record number of the fill, unless a pack has moved the memo
          // since: then it is found again by its key, date, time and text.
          t.refresh();
          t.goTo(row.recNo);
          // Zero stands for not found, as record numbers start at 1.
          uint32_t recNo = holds(row) ? row.recNo : 0;
          if (recNo == 0 && ds.hasTag(QStringLiteral("SYME01"))) {
            ds.setOrderByName(QStringLiteral("SYME01"));
            // Several memos can share a key, so the walk goes through its whole run until one
            // matches in date, time and text as well.
            if (ds.seek(row.key))
              for (; !t.eof() && ds.fieldText(QStringLiteral("SYME01")) == row.key; t.skip())
                if (holds(row)) {
                  recNo = t.recNo();
                  break;
                }
            // Back to record order for the next row, whether or not the memo was found.
            ds.setOrder(0);
          }
          if (recNo == 0) continue;  // gone: skipped, not counted
          bool changed = false;
          // Passes on what the grid showed: a row shown waiting that is now "Y" is left alone and
          // counted as changed, while a row shown as applied is applied again.
          if (applyMemo(ds, recNo, !xYes(row.state), &changed, &uploadFailure) != Applied::No) ++o.done;
          if (changed) ++o.changed;
        }
        ds.close();
      },
      o.message);
  if (!done) return o;
  o.message =
      QStringLiteral("%1건을 반영하였습니다").arg(o.done) + changedLine(o.changed) + uploadFailureLine(uploadFailure);
  return o;
}

// ---- settings ---------------------------------------------------------------------

bool SyncConsole::LoadSyncSet(bool sharedCopy) {
  // The order matters: values[i] belongs to keys[i], and Settings is filled from them by position
  // below. A new key has to be added in the same place in both, and the two loops and the array
  // sized to match.
  static const char* const keys[] = {"ST", "BZ", "ID", "PW", "A1", "A2"};
  QString values[6];
  if (sharedCopy) {
    const QString path = xResolvePath(xJoinPath(m_root, QStringLiteral("LOG/KVVELOTA.INI")));
    // Without a shared copy the result is false and Settings keeps its former values.
    if (!QFileInfo(path).isFile()) return false;
    for (int i = 0; i < 6; ++i) values[i] = xReadVelotaFile(path, QString::fromLatin1(keys[i]));
  } else {
    xEnsureLogFolder();
    for (int i = 0; i < 6; ++i) values[i] = xReadVelota(QString::fromLatin1(keys[i]));
  }
  Settings = {values[0], values[1], values[2], values[3], values[4], values[5]};
  return true;
}

SyncConsole::Outcome SyncConsole::SaveAccount(const SyncSettings& s) {
  Outcome o;
  if (!xCanSup()) {
    o.message = xNoAdminMessageText();
    return o;
  }
  bool ok = xWriteVelota(QStringLiteral("ST"), s.ST);
  // The write stands before `&& ok`, so each remaining key is still written after one has failed;
  // the other way round the first failure would skip the rest.
  ok = xWriteVelota(QStringLiteral("BZ"), s.BZ) && ok;
  ok = xWriteVelota(QStringLiteral("ID"), s.ID) && ok;
  ok = xWriteVelota(QStringLiteral("PW"), s.PW) && ok;
  // Read back even after a failure, so Settings holds what the file really contains when only some
  // of the keys were written.
  LoadSyncSet(false);
  o.ran = ok;
  if (!ok) o.message = settingsNotSaved();
  return o;
}

SyncConsole::Outcome SyncConsole::SaveOptions(bool a1, bool a2) {
  Outcome o;
  if (!xCanSup()) {
    o.message = xNoAdminMessageText();
    return o;
  }
  bool ok = xWriteVelota(QStringLiteral("A1"), xYN(a1));
  ok = xWriteVelota(QStringLiteral("A2"), xYN(a2)) && ok;
  // Taken over directly without reading the file back, so the next applied memo follows the new
  // choice even if the file could not be written.
  Settings.A1 = xYN(a1);
  Settings.A2 = xYN(a2);
  o.ran = ok;
  if (!ok) o.message = settingsNotSaved();
  return o;
}
