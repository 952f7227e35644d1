/*
 * Carries text across the CP949 boundary and measures, cuts and pads it there by bytes. toAnsi
 * refuses what it cannot convert, while fromAnsi substitutes and goes on. The fitting functions
 * leave character edges to the cp949 helpers; MidAnsi alone cuts blindly. No state is kept between
 * calls.
 */
#include "modZpPin.h"

#include "platform/cp949/cp949.h"

namespace pinpadx {

namespace {

// The gaps matter: 0x5B to 0x60, 0x7B to 0x80 and 0xFF never end a pair.
bool isTrail(unsigned char b) {
  return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

}  // namespace

std::optional<std::string> toAnsi(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  return cp949::fromUtf8(utf8);
}

std::string fromAnsi(std::string_view ansi) {
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(ansi.size() * 2);
  std::size_t i = 0;
  while (i < ansi.size()) {
    const auto b = static_cast<unsigned char>(ansi[i]);
    if (b < 0x80) {
      out += b == 0 ? ' ' : static_cast<char>(b);
      ++i;
    } else if (!cp949::isLead(ansi[i])) {
      out += kReplacement;
      ++i;
    } else if (i + 1 == ansi.size()) {
      out += ' ';  // half a character at the end
      ++i;
    } else if (!isTrail(static_cast<unsigned char>(ansi[i + 1]))) {
      out += kReplacement;  // the next byte is read on its own
      ++i;
    } else {
      // A well-formed pair can still be unassigned; both bytes then give one U+FFFD.
      const auto pair = cp949::toUtf8(ansi.substr(i, 2));
      out += pair ? *pair : std::string(kReplacement);
      i += 2;
    }
  }
  return out;
}

int LenAnsi(std::string_view ansi) { return static_cast<int>(ansi.size()); }

std::string MidAnsi(std::string_view ansi, int start, int count) {
  if (start < 1) start = 1;
  // Checked after the clamp, so the cast never sees a negative start and substr cannot throw.
  if (count <= 0 || static_cast<std::size_t>(start) > ansi.size()) return std::string();
  return std::string(ansi.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count)));
}

std::string fitBytes(std::string_view ansi, std::size_t width) { return cp949::fitRight(ansi, width); }

std::string FixWidth(std::string_view ansi, int width) {
  // A negative width would turn into a huge size_t in the cast below.
  if (width <= 0) return std::string();
  return fitBytes(trimBlanks(ansi), static_cast<std::size_t>(width));
}

std::string fieldAt(std::string_view record, std::size_t start, std::size_t width) {
  std::string out = cp949::field(record, start, width);
  out.resize(width, ' ');
  return out;
}

// Returns a view into the caller's bytes, which must outlive it.
std::string_view trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::size_t charCountAnsi(std::string_view ansi) {
  std::size_t n = 0;
  // The second byte is not checked, so B0 20 41 counts as 2, though fromAnsi makes 3 characters of
  // it.
  for (std::size_t i = 0; i < ansi.size(); ++n) i += cp949::isLead(ansi[i]) && i + 1 < ansi.size() ? 2 : 1;
  return n;
}

std::size_t charCountUtf8(std::string_view utf8) {
  std::size_t n = 0;
  // Skips continuation bytes (10xxxxxx), so a three-byte syllable counts once.
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace pinpadx
