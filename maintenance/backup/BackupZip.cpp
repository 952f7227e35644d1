// SHA1_Init and friends: the key derivation hashes its pads once.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "backup/BackupZip.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// PBKDF2-HMAC-SHA1 as SHA-1 compressions on words. Every block hashed after
// the pads is 20 bytes of data and the same padding (the salt and the
// block's index are 20 bytes too), so a round is two compressions of a
// block whose first five words change; the four output blocks of a key are
// four chains that are hashed side by side.
constexpr int kChains = 4;
constexpr int kRounds = 1000;

struct Sha1State {
  uint32_t h[5];
};

// The padded block of 20 bytes after one 64-byte block.
void padBlock(uint32_t w[16], const uint32_t first[5]) {
  for (int i = 0; i < 5; ++i) w[i] = first[i];
  w[5] = 0x80000000U;
  for (int i = 6; i < 15; ++i) w[i] = 0;
  w[15] = (64 + 20) * 8;
}

Sha1State compressPortable(const Sha1State& from, const uint32_t w[16]) {
  SHA_CTX c;
  c.h0 = from.h[0];
  c.h1 = from.h[1];
  c.h2 = from.h[2];
  c.h3 = from.h[3];
  c.h4 = from.h[4];
  unsigned char block[64];
  for (int i = 0; i < 16; ++i)
    for (int b = 0; b < 4; ++b) block[4 * i + b] = static_cast<unsigned char>(w[i] >> (24 - 8 * b));
  SHA1_Transform(&c, block);
  return Sha1State{{c.h0, c.h1, c.h2, c.h3, c.h4}};
}

// The 999 rounds after the first of each chain: `u` holds each chain's
// first HMAC and gets its last one; `t` gets the XOR of them all.
void roundsPortable(const Sha1State& inner0, const Sha1State& outer0, Sha1State u[kChains], Sha1State t[kChains]) {
  for (int c = 0; c < kChains; ++c) {
    t[c] = u[c];
    uint32_t w[16];
    for (int r = 1; r < kRounds; ++r) {
      padBlock(w, u[c].h);
      const Sha1State inner = compressPortable(inner0, w);
      padBlock(w, inner.h);
      u[c] = compressPortable(outer0, w);
      for (int i = 0; i < 5; ++i) t[c].h[i] ^= u[c].h[i];
    }
  }
}

#if defined(__x86_64__)
#define XZIP_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// A state in the SHA extensions' layout: A in the highest lane of abcd, E
// in the highest lane of e.
struct ShaLanes {
  __m128i abcd[kChains];
  __m128i e[kChains];
};

template <int F>
XZIP_SHA_TARGET inline void shaGroups(int from, int to, __m128i abcd[kChains], __m128i e[kChains],
                                      __m128i prev[kChains], const __m128i w[20][kChains]) {
#pragma GCC unroll 5
  for (int g = from; g < to; ++g)
#pragma GCC unroll 4
    for (int c = 0; c < kChains; ++c) {
      const __m128i x = g == 0 ? _mm_add_epi32(e[c], w[0][c]) : _mm_sha1nexte_epu32(prev[c], w[g][c]);
      prev[c] = abcd[c];
      abcd[c] = _mm_sha1rnds4_epu32(abcd[c], x, F);
    }
}

