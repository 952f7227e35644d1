/*
 * Reads the first worksheet of a BIFF8 .XLS workbook into rows of text. CompoundFile takes the
 * workbook stream out of its container, readRecords cuts a part of it into records, and Read first
 * collects the globals (date base, formats, shared strings, the sheet's position) and then the
 * cells, which refer to them. Numbers are worded by their cell format, as a number, date or time.
 * What makes a file unreadable is thrown as Unreadable and caught in Read, so the caller then gets
 * a reason and no rows. Formulas without a dependable stored result and merges across data rows
 * refuse the file.
 */
#include "excel/xXlsReader.h"

#include "excel/xBiffCodes.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

// Whole values below 1e15 go through an integer, so 1000000 is not written with an exponent; the
// limit also keeps the cast in range. Other values get the shortest digits that read back as the
// same double, so 0.1 stays "0.1".
QString xXlsNumberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return QString::number(static_cast<qint64>(value));
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Base 26 without a zero digit, hence the c - 1 in both places: 0 is A, 25 is Z, 26 is AA and 701
// is ZZ.
QString xXlsColumnLetters(int column) {
  QString s;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) s.prepend(QChar(u'A' + (c - 1) % 26));
  return s;
}

namespace {

// ---- bytes -----------------------------------------------------------------------

uint8_t u8(const QByteArray& b, qsizetype at) { return at >= 0 && at < b.size() ? uint8_t(b[at]) : 0; }

// Little-endian whatever the machine: bytes 09 08 give 0x0809. A read that would pass the end
// gives 0 and does not fail, so a caller that must tell a short record from a zero has to check
// the size itself.
uint16_t u16(const QByteArray& b, qsizetype at) {
  if (at < 0 || at + 2 > b.size()) return 0;
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The high half is widened before the shift, which would otherwise overflow an int.
uint32_t u32(const QByteArray& b, qsizetype at) {
  if (at < 0 || at + 4 > b.size()) return 0;
  return uint32_t(u16(b, at)) | uint32_t(u16(b, at + 2)) << 16;
}

// The bits are assembled as an integer and copied, which avoids an unaligned or aliased read of
// the buffer.
double f64(const QByteArray& b, qsizetype at) {
  if (at < 0 || at + 8 > b.size()) return 0;
  uint64_t bits = uint64_t(u32(b, at)) | uint64_t(u32(b, at + 4)) << 32;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Why a file cannot be read; thrown inside the reader, caught by Read.
struct Unreadable {
  // Goes unchanged into m_error, so it is worded for the user.
  QString why;
};

// Being noreturn, it may end a function that has a result, as in readRecords.
[[noreturn]] void unreadable(const QString& why) { throw Unreadable{why}; }

// The one text for structural faults: bad offsets, looping chains, streams that end too early.
const QString kDamaged = QStringLiteral("파일이 손상되었거나 중간에 잘렸습니다");

// ---- the compound file -------------------------------------------------------------

using xbiff::kEndOfChain;
// The mark of an unused sector; chain() stops at it as it does at the end mark.
constexpr uint32_t kFreeSector = 0xFFFFFFFF;

// The bytes of one stream of a compound file (the workbook's container).
class CompoundFile {
 public:
  // The order of the steps matters: header sizes, then the allocation table, then the directory,
  // then the mini stream and its table. chain() needs m_fat filled, and the mini stream's start is
  // read from the directory.
  explicit CompoundFile(QByteArray bytes) : m_bytes(std::move(bytes)) {
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // The header fills 512 bytes, so the fixed header offsets read below lie inside the file.
    if (m_bytes.size() < 512 || !m_bytes.startsWith(QByteArray(signature, 8))) {
      // An .xlsx file is a ZIP archive and starts with this mark; it gets its own message, which
      // tells the user how to convert it.
      if (m_bytes.startsWith("PK\x03\x04"))
        unreadable(
            QStringLiteral("Excel 2007 이후 형식(.xlsx)의 파일입니다. .xls 파일만 가져올 수 있습니다.\r"
                           "스프레드시트 프로그램에서 '다른 이름으로 저장'을 골라 파일 형식을 "
                           "'Excel 97-2003 통합 문서(*.xls)'로 하여 저장한 뒤 다시 가져오십시오"));
      unreadable(QStringLiteral("Excel 97-2003 통합 문서(.xls)가 아닙니다"));
    }
    const int shift = u16(m_bytes, 0x1E);
    const int miniShift = u16(m_bytes, 0x20);
    // The sizes are powers of two: 9 gives 512 bytes, 12 gives 4096, and a mini sector of 6 gives
    // 64. Other values are refused before they are used as shifts.
    if (shift != 9 && shift != 12) unreadable(kDamaged);
    if (miniShift != 6) unreadable(kDamaged);
    m_sector = 1u << shift;
    m_miniSector = 1u << miniShift;
    m_miniCutoff = u32(m_bytes, 0x38);

    // The sector allocation table: its sectors are named in the header's
    // 109 slots, then in a chain of further sectors.
    const uint32_t fatSectors = u32(m_bytes, 0x2C);
    std::vector<uint32_t> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i) fatList.push_back(u32(m_bytes, 0x4C + 4 * i));
    uint32_t difat = u32(m_bytes, 0x44);
    // Sectors already followed; a chain that came back to one of them would otherwise keep being
    // read in a circle.
    std::set<uint32_t> seen;
    while (fatList.size() < fatSectors && difat < kEndOfChain) {
      if (!seen.insert(difat).second) unreadable(kDamaged);
      const qsizetype at = offsetOf(difat);
      // The last slot links to the next sector of the chain, so a 512-byte sector holds 127 names
      // and one link.
      const uint32_t perSector = m_sector / 4 - 1;
      for (uint32_t i = 0; i < perSector && fatList.size() < fatSectors; ++i)
        fatList.push_back(u32(m_bytes, at + 4 * i));
      difat = u32(m_bytes, at + 4 * perSector);
    }
    // The chain ended before it named as many sectors as the header promises.
    if (fatList.size() < fatSectors) unreadable(kDamaged);
    // Entry n of m_fat tells which sector follows sector n, so the table's sectors must be
    // appended in list order; one of 512 bytes adds 128 entries.
    for (uint32_t s : fatList) {
      const qsizetype at = offsetOf(s);
      for (uint32_t i = 0; i < m_sector / 4; ++i) m_fat.push_back(u32(m_bytes, at + 4 * i));
    }

    // No size is passed for the directory, so its chain is read to the end.
    m_directory = chain(u32(m_bytes, 0x30), m_fat, false, 0);
    // An entry takes 128 bytes, and the first is the root entry, read just below.
    if (m_directory.size() < 128) unreadable(kDamaged);
    // The root entry holds the mini stream that small streams live in.
    m_miniStream = chain(u32(m_directory, 0x74), m_fat, false, u32(m_directory, 0x78));
    const QByteArray miniFat = chain(u32(m_bytes, 0x3C), m_fat, false, 0);
    for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4) m_miniFat.push_back(u32(miniFat, i));
  }

  // The stream of that name (any letter case); nullopt when there is none.
  std::optional<QByteArray> stream(const QString& name) const {
    for (qsizetype e = 0; e + 128 <= m_directory.size(); e += 128) {
      if (uint8_t(m_directory[e + 0x42]) != 2) continue;  // a stream
      // The stored length includes the closing zero character, so the loop stops before it: "Book"
      // is stored as 10 bytes and read at 0, 2, 4 and 6. The cap is the room an entry has for its
      // name.
      const int nameBytes = std::min<int>(u16(m_directory, e + 0x40), 64);
      QString entry;
      for (int i = 0; i + 1 < nameBytes - 1; i += 2) entry += QChar(u16(m_directory, e + i));
      if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
      const uint32_t start = u32(m_directory, e + 0x74);
      const uint32_t size = u32(m_directory, e + 0x78);
      // The size alone decides where a stream lives: below the cutoff its sector numbers refer to
      // the mini stream, otherwise to the file. Following them in the wrong table would return
      // unrelated bytes.
      return size < m_miniCutoff ? chain(start, m_miniFat, true, size) : chain(start, m_fat, false, size);
    }
    return std::nullopt;
  }

 private:
  // The header takes the place of one sector, hence the + 1: with 512-byte sectors, sector 0
  // begins at 512. The sum is made in 64 bits so that a large number cannot wrap back into the
  // file, and the whole sector must be present.
  qsizetype offsetOf(uint32_t sector) const {
    const qint64 at = (qint64(sector) + 1) * m_sector;
    if (sector >= kEndOfChain || at + m_sector > m_bytes.size()) unreadable(kDamaged);
    return qsizetype(at);
  }

  // The bytes of a chain of sectors (mini sectors of the mini stream when
  // `mini`), cut to `size` when it is not 0.
  QByteArray chain(uint32_t start, const std::vector<uint32_t>& table, bool mini, uint32_t size) const {
    QByteArray out;
    // A sector met twice means a loop, which is refused.
    std::set<uint32_t> seen;
    const uint32_t unit = mini ? m_miniSector : m_sector;
    for (uint32_t s = start; s != kEndOfChain && s != kFreeSector;) {
      if (s >= table.size() || !seen.insert(s).second) unreadable(kDamaged);
      if (mini) {
        const qint64 at = qint64(s) * unit;
        if (at + unit > m_miniStream.size()) unreadable(kDamaged);
        out += m_miniStream.mid(qsizetype(at), unit);
      } else {
        out += m_bytes.mid(offsetOf(s), unit);
      }
      // With a known size the chain is followed no further than needed.
      if (size != 0 && uint32_t(out.size()) >= size) break;
      s = table[s];
    }
    if (size != 0) {
      // The chain ended before it reached the promised size, as in a file cut short.
      if (uint32_t(out.size()) < size) unreadable(kDamaged);
      out.truncate(size);
    }
    return out;
  }

  // Kept for the object's life, since stream() cuts its sectors out on demand.
  QByteArray m_bytes;
  uint32_t m_sector = 512, m_miniSector = 64, m_miniCutoff = 4096;
  std::vector<uint32_t> m_fat, m_miniFat;
  QByteArray m_directory, m_miniStream;
};

// ---- records -------------------------------------------------------------------------

struct Record {
  uint16_t type = 0;
  QByteArray body;
  // Kept apart and not appended to body: a string broken at the boundary goes on with a width
  // byte, which can be recognised only while the boundary is known.
  std::vector<QByteArray> continues;  // the CONTINUE records that follow
};

using xbiff::kBlank;
using xbiff::kBOF;
using xbiff::kBoundSheet;
using xbiff::kContinue;
using xbiff::kEOF;
using xbiff::kLabelSST;
using xbiff::kNumber;
using xbiff::kSST;
using xbiff::kXF;
constexpr uint16_t kFilePass = 0x002F, kDateMode = 0x0022, kFormat = 0x041E, kRK = 0x027E, kMulRK = 0x00BD,
                   kLabel = 0x0204, kRString = 0x00D6, kBoolErr = 0x0205, kMulBlank = 0x00BE, kFormula = 0x0006,
                   kString = 0x0207, kMergedCells = 0x00E5;

// The records of a substream from `at` to its EOF, CONTINUE records joined
// to the record before them.
std::vector<Record> readRecords(const QByteArray& stream, qsizetype at) {
  std::vector<Record> out;
  while (at + 4 <= stream.size()) {
    const uint16_t type = u16(stream, at);
    const uint16_t length = u16(stream, at + 2);
    // A record has a 4-byte head and then its body; a body running past the stream is refused and
    // not shortened.
    if (at + 4 + length > stream.size()) unreadable(kDamaged);
    const QByteArray body = stream.mid(at + 4, length);
    at += 4 + length;
    // A CONTINUE with no record before it is kept as an ordinary record.
    if (type == kContinue && !out.empty())
      out.back().continues.push_back(body);
    else
      out.push_back({type, body, {}});
    if (type == kEOF) return out;
  }
  // The stream ended without an EOF record, so the substream is incomplete.
  unreadable(kDamaged);
}

// Reads BIFF8 strings across a record and its CONTINUE records: where a
// string's characters go on in the next piece, that piece begins with a
// byte telling whether they are one byte or two.
class Pieces {
 public:
  explicit Pieces(const Record& r) {
    m_pieces.push_back(r.body);
    for (const QByteArray& c : r.continues) m_pieces.push_back(c);
  }
  // `at` skips the fixed fields in front of the string and counts within the record's own body.
  Pieces(const Record& r, qsizetype at) : Pieces(r) { m_at = at; }

