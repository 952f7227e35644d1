/*
 * Derives a 64-byte key from a password and a salt and runs one record at a time through the
 * cipher, in place. The constructor does the slow derivation once and computes the check value, so
 * later calls just read the key. Both directions share one routine. The record number takes part
 * in the cipher, so a record that moves to another number has to be deciphered under the old one
 * and enciphered again under the new one.
 */
#include "DbfCipher.h"

#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/crypto.h>

#include "Record.h"

namespace xbase {

RecordCipher::RecordCipher(std::string_view password, const Salt& salt, uint32_t iterations) {
  // AES-256-XTS takes two 256-bit keys, hence 64 bytes. Another iteration count gives another key.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        static_cast<int>(iterations), EVP_sha256(), static_cast<int>(m_key.size()), m_key.data()) != 1)
    throw Error("Table cipher: key derivation failed");
  // The check value: SHA-256 over the derived key and a fixed label.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int dlen = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  static const char label[] = "xbase table password check";
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(md.get(), m_key.data(), m_key.size()) != 1 ||
      EVP_DigestUpdate(md.get(), label, sizeof label - 1) != 1 || EVP_DigestFinal_ex(md.get(), digest, &dlen) != 1)
    throw Error("Table cipher: digest failed");
  // The digest has 32 bytes; the first 16 are kept.
  std::memcpy(m_check.data(), digest, m_check.size());
}

RecordCipher::~RecordCipher() { OPENSSL_cleanse(m_key.data(), m_key.size()); }

RecordCipher::Salt RecordCipher::randomSalt() {
  Salt s{};
  if (RAND_bytes(s.data(), static_cast<int>(s.size())) != 1) throw Error("Table cipher: no random salt");
  return s;
}

void RecordCipher::run(bool enc, uint32_t recno, char* data, size_t len) const {
  if (len < static_cast<size_t>(kMinRecordData)) throw Error("Table cipher: record too short");
  unsigned char tweak[16] = {};
  // Low byte first: record 258 gives the bytes 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) tweak[i] = static_cast<unsigned char>(recno >> (8 * i));
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int outl = 0;
  auto* p = reinterpret_cast<unsigned char*>(data);
  // XTS needs the whole record in a single update call.
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_xts(), nullptr, m_key.data(), tweak, enc ? 1 : 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), p, &outl, p, static_cast<int>(len)) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), p + outl, &outl) != 1)
    throw Error("Table cipher: enciphering failed");
}

void RecordCipher::encrypt(uint32_t recno, char* data, size_t len) const { run(true, recno, data, len); }
void RecordCipher::decrypt(uint32_t recno, char* data, size_t len) const { run(false, recno, data, len); }

}  // namespace xbase
