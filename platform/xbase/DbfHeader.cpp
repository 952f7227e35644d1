/*
 * Translates between the bytes of a table header and a DbfLayout, and vets field definitions
 * handed in by a caller. Reading takes the fixed 32 bytes, then descriptor after descriptor up to
 * the end mark, then the cipher block, and throws at the first thing that does not fit. Building
 * writes the same parts in the same order. Field offsets count from the byte after the deletion
 * mark, so the record length is the sum of the widths plus 1.
 */
#include "DbfHeader.h"

#include <cctype>
#include <cstring>
#include <ctime>

namespace xbase {

namespace {
[[noreturn]] void damaged(const std::string& file, const std::string& why) {
  throw Error("Damaged table " + file + ": " + why, ErrorKind::TableDamaged, file);
}

// The first byte of every table the dBASE family writes: dBASE II to V,
// their memo and SQL kinds, FoxBASE, FoxPro and Visual FoxPro, and the
// .SMT kind. Anything else (a zeroed or erased sector's 0x00 or 0xFF) is
// a damaged header.
bool knownVersion(unsigned char v) {
  switch (v) {
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x07:
    case 0x30:
    case 0x31:
    case 0x32:
    case 0x43:
    case 0x63:
    case 0x7B:
    case 0x83:
    case 0x87:
    case 0x8B:
    case 0x8E:
    case 0xCB:
    case 0xE5:
    case 0xF5:
    case 0xFB:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Works on copies. Names are upper-cased before the duplicate test, so Name and NAME clash. Widths
// of 10, 5 and 8 give the offsets 0, 10 and 15.
std::vector<Field> checkFields(const std::vector<Field>& in, const std::string& file) {
  if (in.empty()) throw Error("Table " + file + " needs at least one field");
  if (in.size() > 1024) throw Error("Table " + file + ": too many fields");
  std::vector<Field> out;
  int offset = 0;
  for (const Field& f0 : in) {
    Field f = f0;
    for (char& c : f.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
    if (f.name.empty() || f.name.size() > 10) throw Error("Invalid field name [" + f.name + "] in " + file);
    for (char c : f.name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
        throw Error("Invalid field name [" + f.name + "] in " + file);
    for (const Field& g : out)
      if (g.name == f.name) throw Error("Duplicate field name [" + f.name + "] in " + file);
    switch (f.type) {
      case 'C':
        if (f.width < 1 || f.width > 254) throw Error("Invalid width of field " + f.name + " in " + file);
        f.decimals = 0;
        break;
      case 'N':
        // Decimals need room for the point and one digit before it: a width of 5 takes at most 3
        // decimals, a width of 2 takes none.
        if (f.width < 1 || f.width > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
          throw Error("Invalid width of field " + f.name + " in " + file);
        break;
      case 'M':
        // The width passed in is ignored, as parseDbfHeader accepts no memo width but 10.
        f.width = 10;
        f.decimals = 0;
        break;
      default:
        throw Error("Invalid type of field " + f.name + " in " + file);
    }
    f.offset = offset;
    offset += f.width;
    out.push_back(f);
  }
  // The 1 is the deletion mark. The header stores the record length in 16 bits.
  if (offset + 1 > 65535) throw Error("Record of " + file + " is too long");
  return out;
}

DbfLayout parseDbfHeader(std::string_view data, uint64_t fileSize, const std::string& file) {
  if (data.size() < kDbfHeadSize || fileSize < kDbfHeadSize) damaged(file, "the header is too short");
  auto* p = reinterpret_cast<const unsigned char*>(data.data());
  DbfLayout L;
  L.version = p[kDbfVersionAt];
  if (!knownVersion(L.version)) damaged(file, "unknown version byte " + std::to_string(L.version));
  L.recCount = le32(p + kDbfCountAt);
  L.headerLength = le16(p + kDbfHeaderLengthAt);
  L.recordLength = le16(p + kDbfRecordLengthAt);
  L.enciphered = p[kDbfCipherAt] != 0;
  L.layoutStamp = p[kDbfLayoutAt];
  L.changeCounter = le32(p + kDbfChangeCounterAt);
  L.language = p[kDbfLanguageAt];
  // The smallest header has one field: 32 + 32 + 1 = 65 bytes.
  if (L.headerLength < kDbfHeadSize + kDbfDescriptorSize + 1) damaged(file, "wrong header length");
  // The length has to fit the bytes handed in as well as the file, because the loop below reads p
  // up to it.
  if (static_cast<uint64_t>(L.headerLength) > fileSize || static_cast<size_t>(L.headerLength) > data.size())
    damaged(file, "the header is longer than the file");
  if (L.recordLength < 2) damaged(file, "wrong record length");
  size_t pos = kDbfHeadSize;
  int offset = 0;
  bool terminated = false;
  const size_t hdr = static_cast<size_t>(L.headerLength);
  while (pos < hdr) {
    if (p[pos] == 0x0D) {
      terminated = true;
      break;
    }
    // Less than a whole descriptor is left and no end mark was seen. Leaving the loop here makes
    // the end mark test after it throw.
    if (pos + kDbfDescriptorSize > hdr) break;
    const unsigned char* d = p + pos;
    Field f;
    // The name ends at a zero byte or after 11 bytes, whichever comes first.
    size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    if (f.name.empty()) damaged(file, "a field without a name");
    for (char& c : f.name) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) damaged(file, "a field name that is not text");
      c = static_cast<char>(std::toupper(u));
    }
    f.type = static_cast<char>(d[11]);
    f.width = d[16];
    f.decimals = d[17];
    switch (f.type) {
      case 'C':
        // A width of 300 is stored as 44 with 1 in the decimals byte: 44 + 256 * 1.
        f.width += 256 * f.decimals;  // long character fields keep the high byte here
        f.decimals = 0;
        break;
      case 'N':
      case 'F':
        if (f.decimals >= f.width && f.decimals != 0) damaged(file, "field " + f.name + " has wrong decimals");
        break;
      case 'M':
        if (f.width != 10) damaged(file, "memo field " + f.name + " is not 10 bytes wide");
        L.hasMemo = true;
        break;
      case 'D':
      case 'L':
        break;
      default:
        damaged(file, "field " + f.name + " has an unknown type");
    }
    if (f.width < 1) damaged(file, "field " + f.name + " has no width");
    f.offset = offset;
    offset += f.width;
    // Tested at each field, so an offset can't run past the record. The exact sum is demanded
    // after the loop.
    if (offset + 1 > L.recordLength) damaged(file, "the field descriptors do not add up to the record length");
    L.fields.push_back(std::move(f));
    if (L.fields.size() > 2048) damaged(file, "too many fields");
    pos += kDbfDescriptorSize;
  }
  if (!terminated) damaged(file, "the field list has no end mark");
  if (L.fields.empty()) damaged(file, "no fields");
  if (offset + 1 != L.recordLength) damaged(file, "the field descriptors do not add up to the record length");
  if (L.enciphered) {
    // pos still stands on the end mark, so the cipher block begins one byte further: 4 bytes of
    // mark, 4 of iteration count, then the salt and the check value.
    size_t c = pos + 1;
    if (c + kCipherBlock > hdr || std::memcmp(p + c, kCipherMagic, 4) != 0)
      damaged(file, "the table is enciphered by an unknown method");
    L.iterations = le32(p + c + 4);
    // Bounded so that a damaged header cannot make the key derivation run
    // for minutes.
    if (L.iterations < 1000 || L.iterations > kMaxCipherIterations) damaged(file, "wrong cipher parameters");
    std::memcpy(L.salt.data(), p + c + 8, L.salt.size());
    std::memcpy(L.check.data(), p + c + 8 + L.salt.size(), L.check.size());
    // The deletion mark is not enciphered, so it is taken off first. RecordCipher::run would
    // refuse anything shorter.
    if (L.recordLength - 1 < RecordCipher::kMinRecordData) damaged(file, "enciphered records are too short");
  }
  return L;
}

void stampHeader(unsigned char* h, uint32_t recCount, uint32_t changeCounter) {
  // The local date, worked out again at most once a minute.
  thread_local std::time_t lastMinute = -1;
  // Kept per thread, so no thread sees another's half-written date. The -1 above makes the first
  // call fill it.
  thread_local std::tm tm{};
  std::time_t now = std::time(nullptr);
  if (now / 60 != lastMinute) {
    localtime_r(&now, &tm);
    lastMinute = now / 60;
  }
  // tm_year counts from 1900, so 2025 is stored as 125.
  h[kDbfDateAt] = static_cast<unsigned char>(tm.tm_year % 256);
  h[kDbfDateAt + 1] = static_cast<unsigned char>(tm.tm_mon + 1);
  h[kDbfDateAt + 2] = static_cast<unsigned char>(tm.tm_mday);
  put32(h + kDbfCountAt, recCount);
  put32(h + kDbfChangeCounterAt, changeCounter);
}

std::string buildDbfHeader(const DbfLayout& L) {
  // The length comes from the fields and the cipher flag; L.headerLength is not read. Two fields
  // without a cipher give 32 + 64 + 1 = 97 bytes.
  size_t len = kDbfHeadSize + kDbfDescriptorSize * L.fields.size() + 1 + (L.enciphered ? kCipherBlock : 0);
  // Bytes that nothing below sets, such as the rest of a short name, stay 0.
  std::string out(len, '\0');
  auto* h = reinterpret_cast<unsigned char*>(out.data());
  h[kDbfVersionAt] = L.version;
  put16(h + kDbfHeaderLengthAt, static_cast<uint16_t>(len));
  put16(h + kDbfRecordLengthAt, static_cast<uint16_t>(L.recordLength));
  h[kDbfCipherAt] = L.enciphered ? 1 : 0;
  h[kDbfLayoutAt] = L.layoutStamp;
  h[kDbfLanguageAt] = L.language;
  stampHeader(h, L.recCount, L.changeCounter);
  size_t pos = kDbfHeadSize;
  for (const Field& f : L.fields) {
    unsigned char* d = h + pos;
    // At most 10 bytes are copied, so the 11th stays 0 and ends the name for the reader.
    std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
    d[11] = static_cast<unsigned char>(f.type);
    d[16] = static_cast<unsigned char>(f.width & 0xFF);
    d[17] = static_cast<unsigned char>(f.type == 'C' ? (f.width >> 8) : f.decimals);
    pos += kDbfDescriptorSize;
  }
  h[pos++] = 0x0D;
  if (L.enciphered) {
    std::memcpy(h + pos, kCipherMagic, 4);
    put32(h + pos + 4, L.iterations);
    std::memcpy(h + pos + 8, L.salt.data(), L.salt.size());
    std::memcpy(h + pos + 8 + L.salt.size(), L.check.data(), L.check.size());
  }
  return out;
}

}  // namespace xbase