  // Settles first, so a position at the end of one piece counts as the end only when no later
  // piece has bytes.
  bool atEnd() {
    settle();
    return m_piece >= m_pieces.size();
  }
  // Crosses into the next piece without notice, which suits counts and flags. Characters need the
  // boundary handled first, as string() does.
  uint8_t byte() {
    settle();
    if (m_piece >= m_pieces.size()) unreadable(kDamaged);
    return uint8_t(m_pieces[m_piece][m_at++]);
  }
  uint16_t word() {
    // The low byte is read in a statement of its own, because the order of two byte() calls within
    // one expression is not fixed.
    const uint8_t lo = byte();
    return uint16_t(lo | byte() << 8);
  }
  uint32_t dword() {
    const uint16_t lo = word();
    return uint32_t(lo) | uint32_t(word()) << 16;
  }
  // May run across several pieces; no width byte is expected at their boundaries here.
  void skip(qint64 n) {
    while (n > 0) {
      settle();
      if (m_piece >= m_pieces.size()) unreadable(kDamaged);
      const qint64 here = std::min<qint64>(n, m_pieces[m_piece].size() - m_at);
      m_at += qsizetype(here);
      n -= here;
    }
  }
  // An XLUnicodeRichExtendedString (or, with `rich` false, an
  // XLUnicodeString): character count, flags, runs, characters, extras.
  QString string(bool countIsByte = false) {
    const uint16_t count = countIsByte ? byte() : word();
    const uint8_t flags = byte();
    bool wide = flags & 0x01;
    // The two optional counts stand in front of the characters, but what they count stands behind
    // them, so they are kept for the skip at the end.
    const uint16_t runs = (flags & 0x08) ? word() : 0;
    const uint32_t extra = (flags & 0x04) ? dword() : 0;
    QString text;
    text.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
      // Must be tested before byte() or word() is called: settle() would step over the boundary
      // and the width byte would be taken for a character. The width can change there, so the
      // first part of a text may use one byte a character and the rest two.
      if (m_at >= m_pieces[m_piece].size() && m_piece + 1 < m_pieces.size()) {
        // The characters go on in the next piece, which states their width.
        ++m_piece;
        m_at = 0;
        wide = byte() & 0x01;
      }
      text += QChar(wide ? word() : byte());
    }
    // A formatting run takes 4 bytes. Leaving these bytes unread would misplace each later string
    // of the shared table.
    skip(qint64(runs) * 4 + extra);
    return text;
  }

