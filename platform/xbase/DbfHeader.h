#pragma once
// The .DBF header: a 32-byte table header, one 32-byte descriptor per field,
// the 0x0D terminator and, for an enciphered table, our cipher block.
//   0  version (0x03 plain, 0x83 with memo fields)
//   1  date of last update YY MM DD (YY since 1900)
//   4  record count (u32)      8 header length (u16)   10 record length (u16)
//   15 enciphered flag         16 change counter (u32, ours)
//   29 language driver (0x79: Korean, code page 949)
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

struct DbfLayout {
  uint8_t version = kVersionPlain;
  uint32_t recCount = 0;
  uint32_t changeCounter = 0;
  int headerLength = 0;
  int recordLength = 0;
  bool enciphered = false;
  bool hasMemo = false;
  uint8_t language = kLanguageKorean;
  std::vector<Field> fields;
  RecordCipher::Salt salt{};
  RecordCipher::Check check{};
  uint32_t iterations = kCipherIterations;
};

inline uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void put16(unsigned char* p, uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
inline void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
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
