#pragma once
// Byte-width rules of PinPadX on the ANSI form of a text.
//
// The ANSI form is CP949 (Microsoft's code page 949): ASCII one byte, a
// Korean character two bytes, a byte 0x81..0xFE starting a two-byte
// character. Every request field is measured, cut and padded in these bytes,
// and every reply field is cut by byte position. Texts enter as UTF-8 and are
// converted once (toAnsi); reply bytes go back to UTF-8 through fromAnsi.

#include <optional>
#include <string>
#include <string_view>

namespace pinpadx {

// ---- conversion --------------------------------------------------------

// CP949 bytes of UTF-8 text; nothing when the text is not valid UTF-8 or
// holds a character CP949 cannot hold.
std::optional<std::string> toAnsi(std::string_view utf8);

// UTF-8 text of CP949 bytes, never failing: a zero byte reads as a blank, a
// lead byte at the very end (half a character) becomes a blank, and a byte
// or pair that is not CP949 becomes U+FFFD.
std::string fromAnsi(std::string_view ansi);

// ---- byte rules on CP949 bytes -----------------------------------------

// Number of bytes of the ANSI form.
int LenAnsi(std::string_view ansi);

// The bytes from `start` (counted from 1) on, at most `count` of them; a
// start past the last byte gives nothing. A pure byte cut: it may end in
// half a character.
std::string MidAnsi(std::string_view ansi, int start, int count);

// The value fitted to `width` bytes: blanks trimmed at both ends, then
// blank-padded on the right or cut to the width. A cut never ends in half a
// character: it stops before it and pads with a blank.
std::string FixWidth(std::string_view ansi, int width);

// The value cut or blank-padded to `width` bytes without trimming (never
// ending in half a character).
std::string fitBytes(std::string_view ansi, std::size_t width);

// The `width` bytes at `start` (from 0) of a larger record, blank-padded
// when the record is shorter; a half character at either edge becomes a
// blank.
std::string fieldAt(std::string_view record, std::size_t start, std::size_t width);

// Blanks (only ' ') removed at both ends.
std::string_view trimBlanks(std::string_view text);

// Number of characters of CP949 bytes (a two-byte character counts once).
std::size_t charCountAnsi(std::string_view ansi);

// Number of characters (code points) of UTF-8 text.
std::size_t charCountUtf8(std::string_view utf8);

}  // namespace pinpadx
