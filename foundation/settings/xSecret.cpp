/*
 * Seals text with AES-256-GCM under a key kept in a file and opens it again; the INI helpers wrap
 * both directions. Sealing may create the key, while opening only reads it. Both sides share one
 * byte layout, nonce, cipher text, tag, and a failure in either gives an empty string.
 */
#include "settings/xSecret.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/xIniFile.h"
#include "settings/xOwnerOnly.h"
#include "settings/xSettings.h"

namespace {

const QByteArray kPrefix = QByteArrayLiteral("ENC1:");
constexpr int kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;

QByteArray readKey() {
  QFile f(xSecretKeyPath());
  if (!f.open(QIODevice::ReadOnly)) return {};
  // Asking for one byte too many exposes an overlong file: 33 bytes fail the size test just as 31
  // do.
  QByteArray k = f.read(kKeyBytes + 1);
  return k.size() == kKeyBytes ? k : QByteArray();
}

QByteArray keyForWriting() {
  QByteArray k = readKey();
  if (!k.isEmpty()) return k;
  const QString path = xSecretKeyPath();
  // A new key here would leave values sealed with the old one impossible to open, so sealing fails
  // instead.
  if (QFileInfo::exists(path)) return {};  // there but unreadable or damaged: never replaced
  QDir().mkpath(QFileInfo(path).absolutePath());
  k.resize(kKeyBytes);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), kKeyBytes) != 1) return {};
  const QByteArray name = QFile::encodeName(path);
  // O_EXCL lets only one program create the file, and the mode keeps it private from its first
  // moment.
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return readKey();  // another program made it at the same moment
  const bool ok = ::write(fd, k.constData(), kKeyBytes) == kKeyBytes && ::fsync(fd) == 0;
  ::close(fd);
  // A partial key left behind would fail readKey's size test and, by existing, block the making of
  // a new one.
  if (!ok) {
    QFile::remove(path);
    return {};
  }
  return k;
}

}  // namespace

QString xSecretKeyPath() { return xLogFolder() + QStringLiteral("KVSECRET.KEY"); }

bool xIsSealedSecret(const QString& stored) { return stored.startsWith(QString::fromLatin1(kPrefix)); }

QString xSealSecret(const QString& clear) {
  const QByteArray key = keyForWriting();
  if (key.isEmpty()) return {};
  const QByteArray plain = clear.toUtf8();
  // GCM adds no padding, so a 5-byte text needs 12 + 5 + 16 = 33 bytes.
  QByteArray out(kNonceBytes + plain.size() + kTagBytes, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // GCM needs a nonce that does not repeat under one key, so each sealing draws a new one.
  if (RAND_bytes(o, kNonceBytes) != 1) return {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0, fin = 0;
  // The nonce length must be set before the second init supplies key and nonce; the tag exists
  // only after the final step.
  bool ok =
      ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), o) == 1 &&
      EVP_EncryptUpdate(ctx, o + kNonceBytes, &len, reinterpret_cast<const unsigned char*>(plain.constData()),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx, o + kNonceBytes + len, &fin) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, o + kNonceBytes + plain.size()) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return {};
  return QString::fromLatin1(kPrefix + out.toBase64());
}

QString xOpenSecret(const QString& stored) {
  if (!xIsSealedSecret(stored)) return stored;
  const QByteArray key = readKey();
  if (key.isEmpty()) return {};
  const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
  // Exactly 28 bytes is valid: it is a sealed empty text, with n = 0.
  if (raw.size() < kNonceBytes + kTagBytes) return {};
  const int n = static_cast<int>(raw.size()) - kNonceBytes - kTagBytes;
  const auto* r = reinterpret_cast<const unsigned char*>(raw.constData());
  QByteArray plain(n, '\0');
  auto* p = reinterpret_cast<unsigned char*>(plain.data());
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0, fin = 0;
  // The final call checks the tag, so the deciphered bytes count only once the whole chain has
  // succeeded.
  bool ok =
      ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), r) == 1 &&
      EVP_DecryptUpdate(ctx, p, &len, r + kNonceBytes, n) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, const_cast<unsigned char*>(r + kNonceBytes + n)) == 1 &&
      EVP_DecryptFinal_ex(ctx, p + len, &fin) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok ? QString::fromUtf8(plain) : QString();
}

QString xReadSecret(const QString& iniPath, const QString& section, const QString& key) {
  return xOpenSecret(xIniRead(iniPath, section, key, QString()));
}

bool xWriteSecret(const QString& iniPath, const QString& section, const QString& key, const QString& clear) {
  const QString sealed = xSealSecret(clear);
  // Even blank text seals to a non-empty value, so empty here means failure and the stored entry
  // stays untouched.
  if (sealed.isEmpty()) return false;
  QDir().mkpath(QFileInfo(iniPath).absolutePath());
  if (!xMakeOwnerOnly(iniPath)) return false;
  return xIniWrite(iniPath, section, key, sealed);
}
