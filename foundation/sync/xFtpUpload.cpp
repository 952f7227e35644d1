/*
 * Stores one local file on an FTP server through libcurl and then checks what arrived. xFtpUpload
 * takes the address from xFtpUrl, opens the file, uploads it, and uses the same handle for a
 * second request that asks for the stored size. Failures end in result.error with ok left false;
 * those of a transfer pass through failure(), which masks the password.
 */
#include "sync/xFtpUpload.h"
#include "sync/xCurl.h"


#include <mutex>

#include <QFile>
#include <vector>
#include <QUrl>

#include "sync/xHttpPost.h"

namespace {

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { xcurl::global_init(CURL_GLOBAL_DEFAULT); });
}

size_t readFile(char* buffer, size_t size, size_t count, void* source) {
  return static_cast<size_t>(static_cast<QFile*>(source)->read(buffer, qint64(size * count)));
}

// Without a write callback libcurl prints received data on stdout; a count below the full size
// would fail the transfer.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

QString failure(CURLcode rc, const char* detail, const QString& password) {
  QString text = QString::fromUtf8(xcurl::easy_strerror(rc));
  if (detail && *detail) text += QStringLiteral(": ") + QString::fromUtf8(detail).trimmed();
  // An empty password is skipped because Qt finds an empty search text at every position and would
  // scatter stars through the message.
  if (!password.isEmpty()) text.replace(password, QStringLiteral("****"));
  return text;
}

}  // namespace

QString xFtpUrl(const QString& host, const QString& remoteName) {
  QString base = host.trimmed();
  if (base.isEmpty()) return QString();
  if (!base.contains(QLatin1String("://"))) base.prepend(QStringLiteral("ftp://"));
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // The trailing slashes are gone by now, so exactly one joins the two parts. The name "a b.jpg"
  // becomes "a%20b.jpg".
  return base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
}

xFtpResult xFtpUpload(const xFtpAccount& account, const QString& localPath, const QString& remoteName) {
  xFtpResult result;
  const QString url = xFtpUrl(account.host, remoteName);
  if (url.isEmpty()) {
    result.error = QStringLiteral("no FTP host");
    return result;
  }
  QFile file(localPath);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = QStringLiteral("file not readable");
    return result;
  }
  globalInit();
  CURL* curl = xcurl::easy_init();
  if (!curl) {
    result.error = QStringLiteral("curl_easy_init failed");
    return result;
  }
  const xHttpTimeouts t = xHttpPostTimeouts();
  const QByteArray urlBytes = url.toUtf8();
  const QByteArray user = account.user.toUtf8();
  const QByteArray password = account.password.toUtf8();
  // libcurl keeps plain pointers to this buffer and to the file, so both must last until the
  // handle is done.
  char detail[CURL_ERROR_SIZE] = {};
  xcurl::easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
  xcurl::easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
  // Keeps libcurl from using signals for its time-outs, which do not mix with several threads.
  xcurl::easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  xcurl::easy_setopt(curl, CURLOPT_USERNAME, user.constData());
  xcurl::easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
  xcurl::easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(t.connectMs));
  if (account.stallSeconds > 0) {
    // 0 switches the total limit off. With stallSeconds at 60, the transfer fails after a minute
    // below one byte a second.
    xcurl::easy_setopt(curl, CURLOPT_TIMEOUT_MS, 0L);
    xcurl::easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    xcurl::easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(account.stallSeconds));
  } else {
    xcurl::easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(t.totalMs));
  }
  if (account.tls) xcurl::easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  // "*": a folder that cannot be made (it exists) does not stop the upload.
  struct curl_slist* quote = nullptr;
  std::vector<QByteArray> mkd;
  for (const QString& f : account.makeFolders) mkd.push_back(QByteArray("*MKD ") + f.toUtf8());
  for (const QByteArray& m : mkd) quote = xcurl::slist_append(quote, m.constData());
  if (quote) xcurl::easy_setopt(curl, CURLOPT_QUOTE, quote);
  xcurl::easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  // "-" lets libcurl pick this machine's own address for the server to connect back to.
  if (account.active) xcurl::easy_setopt(curl, CURLOPT_FTPPORT, "-");
  xcurl::easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  xcurl::easy_setopt(curl, CURLOPT_APPEND, 0L);
  xcurl::easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
  xcurl::easy_setopt(curl, CURLOPT_READDATA, &file);
  xcurl::easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
  xcurl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  CURLcode rc = xcurl::easy_perform(curl);
  if (quote) {
    // Taken off before the list is freed, and so that the second request does not send the MKD
    // commands again.
    xcurl::easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    xcurl::slist_free_all(quote);
  }
  if (rc != CURLE_OK) {
    result.error = failure(rc, detail, account.password);
    xcurl::easy_cleanup(curl);
    return result;
  }
  // The stored size, on the same connection.
  detail[0] = '\0';
  xcurl::easy_setopt(curl, CURLOPT_UPLOAD, 0L);
  xcurl::easy_setopt(curl, CURLOPT_NOBODY, 1L);
  rc = xcurl::easy_perform(curl);
  if (rc == CURLE_OK) {
    curl_off_t size = -1;
    xcurl::easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    result.remoteSize = qint64(size);
    // -1 means unknown, so this one test refuses both an unknown size and an empty stored file.
    result.ok = size > 0;
    if (!result.ok) result.error = QStringLiteral("the stored file is empty or its size unknown");
  } else {
    result.error = failure(rc, detail, account.password);
  }
  xcurl::easy_cleanup(curl);
  return result;
}