// One compression of each chain from `from`, the block's first five words
// being the lanes of `data` (A..D, then E).
XZIP_SHA_TARGET inline void shaCompress(const ShaLanes& from, const ShaLanes& data, ShaLanes* out) {
  alignas(16) __m128i w[20][kChains];
  const __m128i padding = _mm_set_epi32(0, 0, 0, (64 + 20) * 8);
  for (int c = 0; c < kChains; ++c) {
    w[0][c] = data.abcd[c];
    w[1][c] = _mm_blend_epi16(_mm_set_epi32(0, static_cast<int>(0x80000000U), 0, 0), data.e[c], 0xC0);
    w[2][c] = _mm_setzero_si128();
    w[3][c] = padding;
  }
#pragma GCC unroll 16
  for (int g = 4; g < 20; ++g)
#pragma GCC unroll 4
    for (int c = 0; c < kChains; ++c)
      w[g][c] =
          _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w[g - 4][c], w[g - 3][c]), w[g - 2][c]), w[g - 1][c]);
  __m128i abcd[kChains], e[kChains], prev[kChains];
  for (int c = 0; c < kChains; ++c) {
    abcd[c] = from.abcd[c];
    e[c] = from.e[c];
    prev[c] = _mm_setzero_si128();
  }
  shaGroups<0>(0, 5, abcd, e, prev, w);
  shaGroups<1>(5, 10, abcd, e, prev, w);
  shaGroups<2>(10, 15, abcd, e, prev, w);
  shaGroups<3>(15, 20, abcd, e, prev, w);
  for (int c = 0; c < kChains; ++c) {
    out->e[c] = _mm_sha1nexte_epu32(prev[c], from.e[c]);
    out->abcd[c] = _mm_add_epi32(abcd[c], from.abcd[c]);
  }
}

XZIP_SHA_TARGET ShaLanes toLanes(const Sha1State* s, bool same) {
  ShaLanes l;
  for (int c = 0; c < kChains; ++c) {
    const Sha1State& x = s[same ? 0 : c];
    l.abcd[c] = _mm_set_epi32(static_cast<int>(x.h[0]), static_cast<int>(x.h[1]), static_cast<int>(x.h[2]),
                              static_cast<int>(x.h[3]));
    l.e[c] = _mm_set_epi32(static_cast<int>(x.h[4]), 0, 0, 0);
  }
  return l;
}

XZIP_SHA_TARGET void fromLanes(const ShaLanes& l, Sha1State* s) {
  for (int c = 0; c < kChains; ++c) {
    alignas(16) uint32_t a[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), l.abcd[c]);
    s[c].h[0] = a[3];
    s[c].h[1] = a[2];
    s[c].h[2] = a[1];
    s[c].h[3] = a[0];
    s[c].h[4] = static_cast<uint32_t>(_mm_extract_epi32(l.e[c], 3));
  }
}

XZIP_SHA_TARGET void roundsSha(const Sha1State& inner0, const Sha1State& outer0, Sha1State u[kChains],
                               Sha1State t[kChains]) {
  const ShaLanes in0 = toLanes(&inner0, true), out0 = toLanes(&outer0, true);
  ShaLanes cur = toLanes(u, false), sum = cur, inner;
  for (int r = 1; r < kRounds; ++r) {
    shaCompress(in0, cur, &inner);
    shaCompress(out0, inner, &cur);
    for (int c = 0; c < kChains; ++c) {
      sum.abcd[c] = _mm_xor_si128(sum.abcd[c], cur.abcd[c]);
      sum.e[c] = _mm_xor_si128(sum.e[c], cur.e[c]);
    }
  }
  fromLanes(cur, u);
  fromLanes(sum, t);
}

bool hasShaExtensions() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const bool sha = (b >> 29) & 1;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return sha && ((c >> 19) & 1) && ((c >> 9) & 1);  // SSE4.1, SSSE3
  }();
  return has;
}
#endif


#if defined(__x86_64__)
#define XZIP_AVX512_TARGET __attribute__((target("avx512f")))
constexpr int kLanes = 16;  // four entries' chains
constexpr int kLaneEntries = kLanes / kChains;

// A rotation of 16 lanes (through the zero-masking form: the plain one
// trips GCC 12's uninitialized-value warning in its own header).
template <int N>
XZIP_AVX512_TARGET inline __m512i laneRol(__m512i x) {
  return _mm512_maskz_rol_epi32(static_cast<__mmask16>(0xFFFF), x, N);
}

