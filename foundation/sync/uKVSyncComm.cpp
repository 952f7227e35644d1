#include "sync/uKVSyncComm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "settings/xIniFile.h"
#include "settings/xOwnerOnly.h"
#include "settings/xSettings.h"
#include "sync/xHttpPost.h"
#include "tables/uLibKV.h"
#include "tables/xMemoFiles.h"
#include "text/xCodePage.h"
#include "text/xText.h"
#include "text/xYesNo.h"
#include "widgets/xMessage.h"

namespace {

const QString kNoSite = QStringLiteral("사이트접속이 안됩니다");
const QString kBizMismatch = QStringLiteral("홈페이지의 사업자번호와 환경설정의 사업자번호가 다릅니다");

QString velotaDefault(const QString& key) {
  const QString k = key.toUpper();
  if (k == QLatin1String("BZ")) return QStringLiteral("000-00-00000");
  if (k == QLatin1String("ID")) return QStringLiteral("HAYO");
  if (k == QLatin1String("PW")) return QStringLiteral("8069");
  if (k == QLatin1String("ST")) return QStringLiteral("N");
  if (k == QLatin1String("A1") || k == QLatin1String("A2")) return QStringLiteral("Y");
  return QString();
}

// The file holds the password: nobody but its owner may read it.
void ownerOnly(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  struct stat st {};
  if (::stat(p.constData(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(p.constData(), S_IRUSR | S_IWUSR);
}

// The whole text of a CP949 memo file as bytes, lines joined by CR LF;
// false when the file is missing.
bool memoFileBytes(const QString& path, QByteArray& out) {
  QFile f(path);
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = f.readAll();
  bytes.replace("\r\n", "\n");
  bytes.replace('\r', '\n');
  if (bytes.endsWith('\n')) bytes.chop(1);
  bytes.replace("\n", "\r\n");
  out = bytes;
  return true;
}

// A value of the status object: the text after "key": up to the next ","
// (or "}"), without its first and last character; "" when the key is
// missing. `found` tells whether it was there.
QString replyValue(const QString& text, const QString& key, bool* found) {
  const QString marker = QLatin1Char('"') + key + QStringLiteral("\":");
  const int at = text.indexOf(marker);
  *found = at >= 0;
  if (at < 0) return QString();
  const int start = at + marker.size();
  int end = text.indexOf(QLatin1Char(','), start);
  if (end < 0) end = text.indexOf(QLatin1Char('}'), start);
  if (end < 0) end = text.size();
  const QString value = text.mid(start, end - start);
  return value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
}

struct Status {
  bool isStatus = false;  // the answer carries "result"
  bool ok = false;        // "result" is "200"
  QString message;
  QString bizNo;
};

Status parseStatus(const QString& answer) {
  QString text = answer;
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  Status s;
  bool found = false;
  s.message = replyValue(text, QStringLiteral("msg"), &found);
  const QString result = replyValue(text, QStringLiteral("result"), &s.isStatus);
  s.bizNo = replyValue(text, QStringLiteral("bizRegNo"), &found);
  s.ok = result == QLatin1String("200");
  return s;
}

// "YYYY-MM-DD HH:MM..." as "YYYY.MM.DD" and "HH:MM"; false for any other text.
bool memoDateTime(const QString& text, QString& date, QString& time) {
  static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2})"));
  const QRegularExpressionMatch m = shape.match(text);
  if (!m.hasMatch()) return false;
  if (!QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid()) return false;
  if (m.captured(4).toInt() > 23 || m.captured(5).toInt() > 59) return false;
  date = m.captured(1) + QLatin1Char('.') + m.captured(2) + QLatin1Char('.') + m.captured(3);
  time = m.captured(4) + QLatin1Char(':') + m.captured(5);
  return true;
}

// The text as a field of the current record would hold it (CP949, cut to
// the width without splitting a character, trailing blanks gone).
QString asStored(const xDataSet& ds, const char* field, const QString& text) {
  const xbase::Table& t = ds.table();
  const int i = t.fieldIndex(field);
  QByteArray b = xToCP949(text);
  if (i >= 0) b = xCP949CutBytes(b, t.fields()[size_t(i)].width);
  return xTrimRight(xFromCP949(b));
}

// Runs `work` while the table's append lock is held; the lock is given up
// also when the work throws.
template <typename Work>
void underAppendLock(xbase::Table& t, Work&& work) {
  t.lockAppend();
  try {
    work();
  } catch (...) {
    t.unlockAppend();
    throw;
  }
  t.unlockAppend();
}

}  // namespace

// ---- KVVELOTA.INI ------------------------------------------------------------

QString xVelotaIniPath() { return xLogFile(QStringLiteral("KVVELOTA.INI")); }

QString xReadVelota(const QString& key) {
  const QString path = xVelotaIniPath();
  if (QFileInfo::exists(path)) ownerOnly(path);
  return xIniRead(path, QStringLiteral("SET"), key, velotaDefault(key));
}

QString xReadVelotaFile(const QString& path, const QString& key) {
  return xIniRead(path, QStringLiteral("SET"), key, velotaDefault(key));
}

bool xWriteVelota(const QString& key, const QString& value) {
  xEnsureLogFolder();
  const QString path = xVelotaIniPath();
  // Made readable by its owner alone before anything is written into it;
  // the rewrite keeps the permissions of the file it replaces.
  xMakeOwnerOnly(path);
  const bool ok = xIniWrite(path, QStringLiteral("SET"), key, value);
  ownerOnly(path);
  return ok;
}

// ---- TSyncData -----------------------------------------------------------------

const QStringList& TSyncData::fieldNames() {
  static const QStringList names = [] {
    QStringList n;
    for (int i = 1; i <= 14; ++i) n << QStringLiteral("SYNC%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 20; ++i) n << QStringLiteral("HEAD%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 20; ++i) n << QStringLiteral("DATA%1").arg(i, 2, 10, QLatin1Char('0'));
    return n;
  }();
  return names;
}

QString& TSyncData::field(int i) {
  QString* sync[] = {&SYNC01, &SYNC02, &SYNC03, &SYNC04, &SYNC05, &SYNC06, &SYNC07,
                     &SYNC08, &SYNC09, &SYNC10, &SYNC11, &SYNC12, &SYNC13, &SYNC14};
  if (i < 14) return *sync[i];
  if (i < 34) return HEAD[size_t(i - 14)];
  return DATA[size_t(i - 34)];
}

const QString& TSyncData::field(int i) const { return const_cast<TSyncData*>(this)->field(i); }

// ---- TSyncComm -----------------------------------------------------------------

TSyncComm::TSyncComm() : DataRoot(xServerPath()) {}

void TSyncComm::LoadSettings() {
  BizNo = xTrim(xReadVelota(QStringLiteral("BZ")));
  ID = xTrim(xReadVelota(QStringLiteral("ID")));
  Password = xTrim(xReadVelota(QStringLiteral("PW")));
  m_server = xTrim(xReadVelota(QStringLiteral("SERVER")));
}

QString TSyncComm::bizDigits() const { return xTrim(BizNo).remove(QLatin1Char('-')); }

QString TSyncComm::MarkLeadingBlanks(const QString& text) {
  int n = 0;
  while (n < text.size() && text[n] == QLatin1Char(' ')) ++n;
  return QString(n, QLatin1Char('_')) + text.mid(n);
}

bool TSyncComm::ParseReply(const QString& answer, QString& message, QString& bizNo) {
  const Status s = parseStatus(answer);
  message = s.message;
  bizNo = s.bizNo;
  return s.ok;
}

QByteArray TSyncComm::FormBody(const Pairs& pairs, bool* ok) { return xFormBody(pairs, ok); }

bool TSyncComm::fail(const QString& message, bool showMessages) {
  m_lastMessage = message.isEmpty() ? kNoSite : message;
  if (showMessages) xMessage(m_lastMessage);
  return false;
}

bool TSyncComm::postBody(const QString& path, const QByteArray& body, QString* answer) {
  const xFormAnswer r = xFormPostBody(m_server, path, body);
  if (!r.answered) return false;
  if (answer) *answer = r.text;
  return true;
}

bool TSyncComm::post(const QString& path, const Pairs& pairs, QString* answer) {
  bool ok = false;
  const QByteArray body = FormBody(pairs, &ok);
  return ok && postBody(path, body, answer);
}

bool TSyncComm::Login(bool showMessages) {
  LoadSettings();
  QString answer;
  if (!post(QStringLiteral("/CSlogin"), {{QStringLiteral("uid"), ID}, {QStringLiteral("pwd"), Password}}, &answer))
    return fail(kNoSite, showMessages);
  const Status s = parseStatus(answer);
  if (!s.isStatus) return fail(kNoSite, showMessages);
  if (!s.ok) return fail(s.message, showMessages);
  if (s.bizNo != bizDigits()) return fail(kBizMismatch, showMessages);
  m_lastMessage.clear();
  return true;
}

bool TSyncComm::Send() {
  // A text CP949 cannot hold is refused before anything is written.
  QString refused;
  for (int i = 0; i < TSyncData::fieldNames().size(); ++i) refused += xCP949Unencodable(Data.field(i));
  if (!refused.isEmpty()) {
    m_lastMessage = QStringLiteral("저장할 수 없는 문자가 있습니다 : ") + refused;
    xMessage(m_lastMessage);
    return true;
  }
  try {
    xDataSet ds;
    OpenKVSYNC(DataRoot, ds, false);
    xbase::Table& t = ds.table();
    ds.setOrderByName(QStringLiteral("SYNC01"));
    // One row per customer key: the append lock is held from the look-up
    // to the commit of a new row, so two PCs never add the same key twice.
    underAppendLock(t, [&] {
      const QString key = asStored(ds, "SYNC01", Data.SYNC01);
      const bool found = ds.seek(Data.SYNC01) && ds.fieldText(QStringLiteral("SYNC01")) == key;
      const QStringList& names = TSyncData::fieldNames();
      xLockedWrite(t, found ? xWriteTo::Current : xWriteTo::NewRecord, [&] {
        for (int i = 0; i < names.size(); ++i) ds.setFieldText(names[i], Data.field(i));
      });
    });
    ds.close();
  } catch (const std::exception& e) {
    m_lastMessage = xEngineErrorText(e);
    xEngineErrorMessage(e);
    return true;
  }
  if (Data.SendMode == QLatin1String("R") && Login(true)) {
    if (Data.SYNC11 == QLatin1String("R"))
      UpdateCustomer(true);
    else
      DeleteCustomer(true);
  }
  return true;
}

void TSyncComm::markSent() {
  try {
    xDataSet ds;
    OpenKVSYNC(DataRoot, ds, false);
    ds.setOrderByName(QStringLiteral("SYNC01"));
    xbase::Table& t = ds.table();
    const QString key = asStored(ds, "SYNC01", Data.SYNC01);
    if (ds.seek(Data.SYNC01) && ds.fieldText(QStringLiteral("SYNC01")) == key) {
      xLockedWrite(t, [&] { ds.setFieldText(QStringLiteral("SYNC12"), QStringLiteral("Y")); });
    }
    ds.close();
  } catch (const std::exception& e) {
    xEngineErrorMessage(e);
  }
}

bool TSyncComm::postForStatus(const QString& path, const QByteArray& body, bool showMessages) {
  QString answer;
  if (!postBody(path, body, &answer)) return fail(kNoSite, showMessages);
  const Status s = parseStatus(answer);
  if (!s.isStatus) return fail(kNoSite, showMessages);
  if (!s.ok) return fail(s.message, showMessages);
  m_lastMessage.clear();
  markSent();
  return true;
}

bool TSyncComm::UpdateCustomer(bool showMessages) {
  // Is the memo wanted? A record that asks for none still sends it when
  // its key has no queue row yet.
  bool wantMemo = !xNo(Data.SYNC14);
  if (!wantMemo) {
    try {
      xDataSet ds;
      OpenKVSYNC(DataRoot, ds, false);
      ds.setOrderByName(QStringLiteral("SYNC01"));
      wantMemo =
          !(ds.seek(Data.SYNC01) && ds.fieldText(QStringLiteral("SYNC01")) == asStored(ds, "SYNC01", Data.SYNC01));
      ds.close();
    } catch (const std::exception&) {
      wantMemo = true;
    }
  }
  QByteArray memoBytes;
  if (wantMemo && !xIsBlank(Data.SYNC13) && xIsSafeFileKey(xTrim(Data.SYNC13))) {
    const QString path =
        xResolvePath(xJoinPath(DataRoot, QStringLiteral("MEMO/") + xTrim(Data.SYNC13) + QStringLiteral(".TXT")));
    memoFileBytes(path, memoBytes);
  }
  // The memo is already CP949: it goes into the body as its bytes.
  Pairs pairs = {{QStringLiteral("bizRegNo"), bizDigits()},
                 {QStringLiteral("seqNo"), Data.SYNC01},
                 {QStringLiteral("customerID"), MarkLeadingBlanks(Data.SYNC02)},
                 {QStringLiteral("customerName"), Data.SYNC03},
                 {QStringLiteral("customerInfo"), Data.SYNC04},
                 {QStringLiteral("address"), Data.SYNC07},
                 {QStringLiteral("address2"), Data.SYNC08},
                 {QStringLiteral("telNo"), Data.SYNC05},
                 {QStringLiteral("mobile"), Data.SYNC06}};
  Pairs after = {{QStringLiteral("eDPDateTime"), Data.SYNC09 + QLatin1Char(' ') + Data.SYNC10}};
  for (int i = 0; i < 20; ++i)
    after.push_back({QStringLiteral("subject%1").arg(i + 1, 2, 10, QLatin1Char('0')), Data.HEAD[size_t(i)]});
  for (int i = 0; i < 20; ++i)
    after.push_back(
        {QStringLiteral("remark%1").arg(i + 1, 2, 10, QLatin1Char('0')), MarkLeadingBlanks(Data.DATA[size_t(i)])});
  bool ok1 = false, ok2 = false;
  QByteArray body = FormBody(pairs, &ok1);
  const QByteArray tail = FormBody(after, &ok2);
  if (!ok1 || !ok2) return fail(kNoSite, showMessages);
  const QByteArray memo = xFormEncodeBytes(memoBytes);
  if (!memo.isEmpty()) body += "&memo=" + memo;
  if (!tail.isEmpty()) body += '&' + tail;
  return postForStatus(QStringLiteral("/customerUpdate"), body, showMessages);
}

bool TSyncComm::DeleteCustomer(bool showMessages) {
  bool ok = false;
  const QByteArray body =
      FormBody({{QStringLiteral("bizRegNo"), bizDigits()}, {QStringLiteral("seqNo"), Data.SYNC01}}, &ok);
  if (!ok) return fail(kNoSite, showMessages);
  return postForStatus(QStringLiteral("/customerDelete"), body, showMessages);
}

namespace {

// A piece of the memo list between two separators that cannot begin a
// record (fewer than four fields) continues the record before it: that
// memo's text held the separator itself.
bool beginsRecord(const QString& piece) { return piece.count(QLatin1Char('|')) >= 3; }

}  // namespace

bool TSyncComm::fetchFailed(const QString& reason, int stored, bool showMessages) {
  return fail(MemoFetchFailedText(reason, stored), showMessages);
}

QString TSyncComm::MemoFetchFailedText(const QString& reason, int stored) {
  return QStringLiteral("앱서버에서 메모를 받지 못하였습니다: %1\r").arg(reason) +
         (stored > 0 ? QStringLiteral("그 전에 %1건을 저장하였습니다. ").arg(stored)
                     : QStringLiteral("저장한 메모는 없습니다. ")) +
         QStringLiteral("받지 못한 메모는 앱서버에 그대로 있습니다.");
}

int TSyncComm::FetchMemos(bool showMessages) {
  m_notReceived.clear();
  const xFormAnswer answer = xFormPost(m_server, QStringLiteral("/memo"), {{QStringLiteral("bizRegNo"), bizDigits()}});
  if (!answer.answered) {
    fetchFailed(answer.cut ? QStringLiteral("앱서버의 응답이 도중에 끊겼습니다") : kNoSite, 0, showMessages);
    return 0;
  }
  const QString list = xTrim(answer.text);
  // A memo is taken only from an answer known to be whole: one that said
  // its length or came in chunks (libcurl checked the end), or a list that
  // ends with its separator. An answer that only the closing of the
  // connection ended may have been cut in the middle of a memo.
  if (!answer.endKnown && !list.isEmpty() && !list.endsWith(QStringLiteral("||"))) {
    fetchFailed(QStringLiteral("앱서버의 응답이 끝까지 왔는지 알 수 없습니다 (길이 표시 없이 연결이 닫혔습니다)"), 0,
                showMessages);
    return 0;
  }
  // The records of the answer: key | memo number | date and time | memo
  // text (which may hold "|", but not the separator "||").
  struct Fetched {
    QString key, number, when, memo, date, time;
    QString problem;  // why it cannot be stored; empty when it can
  };
  std::vector<Fetched> fetched;
  {
    QStringList pieces;
    for (const QString& piece : list.split(QStringLiteral("||"))) {
      if (xTrim(piece).isEmpty()) continue;
      if (!pieces.isEmpty() && !beginsRecord(piece))
        pieces.last() += QStringLiteral("||") + piece;
      else
        pieces << piece;
    }
    for (const QString& piece : pieces) {
      const QString record = xTrim(piece);
      if (record.isEmpty()) continue;
      Fetched f;
      const int p1 = record.indexOf(QLatin1Char('|'));
      const int p2 = p1 < 0 ? -1 : record.indexOf(QLatin1Char('|'), p1 + 1);
      const int p3 = p2 < 0 ? -1 : record.indexOf(QLatin1Char('|'), p2 + 1);
      if (p3 < 0) {
        f.key = p1 < 0 ? record : record.left(p1);
        f.problem = QStringLiteral("메모의 형식이 올바르지 않습니다");
      } else {
        f.key = record.left(p1);
        f.number = record.mid(p1 + 1, p2 - p1 - 1);
        f.when = record.mid(p2 + 1, p3 - p2 - 1);
        f.memo = xTrim(record.mid(p3 + 1));
        if (f.memo.contains(QStringLiteral("||")))
          f.problem = QStringLiteral("메모에 구분 기호 '||'가 들어 있어 나누지 않고는 받을 수 없습니다");
        else if (f.key.isEmpty() || f.number.isEmpty() || f.when.isEmpty() || f.memo.isEmpty())
          f.problem = QStringLiteral("비어 있는 항목이 있습니다");
        else if (!memoDateTime(f.when, f.date, f.time))
          f.problem = QStringLiteral("작성일시가 올바르지 않습니다");
        else if (!xCanEncodeCP949(f.key) || !xCanEncodeCP949(f.number) || !xCanEncodeCP949(f.memo))
          f.problem = QStringLiteral("저장할 수 없는 문자가 있습니다");
      }
      fetched.push_back(std::move(f));
    }
  }

  int stored = 0;               // appended now
  std::vector<size_t> inTable;  // memos of the answer that are in the table now
  const auto noteNotReceived = [&] {
    for (const Fetched& f : fetched) {
      if (f.problem.isEmpty()) continue;
      const QString note =
          QStringLiteral("고객고유번호 %1, 메모번호 %2, 작성일시 %3: %4").arg(f.key, f.number, f.when, f.problem);
      m_notReceived << note;
      xSyncLog(QStringLiteral("메모를 받지 못하였습니다 (앱서버에 남아 있습니다) - ") + note);
    }
  };
  try {
    xDataSet ds;
    OpenKVSYME(DataRoot, ds, false);
    ds.setOrderByName(QStringLiteral("SYME01"));
    xbase::Table& t = ds.table();
    const auto widthOf = [&t](const char* field) {
      const int i = t.fieldIndex(field);
      return i < 0 ? 0 : int(t.fields()[size_t(i)].width);
    };
    const int keyWidth = widthOf("SYME01");
    const int numberWidth = widthOf("SYME07");
    // Held while looking for a memo and appending it, so two PCs fetching
    // the same memos never store one twice.
    underAppendLock(t, [&] {
      for (size_t i = 0; i < fetched.size(); ++i) {
        Fetched& f = fetched[i];
        if (!f.problem.isEmpty()) continue;
        if (xCP949Length(f.key) > keyWidth) {
          f.problem = QStringLiteral("고객고유번호가 %1자를 넘습니다").arg(keyWidth);
          continue;
        }
        if (xCP949Length(f.number) > numberWidth) {
          f.problem = QStringLiteral("메모번호가 %1자를 넘습니다").arg(numberWidth);
          continue;
        }
        // Stored before (same key and memo number)? Then it is the same
        // memo only when it holds the same date and text.
        const QString storedKey = asStored(ds, "SYME01", f.key);
        bool seen = false;
        if (ds.seek(storedKey)) {
          for (; !t.eof() && ds.fieldText(QStringLiteral("SYME01")) == storedKey; t.skip()) {
            if (ds.fieldText(QStringLiteral("SYME07")) != f.number) continue;
            if (ds.fieldText(QStringLiteral("SYME09")) == f.date && ds.fieldText(QStringLiteral("SYME10")) == f.time &&
                xFromCP949(QByteArray::fromStdString(t.memo("SYME16"))) == f.memo)
              seen = true;
            else
              f.problem = QStringLiteral("같은 번호의 다른 메모를 이미 받았습니다");
            break;
          }
        }
        if (!f.problem.isEmpty()) continue;
        if (!seen) {
          QString number, name, info, tel, mobile;
          if (OnFindGuest && !OnFindGuest(f.key, number, name, info, tel, mobile)) {
            f.problem = QStringLiteral("고객을 찾을 수 없습니다");
            continue;
          }
          xLockedWrite(t, xWriteTo::NewRecord, [&] {
            ds.setFieldText(QStringLiteral("SYME01"), f.key);
            ds.setFieldText(QStringLiteral("SYME07"), f.number);
            ds.setFieldText(QStringLiteral("SYME09"), f.date);
            ds.setFieldText(QStringLiteral("SYME10"), f.time);
            ds.setFieldText(QStringLiteral("SYME12"), QStringLiteral("N"));
            ds.setFieldText(QStringLiteral("SYME16"), f.memo);
            ds.setFieldText(QStringLiteral("SYME02"), number);
            ds.setFieldText(QStringLiteral("SYME03"), name);
            ds.setFieldText(QStringLiteral("SYME04"), info);
            ds.setFieldText(QStringLiteral("SYME05"), tel);
            ds.setFieldText(QStringLiteral("SYME06"), mobile);
          });
          ++stored;
        }
        inTable.push_back(i);
      }
    });
    ds.close();
  } catch (const std::exception& e) {
    // Nothing is deleted on the server: the memos stored so far are known
    // by their numbers the next time, and stored only once.
    noteNotReceived();
    fetchFailed(xEngineErrorText(e), stored, showMessages);
    return 0;
  }
  noteNotReceived();
  // The server drops exactly the memos that are in the table, committed:
  // each is named by its key, number and date; the others stay there.
  for (size_t i : inTable) {
    const Fetched& f = fetched[i];
    if (!post(QStringLiteral("/memoDelete"),
              {{QStringLiteral("bizRegNo"), bizDigits()},
               {QStringLiteral("seqNo"), f.key},
               {QStringLiteral("memoNo"), f.number},
               {QStringLiteral("writeDate"), f.when}},
              nullptr)) {
      fail(QStringLiteral("앱서버에서 받은 메모를 지우지 못하였습니다: %1\r"
                          "이번에 %2건을 저장하였습니다. 앱서버에 남은 메모는 다음 수신 때 다시 오지만 두 번 "
                          "저장되지는 않습니다.")
               .arg(kNoSite)
               .arg(stored),
           showMessages);
      return 0;
    }
  }
  m_lastMessage.clear();
  return stored;
}

QString TSyncComm::NotReceivedText(int count) {
  return QStringLiteral("%1건은 받지 못하였습니다. 앱서버에 그대로 있으며 내용은 KVSYNC.LOG에 기록하였습니다.")
      .arg(count);
}

void xSyncLog(const QString& line) { xAppendLogLine(QStringLiteral("KVSYNC.LOG"), line); }

bool TSyncComm::UpdateMemo(bool showMessages) {
  const QString path = xTrim(Data.SYNC13);
  QByteArray memo;
  if (path.isEmpty() || !memoFileBytes(xResolvePath(path), memo)) return false;
  bool ok = false;
  QByteArray body = FormBody({{QStringLiteral("bizRegNo"), bizDigits()}, {QStringLiteral("seqNo"), Data.SYNC01}}, &ok);
  if (!ok) return fail(kNoSite, showMessages);
  const QByteArray encoded = xFormEncodeBytes(memo);
  if (!encoded.isEmpty()) body += (body.isEmpty() ? "" : "&") + QByteArray("memo=") + encoded;
  if (!postBody(QStringLiteral("/memoUpdaterUpdate"), body, nullptr)) return fail(kNoSite, showMessages);
  m_lastMessage.clear();
  return true;
}
