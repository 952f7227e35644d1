#include "modZpPin.h"

#include <cerrno>
#include <iconv.h>

namespace pinpadx {

namespace {

bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

bool isTrail(unsigned char b)
{
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// One iconv conversion of the whole input; nothing on any error.
std::optional<std::string> convert(const char* to, const char* from, std::string_view in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const bool ok = r != static_cast<std::size_t>(-1) && srcLeft == 0
                    && iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

// Length of the head of at most `width` bytes that ends on a character
// boundary.
std::size_t cutLength(std::string_view bytes, std::size_t width)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t step = isLead(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
        if (i + step > width) break;
        i += step;
    }
    return i;
}

}  // namespace

std::optional<std::string> toAnsi(std::string_view utf8)
{
    if (utf8.empty()) return std::string();
    // glibc's CP949 table is Microsoft's code page 949 (똠 = 8C 63).
    return convert("CP949", "UTF-8", utf8);
}

std::string fromAnsi(std::string_view ansi)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(ansi.size() * 2);
    std::size_t i = 0;
    while (i < ansi.size()) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        if (b < 0x80) {
            out += b == 0 ? ' ' : static_cast<char>(b);
            ++i;
        } else if (!isLead(b)) {
            out += kReplacement;
            ++i;
        } else if (i + 1 == ansi.size()) {
            out += ' ';  // half a character at the end
            ++i;
        } else if (!isTrail(static_cast<unsigned char>(ansi[i + 1]))) {
            out += kReplacement;  // the next byte is read on its own
            ++i;
        } else {
            const auto pair = convert("UTF-8", "CP949", ansi.substr(i, 2));
            out += pair ? *pair : std::string(kReplacement);
            i += 2;
        }
    }
    return out;
}

int LenAnsi(std::string_view ansi) { return static_cast<int>(ansi.size()); }

std::string MidAnsi(std::string_view ansi, int start, int count)
{
    if (start < 1) start = 1;
    if (count <= 0 || static_cast<std::size_t>(start) > ansi.size()) return std::string();
    return std::string(ansi.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count)));
}

std::string fitBytes(std::string_view ansi, std::size_t width)
{
    std::string out(ansi.substr(0, cutLength(ansi, width)));
    out.resize(width, ' ');
    return out;
}

std::string FixWidth(std::string_view ansi, int width)
{
    if (width <= 0) return std::string();
    return fitBytes(trimBlanks(ansi), static_cast<std::size_t>(width));
}

std::string fieldAt(std::string_view record, std::size_t start, std::size_t width)
{
    std::string out(width, ' ');
    if (start >= record.size()) return out;
    // Find the character boundary at or after start by walking from the
    // beginning of the record.
    std::size_t i = 0;
    while (i < start) i += isLead(static_cast<unsigned char>(record[i])) && i + 1 < record.size() ? 2 : 1;
    const std::size_t end = std::min(record.size(), start + width);
    // i > start: the first byte is the trail of a character begun before.
    std::size_t pos = i;
    while (pos < end) {
        const auto b = static_cast<unsigned char>(record[pos]);
        const std::size_t step = isLead(b) ? 2 : 1;
        if (pos + step > end) break;  // half a character at the end: stays blank
        out.replace(pos - start, step, record.substr(pos, step));
        pos += step;
    }
    return out;
}

std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::size_t charCountAnsi(std::string_view ansi)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < ansi.size(); ++n)
        i += isLead(static_cast<unsigned char>(ansi[i])) && i + 1 < ansi.size() ? 2 : 1;
    return n;
}

std::size_t charCountUtf8(std::string_view utf8)
{
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace pinpadx
