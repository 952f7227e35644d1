#pragma once
// CP949 text for code without Qt (shared libraries, device and host links).
//
// CP949 here is Microsoft's code page 949 (Unified Hangul Code), the code
// page of everything the shops store and send. Conversion goes through glibc
// iconv's "CP949" table, which holds the whole code page (똠 = 8C 63,
// 햏 = C1 64).
//
// Conversion never guesses: UTF-8 that is not valid, or a character CP949
// cannot hold (emoji, ₩, no-break space ...), makes the conversion fail and
// nothing is produced. Nothing is ever turned into "?".
//
// The byte helpers work on CP949 bytes. A byte 0x81..0xFE starts a two-byte
// character; the helpers never cut between its two bytes. Positions and
// widths are 0-based byte counts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cp949 {

// ---- conversion -----------------------------------------------------------

// The CP949 bytes of UTF-8 text, or nothing when the text is not valid UTF-8
// or holds a character CP949 cannot hold.
std::optional<std::string> fromUtf8(std::string_view utf8);

// The UTF-8 text of CP949 bytes, or nothing when the bytes are not CP949
// (an unknown pair, a lone lead byte at the end).
std::optional<std::string> toUtf8(std::string_view bytes);

// ---- byte helpers ---------------------------------------------------------

// True for a byte that starts a two-byte character (0x81..0xFE).
inline bool isLead(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  return b >= 0x81 && b <= 0xFE;
}

// The largest character boundary at or before pos, found by walking the
// bytes from their start by the lead-byte rule (pos is clamped to the
// size). A lead byte at the very end counts as a character of its own.
std::size_t boundary(std::string_view bytes, std::size_t pos);

// The longest head of at most width bytes that ends on a character
// boundary (one byte short when a two-byte character would be cut).
std::string_view cut(std::string_view bytes, std::size_t width);

// Exactly width bytes: the head of cut(), then fill on the right.
std::string fitRight(std::string_view bytes, std::size_t width, char fill = ' ');

// Exactly width bytes: the head of cut(), with fill on the left.
std::string fitLeft(std::string_view bytes, std::size_t width, char fill = ' ');

// The field of width bytes at start inside a larger record (a reply frame,
// a fixed-width row): the bytes [start, start+width), clamped to the
// record, where a half character at either edge (a trail byte whose lead
// lies before start, a lead byte whose trail lies past the end) becomes a
// blank. The result is width bytes long only when the record reaches that
// far.
std::string field(std::string_view record, std::size_t start, std::size_t width);

}  // namespace cp949
