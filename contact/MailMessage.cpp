/*
 * Turns the fields of one mail into the bytes handed to the mail server. Build normalises the
 * text, settles one charset for the whole mail, then writes the headers, an empty line and the
 * base64 body. Names and subject pass through Phrase and addresses through HeaderSafe, so a line
 * break in a field cannot start a new header. AddressUsable is not called by Build; callers test
 * the addresses first, as the bulk sending does.
 */
#include "MailMessage.h"

#include <QRandomGenerator>
#include <QStringEncoder>

#include "text/xClock.h"
#include "text/xCodePage.h"

namespace {

bool printableAscii(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
  return true;
}

// MIME allows 76 characters in an encoded line, which is 57 bytes of text. Each line, the last
// included, ends in CR LF; an empty text gives no line.
QByteArray base64Lines(const QByteArray& bytes) {
  const QByteArray b64 = bytes.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76) + "\r\n";
  return out;
}

}  // namespace

// Converts to CP949 and then checks the byte pairs, because CP949 holds more syllables than
// EUC-KR. "똠" is 8C 63 in CP949: the conversion succeeds, but the first byte lies below A1 and the
// text is refused.
bool MailMessage::FitsEucKr(const QString& text) {
  bool ok = false;
  const QByteArray bytes = xToCP949(text, &ok);
  if (!ok) return false;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) continue;
    // A first byte at the very end has no partner to check.
    if (i + 1 >= bytes.size()) return false;
    const unsigned char t = static_cast<unsigned char>(bytes[i + 1]);
    // KS X 1001: both bytes in A1-FE; CP949's extension syllables are not.
    if (c < 0xa1 || c > 0xfe || t < 0xa1 || t > 0xfe) return false;
    // Steps over the second byte; otherwise it would be taken for the first byte of the next
    // character.
    ++i;
  }
  return true;
}

QByteArray MailMessage::Encode(const QString& text, const QString& charset) {
  // CP949 gives the same bytes as EUC-KR for characters that pass FitsEucKr. Any charset name
  // other than "euc-kr" yields UTF-8 bytes.
  if (charset.compare(QLatin1String("euc-kr"), Qt::CaseInsensitive) == 0) return xToCP949(text);
  return text.toUtf8();
}

QString MailMessage::HeaderSafe(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\r'), QLatin1Char(' '));
  t.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return t;
}

QByteArray MailMessage::Phrase(const QString& text, const QString& charset) {
  const QString safe = HeaderSafe(text);
  // An empty text counts as printable and comes back empty.
  if (printableAscii(safe)) {
    bool plain = true;
    for (const QChar c : safe)
      if (QStringLiteral("()<>@,;:\\\".[]").contains(c)) plain = false;
    if (plain) return safe.toLatin1();
    QString q = safe;
    // Backslashes go first; in the other order the ones added before the quotes would be doubled
    // again.
    q.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\""), QLatin1String("\\\""));
    return "\"" + q.toLatin1() + "\"";
  }
  // Encoded words of whole characters, each within 75 characters.
  QByteArray out;
  QString chunk;
  const QByteArray prefix = "=?" + charset.toLatin1() + "?B?";
  auto flush = [&] {
    if (chunk.isEmpty()) return;
    // A line break followed by a blank continues the header, and readers drop it between two
    // encoded words, so the pieces join without a gap.
    if (!out.isEmpty()) out += "\r\n ";
    out += prefix + Encode(chunk, charset).toBase64() + "?=";
    chunk.clear();
  };
  for (qsizetype i = 0; i < safe.size();) {
    // A surrogate pair is one character and must stay in one encoded word; cut in half, neither
    // part could be encoded.
    const qsizetype units = (safe[i].isHighSurrogate() && i + 1 < safe.size()) ? 2 : 1;
    const QString one = safe.mid(i, units);
    // 36 bytes become 48 base64 characters; with "=?euc-kr?B?" (11) and "?=" (2) that makes 61,
    // below the limit of 75. The chunk is flushed before the character that would pass 36 is
    // added.
    if (Encode(chunk + one, charset).size() > 36) flush();
    chunk += one;
    i += units;
  }
  // The last chunk has not reached the limit and would be lost without this.
  flush();
  return out;
}

bool MailMessage::AddressUsable(const QString& address) {
  if (!address.contains(QLatin1Char('@'))) return false;
  for (const QChar c : address)
    if (c == QLatin1Char('<') || c == QLatin1Char('>') || c.isSpace() || c == QLatin1Char('\r') ||
        c == QLatin1Char('\n'))
      return false;
  return true;
}

QByteArray MailMessage::DateText(const QDateTime& when) {
  // Fixed English names, because the mail date format does not follow the system language.
  static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Minutes east of UTC: 32400 seconds give 540, written "+0900"; -12600 give -210, written
  // "-0330". The sign is written apart, so the hours and minutes use the absolute value.
  const int offset = when.offsetFromUtc() / 60;
  const QDate d = when.date();
  const QTime t = when.time();
  return QByteArray(days[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()).rightJustified(2, '0') + " " +
         months[d.month() - 1] + " " + QByteArray::number(d.year()) + " " +
         t.toString(QStringLiteral("HH:mm:ss")).toLatin1() + " " + (offset < 0 ? "-" : "+") +
         QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') +
         QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
}

QByteArray MailMessage::Build(QString* charsetUsed) const {
  QString body = Html;
  // The order matters: pairs become one LF first, then lone CRs, then each LF becomes CR LF.
  // Starting with the lone CRs would turn each pair into two line breaks.
  body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  body.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  QString charset = Charset;
  if (charset.isEmpty())
    charset = (FitsEucKr(Subject) && FitsEucKr(ToName) && FitsEucKr(FromName) && FitsEucKr(body))
                  ? QStringLiteral("euc-kr")
                  : QStringLiteral("UTF-8");
  if (charsetUsed) *charsetUsed = charset;
  const QByteArray from = HeaderSafe(FromAddress).toLatin1();
  const QByteArray to = HeaderSafe(ToAddress).toLatin1();
  const QDateTime now = xNow();
  // Takes what follows the first "@" for the Message-ID; "localhost" stands in when nothing does.
  const QString domain = FromAddress.section(QLatin1Char('@'), 1).trimmed();
  QByteArray m;
  m += "Date: " + DateText(now) + "\r\n";
  m += "From: " + (FromName.isEmpty() ? QByteArray() : Phrase(FromName, charset) + " ") + "<" + from + ">\r\n";
  m += "To: " + (ToName.trimmed().isEmpty() ? QByteArray() : Phrase(ToName, charset) + " ") + "<" + to + ">\r\n";
  m += "Subject: " + Phrase(Subject, charset) + "\r\n";
  // The time down to milliseconds plus a random number keeps the ids of mails built in quick
  // succession apart.
  m += "Message-ID: <" + now.toString(QStringLiteral("yyyyMMddHHmmsszzz")).toLatin1() + "." +
       QByteArray::number(QRandomGenerator::global()->generate(), 16) + "@" +
       (domain.isEmpty() ? QByteArray("localhost") : HeaderSafe(domain).toLatin1()) + ">\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: text/html; charset=" + charset.toLatin1() + "\r\n";
  m += "Content-Transfer-Encoding: base64\r\n";
  // The empty line ends the headers; anything added after it would belong to the body.
  m += "\r\n";
  m += base64Lines(Encode(body, charset));
  return m;
}