 private:
  // Steps past finished and empty pieces. Afterwards m_at points at a readable byte, or m_piece
  // equals the number of pieces.
  void settle() {
    while (m_piece < m_pieces.size() && m_at >= m_pieces[m_piece].size()) {
      ++m_piece;
      m_at = 0;
    }
  }
  std::vector<QByteArray> m_pieces;
  size_t m_piece = 0;
  qsizetype m_at = 0;
};

// ---- numbers and dates -----------------------------------------------------------------

double rkValue(uint32_t rk) {
  double v;
  // Bit 1 tells a 30-bit signed integer from the top 30 bits of a double, and bit 0 asks for a
  // division by 100. 49383 is 12345 * 4 + 3, so both bits are set and the value is 123.45.
  if (rk & 0x02) {
    v = double(int32_t(rk) >> 2);
  } else {
    const uint64_t bits = uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 0x01) ? v / 100 : v;
}

enum class Shown { Number, Date, Time, DateTime };

// What a number format shows: dates and times are told by their letters
// outside quoted text, escapes and bracketed parts.
Shown shownBy(const QString& format) {
  // "yyyy-mm-dd" comes out as Date, "h:mm" as Time once its m is taken back as minutes, and "0.00"
  // as Number.
  bool date = false, time = false, quoted = false, bracket = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i].toLower();
    if (quoted) {
      quoted = c != QLatin1Char('"');
      continue;
    }
    // A d or y in brackets does not count, so "[Red]0" stays a number.
    if (bracket) {
      bracket = c != QLatin1Char(']');
      // [h], [mm] and [ss] are elapsed times.
      if (c == QLatin1Char('h') || c == QLatin1Char('s')) time = true;
      continue;
    }
    // A backslash, underscore or star takes the next character with it, hence the extra step of i:
    // the d in "0\d" is a literal and makes no date.
    if (c == QLatin1Char('"'))
      quoted = true;
    else if (c == QLatin1Char('['))
      bracket = true;
    else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
      ++i;
    else if (c == QLatin1Char('y') || c == QLatin1Char('d') || c == QLatin1Char('m'))
      date = true;
    else if (c == QLatin1Char('h') || c == QLatin1Char('s'))
      time = true;
  }
  // "m" next to hours or seconds is minutes.
  if (time && date && !format.contains(QLatin1Char('y'), Qt::CaseInsensitive) &&
      !format.contains(QLatin1Char('d'), Qt::CaseInsensitive))
    date = false;
  if (date && time) return Shown::DateTime;
  if (date) return Shown::Date;
  if (time) return Shown::Time;
  return Shown::Number;
}