// SHA-1's round function on 16 lanes (F: the truth table of choose,
// parity or majority).
template <int F>
XZIP_AVX512_TARGET inline __m512i laneRound(__m512i b, __m512i c, __m512i d) {
  return _mm512_ternarylogic_epi32(b, c, d, F);
}

// Round t of the compression: the message word (t from 16 made from the
// words before it), then the state moved on.
XZIP_AVX512_TARGET inline void laneStep(int t, __m512i w[16], __m512i& a, __m512i& b, __m512i& c, __m512i& d,
                                        __m512i& e, __m512i f, int k) {
  if (t >= 16) {
    const __m512i x = _mm512_xor_si512(
        _mm512_ternarylogic_epi32(w[(t - 3) & 15], w[(t - 8) & 15], w[(t - 14) & 15], 0x96), w[t & 15]);
    w[t & 15] = laneRol<1>(x);
  }
  const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(laneRol<5>(a), f),
                                       _mm512_add_epi32(_mm512_add_epi32(e, _mm512_set1_epi32(k)), w[t & 15]));
  e = d;
  d = c;
  c = laneRol<30>(b);
  b = a;
  a = sum;
}

// One compression in each of 16 lanes from `from`, the block's first five
// words being `data`.
XZIP_AVX512_TARGET void laneCompress(const __m512i from[5], const __m512i data[5], __m512i out[5]) {
  __m512i w[16];
  for (int i = 0; i < 5; ++i) w[i] = data[i];
  w[5] = _mm512_set1_epi32(static_cast<int>(0x80000000U));
  for (int i = 6; i < 15; ++i) w[i] = _mm512_setzero_si512();
  w[15] = _mm512_set1_epi32((64 + 20) * 8);
  __m512i a = from[0], b = from[1], c = from[2], d = from[3], e = from[4];
#pragma GCC unroll 20
  for (int t = 0; t < 20; ++t) laneStep(t, w, a, b, c, d, e, laneRound<0xCA>(b, c, d), 0x5A827999);
#pragma GCC unroll 20
  for (int t = 20; t < 40; ++t) laneStep(t, w, a, b, c, d, e, laneRound<0x96>(b, c, d), 0x6ED9EBA1);
#pragma GCC unroll 20
  for (int t = 40; t < 60; ++t) laneStep(t, w, a, b, c, d, e, laneRound<0xE8>(b, c, d), static_cast<int>(0x8F1BBCDCU));
#pragma GCC unroll 20
  for (int t = 60; t < 80; ++t) laneStep(t, w, a, b, c, d, e, laneRound<0x96>(b, c, d), static_cast<int>(0xCA62C1D6U));
  out[0] = _mm512_add_epi32(from[0], a);
  out[1] = _mm512_add_epi32(from[1], b);
  out[2] = _mm512_add_epi32(from[2], c);
  out[3] = _mm512_add_epi32(from[3], d);
  out[4] = _mm512_add_epi32(from[4], e);
}

// The keys of up to four entries (lane 4 * entry + chain), whole.
XZIP_AVX512_TARGET void deriveLanes(const Sha1State& inner0, const Sha1State& outer0, xZipAesKeys* const* keys,
                                    size_t n) {
  alignas(64) uint32_t words[5][kLanes] = {};
  for (size_t k = 0; k < n; ++k)
    for (int c = 0; c < kChains; ++c) {
      const unsigned char* salt = keys[k]->salt;
      for (int i = 0; i < 4; ++i)
        words[i][4 * k + static_cast<size_t>(c)] = static_cast<uint32_t>(salt[4 * i]) << 24 |
                                                   static_cast<uint32_t>(salt[4 * i + 1]) << 16 |
                                                   static_cast<uint32_t>(salt[4 * i + 2]) << 8 | salt[4 * i + 3];
      words[4][4 * k + static_cast<size_t>(c)] = static_cast<uint32_t>(c + 1);
    }
  __m512i in0[5], out0[5], u[5], inner[5], sum[5];
  for (int i = 0; i < 5; ++i) {
    in0[i] = _mm512_set1_epi32(static_cast<int>(inner0.h[i]));
    out0[i] = _mm512_set1_epi32(static_cast<int>(outer0.h[i]));
    u[i] = _mm512_load_si512(words[i]);
  }
  laneCompress(in0, u, inner);
  laneCompress(out0, inner, u);
  for (int i = 0; i < 5; ++i) sum[i] = u[i];
  for (int r = 1; r < kRounds; ++r) {
    laneCompress(in0, u, inner);
    laneCompress(out0, inner, u);
    for (int i = 0; i < 5; ++i) sum[i] = _mm512_xor_si512(sum[i], u[i]);
  }
  for (int i = 0; i < 5; ++i) _mm512_store_si512(words[i], sum[i]);
  for (size_t k = 0; k < n; ++k)
    for (size_t at = 0; at < sizeof keys[k]->derived; ++at)
      keys[k]->derived[at] = static_cast<unsigned char>(words[at % 20 / 4][4 * k + at / 20] >> (24 - 8 * (at % 4)));
}

