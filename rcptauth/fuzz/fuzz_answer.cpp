// libFuzzer target: random answer texts, lengths and kinds through
// GetRetData and the answer readers, plain and enciphered.
#include "AuthEngine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static rcptauth::AuthEngine plain("/nonexistent-rcptauth-fuzz");
  static rcptauth::AuthEngine enciphered("/nonexistent-rcptauth-fuzz");
  static bool once = [] {
    plain.setEncrypt("N");
    return true;
  }();
  (void)once;
  if (size < 1) return 0;
  const int kind = data[0] % 4;
  const bool enc = data[0] & 0x80;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  char result[rcptauth::kApprovalResultSize];
  (enc ? enciphered : plain).getRetData(result, text, kind);
  for (char c : std::string(result, sizeof result)) (void)c;
  // The network-cancel reader of a stored request sees any bytes too.
  if (text.size() >= rcptauth::kApprovalSize) {
    char r[rcptauth::kApprovalResultSize];
    rcptauth::copyApprovalAnswer(r, text);
    rcptauth::copyOpenAnswer(r, text);
    (void)rcptauth::checkBytes(text);
  }
  return 0;
}
