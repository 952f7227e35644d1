/*
 * Sends form posts, file posts and plain gets through libcurl and turns the answers to the posts
 * of forms and files into text. Form fields pass from xFormPost through xFormBody and
 * xFormEncodeCP949 to xFormPostBody. Each kind of request prepares its own handle and then goes
 * through perform(), which sets the common options, runs the transfer and reads the outcome. The
 * time-outs are shared by all threads behind a mutex, while the cancel flag belongs to one thread,
 * so an xHttpCancelScope reaches only requests made on its own thread.
 */
#include "sync/xHttpPost.h"
#include "sync/xCurl.h"
#include "sync/xHttpGet.h"


#include <mutex>

#include <QFile>
#include <QStringDecoder>

#include "text/xCodePage.h"

namespace {

// Made at first use, so start-up code elsewhere can already ask for it. Hold timeoutsMutex() while
// using the reference.
xHttpTimeouts& timeouts() {
  static xHttpTimeouts t;
  return t;
}

std::mutex& timeoutsMutex() {
  static std::mutex m;
  return m;
}

// libcurl delivers the body in pieces, so each is appended; any return other than the full byte
// count ends the transfer as failed.
size_t collect(char* data, size_t size, size_t count, void* target) {
  static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
  return size * count;
}

// What the headers of the final answer say about where its body ends.
struct Framing {
  bool length = false;   // a Content-Length
  bool chunked = false;  // Transfer-Encoding: chunked
};

size_t readHeader(char* data, size_t size, size_t count, void* target) {
  auto* f = static_cast<Framing*>(target);
  // The data has no closing null, so its length comes from the arguments. Lower case, because
  // header names may arrive in any case.
  const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed().toLower();
  if (line.startsWith("http/"))
    *f = Framing();  // a new answer (after a 1xx) starts afresh
  else if (line.startsWith("content-length:"))
    f->length = true;
  else if (line.startsWith("transfer-encoding:") && line.contains("chunked"))
    f->chunked = true;
  return size * count;
}

// The flag of the innermost xHttpCancelScope of this thread; null when none.
thread_local const std::atomic<bool>* t_cancel = nullptr;

// A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which perform() reports as
// cancelled.
int giveUpWhenCancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

void httpPostGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { xcurl::global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Scopes nest: each keeps the flag it found and puts it back at its end, so they must end in
// reverse order on the thread that made them. Only the address is held, so the flag must outlive
// the scope.
xHttpCancelScope::xHttpCancelScope(const std::atomic<bool>& flag) : m_before(t_cancel) { t_cancel = &flag; }
xHttpCancelScope::~xHttpCancelScope() { t_cancel = m_before; }

// Returns a copy taken under the lock; perform() takes one per request, so a change applies from
// the next request on.
xHttpTimeouts xHttpPostTimeouts() {
  std::lock_guard<std::mutex> lock(timeoutsMutex());
  return timeouts();
}

void xSetHttpPostTimeouts(const xHttpTimeouts& t) {
  std::lock_guard<std::mutex> lock(timeoutsMutex());
  timeouts() = t;
}

namespace {

// Runs one prepared request: the common options, the answer collected,
// the status and the failure read. Takes ownership of `headers`.
xHttpResult perform(CURL* curl, const QString& url, curl_slist* headers, const QByteArray& userAgent) {
  xHttpResult result;
  const xHttpTimeouts t = xHttpPostTimeouts();
  const QByteArray urlBytes = url.toUtf8();
  // A name with nothing after its colon removes the header libcurl would add by itself. For a
  // caller that passes null, this line starts the list.
  headers = xcurl::slist_append(headers, "Expect:");  // no 100-continue round trip
  xcurl::easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
  xcurl::easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect therefore comes back with its own status, 302 for instance, and counts as a failure
  // below.
  xcurl::easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  xcurl::easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  xcurl::easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate names the host being called.
  xcurl::easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  xcurl::easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(t.connectMs));
  xcurl::easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(t.totalMs));
  xcurl::easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  xcurl::easy_setopt(curl, CURLOPT_USERAGENT, userAgent.constData());
  xcurl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  xcurl::easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  Framing framing;
  xcurl::easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
  xcurl::easy_setopt(curl, CURLOPT_HEADERDATA, static_cast<void*>(&framing));
  // The callback is only called with NOPROGRESS at 0. The cast drops const because libcurl takes a
  // plain void pointer; the callback just reads the flag.
  if (t_cancel) {
    xcurl::easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, giveUpWhenCancelled);
    xcurl::easy_setopt(curl, CURLOPT_XFERINFODATA, static_cast<void*>(const_cast<std::atomic<bool>*>(t_cancel)));
    xcurl::easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }

