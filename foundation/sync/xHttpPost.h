#pragma once
// Form posts to outside services over libcurl. A post blocks its caller
// until the answer is in, the connection fails or a time-out runs out; it
// never follows redirects and speaks only http and https (https peers are
// verified). Nothing of the request or the answer is logged.
#include <QByteArray>
#include <QString>

// Connect and total time-outs of every post, in milliseconds (10 s and
// 30 s unless changed; tests make them short).
struct xHttpTimeouts {
  int connectMs = 10000;
  int totalMs = 30000;
};
xHttpTimeouts xHttpPostTimeouts();
void xSetHttpPostTimeouts(const xHttpTimeouts& timeouts);

struct xHttpResult {
  bool ok = false;     // an answer with a 2xx status arrived
  int status = 0;      // HTTP status, 0 when none arrived
  QByteArray body;     // the answer's bytes
  QString error;       // why it failed (for logs and tests, never shown)
};

// Posts `body` to `url` with the content type and user agent given.
xHttpResult xHttpPost(const QString& url, const QByteArray& body, const QByteArray& contentType,
                      const QByteArray& userAgent);

// Form encoding of a value in CP949, byte by byte: letters, digits and
// ! $ ' ( ) * - . @ _ pass, a blank becomes "+", every other byte "%" and
// two lower-case hexadecimal digits. `ok` is false (and the result empty)
// when CP949 cannot hold the text.
QByteArray xFormEncodeCP949(const QString& value, bool* ok = nullptr);
// The same for bytes already in CP949.
QByteArray xFormEncodeBytes(const QByteArray& bytes);
