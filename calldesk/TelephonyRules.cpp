/*
 * Holds the telephone-service rules as free functions: they turn service codes and event texts
 * into captions, keys and dates, build the usage-report forms, and read the stored accounts.
 * Account texts go through one shift routine in both directions, and TPhoneAccounts::load()
 * returns a copy of the accounts as they stand in the file at that moment. Apart from the settings
 * readers and the background post, the results depend on the arguments alone.
 */
#include "TelephonyRules.h"

#include "sync/xBackgroundPosts.h"
#include "sync/xHttpPost.h"
#include "text/xYesNo.h"

QString xQnLoginText(int code) {
  switch (code) {
    case 200:
      return QStringLiteral("서버요청성공");
    case 301:
      return QStringLiteral("다른위치사용");
    case 401:
      return QStringLiteral("미등록아이디");
    case 402:
      return QStringLiteral("비번오류5회");
    case 403:
      return QStringLiteral("임시비번로그인");
    case 404:
      return QStringLiteral("임시비번설정");
    case 405:
      return QStringLiteral("비밀번호오류");
    case 407:
      return QStringLiteral("접속IP오류");
    case 408:
      return QStringLiteral("미등록PC");
    case 500:
      return QStringLiteral("기타http실패");
    case 502:
      return QStringLiteral("협정만료일");
    case 503:
      return QStringLiteral("인증키유효기간");
    case 504:
      return QStringLiteral("인증키비활성");
    case 505:
      return QStringLiteral("인증키타입");
    default:
      return QStringLiteral("기타요청실패");
  }
}

QString xQnLoginCaption(int code) { return QStringLiteral(" CID 수신내역 : ☏ QN OPEN API: ") + xQnLoginText(code); }

QString xTelecomCallBuff(const QString& result) {
  return result == QLatin1String("200") || result == QLatin1String("201") ? QString() : QStringLiteral("B");
}

QString xTelecomKey(const QString& sequence) { return QStringLiteral("q") + sequence; }

QStringList xSplitLineEvent(const QString& text) {
  QStringList items;
  QString rest = text;
  // Empty items between bars are kept, but a blank remainder ends the list: "a||b" gives "a", ""
  // and "b", while "a|b| " gives two items. Whatever follows the nineteenth bar is dropped.
  while (items.size() < 19 && !rest.trimmed().isEmpty()) {
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0) {
      items << rest;
      break;
    }
    items << rest.left(bar);
    rest = rest.mid(bar + 1);
  }
  return items;
}

TRingEvent xParseRingEvent(const QString& text) {
  TRingEvent e;
  // The offsets count from the start of the item, so the tag has to lead it: "ISDIAL:0" gives "0".
  // When a tag occurs twice the later item wins, and without ISDIAL the "X" stays and the ring
  // does not count as incoming.
  for (const QString& item : xSplitLineEvent(text)) {
    if (item.contains(QLatin1String("ISDIAL:")))
      e.isDial = item.mid(7, 1);
    else if (item.contains(QLatin1String("CALLERID:")))
      e.number = item.mid(9);
  }
  return e;
}

QString xMissedEntryDateTime(const QString& dateText, const QDateTime& now) {
  // Only the digit positions are cut out, whatever separators stand between them, so "YYYY-MM-DD
  // HH:MM:SS" becomes "YYYY.MM.DD HH:MM". A month 13 or an hour 24 fails the check below and gives
  // the current time.
  const QString date =
      dateText.mid(0, 4) + QLatin1Char('.') + dateText.mid(5, 2) + QLatin1Char('.') + dateText.mid(8, 2);
  const QString time = dateText.mid(11, 5);
  const QDate d = QDate::fromString(date, QStringLiteral("yyyy.MM.dd"));
  const QTime t = QTime::fromString(time, QStringLiteral("HH:mm"));
  if (!d.isValid() || !t.isValid()) return now.toString(QStringLiteral("yyyy.MM.dd HH:mm"));
  return date + QLatin1Char(' ') + time;
}

QString xReportEncode(const QString& value) { return QString::fromLatin1(xFormEncodeCP949(value)); }

QByteArray xUsageReportBody(bool cidNo, const QString& cidis, bool qnUsed, const QDate& today, const QString& userId) {
  // The values are encoded one by one before joining, so an "&" or "=" inside the user id cannot
  // start a new field. The encoded text is plain ASCII and passes through Latin-1 unchanged.
  const QStringList fields = {
      QStringLiteral("MODE=") + xReportEncode(QStringLiteral("GUEST")),
      QStringLiteral("PCIDIS=") + xReportEncode(cidNo ? QStringLiteral("X") : cidis),
      QStringLiteral("QNOAIS=") + xReportEncode(qnUsed ? QStringLiteral("H") : QStringLiteral("X")),
      QStringLiteral("QNOALM=") + xReportEncode(today.toString(QStringLiteral("yyyy.MM.dd"))),
      QStringLiteral("QNOAID=") + xReportEncode(userId),
  };
  return fields.join(QLatin1Char('&')).toLatin1();
}

