/*
 * Enciphers and deciphers message bytes in ECB mode through OpenSSL's EVP interface. The
 * constructor turns the caller's key into 24 bytes, and both directions run those through one
 * helper with OpenSSL's own padding off. Encrypting fills up with zero bytes first, while
 * decrypting refuses a length that is not a multiple of 8.
 */
#include "Cipher.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace rcptauth {

namespace {

// Single DES is three-key 3DES with one key three times (E(k) D(k) E(k)),
// which the default OpenSSL provider offers where plain DES needs the
// legacy one.
std::optional<std::string> runEcb(const unsigned char* key, std::string_view in, bool enc) {
  if (in.size() % 8 != 0) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_ecb(), nullptr, key, nullptr, enc ? 1 : 0) != 1)
    return std::nullopt;
  // With padding left on, OpenSSL would add a whole block to input that already fills its blocks,
  // and would check pad bytes on decrypting.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  std::string out(in.size() + 8, '\0');
  int len = 0;
  int fin = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                       reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &fin) != 1)
    return std::nullopt;
  out.resize(static_cast<std::size_t>(len + fin));
  return out;
}

}  // namespace

DesCipher::DesCipher(std::string_view key) {
  unsigned char k[8] = {};
  std::memcpy(k, key.data(), std::min<std::size_t>(8, key.size()));
  for (int i = 0; i < 3; ++i) std::memcpy(m_key + 8 * i, k, 8);
}

std::string DesCipher::encrypt(std::string_view plain) const {
  std::string padded(plain);
  // The outer remainder leaves full blocks alone: 190 bytes gain 2, 192 gain none.
  padded.append((8 - padded.size() % 8) % 8, '\0');
  auto out = runEcb(m_key, padded, true);
  if (!out) throw std::runtime_error("DES encryption failed");
  return *out;
}

std::optional<std::string> DesCipher::decrypt(std::string_view data) const { return runEcb(m_key, data, false); }

}  // namespace rcptauth