// The built-in formats that show dates and times (the Korean ones included).
Shown shownByBuiltIn(int format) {
  // Read asks by number only when the workbook has no FORMAT record for it.
  if ((format >= 14 && format <= 17) || (format >= 27 && format <= 31) || format == 36 ||
      (format >= 50 && format <= 58))
    return Shown::Date;
  if ((format >= 18 && format <= 21) || (format >= 32 && format <= 35) || (format >= 45 && format <= 47))
    return Shown::Time;
  if (format == 22) return Shown::DateTime;
  return Shown::Number;
}

// The whole part counts days and the fraction is the time of day: 45000.5 shown as DateTime gives
// "2023.03.15 12:00:00". Negative serials and those above 2958466 are written as plain numbers,
// whatever their format.
QString serialText(double serial, Shown shown, bool base1904) {
  if (shown == Shown::Number || !std::isfinite(serial) || serial < 0 || serial > 2958466) return xXlsNumberText(serial);
  qint64 days = qint64(std::floor(serial));
  qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
  // Rounding can reach a full day: 0.999999 gives 86400 seconds. Without the carry the clock would
  // wrap to 00:00:00 on the day before the right one.
  if (seconds >= 86400) {
    ++days;
    seconds -= 86400;
  }
  // With the 1904 base, serial 0 is 1904.01.01. With the other, 59 is 1900.02.28 and 61 is
  // 1900.03.01; the origin moves back a day from 61 on to make up for the day that never was, so
  // 60 falls on 1900.03.01 too.
  QDate date;
  if (base1904)
    date = QDate(1904, 1, 1).addDays(days);
  else  // day 60 is the 29th of February 1900, which never was
    date = days < 61 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
  // The same dotted form in which xSheetCellProblem tests its dates.
  const QString day = date.toString(QStringLiteral("yyyy.MM.dd"));
  const QString clock = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
  switch (shown) {
    case Shown::Date:
      return day;
    case Shown::Time:
      // A time of a day or more keeps its date, so that the whole days are not lost: 1.5 gives
      // "1900.01.01 12:00:00".
      return days == 0 ? clock : day + QLatin1Char(' ') + clock;
    default:
      return day + QLatin1Char(' ') + clock;
  }
}