  const CURLcode rc = xcurl::easy_perform(curl);
  long status = 0;
  // Read even after a failed transfer, since an answer that broke off still has a status; 0 means
  // that none came.
  xcurl::easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  result.status = int(status);
  char* type = nullptr;
  // The text belongs to the handle, so it is copied before the caller cleans the handle up.
  if (xcurl::easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) result.contentType = type;
  long version = 0;
  xcurl::easy_getinfo(curl, CURLINFO_HTTP_VERSION, &version);
  // libcurl checks a declared length and the last chunk itself (a shortfall
  // is CURLE_PARTIAL_FILE); HTTP/2 and later frame every stream.
  result.endKnown = framing.length || framing.chunked || version >= CURL_HTTP_VERSION_2_0;
  // A receive error counts as a cut answer only when part of the body had arrived.
  result.cut = rc == CURLE_PARTIAL_FILE || (rc == CURLE_RECV_ERROR && !result.body.isEmpty());
  // libcurl reports CURLE_OK for a 404 as well, so the status is judged separately once the
  // transfer itself went through.
  if (rc != CURLE_OK) {
    result.error = QString::fromUtf8(xcurl::easy_strerror(rc));
    result.timedOut = rc == CURLE_OPERATION_TIMEDOUT;
    result.cancelled = rc == CURLE_ABORTED_BY_CALLBACK;
  } else if (status < 200 || status > 299)
    result.error = QStringLiteral("HTTP status %1").arg(status);
  else
    result.ok = true;
  xcurl::slist_free_all(headers);
  return result;
}

// Only a good answer is decoded; a failed one keeps its status and error and has no text.
xFormAnswer answerOf(const xHttpResult& r) {
  xFormAnswer a;
  a.answered = r.ok;
  a.status = r.status;
  a.error = r.error;
  a.endKnown = r.endKnown;
  a.cut = r.cut;
  if (r.ok) a.text = xDecodeAnswer(r.body, r.contentType);
  return a;
}

// The value of the charset parameter of a Content-Type, lower case and
// without quotes; empty when there is none.
QByteArray charsetOf(const QByteArray& contentType) {
  const QList<QByteArray> parts = contentType.split(';');
  // Part 0 is the media type, so the search starts at 1. From text/html; Charset="EUC-KR" comes
  // euc-kr, and the first charset found wins.
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QByteArray part = parts[i].trimmed();
    const qsizetype eq = part.indexOf('=');
    if (eq < 0 || part.left(eq).trimmed().toLower() != "charset") continue;
    QByteArray value = part.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
    return value.trimmed().toLower();
  }
  return QByteArray();
}

xFormAnswer failed(const QString& why) {
  xFormAnswer a;
  a.error = why;
  return a;
}

}  // namespace

xHttpResult xHttpPost(const QString& url, const QByteArray& body, const QByteArray& contentType,
                      const QByteArray& userAgent, const QList<QByteArray>& extraHeaders) {
  httpPostGlobalInit();
  CURL* curl = xcurl::easy_init();
  if (!curl) {
    xHttpResult result;
    result.error = QStringLiteral("curl_easy_init failed");
    return result;
  }
  const QByteArray typeHeader = "Content-Type: " + contentType;
  curl_slist* headers = xcurl::slist_append(nullptr, typeHeader.constData());
  // A line with CR or LF would smuggle further header lines in; it is not sent.
  for (const QByteArray& line : extraHeaders)
    if (!line.contains('\r') && !line.contains('\n')) headers = xcurl::slist_append(headers, line.constData());
  xcurl::easy_setopt(curl, CURLOPT_POST, 1L);
  // libcurl keeps this pointer without copying the bytes, so body must last until perform()
  // returns. The explicit size lets it contain zero bytes.
  xcurl::easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
  xcurl::easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
  xHttpResult result = perform(curl, url, headers, userAgent);
  // The header list went with perform(), so only the handle is left to release.
  xcurl::easy_cleanup(curl);
  return result;
}

xHttpResult xHttpGet(const QString& url) {
  httpPostGlobalInit();
  CURL* curl = xcurl::easy_init();
  if (!curl) {
    xHttpResult result;
    result.error = QStringLiteral("curl_easy_init failed");
    return result;
  }
  xcurl::easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  xHttpResult result = perform(curl, url, nullptr, kFormUserAgent);
  xcurl::easy_cleanup(curl);
  return result;
}

