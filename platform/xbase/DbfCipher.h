#pragma once
// Record encipherment of a table with a password: AES-256-XTS over each
// record's bytes after the deletion mark, the record number as the tweak
// (length-preserving, so records keep their fixed width). The key comes from
// PBKDF2-HMAC-SHA256 over the password and a random per-table salt; a check
// value in the header tells a wrong password from a damaged record.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

class RecordCipher {
 public:
  static constexpr int kSaltLen = 16;
  static constexpr int kCheckLen = 16;
  static constexpr int kMinRecordData = 16;  // XTS needs at least one block
  using Salt = std::array<uint8_t, kSaltLen>;
  using Check = std::array<uint8_t, kCheckLen>;

  RecordCipher(std::string_view password, const Salt& salt, uint32_t iterations);
  ~RecordCipher();
  static Salt randomSalt();
  const Check& check() const { return m_check; }

  // data points at the byte after the deletion mark; len >= kMinRecordData.
  void encrypt(uint32_t recno, char* data, size_t len) const;
  void decrypt(uint32_t recno, char* data, size_t len) const;

 private:
  void run(bool enc, uint32_t recno, char* data, size_t len) const;
  std::array<uint8_t, 64> m_key{};
  Check m_check{};
};

}  // namespace xbase