// An error value is read as its text and does not refuse the file; in a Number column, for one,
// xSheetCellProblem then reports it.
QString errorText(uint8_t code) {
  switch (code) {
    case 0x00:
      return QStringLiteral("#NULL!");
    case 0x07:
      return QStringLiteral("#DIV/0!");
    case 0x0F:
      return QStringLiteral("#VALUE!");
    case 0x17:
      return QStringLiteral("#REF!");
    case 0x1D:
      return QStringLiteral("#NAME?");
    case 0x24:
      return QStringLiteral("#NUM!");
    case 0x2A:
      return QStringLiteral("#N/A");
    default:
      return QStringLiteral("#ERROR!");
  }
}

// Does a formula's last token make a text (a string constant or "&")?
bool yieldsText(const QByteArray& formula) {
  // FORMULA: row, column, XF, result (8), flags, chain, length of the
  // expression (2) at 20, the expression from 22.
  const int length = u16(formula, 20);
  // An expression that is empty or runs past the record gives no verdict, and the stored number is
  // used.
  if (length <= 0 || 22 + length > formula.size()) return false;
  // Walk the tokens to find the last one; only the simple kinds are known,
  // anything else ends the walk without a verdict.
  qsizetype at = 22;
  const qsizetype end = 22 + length;
  uint8_t last = 0;
  // The tokens are in postfix order, so the last one is the outermost operation: A1&"x" is stored
  // as the reference, the string, then the concatenation.
  while (at < end) {
    const uint8_t t = uint8_t(formula[at]);
    last = t;
    if (t == 0x17) {  // ptgStr: count, flags, characters
      const int n = uint8_t(formula[at + 1]);
      const bool wide = at + 2 < end && (uint8_t(formula[at + 2]) & 1);
      // Three bytes come before the characters, so "AB" takes 5 bytes, or 7 when two bytes wide.
      at += 3 + n * (wide ? 2 : 1);
    } else if (t >= 0x03 && t <= 0x16) {
      at += 1;  // operators
    } else if (t == 0x1E) {
      at += 3;  // ptgInt
    } else if (t == 0x1F) {
      at += 9;  // ptgNum
    } else if (t == 0x1D || t == 0x1C) {
      at += 2;  // ptgBool, ptgErr
    } else if ((t & 0x1F) == 0x04) {
      // The mask drops the class bits of an operand token, so 0x24, 0x44 and 0x64 are all taken as
      // this one.
      at += 5;  // ptgRef
    } else if ((t & 0x1F) == 0x05) {
      at += 9;  // ptgArea
    } else if ((t & 0x1F) == 0x01) {
      at += 3;  // ptgFunc
    } else if ((t & 0x1F) == 0x02) {
      at += 4;  // ptgFuncVar
    } else {
      // The length of an unknown token is not known, so the walk cannot step over it.
      return false;
    }
  }
  return last == 0x08 || last == 0x17;  // ptgConcat, ptgStr
}