bool hasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
#endif

// The key's pads, each hashed once.
void padStates(const std::string& password, Sha1State* inner0, Sha1State* outer0) {
  unsigned char key[64] = {};
  if (password.size() > sizeof key)
    SHA1(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
  else
    std::memcpy(key, password.data(), password.size());
  unsigned char pad[64];
  auto padState = [&](unsigned char x) {
    for (int i = 0; i < 64; ++i) pad[i] = static_cast<unsigned char>(key[i] ^ x);
    SHA_CTX c;
    SHA1_Init(&c);
    SHA1_Transform(&c, pad);
    return Sha1State{{c.h0, c.h1, c.h2, c.h3, c.h4}};
  };
  *inner0 = padState(0x36);
  *outer0 = padState(0x5c);
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(pad, sizeof pad);
}

void deriveOne(const Sha1State& inner0, const Sha1State& outer0, xZipAesKeys* k, bool shaExtensions) {
  static_assert(sizeof xZipAesKeys::salt == 16 && sizeof xZipAesKeys::derived <= 20 * kChains);
  Sha1State u[kChains], t[kChains];
  for (int c = 0; c < kChains; ++c) {
    uint32_t w[16], first[5];
    for (int i = 0; i < 4; ++i)
      first[i] = static_cast<uint32_t>(k->salt[4 * i]) << 24 | static_cast<uint32_t>(k->salt[4 * i + 1]) << 16 |
                 static_cast<uint32_t>(k->salt[4 * i + 2]) << 8 | k->salt[4 * i + 3];
    first[4] = static_cast<uint32_t>(c + 1);
    padBlock(w, first);
    const Sha1State inner = compressPortable(inner0, w);
    padBlock(w, inner.h);
    u[c] = compressPortable(outer0, w);
  }
#if defined(__x86_64__)
  if (shaExtensions && hasShaExtensions())
    roundsSha(inner0, outer0, u, t);
  else
#endif
    roundsPortable(inner0, outer0, u, t);
  for (size_t at = 0; at < sizeof k->derived; ++at)
    k->derived[at] = static_cast<unsigned char>(t[at / 20].h[at % 20 / 4] >> (24 - 8 * (at % 4)));
}

}  // namespace

bool xZipAesDerive(const std::string& password, xZipAesKeys* k, bool shaExtensions) {
  // The HMAC key's pads are hashed once; then each of the four 20-byte
  // blocks of the output is the XOR of a chain of 1000 HMACs.
  Sha1State inner0, outer0;
  padStates(password, &inner0, &outer0);
  deriveOne(inner0, outer0, k, shaExtensions);
  return true;
}

