#pragma once
// The cipher of enciphered exchanges. The approval server's operator
// decides the cipher; DesCipher is the one the shops' servers speak.

#include <optional>
#include <string>
#include <string_view>

namespace rcptauth {

class Cipher {
 public:
  virtual ~Cipher() = default;
  // The cipher text of the bytes (its length goes into the header).
  virtual std::string encrypt(std::string_view plain) const = 0;
  // The plain bytes of a cipher text, nothing when it cannot be
  // deciphered (a length the cipher cannot have).
  virtual std::optional<std::string> decrypt(std::string_view data) const = 0;
};

// Single DES in ECB mode under an 8-byte key, zero bytes added up to a
// multiple of 8 and never removed again. A longer key is cut to 8 bytes, a
// shorter one filled with zero bytes.
class DesCipher : public Cipher {
 public:
  explicit DesCipher(std::string_view key);
  std::string encrypt(std::string_view plain) const override;
  std::optional<std::string> decrypt(std::string_view data) const override;

 private:
  unsigned char m_key[24];
};

}  // namespace rcptauth
