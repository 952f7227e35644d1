/*
 * Sends one mail through libcurl and turns a failure into a message text. xSmtpSend applies the
 * test overrides, chooses the URL scheme, hands over the envelope and lets libcurl pull the
 * message through readMessage. The TLS port lives in the process-wide overrides, so the URL, the
 * STARTTLS choice and the failure text follow the same value.
 */
#include "SmtpSender.h"
#include "sync/xCurl.h"


#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// `set` guards the time-outs and the CA file only; tlsPort is read at all times, hence its default
// of 465.
struct Overrides {
  bool set = false;
  int connectMs = 0, totalMs = 0;
  QString caFile;
  int tlsPort = 465;
};
Overrides& overrides() {
  static Overrides o;
  return o;
}

// Holds a pointer to the caller's message, which must stay alive until the transfer has ended.
struct Upload {
  const QByteArray* bytes;
  qsizetype at = 0;
};

// Copies what fits and moves the position on. Returning 0 tells libcurl that the message is
// complete: 20,000 bytes through a 16,384-byte buffer give 16,384, then 3,616, then 0.
size_t readMessage(char* buffer, size_t size, size_t count, void* userp) {
  auto* u = static_cast<Upload*>(userp);
  const size_t room = size * count;
  const size_t left = size_t(u->bytes->size() - u->at);
  const size_t n = std::min(room, left);
  if (n > 0) std::memcpy(buffer, u->bytes->constData() + u->at, n);
  u->at += qsizetype(n);
  return n;
}

// Reports all bytes as taken, since a smaller count would make libcurl abort the transfer; without
// a callback libcurl would write to standard output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

void xSetSmtpTestOverrides(int connectMs, int totalMs, const QString& caFile, int tlsPort) {
  overrides() = {true, connectMs, totalMs, caFile, tlsPort};
}

namespace {
// Port 465 with "A" or "Y" is TLS from the first byte; 465 with "N" and 587 with "Y" are not.
bool implicitTls(const SmtpSettings& s) {
  return s.Port == overrides().tlsPort && s.Tls.trimmed().toUpper() != QLatin1String("N");
}
}  // namespace

QString xSmtpTlsPortText(int port) {
  return QStringLiteral(
             "메일서버의 포트 %1 는 처음부터 TLS(SSL)로 연결하는 포트입니다.\r"
             "TLS 사용을 \"N\" 이 아닌 값으로 바꾸거나 TLS 없이 받는 포트(587 또는 25)를 지정하십시오")
      .arg(port);
}

QString xSmtpUrl(const SmtpSettings& s) {
  return (implicitTls(s) ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + s.Site.trimmed() +
         QLatin1Char(':') + QString::number(s.Port);
}

void xClearSmtpTestOverrides() { overrides() = Overrides(); }

SmtpSettings xSmtpEffective(SmtpSettings s) {
  if (overrides().set) {
    s.ConnectMs = overrides().connectMs;
    s.TotalMs = overrides().totalMs;
    if (!overrides().caFile.isEmpty()) s.CaFile = overrides().caFile;
  }
  return s;
}

SmtpResult xSmtpSend(const SmtpSettings& given, const QString& from, const QString& to, const QByteArray& message) {
  static std::once_flag once;
  // libcurl's global set-up must come before the first handle; call_once makes concurrent first
  // sends wait for it.
  std::call_once(once, [] { xcurl::global_init(CURL_GLOBAL_DEFAULT); });
  const SmtpSettings s = xSmtpEffective(given);
  SmtpResult result;
  const QString tls = s.Tls.trimmed().toUpper();
  const bool implicit = implicitTls(s);
  const QByteArray url = xSmtpUrl(s).toUtf8();
  CURL* curl = xcurl::easy_init();
  if (!curl) {
    result.error = QStringLiteral("curl_easy_init failed");
    return result;
  }
  char errors[CURL_ERROR_SIZE] = {0};
  const QByteArray user = s.User.trimmed().toUtf8();
  const QByteArray pass = s.Pass.trimmed().toUtf8();
  const QByteArray mailFrom = "<" + from.toUtf8() + ">";
  const QByteArray rcpt = "<" + to.toUtf8() + ">";
  const QByteArray ca = s.CaFile.toUtf8();
  curl_slist* recipients = xcurl::slist_append(nullptr, rcpt.constData());
  Upload upload{&message};
  xcurl::easy_setopt(curl, CURLOPT_URL, url.constData());
  xcurl::easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Keeps libcurl from using signals for time-outs, which would disturb other threads.
  xcurl::easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  xcurl::easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
  xcurl::easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(s.ConnectMs));
  xcurl::easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(s.TotalMs));
  xcurl::easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  xcurl::easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty()) xcurl::easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
  // An smtps connection is encrypted already, so STARTTLS matters only here. A setting other than
  // "Y" or "N" tries it and goes on in plain text when the server does not offer it.
  if (!implicit) {
    const long use = tls == QLatin1String("Y")   ? long(CURLUSESSL_ALL)
                     : tls == QLatin1String("N") ? long(CURLUSESSL_NONE)
                                                 : long(CURLUSESSL_TRY);
    xcurl::easy_setopt(curl, CURLOPT_USE_SSL, use);
  }
  if (!user.isEmpty()) {
    xcurl::easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    xcurl::easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
  }
  xcurl::easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
  xcurl::easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  xcurl::easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
  xcurl::easy_setopt(curl, CURLOPT_READDATA, &upload);
  // Without the upload flag libcurl would send an SMTP command instead of a mail.
  xcurl::easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  xcurl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  const CURLcode rc = xcurl::easy_perform(curl);
  if (rc == CURLE_OK) {
    result.ok = true;
  } else {
    QString text = QString::fromUtf8(xcurl::easy_strerror(rc));
    // The buffer starts empty, so a first character means that libcurl added a detail.
    if (errors[0]) text += QStringLiteral(": ") + QString::fromUtf8(errors).trimmed();
    // The account's password never reaches a message.
    if (!pass.isEmpty()) text.replace(QString::fromUtf8(pass), QStringLiteral("****"));
    // Plain text on the TLS port: the server waits for a TLS greeting and
    // never says a word, so all libcurl has to tell is a time-out.
    long reply = 0;
    xcurl::easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    if (!implicit && s.Port == overrides().tlsPort && reply == 0)
      text = xSmtpTlsPortText(s.Port) + QStringLiteral("\r(") + text + QLatin1Char(')');
    result.error = text;
  }
  // libcurl keeps the pointer to this list without copying it, so it is freed after the transfer.
  xcurl::slist_free_all(recipients);
  xcurl::easy_cleanup(curl);
  return result;
}