bool xZipAesDeriveMany(const std::string& password, xZipAesKeys* const* keys, size_t n, bool wide) {
  Sha1State inner0, outer0;
  padStates(password, &inner0, &outer0);
  size_t done = 0;
#if defined(__x86_64__)
  // Four entries at a time in the 16 lanes of the wide registers; a last
  // one or two alone, where the SHA extensions are quicker.
  if (wide && hasAvx512())
    for (; n - done >= 3 || (n - done > 0 && !hasShaExtensions()); done += std::min<size_t>(n - done, kLaneEntries))
      deriveLanes(inner0, outer0, keys + done, std::min<size_t>(n - done, kLaneEntries));
#else
  (void)wide;
#endif
  for (; done < n; ++done) deriveOne(inner0, outer0, keys[done], true);
  return true;
}

xZipAesPaths xZipAesPathsHere() {
  xZipAesPaths p;
#if defined(__x86_64__)
  p.shaExtensions = hasShaExtensions();
  p.wide = hasAvx512();
#endif
  return p;
}

xZipAesCipher::xZipAesCipher() = default;
xZipAesCipher::~xZipAesCipher() { reset(); }

void xZipAesCipher::reset() {
  EVP_CIPHER_CTX_free(m_aes);
  EVP_MAC_CTX_free(m_macCtx);
  EVP_MAC_free(m_mac);
  m_aes = nullptr;
  m_macCtx = nullptr;
  m_mac = nullptr;
}

bool xZipAesCipher::start(const xZipAesKeys& k) {
  reset();
  m_counter = 1;
  m_spare = 0;
  m_aes = EVP_CIPHER_CTX_new();
  if (!m_aes || EVP_EncryptInit_ex(m_aes, EVP_aes_256_ecb(), nullptr, k.aes(), nullptr) != 1) return false;
  EVP_CIPHER_CTX_set_padding(m_aes, 0);
  m_mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  m_macCtx = m_mac ? EVP_MAC_CTX_new(m_mac) : nullptr;
  char sha1[] = "SHA1";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, sha1, 0),
                               OSSL_PARAM_construct_end()};
  return m_macCtx && EVP_MAC_init(m_macCtx, k.mac(), 32, params) == 1;
}

bool xZipAesCipher::crypt(unsigned char* p, size_t n) {
  // What is left of the last block's key stream first.
  while (n > 0 && m_spare > 0) {
    *p++ ^= m_stream[16 - m_spare--];
    --n;
  }
  while (n > 0) {
    const size_t blocks = std::min<size_t>((n + 15) / 16, kBlocks);
    for (size_t b = 0; b < blocks; ++b) {
      unsigned char* c = m_counters + 16 * b;
      uint64_t v = m_counter++;
      for (int i = 0; i < 8; ++i, v >>= 8) c[i] = static_cast<unsigned char>(v);
      std::memset(c + 8, 0, 8);
    }
    int len = 0;
    if (EVP_EncryptUpdate(m_aes, m_keys, &len, m_counters, static_cast<int>(16 * blocks)) != 1) return false;
    const size_t use = std::min(n, 16 * blocks);
    for (size_t i = 0; i < use; ++i) p[i] ^= m_keys[i];
    if (use < 16 * blocks) {  // the rest of the last block serves the next bytes
      m_spare = 16 * blocks - use;
      std::memcpy(m_stream + 16 - m_spare, m_keys + use, m_spare);
    }
    p += use;
    n -= use;
  }
  return true;
}

bool xZipAesCipher::encrypt(char* data, size_t n) {
  auto* p = reinterpret_cast<unsigned char*>(data);
  return crypt(p, n) && EVP_MAC_update(m_macCtx, p, n) == 1;
}

bool xZipAesCipher::decrypt(char* data, size_t n) {
  auto* p = reinterpret_cast<unsigned char*>(data);
  return EVP_MAC_update(m_macCtx, p, n) == 1 && crypt(p, n);
}

bool xZipAesCipher::finish(unsigned char out[kMac]) {
  unsigned char full[EVP_MAX_MD_SIZE];
  size_t len = 0;
  if (EVP_MAC_final(m_macCtx, full, &len, sizeof full) != 1 || len < kMac) return false;
  std::memcpy(out, full, kMac);
  return true;
}
