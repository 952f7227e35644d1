#pragma once
// Form posts to outside services over libcurl. A post blocks its caller
// until the answer is in, the connection fails or a time-out runs out; it
// never follows redirects and speaks only http and https (https peers are
// verified). Nothing of the request or the answer is logged.
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <utility>
#include <vector>

// Connect and total time-outs of every post, in milliseconds (10 s and
// 30 s unless changed; tests make them short).
struct xHttpTimeouts {
  int connectMs = 10000;
  int totalMs = 30000;
};
xHttpTimeouts xHttpPostTimeouts();
void xSetHttpPostTimeouts(const xHttpTimeouts& timeouts);

struct xHttpResult {
  bool ok = false;         // an answer with a 2xx status arrived
  int status = 0;          // HTTP status, 0 when none arrived
  QByteArray body;         // the answer's bytes
  QByteArray contentType;  // the answer's Content-Type header as sent (empty when none)
  QString error;           // why it failed (for logs and tests, never shown)
  bool timedOut = false;   // a connect or total time-out ended it
  bool cancelled = false;  // an xHttpCancelScope of its thread gave it up
  // The answer said where it ends (a Content-Length, chunks, an HTTP/2
  // stream), so a body that arrived with ok true is whole. False for an
  // answer that only the closing of the connection ends: that one may have
  // been cut anywhere.
  bool endKnown = false;
  bool cut = false;  // the connection ended before the answer's declared end
};

// While one lives on a thread, every post and get of that thread gives up
// once `flag` turns true: at libcurl's next progress call, which comes about
// once a second also while a peer stays silent. Scopes nest; the inner one
// counts.
class xHttpCancelScope {
 public:
  explicit xHttpCancelScope(const std::atomic<bool>& flag);
  ~xHttpCancelScope();
  xHttpCancelScope(const xHttpCancelScope&) = delete;
  xHttpCancelScope& operator=(const xHttpCancelScope&) = delete;

 private:
  const std::atomic<bool>* m_before;
};

// Posts `body` to `url` with the content type and user agent given, and
// the extra header lines ("SOAPAction: \"...\"") after the content type.
xHttpResult xHttpPost(const QString& url, const QByteArray& body, const QByteArray& contentType,
                      const QByteArray& userAgent, const QList<QByteArray>& extraHeaders = {});

// The text of an answer's body in the character set its Content-Type
// declares ("text/html; charset=utf-8"); CP949 when it declares none, or
// one this system does not know.
QString xDecodeAnswer(const QByteArray& body, const QByteArray& contentType);

// Form encoding of a value in CP949, byte by byte: letters, digits and
// ! $ ' ( ) * - . @ _ pass, a blank becomes "+", every other byte "%" and
// two lower-case hexadecimal digits. `ok` is false (and the result empty)
// when CP949 cannot hold the text.
QByteArray xFormEncodeCP949(const QString& value, bool* ok = nullptr);
// The same for bytes already in CP949.
QByteArray xFormEncodeBytes(const QByteArray& bytes);

// ---- form posts to a peer ----------------------------------------------------
//
// Every HTTP peer of the system (the app server, the SMS services, the
// usage report) is reached the same way: a base address kept in a setting
// (scheme, host and port, e.g. "http://sms.example.com:8080"), a path, and
// a body of name/value pairs in a fixed order, CP949 form-encoded.
//
//   const xFormAnswer a = xFormPost(host, "/csmember/Login_proc.asp",
//                                   {{"sid", id}, {"spw", password}});
//   if (!a.answered) ... the caller's own substitute answer ...

// The content type and user agent of every form post.
extern const QByteArray kFormContentType;  // "application/x-www-form-urlencoded"
extern const QByteArray kFormUserAgent;    // "Mozilla/4.0 (compatible; MSIE 6.0; ...)"

using xFormPairs = std::vector<std::pair<QString, QString>>;

// The body: "name=value" joined by "&" in the given order, every value
// through xFormEncodeCP949, a pair whose value is empty left out. `ok` is
// false (and the result empty) when CP949 cannot hold a value.
QByteArray xFormBody(const xFormPairs& pairs, bool* ok = nullptr);

// The address of a path on a peer: the base without trailing "/" + path;
// empty when the base is blank (no peer set).
QString xPeerUrl(const QString& base, const QString& path);

struct xFormAnswer {
  bool answered = false;  // a 2xx answer arrived
  QString text;           // the answer's body in its declared charset, else CP949 (empty unless answered)
  int status = 0;         // HTTP status, 0 when none arrived
  QString error;          // why it failed (never shown; holds no request data)
  bool endKnown = false;  // as xHttpResult::endKnown
  bool cut = false;       // as xHttpResult::cut
};

// Posts the form to base + path with kFormContentType and kFormUserAgent.
// A blank base fails at once with no network call, and so does a value
// CP949 cannot hold.
xFormAnswer xFormPost(const QString& base, const QString& path, const xFormPairs& pairs);
// The same with a body built by the caller.
xFormAnswer xFormPostBody(const QString& base, const QString& path, const QByteArray& body);

// Posts one file as multipart form data (libcurl's MIME API): a single part
// named `partName` carrying the file's bytes under `fileName` with the
// given content type. A blank base or an unreadable file fails at once.
xFormAnswer xFilePost(const QString& base, const QString& path, const QString& partName, const QString& filePath,
                      const QString& fileName, const QByteArray& contentType);