QString xDecodeAnswer(const QByteArray& body, const QByteArray& contentType) {
  const QByteArray charset = charsetOf(contentType);
  // The Korean names of the Windows code page all mean CP949, which is what
  // the converter of this system reads.
  static const QByteArrayList korean = {"euc-kr", "cp949", "ks_c_5601-1987", "x-windows-949", "windows-949", "uhc"};
  if (charset.isEmpty() || korean.contains(charset)) return xFromCP949(body);
  // Other names, such as utf-8, are left to Qt; one it does not know gives an invalid decoder, and
  // the body is then read as CP949 like an answer without a charset.
  QStringDecoder decoder(charset.constData());
  if (!decoder.isValid()) return xFromCP949(body);
  return decoder.decode(body);
}

const QByteArray kFormContentType = "application/x-www-form-urlencoded";
const QByteArray kFormUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; .NET CLR 2.0.50727; .NET CLR 1.1.4322)";

QByteArray xFormBody(const xFormPairs& pairs, bool* ok) {
  QByteArray body;
  if (ok) *ok = true;
  for (const auto& [name, value] : pairs) {
    bool good = false;
    const QByteArray v = xFormEncodeCP949(value, &good);
    // One value that CP949 cannot hold drops the whole body, so no form goes out with a field
    // missing.
    if (!good) {
      if (ok) *ok = false;
      return QByteArray();
    }
    // An empty value takes its name along: a=1, b empty and c=2 give a=1&c=2.
    if (v.isEmpty()) continue;
    if (!body.isEmpty()) body += '&';
    body += name.toLatin1() + '=' + v;
  }
  return body;
}

QString xPeerUrl(const QString& base, const QString& path) {
  QString b = base.trimmed();
  if (b.isEmpty()) return QString();
  while (b.endsWith(QLatin1Char('/'))) b.chop(1);
  // The path is added as it stands, so it has to bring its own leading slash.
  return b + path;
}

xFormAnswer xFormPostBody(const QString& base, const QString& path, const QByteArray& body) {
  const QString url = xPeerUrl(base, path);
  if (url.isEmpty()) return failed(QStringLiteral("no peer address"));
  return answerOf(xHttpPost(url, body, kFormContentType, kFormUserAgent));
}

xFormAnswer xFormPost(const QString& base, const QString& path, const xFormPairs& pairs) {
  bool ok = false;
  const QByteArray body = xFormBody(pairs, &ok);
  // The flag decides, not the body: a form with only empty values has an empty body and is still
  // posted.
  if (!ok) return failed(QStringLiteral("a value CP949 cannot hold"));
  return xFormPostBody(base, path, body);
}

xFormAnswer xFilePost(const QString& base, const QString& path, const QString& partName, const QString& filePath,
                      const QString& fileName, const QByteArray& contentType) {
  const QString url = xPeerUrl(base, path);
  if (url.isEmpty()) return failed(QStringLiteral("no peer address"));
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) return failed(QStringLiteral("file not readable"));
  const QByteArray bytes = file.readAll();
  httpPostGlobalInit();
  CURL* curl = xcurl::easy_init();
  if (!curl) return failed(QStringLiteral("curl_easy_init failed"));
  bool cp949 = false;
  QByteArray name = xToCP949(fileName, &cp949);
  // A name outside CP949 goes out as UTF-8 instead of stopping the post, unlike a form value.
  if (!cp949) name = fileName.toUtf8();
  const QByteArray part = partName.toLatin1();
  curl_mime* mime = xcurl::mime_init(curl);
  curl_mimepart* p = xcurl::mime_addpart(mime);
  xcurl::mime_name(p, part.constData());
  xcurl::mime_data(p, bytes.constData(), size_t(bytes.size()));
  xcurl::mime_filename(p, name.constData());
  xcurl::mime_type(p, contentType.constData());
  xcurl::easy_setopt(curl, CURLOPT_MIMEPOST, mime);
  // No Content-Type header is passed: libcurl writes the multipart one itself, with the boundary
  // it chose.
  const xHttpResult r = perform(curl, url, nullptr, kFormUserAgent);
  xcurl::easy_cleanup(curl);
  // Freed after the handle, which refers to it until its own clean-up.
  xcurl::mime_free(mime);
  return answerOf(r);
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
  // Room for the worst case, three characters for each byte.
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    // char may be signed; without this step a CP949 byte from 0x80 up could give a negative index
    // into hex.
    const unsigned char c = static_cast<unsigned char>(ch);
    // The characters & = + and % are not in this set, so one inside a value cannot pass for a
    // separator or an escape.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' ||
                       c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '-' || c == '.' || c == '@' ||
                       c == '_';
    if (plain) {
      out += char(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // The high four bits come first: 0xB0 gives 11 and then 0, written as %b0.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
