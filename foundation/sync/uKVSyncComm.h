#pragma once
// The client of the shop's smartphone app server (the VELOTA service): it
// logs in with the shop's account, keeps the queue of customer records in
// KVSYNC.DBF, posts customer updates and deletions, fetches the memos typed
// on the phone into KVSYME.DBF and posts a customer's memo file.
//
// Every exchange is a form post that blocks the caller until the answer is
// in or a time-out runs out (xHttpPost.h). KVVELOTA.INI [SET] SERVER holds
// the server's base address ("http://host:port"); blank means no server,
// and every post fails at once with "사이트접속이 안됩니다".
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <utility>
#include <vector>

// ---- KVVELOTA.INI ------------------------------------------------------------

// LOG/KVVELOTA.INI of the program folder.
QString xVelotaIniPath();
// A value of [SET] (BZ, ID, PW, ST, A1, A2, SERVER) with its default.
QString xReadVelota(const QString& key);
// The same value from another copy of the file (the data root's LOG copy).
QString xReadVelotaFile(const QString& path, const QString& key);
// Writes a value of [SET]; the file is kept readable by its owner only
// (it holds the password). False when it cannot be written.
bool xWriteVelota(const QString& key, const QString& value);

// ---- the record ----------------------------------------------------------------

// One customer as the app server receives it: SYNC01..SYNC14, the send mode,
// HEAD01..HEAD20 and DATA01..DATA20 (55 texts). Every text but the send mode
// is also a field of KVSYNC.DBF.
struct TSyncData {
  QString SYNC01, SYNC02, SYNC03, SYNC04, SYNC05, SYNC06, SYNC07, SYNC08, SYNC09, SYNC10, SYNC11, SYNC12, SYNC13,
      SYNC14;
  QString SendMode;
  std::array<QString, 20> HEAD;  // HEAD[0] is HEAD01
  std::array<QString, 20> DATA;  // DATA[0] is DATA01

  // The 54 field names of KVSYNC.DBF in their order and the text of each.
  static const QStringList& fieldNames();
  QString& field(int i);  // 0..53
  const QString& field(int i) const;
};

// Customer look-up by key: (key; out number, name, information, telephone,
// mobile) -> found.
using TFindGuest = std::function<bool(const QString& key, QString& number, QString& name, QString& info, QString& tel,
                                      QString& mobile)>;

// ---- the client ----------------------------------------------------------------

class TSyncComm {
 public:
  TSyncComm();

  QString BizNo;     // BZ as read
  QString ID;        // ID as read
  QString Password;  // PW as read (never shown or logged)
  QString DataRoot;  // the data root when created
  TSyncData Data;
  TFindGuest OnFindGuest;

  void LoadSettings();
  bool Login(bool showMessages);
  // Writes the record into the queue and, in send mode "R", posts it.
  // Always true.
  bool Send();
  bool UpdateCustomer(bool showMessages);
  bool DeleteCustomer(bool showMessages);
  // Memos stored now (0 on failure or when none). Memos are taken only from
  // an answer known to be whole (a declared length met, the last chunk, or
  // a list ending with its separator); any other answer stores nothing.
  // The server is told to drop each memo that is in KVSYME.DBF once the
  // table is closed, one "/memoDelete" per memo (its key, number and date);
  // a memo is known by its key and number (SYME07), so two memos of one
  // text are two. A memo that cannot be stored (no date, unknown customer,
  // a key too long, text CP949 cannot hold, a text holding the separator
  // "||") stays on the server, is named in NotReceived and in KVSYNC.LOG.
  // A failure leaves LastMessage saying what failed and how many memos
  // were stored before it.
  int FetchMemos(bool showMessages);
  // The memos of the last fetch that were not stored, one line each.
  const QStringList& NotReceived() const { return m_notReceived; }
  // "n건은 받지 못하였습니다 ..." for the count of those memos.
  static QString NotReceivedText(int count);
  // "앱서버에서 메모를 받지 못하였습니다: <reason>" with the memos stored before.
  static QString MemoFetchFailedText(const QString& reason, int stored);
  bool UpdateMemo(bool showMessages);

  // The status object of an answer: true when "result" is "200".
  static bool ParseReply(const QString& answer, QString& message, QString& bizNo);
  // Leading blanks turned into "_" (inner and trailing blanks stay).
  static QString MarkLeadingBlanks(const QString& text);

  // The message of the last failed operation (shown or not); empty after a
  // success.
  const QString& LastMessage() const { return m_lastMessage; }

  // Form body of pairs in their order; a pair whose value is empty is left
  // out; every value is form-encoded in CP949. Empty (and ok false) when a
  // value cannot be written in CP949.
  static QByteArray FormBody(const std::vector<std::pair<QString, QString>>& pairs, bool* ok = nullptr);

 private:
  using Pairs = std::vector<std::pair<QString, QString>>;
  // Posts to a path of the server: true with the answer (as CP949 text)
  // when an answer with a 2xx status came back.
  bool post(const QString& path, const Pairs& pairs, QString* answer);
  bool postBody(const QString& path, const QByteArray& body, QString* answer);
  // Posts and reads the status object; on success the queue row is marked sent.
  bool postForStatus(const QString& path, const QByteArray& body, bool showMessages);
  bool fail(const QString& message, bool showMessages);
  bool fetchFailed(const QString& reason, int stored, bool showMessages);
  void markSent();
  QString bizDigits() const;

  QString m_server;
  QString m_lastMessage;
  QStringList m_notReceived;
};

// Adds a dated line to the sync log LOG/KVSYNC.LOG of the program folder.
void xSyncLog(const QString& line);
