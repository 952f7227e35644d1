#include "sync/xHttpPost.h"

#include <curl/curl.h>

#include <mutex>

#include "text/xCodePage.h"

namespace {

xHttpTimeouts& timeouts() {
  static xHttpTimeouts t;
  return t;
}

std::mutex& timeoutsMutex() {
  static std::mutex m;
  return m;
}

size_t collect(char* data, size_t size, size_t count, void* target) {
  static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
  return size * count;
}

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

xHttpTimeouts xHttpPostTimeouts() {
  std::lock_guard<std::mutex> lock(timeoutsMutex());
  return timeouts();
}

void xSetHttpPostTimeouts(const xHttpTimeouts& t) {
  std::lock_guard<std::mutex> lock(timeoutsMutex());
  timeouts() = t;
}

xHttpResult xHttpPost(const QString& url, const QByteArray& body, const QByteArray& contentType,
                      const QByteArray& userAgent) {
  xHttpResult result;
  globalInit();
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = QStringLiteral("curl_easy_init failed");
    return result;
  }
  const xHttpTimeouts t = xHttpPostTimeouts();
  const QByteArray urlBytes = url.toUtf8();
  const QByteArray typeHeader = "Content-Type: " + contentType;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, typeHeader.constData());
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip

  curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(t.connectMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(t.totalMs));
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.constData());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);

  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  result.status = int(status);
  if (rc != CURLE_OK)
    result.error = QString::fromUtf8(curl_easy_strerror(rc));
  else if (status < 200 || status > 299)
    result.error = QStringLiteral("HTTP status %1").arg(status);
  else
    result.ok = true;
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

QByteArray xFormEncodeCP949(const QString& value, bool* ok) {
  bool good = false;
  const QByteArray bytes = xToCP949(value, &good);
  if (ok) *ok = good;
  return good ? xFormEncodeBytes(bytes) : QByteArray();
}

QByteArray xFormEncodeBytes(const QByteArray& bytes) {
  static const char hex[] = "0123456789abcdef";
  QByteArray out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '!' || c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' ||
                       c == '-' || c == '.' || c == '@' || c == '_';
    if (plain) {
      out += char(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
