#pragma once
// The .DBF header: a 32-byte table header, one 32-byte descriptor per field,
// the 0x0D terminator and, for an enciphered table, our cipher block. The
// bytes of the 32-byte header are named below (kDbf...At); the engine's own
// bytes, which dBASE leaves unused, are described in DESIGN.md ("The table
// header"). Nothing outside this header addresses them by number.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DbfCipher.h"
#include "Record.h"

namespace xbase {

inline constexpr uint8_t kVersionPlain = 0x03;
inline constexpr uint8_t kVersionMemo = 0x83;
inline constexpr uint8_t kLanguageKorean = 0x79;
inline constexpr char kCipherMagic[4] = {'O', 'X', 'C', '1'};
inline constexpr int kCipherBlock = 4 + 4 + RecordCipher::kSaltLen + RecordCipher::kCheckLen;
inline constexpr uint32_t kCipherIterations = 20000;
inline constexpr uint32_t kMaxCipherIterations = 200000;

inline constexpr int kDbfHeadSize = 32;        // the table header, written whole in one pwrite
inline constexpr int kDbfDescriptorSize = 32;  // one field descriptor

// Offsets in the 32-byte table header (integers little-endian).
inline constexpr int kDbfVersionAt = 0;         // u8: 0x03 plain, 0x83 with memo fields
inline constexpr int kDbfDateAt = 1;            // YY MM DD of the last update (YY since 1900)
inline constexpr int kDbfCountAt = 4;           // u32 record count
inline constexpr int kDbfHeaderLengthAt = 8;    // u16
inline constexpr int kDbfRecordLengthAt = 10;   // u16, with the deletion mark
inline constexpr int kDbfLogEndLowAt = 12;      // ours: u16, low half of where the next log entry goes
inline constexpr int kDbfLayoutAt = 14;         // ours: u8, changed by every pack that moves a record and every zap
inline constexpr int kDbfCipherAt = 15;         // u8: not 0 when the records are enciphered
inline constexpr int kDbfChangeCounterAt = 16;  // ours: u32, bumped by every change
inline constexpr int kDbfQuietChangesAt = 20;   // ours: u32, changes that moved no key
inline constexpr int kDbfLogStateAt = 24;       // ours: bit 0 (kDbfLogLive) the redo log may hold entries
inline constexpr int kDbfLogGenerationAt = 25;  // ours: u24, the redo log's generation
inline constexpr int kDbfIndexFlagAt = 28;      // dBASE's production index flag (left alone)
inline constexpr int kDbfLanguageAt = 29;       // u8 language driver (0x79: Korean, code page 949)
inline constexpr int kDbfLogEndHighAt = 30;     // ours: u16, high half of where the next log entry goes
inline constexpr uint8_t kDbfLogLive = 1;
// Bit 1 of kDbfLogStateAt: records may stand past the count (an exclusive
// writer at the normal level writes its appends without the header).
inline constexpr uint8_t kDbfCountLags = 2;

struct DbfLayout {
  uint8_t version = kVersionPlain;
  uint32_t recCount = 0;
  uint32_t changeCounter = 0;
  int headerLength = 0;
  int recordLength = 0;
  bool enciphered = false;
  bool hasMemo = false;
  uint8_t language = kLanguageKorean;
  uint8_t layoutStamp = 0;  // kDbfLayoutAt
  std::vector<Field> fields;
  RecordCipher::Salt salt{};
  RecordCipher::Check check{};
  uint32_t iterations = kCipherIterations;
};

inline uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void put16(unsigned char* p, uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
inline void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The redo log's place in a 32-byte table header (see RedoLog.h).
inline bool dbfLogLive(const unsigned char* h) { return (h[kDbfLogStateAt] & kDbfLogLive) != 0; }
inline void setDbfLogLive(unsigned char* h, bool live) {
  h[kDbfLogStateAt] =
      static_cast<unsigned char>(live ? (h[kDbfLogStateAt] | kDbfLogLive) : (h[kDbfLogStateAt] & ~kDbfLogLive));
}
inline bool dbfCountLags(const unsigned char* h) { return (h[kDbfLogStateAt] & kDbfCountLags) != 0; }
inline void setDbfCountLags(unsigned char* h, bool lags) {
  h[kDbfLogStateAt] =
      static_cast<unsigned char>(lags ? (h[kDbfLogStateAt] | kDbfCountLags) : (h[kDbfLogStateAt] & ~kDbfCountLags));
}
inline uint32_t dbfLogGeneration(const unsigned char* h) {
  const unsigned char* g = h + kDbfLogGenerationAt;
  return g[0] | (g[1] << 8) | (static_cast<uint32_t>(g[2]) << 16);
}
inline uint32_t dbfLogEnd(const unsigned char* h) {
  return le16(h + kDbfLogEndLowAt) | (static_cast<uint32_t>(le16(h + kDbfLogEndHighAt)) << 16);
}
inline void setDbfLogMark(unsigned char* h, uint32_t generation, uint32_t end) {
  unsigned char* g = h + kDbfLogGenerationAt;
  g[0] = static_cast<unsigned char>(generation & 0xFF);
  g[1] = static_cast<unsigned char>((generation >> 8) & 0xFF);
  g[2] = static_cast<unsigned char>((generation >> 16) & 0xFF);
  put16(h + kDbfLogEndLowAt, static_cast<uint16_t>(end & 0xFFFF));
  put16(h + kDbfLogEndHighAt, static_cast<uint16_t>(end >> 16));
}

// Parses and checks a whole header (`data` holds at least the header length
// bytes, or the whole file when shorter). Throws Error naming `file` when
// the header is damaged.
DbfLayout parseDbfHeader(std::string_view data, uint64_t fileSize, const std::string& file);

// Checks field definitions and fills offsets; throws Error on bad ones.
std::vector<Field> checkFields(const std::vector<Field>& fields, const std::string& file);

// Bytes of a complete header for `layout` (fields, counts, cipher block).
std::string buildDbfHeader(const DbfLayout& layout);

// Writes the date of today and the count/counter into the 32-byte header.
void stampHeader(unsigned char* head32, uint32_t recCount, uint32_t changeCounter);

}  // namespace xbase