// A refusal is stored with the cell and not thrown at once, because its message names the column
// by its heading, which is looked up when all cells are in.
struct Cell {
  QString text;
  QString refused;  // why the cell is refused; empty when it is not
};

}  // namespace

// On success the rows form a rectangle: each has as many cells as the widest used column needs,
// with empty strings in the gaps.
bool TxXlsReader::Read(const QString& path, TxXlsRows& rows) {
  rows.clear();
  m_error.clear();
  try {
    QFile file(path);
    if (!file.exists()) unreadable(QStringLiteral("파일이 없습니다"));
    if (!file.open(QIODevice::ReadOnly))
      unreadable(QStringLiteral("파일을 읽을 수 없습니다 (권한이 없거나 사용 중입니다)"));
    const CompoundFile cf(file.readAll());
    const std::optional<QByteArray> workbook = cf.stream(QStringLiteral("Workbook"));
    if (!workbook) {
      // "Book" is the stream name of the older format, which is told apart only to give a more
      // helpful message.
      if (cf.stream(QStringLiteral("Book")))
        unreadable(
            QStringLiteral("Excel 5.0/95 형식의 파일입니다. Excel 97-2003 통합 문서(*.xls)로 다시 저장한 뒤 "
                           "가져오십시오"));
      unreadable(QStringLiteral("Excel 통합 문서가 아닙니다"));
    }
    const QByteArray& wb = *workbook;
    // The stream must open with a BOF record whose version field is that of BIFF8; the record
    // layouts below hold for it.
    if (u16(wb, 0) != kBOF || u16(wb, 4) != 0x0600)
      unreadable(
          QStringLiteral("Excel 97-2003 형식이 아닌 통합 문서입니다. Excel 97-2003 통합 문서(*.xls)로 다시 "
                         "저장한 뒤 가져오십시오"));

    // The globals: dates' base, formats, cell formats, shared strings and
    // where the first worksheet begins.
    bool base1904 = false;
    // Formats are found by the number written in their record, while cell formats and shared
    // strings are found by position. Each XF and each string must therefore be appended, even if
    // it looks useless, or later indexes shift.
    std::map<int, QString> formats;
    std::vector<int> xfFormat;
    std::vector<QString> shared;
    std::optional<uint32_t> sheetAt;
    // Only the globals are read here, because readRecords stops at their EOF.
    for (const Record& r : readRecords(wb, 0)) {
      switch (r.type) {
        case kFilePass:
          // What follows this record is encrypted. unreadable() does not return, so the case
          // cannot fall through.
          unreadable(QStringLiteral("암호가 걸린 파일입니다. 암호를 풀어 저장한 뒤 가져오십시오"));
        case kDateMode:
          base1904 = u16(r.body, 0) == 1;
          break;
        case kFormat: {
          // The format's number takes the first two bytes.
          Pieces p(r, 2);
          formats[u16(r.body, 0)] = p.string();
          break;
        }
        case kXF:
          xfFormat.push_back(u16(r.body, 2));
          break;
        case kSST: {
          // Two counts of four bytes come first: all uses, then the distinct strings that are
          // stored.
          Pieces p(r, 8);
          const uint32_t unique = u32(r.body, 4);
          // The count comes from the file, so the memory reserved on its word is capped.
          shared.reserve(std::min<uint32_t>(unique, 1u << 20));
          // Fewer strings than promised are accepted here; a cell pointing past them is refused
          // later.
          for (uint32_t i = 0; i < unique && !p.atEnd(); ++i) shared.push_back(p.string());
          break;
        }
        case kBoundSheet:
          // Type 0 is a worksheet, so a chart or macro sheet in front is passed over, and only the
          // first match is kept.
          if (!sheetAt && u8(r.body, 5) == 0) sheetAt = u32(r.body, 0);
          break;
        default:
          break;
      }
    }
    if (!sheetAt) unreadable(QStringLiteral("워크시트가 없습니다"));
    // The position counts from the start of the workbook stream and must fall on a BOF record.
    if (qsizetype(*sheetAt) + 8 > wb.size() || u16(wb, *sheetAt) != kBOF) unreadable(kDamaged);

    // A format defined in the workbook goes before the built-in meaning of its number. A cell
    // format that does not exist shows a plain number.
    const auto shownOf = [&](int xf) {
      if (xf < 0 || size_t(xf) >= xfFormat.size()) return Shown::Number;
      const int f = xfFormat[size_t(xf)];
      const auto it = formats.find(f);
      return it != formats.end() ? shownBy(it->second) : shownByBuiltIn(f);
    };
    const auto number = [&](double v, int xf) { return serialText(v, shownOf(xf), base1904); };

    // Ordered by row, then column, so the refusal reported below is that of the topmost, leftmost
    // cell.
    std::map<std::pair<int, int>, Cell> cells;
    int rowCount = 0, colCount = 0;
    const auto put = [&](int row, int col, Cell cell) {
      // A BIFF8 sheet has 256 columns, so a column index past 255 is dropped.
      if (row < 0 || col < 0 || col > 255) return;
      rowCount = std::max(rowCount, row + 1);
      colCount = std::max(colCount, col + 1);
      // An empty cell widens the sheet above but is not stored; the gaps are filled when the rows
      // are built.
      if (!cell.text.isEmpty() || !cell.refused.isEmpty()) cells[{row, col}] = std::move(cell);
    };
    struct Merge {
      int firstRow, lastRow, firstCol, lastCol;
    };
    std::vector<Merge> merges;
    const std::vector<Record> sheet = readRecords(wb, *sheetAt);
    for (size_t i = 0; i < sheet.size(); ++i) {
      const Record& r = sheet[i];
      const QByteArray& b = r.body;
      // The cell records share this beginning. In other records the values mean nothing and go
      // unused.
      const int row = u16(b, 0), col = u16(b, 2), xf = u16(b, 4);
      switch (r.type) {
        case kNumber:
          put(row, col, {number(f64(b, 6), xf), {}});
          break;
        case kRK:
          put(row, col, {number(rkValue(u32(b, 6)), xf), {}});
          break;
        case kMulRK: {
          // The last column stands in the final two bytes, and the cells between take 6 bytes
          // each: cell format, then packed number. Columns C to E make 4 + 18 + 2 = 24 bytes. The
          // loop also stops at the body's end, whatever the last column says.
          const int last = u16(b, b.size() - 2);
          for (int c = col, at = 4; c <= last && at + 6 <= b.size() - 2; ++c, at += 6)
            put(row, c, {number(rkValue(u32(b, at + 2)), u16(b, at)), {}});
          break;
        }
        case kLabelSST: {
          const uint32_t index = u32(b, 6);
          // An index past the shared strings means a damaged file; an empty cell instead would
          // lose data unseen.
          if (index >= shared.size()) unreadable(kDamaged);
          put(row, col, {shared[index], {}});
          break;
        }
        case kLabel:
        case kRString: {
          // Row, column and cell format take the first 6 bytes.
          Pieces p(r, 6);
          put(row, col, {p.string(), {}});
          break;
        }
        case kBoolErr:
          // Byte 7 tells whether byte 6 is an error code or a truth value.
          put(row, col,
              {u8(b, 7) ? errorText(u8(b, 6)) : (u8(b, 6) ? QStringLiteral("TRUE") : QStringLiteral("FALSE")), {}});
          break;
        case kBlank:
          // Adds no text, but counts towards the sheet's size, so a formatted blank row at the end
          // becomes a row of empty cells.
          put(row, col, {});
          break;
        case kMulBlank: {
          const int last = u16(b, b.size() - 2);
          for (int c = col; c <= last; ++c) put(row, c, {});
          break;
        }
        case kFormula: {
          const uint16_t flags = u16(b, 14);
          Cell cell;
          if (flags & 0x0001) {
            // Computed anew at every opening: what it shows depends on the day.
            cell.refused = QStringLiteral("열 때마다 다시 계산되는 수식입니다");
          } else if (u16(b, 12) != 0xFFFF) {
            // A formula that makes text cannot have a number as its true result, so the stored one
            // is not taken over.
            if (yieldsText(b))
              cell.refused = QStringLiteral("글자를 만드는 수식인데 저장된 결과가 숫자입니다");
            else
              cell.text = number(f64(b, 6), xf);
          } else {
            // 0xFFFF in the result's last two bytes marks it as no number; its first byte then
            // tells the kind.
            switch (u8(b, 6)) {
              case 0: {  // text: in the STRING record that follows (after a shared or array formula)
                // The skipped types are the shared, array and table formula records that may stand
                // between a formula and its text.
                size_t next = i + 1;
                while (next < sheet.size() &&
                       (sheet[next].type == 0x04BC || sheet[next].type == 0x0221 || sheet[next].type == 0x0236))
                  ++next;
                if (next < sheet.size() && sheet[next].type == kString) {
                  Pieces p(sheet[next], 0);
                  cell.text = p.string();
                } else {
                  cell.refused = QStringLiteral("수식의 결과가 저장되어 있지 않습니다");
                }
                break;
              }
              case 1:
                cell.text = u8(b, 8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                break;
              case 2:
                cell.text = errorText(u8(b, 8));
                break;
              default:  // an empty text
                break;
            }
          }
          put(row, col, cell);
          break;
        }
        case kMergedCells: {
          const int n = u16(b, 0);
          // The count is checked against the body, so a wrong one cannot read past it. A range
          // takes 8 bytes, in the order of Merge's fields.
          for (int k = 0; k < n && 2 + 8 * k + 8 <= b.size(); ++k) {
            const qsizetype at = 2 + 8 * k;
            merges.push_back({u16(b, at), u16(b, at + 2), u16(b, at + 4), u16(b, at + 6)});
          }
          break;
        }
        default:
          break;
      }
    }

    // The heading's caption of a column names it; without one, its letters.
    const auto where = [&](int row, int col) {
      const auto head = cells.find({0, col});
      // The heading row itself is named by letters, as its caption would only repeat the cell in
      // question.
      const QString caption = Headed && head != cells.end() && row > 0 ? head->second.text.trimmed() : QString();
      return caption.isEmpty() ? QStringLiteral("%1행 %2열").arg(row + 1).arg(xXlsColumnLetters(col))
                               : QStringLiteral("%1행 '%2' 칸").arg(row + 1).arg(caption);
    };
    for (const auto& [at, cell] : cells)
      if (!cell.refused.isEmpty())
        unreadable(where(at.first, at.second) + QStringLiteral(": 수식입니다 (") + cell.refused +
                   QStringLiteral("). 값으로 저장한 뒤 다시 가져오십시오"));
    const int firstData = Headed ? 1 : 0;
    // Merges within one row pass, as do those wholly in the heading or below the last used row.
    // One reaching from the heading into the data is named at the first data row. Rows are counted
    // from 0 here and from 1 in the message: 1 to 2 reads "2행부터 3행까지".
    for (const Merge& m : merges)
      if (m.lastRow > m.firstRow && m.lastRow >= firstData && m.firstRow < rowCount)
        unreadable(where(std::max(m.firstRow, firstData), m.firstCol) +
                   QStringLiteral(": %1행부터 %2행까지 병합된 칸입니다. 병합을 풀고 행마다 값을 넣은 뒤 다시 "
                                  "가져오십시오")
                       .arg(m.firstRow + 1)
                       .arg(m.lastRow + 1));

    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
      QStringList line;
      line.reserve(colCount);
      for (int c = 0; c < colCount; ++c) {
        // A cell that is not in the map becomes an empty string, so later cells keep their column
        // positions.
        const auto it = cells.find({r, c});
        line << (it == cells.end() ? QString() : it->second.text);
      }
      rows << line;
    }
    return true;
  } catch (const Unreadable& u) {
    rows.clear();
    m_error = u.why;
    return false;
  }
}