QByteArray xControlListBody(const QStringList& entries) {
  // The entries are joined before encoding, so the commas between them travel as "%2c".
  return (QStringLiteral("MODE=GUEST&QNOATL=") + xReportEncode(entries.join(QLatin1Char(',')))).toLatin1();
}

QString xReportUserAgent() {
  return QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; .NET CLR 2.0.50727; .NET CLR 1.1.4322)");
}

int xOutgoingLine(int lineSetting) { return lineSetting >= 0 && lineSetting <= 8 ? lineSetting + 1 : 0; }

QString xDialNumber(const QString& shown) {
  QString n = shown;
  n.remove(QLatin1Char(' '));
  n.remove(QLatin1Char('-'));
  return n;
}

namespace {
constexpr int kFirst = 0x21, kRange = 94;  // '!' .. '~'
// The shift depends on the position and repeats every seven characters: 3, 4, 5, 6, 7, 8, 9, then
// 3 again. Accounts already stored can be read back only while this sequence stays the same.
int shiftAt(qsizetype i) { return int(i % 7) + 3; }
QString shifted(const QString& text, int sign) {
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const char16_t c = out.at(i).unicode();
    // Characters outside the range stay but still count as positions. Shifted ones never leave the
    // range and the length does not change, so the way back meets the same characters at the same
    // places.
    if (c < kFirst || c >= kFirst + kRange) continue;
    // Adding kRange keeps the sum from going negative when shifting back. At position 0, "_" (62)
    // moves to 65, which is "b"; the way back is 65 - 3 + 94 = 156, and modulo 94 that is 62
    // again. "~" (93) wraps round to 2, which is "#".
    const int pos = (int(c) - kFirst + sign * shiftAt(i) + kRange) % kRange;
    out[i] = QChar(char16_t(kFirst + pos));
  }
  return out;
}
}  // namespace

QString xScrambleAccount(const QString& plain) { return shifted(plain, 1); }
QString xUnscrambleAccount(const QString& stored) { return shifted(stored, -1); }

#include "settings/xIniFile.h"
#include "settings/xSettings.h"

QString xReadAccount(const QString& ini, const QString& section, const QString& key) {
  // The missing key is handled before unscrambling, because "_" passed through the shift would
  // come out as another character. A key that is present but empty gives an empty text, not "_".
  if (!xIniHas(ini, section, key)) return QStringLiteral("_");
  return xUnscrambleAccount(xIniRead(ini, section, key, QString()));
}

QString xDefaultQnAuthKey() { return QStringLiteral("3bbd12807fe46cecb325b70237fa630a301f03eb"); }

// The account keys and their defaults match CallerSettingsModel::loadAccounts() and
// saveAccounts(), so a change to one has to be made in the others too.
TPhoneAccounts TPhoneAccounts::load() {
  TPhoneAccounts a;
  const QString ini = xLogFile(QStringLiteral("KVUSER.INI"));
  auto read = [&ini](const char* section, const QString& key, const QString& dflt) {
    return xIniRead(ini, QString::fromLatin1(section), key, dflt);
  };
  auto account = [&ini](const char* section, const QString& key) {
    return xReadAccount(ini, QString::fromLatin1(section), key);
  };
  a.qnUsed = xYes(read("QN", QStringLiteral("UserOK"), QStringLiteral("0")));
  a.qnUser = account("QN", QStringLiteral("UserID"));
  a.qnPassword = account("QN", QStringLiteral("UserPW"));
  a.qnLink = read("QN", QStringLiteral("Link"), QString());
  a.authKey = read("QN", QStringLiteral("AuthKey"), xDefaultQnAuthKey());
  a.lgUsed = xYes(read("LGCEN", QStringLiteral("UserOK"), QStringLiteral("N")));
  a.line = read("LGCEN", QStringLiteral("LINE"), QStringLiteral("0")).toInt();
  a.lgLink = read("LGCEN", QStringLiteral("Link"), QString());
  for (int i = 0; i < 9; ++i) {
    const QString nn = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    a.lineUsed[i] = xYes(read("LGCEN", QStringLiteral("US") + nn, QStringLiteral("N")));
    a.lineId[i] = account("LGCEN", QStringLiteral("ID") + nn);
    a.linePassword[i] = account("LGCEN", QStringLiteral("PW") + nn);
  }
  return a;
}

QString xUsageReportHost() {
  // Read from the file at each call, so no copy has to be refreshed. Trimming makes a value of
  // blanks count as empty, which means no reports.
  return xIniRead(xLogFile(QStringLiteral("KVCALLER.INI")), QStringLiteral("SET"), QStringLiteral("REPORTHOST"),
                  QString())
      .trimmed();
}

void xPostReportInBackground(const QString& url, const QByteArray& body) {
  const QByteArray agent = xReportUserAgent().toLatin1();
  // The lambda holds its own copies of address, body and agent, since it may run after this
  // function has returned and the caller's strings are gone.
  xBackgroundPosts::program().start(
      [url, body, agent] { xHttpPost(url, body, QByteArrayLiteral("application/x-www-form-urlencoded"), agent); });
}
