#include "cp949.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace cp949 {

namespace {

// One conversion through a fresh iconv descriptor (descriptors carry
// state and are not shared between threads). Any error, including input
// that stops in the middle of a character, gives nothing.
std::optional<std::string> convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;

  std::string out;
  out.resize(in.size() * 2 + 8);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::size_t used = 0;
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      ok = false;  // EILSEQ (not valid / not representable) or EINVAL (cut)
      break;
    }
    // glibc counts irreversible conversions in rc; CP949 and UTF-8 have
    // none for the characters both hold, so a non-zero count means a
    // substitution happened and the text is refused.
    if (rc != 0) {
      ok = false;
      break;
    }
  }
  if (ok) {
    // Flush any shift state (none for these two, but cheap and correct).
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) ok = false;
    used = out.size() - dstLeft;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(used);
  return out;
}

}  // namespace

std::optional<std::string> fromUtf8(std::string_view utf8) { return convert("CP949", "UTF-8", utf8); }

std::optional<std::string> toUtf8(std::string_view bytes) { return convert("UTF-8", "CP949", bytes); }

std::size_t boundary(std::string_view bytes, std::size_t pos) {
  if (pos >= bytes.size()) return bytes.size();
  std::size_t i = 0;
  while (i < pos) {
    const std::size_t step = (isLead(bytes[i]) && i + 1 < bytes.size()) ? 2 : 1;
    if (i + step > pos) break;
    i += step;
  }
  return i;
}

std::string_view cut(std::string_view bytes, std::size_t width) { return bytes.substr(0, boundary(bytes, width)); }

std::string fitRight(std::string_view bytes, std::size_t width, char fill) {
  std::string out(cut(bytes, width));
  out.append(width - out.size(), fill);
  return out;
}

std::string fitLeft(std::string_view bytes, std::size_t width, char fill) {
  const std::string_view head = cut(bytes, width);
  std::string out(width - head.size(), fill);
  out.append(head);
  return out;
}

std::string field(std::string_view record, std::size_t start, std::size_t width) {
  if (start >= record.size()) return {};
  const std::size_t end = start + std::min(width, record.size() - start);
  std::string out(record.substr(start, end - start));
  // A trail byte at the start: the character began before the field.
  if (boundary(record, start) != start) out.front() = ' ';
  // A lead byte at the end whose trail lies past the field.
  const std::size_t last = end - 1;
  if (boundary(record, last) == last && isLead(record[last])) out.back() = ' ';
  return out;
}

}  // namespace cp949
