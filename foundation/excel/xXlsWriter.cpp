#include "excel/xXlsWriter.h"

#include "excel/xBiffCodes.h"

#include <cstring>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// ---- little-endian output ---------------------------------------------------

void put16(QByteArray& b, uint16_t v) {
  const char c[2] = {char(v & 0xFF), char(v >> 8)};
  b.append(c, 2);
}

void put32(QByteArray& b, uint32_t v) {
  const char c[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  b.append(c, 4);
}

void set32(QByteArray& b, int at, uint32_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
  b[at + 2] = char((v >> 16) & 0xFF);
  b[at + 3] = char(v >> 24);
}

// ---- BIFF8 records -----------------------------------------------------------

using xbiff::kBOF;
using xbiff::kEOF;
constexpr uint16_t kInterfaceHdr = 0x00E1;
constexpr uint16_t kMms = 0x00C1;
constexpr uint16_t kInterfaceEnd = 0x00E2;
constexpr uint16_t kWriteAccess = 0x005C;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kDate1904 = 0x0022;
constexpr uint16_t kCalcPrecision = 0x000E;
constexpr uint16_t kFont = 0x0031;
using xbiff::kXF;
constexpr uint16_t kStyle = 0x0293;
using xbiff::kBoundSheet;
using xbiff::kContinue;
using xbiff::kSST;
constexpr uint16_t kExtSST = 0x00FF;
constexpr uint16_t kColInfo = 0x007D;
constexpr uint16_t kDimensions = 0x0200;
using xbiff::kBlank;
using xbiff::kLabelSST;
using xbiff::kNumber;
constexpr uint32_t kNumberCell = 0xFFFFFFFFu;  // cellString mark of a number cell
constexpr uint16_t kWindow2 = 0x023E;

constexpr int kMaxRecordData = 8224;
constexpr uint16_t kCodePageUtf16 = 1200;
constexpr uint16_t kCellXF = 15;    // the default cell format
constexpr uint16_t kBorderXF = 16;  // the cell format with a thin border

void record(QByteArray& out, uint16_t type, const QByteArray& data) {
  put16(out, type);
  put16(out, static_cast<uint16_t>(data.size()));
  out += data;
}

QByteArray bof(uint16_t kind) {
  QByteArray d;
  put16(d, 0x0600);  // BIFF8
  put16(d, kind);    // 0x0005 workbook globals, 0x0010 worksheet
  put16(d, 0x0DBB);  // build
  put16(d, 0x07CC);  // year
  put32(d, 0);       // file history flags
  put32(d, 6);       // lowest BIFF version that reads the file
  return d;
}

QByteArray u16(uint16_t v) {
  QByteArray d;
  put16(d, v);
  return d;
}

bool fitsOneByte(QStringView s) {
  for (const QChar c : s)
    if (c.unicode() > 0xFF) return false;
  return true;
}

// Characters of a string in one of the two forms: one byte per character,
// or UTF-16 little-endian.
void putChars(QByteArray& b, const QChar* s, int n, bool wide) {
  const qsizetype at = b.size();
  b.resize(at + qsizetype(n) * (wide ? 2 : 1));
  char* p = b.data() + at;
  if (wide) {
    for (int i = 0; i < n; ++i) {
      const char16_t u = s[i].unicode();
      *p++ = char(u & 0xFF);
      *p++ = char(u >> 8);
    }
  } else {
    for (int i = 0; i < n; ++i) *p++ = char(s[i].unicode());
  }
}

// A short string of one-byte length (font and sheet names).
void putShortString(QByteArray& b, const QString& s) {
  const bool wide = !fitsOneByte(s);
  b.append(char(s.size()));
  b.append(char(wide ? 1 : 0));
  putChars(b, s.constData(), int(s.size()), wide);
}

QByteArray font(const QString& name, uint16_t height, uint16_t weight) {
  QByteArray d;
  put16(d, height);      // twips
  put16(d, 0);           // no italic, strike-out, ...
  put16(d, 0x7FFF);      // automatic colour
  put16(d, weight);      // 400 normal, 700 bold
  put16(d, 0);           // no super- or subscript
  d.append(char(0));     // no underline
  d.append(char(0));     // family
  d.append(char(0x81));  // Hangul character set
  d.append(char(0));
  putShortString(d, name);
  return d;
}

QByteArray xf(uint16_t fontIndex, uint16_t flags, uint8_t used, uint32_t border1, uint32_t border2) {
  QByteArray d;
  put16(d, fontIndex);
  put16(d, 0);           // number format "General"
  put16(d, flags);       // locked; style flag and parent
  d.append(char(0x20));  // aligned to the bottom
  d.append(char(0));     // no rotation
  d.append(char(0));     // no indent
  d.append(char(used));
  put32(d, border1);
  put32(d, border2);
  put16(d, 0x20C0);  // pattern colours: automatic
  return d;
}

// Appends the shared string table (SST with its CONTINUE records) and the
// EXTSST index behind it.
void putStringTable(QByteArray& out, const std::vector<QStringView>& strings, uint32_t total) {
  const int n = int(strings.size());
  const int perBucket = std::max(8, (n + 127) / 128);
  QByteArray index;
  put16(index, static_cast<uint16_t>(perBucket));

  uint16_t type = kSST;
  QByteArray data;
  put32(data, total);
  put32(data, static_cast<uint32_t>(n));
  auto flush = [&] {
    record(out, type, data);
    data.clear();
    type = kContinue;
  };

  for (int i = 0; i < n; ++i) {
    const QStringView s = strings[size_t(i)];
    const bool wide = !fitsOneByte(s);
    const int unit = wide ? 2 : 1;
    const int len = int(s.size());
    // The length and option bytes and the first character stay together.
    if (data.size() + 3 + (len > 0 ? unit : 0) > kMaxRecordData) flush();
    if (i % perBucket == 0) {
      put32(index, static_cast<uint32_t>(out.size() + 4 + data.size()));
      put16(index, static_cast<uint16_t>(4 + data.size()));
      put16(index, 0);
    }
    put16(data, static_cast<uint16_t>(len));
    data.append(char(wide ? 1 : 0));
    int done = 0;
    while (done < len) {
      int room = (kMaxRecordData - int(data.size())) / unit;
      if (room <= 0) {
        // A string that goes on in the next record repeats its option byte.
        flush();
        data.append(char(wide ? 1 : 0));
        room = (kMaxRecordData - 1) / unit;
      }
      const int take = std::min(room, len - done);
      putChars(data, s.constData() + done, take, wide);
      done += take;
    }
  }
  flush();
  record(out, kExtSST, index);
}

// Display width of a text in characters (two for a Korean character).
int textWidth(QStringView s) {
  int w = 0;
  for (const QChar c : s) w += c.unicode() < 0x80 ? 1 : 2;
  return w;
}

}  // namespace

bool xXlsNumberCell(QStringView text, double* value) {
  static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]{0,14})$"));
  static const QRegularExpression grouped(QStringLiteral("^-?[1-9][0-9]{0,2}(,[0-9]{3}){1,4}$"));
  if (text.size() > 21 || (!plain.match(text.toString()).hasMatch() && !grouped.match(text.toString()).hasMatch()))
    return false;
  if (text == QLatin1String("-0")) return false;
  double v = 0;
  for (const QChar ch : text)
    if (ch.isDigit()) v = v * 10 + (ch.unicode() - '0');
  *value = text.startsWith(QLatin1Char('-')) ? -v : v;
  return true;
}

QByteArray xXlsWorkbookStream(const TxXlsRows& rows, bool bordered, const std::function<void(int)>& progress) {
  const int rowCount = std::min<int>(int(rows.size()), kXlsMaxRows);
  int colCount = 0;
  for (int r = 0; r < rowCount; ++r) colCount = std::max(colCount, int(rows[r].size()));
  colCount = std::min(colCount, kXlsMaxColumns);

  // Shared strings, each text once (an open-addressing table of string
  // numbers); the cells refer to them by number. The views point into
  // `rows`, which outlives this function's use of them.
  const qsizetype cells = qsizetype(rowCount) * colCount;
  std::vector<QStringView> strings;
  strings.reserve(size_t(cells));
  size_t buckets = 16;
  while (buckets < size_t(cells) * 2) buckets <<= 1;
  std::vector<uint32_t> table(buckets, 0);  // string number + 1
  qsizetype stringBytes = 0;
  std::vector<uint32_t> cellString;  // per cell: string number + 1, 0 for blank
  cellString.reserve(size_t(cells));
  std::vector<int> widths(size_t(colCount), 0);
  std::vector<double> numbers;  // the number cells' values in cell order
  uint32_t total = 0;
  for (int r = 0; r < rowCount; ++r) {
    const QStringList& row = rows[r];
    for (int c = 0; c < colCount; ++c) {
      if (c >= row.size() || row[c].isEmpty()) {
        cellString.push_back(0);
        continue;
      }
      const QStringView text = QStringView(row[c]).left(kXlsMaxCellChars);
      if (double v = 0; xXlsNumberCell(text, &v)) {
        numbers.push_back(v);
        cellString.push_back(kNumberCell);
        int& width = widths[size_t(c)];
        width = std::max(width, int(text.size()));
        ++total;
        continue;
      }
      size_t h = qHash(text) & (buckets - 1);
      while (table[h] && strings[table[h] - 1] != text) h = (h + 1) & (buckets - 1);
      if (!table[h]) {
        strings.push_back(text);
        table[h] = uint32_t(strings.size());
        stringBytes += 3 + text.size() * 2;
      }
      int& width = widths[size_t(c)];
      if (text.size() * 2 > width) width = std::max(width, textWidth(text));
      cellString.push_back(table[h]);
      ++total;
    }
    if (progress && (r & 1023) == 1023) progress(r + 1);
  }

  QByteArray out;
  // Strings (with a CONTINUE header every 8,224 bytes), cells, the rest.
  out.reserve(stringBytes + stringBytes / 2048 + qsizetype(strings.size()) / 8 * 8 + cells * 14 + colCount * 16 + 8192);

  // ---- workbook globals
  record(out, kBOF, bof(0x0005));
  record(out, kInterfaceHdr, u16(kCodePageUtf16));
  record(out, kMms, u16(0));
  record(out, kInterfaceEnd, QByteArray());
  {
    QByteArray d;
    const QByteArray user("OrderDesk");
    put16(d, uint16_t(user.size()));
    d.append(char(0));
    d += user;
    d += QByteArray(112 - d.size(), ' ');
    record(out, kWriteAccess, d);
  }
  record(out, kCodePage, u16(kCodePageUtf16));
  {
    QByteArray d;
    put16(d, 0x0168);  // left, twips
    put16(d, 0x001E);  // top
    put16(d, 0x3A20);  // width
    put16(d, 0x2300);  // height
    put16(d, 0x0038);  // horizontal and vertical scroll bars, sheet tabs
    put16(d, 0);       // selected sheet
    put16(d, 0);       // first sheet tab shown
    put16(d, 1);       // sheets selected
    put16(d, 0x0258);  // tab bar width ratio
    record(out, kWindow1, d);
  }
  record(out, kDate1904, u16(0));
  record(out, kCalcPrecision, u16(1));
  // Fonts 0 to 3 and 5 (Excel never uses number 4).
  const QString face = QStringLiteral("굴림");
  record(out, kFont, font(face, 200, 400));
  record(out, kFont, font(face, 200, 700));
  record(out, kFont, font(face, 200, 400));
  record(out, kFont, font(face, 200, 700));
  record(out, kFont, font(face, 200, 400));
  // Style formats 0 to 14, the default cell format 15, the bordered cell
  // format 16.
  record(out, kXF, xf(0, 0xFFF5, 0x00, 0, 0));
  for (int i = 1; i <= 14; ++i) {
    const uint16_t f = i <= 2 ? 1 : (i <= 4 ? 2 : 0);
    record(out, kXF, xf(f, 0xFFF5, 0xF4, 0, 0));
  }
  record(out, kXF, xf(0, 0x0001, 0x00, 0, 0));
  {
    const uint32_t thin = 1;
    const uint32_t black = 8;
    const uint32_t sides = thin | thin << 4 | thin << 8 | thin << 12 | black << 16 | black << 23;
    const uint32_t topBottom = black | black << 7;
    record(out, kXF, xf(0, 0x0001, 0x20, sides, topBottom));
  }
  {
    QByteArray d;
    put16(d, 0x8000);   // built-in style on format 0
    d.append(char(0));  // "Normal"
    d.append(char(0xFF));
    record(out, kStyle, d);
  }
  int sheetOffsetAt = 0;
  {
    QByteArray d;
    put32(d, 0);        // stream offset of the sheet, set below
    d.append(char(0));  // visible
    d.append(char(0));  // worksheet
    putShortString(d, QStringLiteral("Sheet1"));
    sheetOffsetAt = int(out.size()) + 4;
    record(out, kBoundSheet, d);
  }
  putStringTable(out, strings, total);
  record(out, kEOF, QByteArray());

  // ---- the worksheet
  set32(out, sheetOffsetAt, uint32_t(out.size()));
  record(out, kBOF, bof(0x0010));
  for (int c = 0; c < colCount; ++c) {
    QByteArray d;
    const int chars = std::clamp(widths[size_t(c)], 4, 100) + 2;
    put16(d, uint16_t(c));
    put16(d, uint16_t(c));
    put16(d, uint16_t(chars * 256));
    put16(d, kCellXF);
    put16(d, 0);
    put16(d, 0);
    record(out, kColInfo, d);
  }
  {
    QByteArray d;
    put32(d, 0);
    put32(d, uint32_t(rowCount));
    put16(d, 0);
    put16(d, uint16_t(colCount));
    put16(d, 0);
    record(out, kDimensions, d);
  }
  const uint16_t cellXF = bordered ? kBorderXF : kCellXF;
  size_t k = 0;
  size_t number = 0;
  for (int r = 0; r < rowCount; ++r) {
    for (int c = 0; c < colCount; ++c, ++k) {
      const uint32_t s = cellString[k];
      if (s == kNumberCell) {
        QByteArray d;
        put16(d, uint16_t(r));
        put16(d, uint16_t(c));
        put16(d, cellXF);
        const double v = numbers[number++];
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) d.append(char((bits >> (8 * i)) & 0xFF));
        record(out, kNumber, d);
        continue;
      }
      if (s == 0 && !bordered) continue;
      const uint16_t type = s ? kLabelSST : kBlank;
      const uint16_t len = s ? 10 : 6;
      const uint32_t sst = s - 1;
      const char cell[14] = {char(type & 0xFF),        char(type >> 8),   char(len),        0,
                             char(r & 0xFF),           char(r >> 8),      char(c & 0xFF),   char(c >> 8),
                             char(cellXF & 0xFF),      char(cellXF >> 8), char(sst & 0xFF), char((sst >> 8) & 0xFF),
                             char((sst >> 16) & 0xFF), char(sst >> 24)};
      out.append(cell, s ? 14 : 10);
    }
  }
  {
    QByteArray d;
    put16(d, 0x06B6);  // grid lines, headings, zeros, selected
    put16(d, 0);       // top row
    put16(d, 0);       // left column
    put16(d, 0x40);    // heading colour: automatic
    put16(d, 0);
    put16(d, 0);  // zoom of the page-break preview: default
    put16(d, 0);  // zoom: default
    put32(d, 0);
    record(out, kWindow2, d);
  }
  record(out, kEOF, QByteArray());
  if (progress) progress(rowCount);
  return out;
}

// ---- the compound file -----------------------------------------------------------

namespace {

constexpr uint32_t kFreeSect = 0xFFFFFFFF;
using xbiff::kEndOfChain;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kMiniSector = 64;
constexpr int kMiniCutoff = 4096;
constexpr int kPerSector = kSector / 4;  // 128 entries
constexpr int kHeaderDifat = 109;

QByteArray dirEntry(const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
  QByteArray d;
  if (!name.isEmpty()) {
    for (const QChar c : name) put16(d, c.unicode());
    put16(d, 0);
  }
  const uint16_t nameBytes = uint16_t(d.size());
  d += QByteArray(64 - d.size(), '\0');
  put16(d, nameBytes);
  d.append(char(type));
  d.append(char(type ? 1 : 0));  // black
  put32(d, kNoStream);           // left sibling
  put32(d, kNoStream);           // right sibling
  put32(d, child);
  d += QByteArray(16 + 4 + 8 + 8, '\0');  // class, state, times
  put32(d, start);
  put32(d, size);
  put32(d, 0);
  return d;
}

}  // namespace

bool xWriteCompoundFile(QIODevice& out, const QByteArray& workbook) {
  const uint32_t size = uint32_t(workbook.size());
  const bool mini = size < uint32_t(kMiniCutoff);

  // Sectors after the header, in file order: the stream (or the mini
  // stream and its mini FAT), the directory, the FAT, the DIFAT.
  const uint32_t streamSectors = mini ? (((size + kMiniSector - 1) / kMiniSector) * kMiniSector + kSector - 1) / kSector
                                      : (size + kSector - 1) / kSector;
  const uint32_t miniFatSectors = mini ? 1 : 0;
  const uint32_t dataSectors = streamSectors + miniFatSectors + 1;
  uint32_t fatSectors = 0, difatSectors = 0;
  for (;;) {
    const uint32_t all = dataSectors + fatSectors + difatSectors;
    const uint32_t f = (all + kPerSector - 1) / kPerSector;
    const uint32_t d = f > uint32_t(kHeaderDifat) ? (f - kHeaderDifat + kPerSector - 2) / (kPerSector - 1) : 0;
    if (f == fatSectors && d == difatSectors) break;
    fatSectors = f;
    difatSectors = d;
  }
  const uint32_t miniFatAt = streamSectors;
  const uint32_t dirAt = streamSectors + miniFatSectors;
  const uint32_t fatAt = dirAt + 1;
  const uint32_t difatAt = fatAt + fatSectors;

  // The FAT.
  std::vector<uint32_t> fat(size_t(fatSectors) * kPerSector, kFreeSect);
  for (uint32_t i = 0; i < streamSectors; ++i) fat[i] = i + 1 < streamSectors ? i + 1 : kEndOfChain;
  if (mini) fat[miniFatAt] = kEndOfChain;
  fat[dirAt] = kEndOfChain;
  for (uint32_t i = 0; i < fatSectors; ++i) fat[fatAt + i] = kFatSect;
  for (uint32_t i = 0; i < difatSectors; ++i) fat[difatAt + i] = kDifSect;

  // The header.
  QByteArray h;
  h += QByteArray::fromHex("D0CF11E0A1B11AE1");
  h += QByteArray(16, '\0');
  put16(h, 0x003E);  // minor version
  put16(h, 0x0003);  // major version 3
  put16(h, 0xFFFE);  // little-endian
  put16(h, 9);       // 512-byte sectors
  put16(h, 6);       // 64-byte mini sectors
  h += QByteArray(6, '\0');
  put32(h, 0);  // directory sectors (always 0 in version 3)
  put32(h, fatSectors);
  put32(h, dirAt);
  put32(h, 0);
  put32(h, kMiniCutoff);
  put32(h, mini ? miniFatAt : kEndOfChain);
  put32(h, miniFatSectors);
  put32(h, difatSectors ? difatAt : kEndOfChain);
  put32(h, difatSectors);
  for (uint32_t i = 0; i < uint32_t(kHeaderDifat); ++i) put32(h, i < fatSectors ? fatAt + i : kFreeSect);

  auto write = [&out](const QByteArray& b) { return out.write(b) == b.size(); };
  if (!write(h)) return false;

  // The stream (in the mini stream: the same bytes, 64-byte steps).
  if (!write(workbook)) return false;
  const uint32_t pad = streamSectors * kSector - size;
  if (pad && !write(QByteArray(int(pad), '\0'))) return false;

  if (mini) {
    QByteArray mf;
    const uint32_t miniSectors = (size + kMiniSector - 1) / kMiniSector;
    for (uint32_t i = 0; i < uint32_t(kPerSector); ++i)
      put32(mf, i < miniSectors ? (i + 1 < miniSectors ? i + 1 : kEndOfChain) : kFreeSect);
    if (!write(mf)) return false;
  }

  // The directory: the root (owning the mini stream) and "Workbook".
  QByteArray dir;
  // The stream starts at sector 0 (or mini sector 0 of the mini stream,
  // which itself starts at sector 0).
  const uint32_t miniStreamSize = ((size + kMiniSector - 1) / kMiniSector) * kMiniSector;
  dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, mini ? 0 : kEndOfChain, mini ? miniStreamSize : 0);
  dir += dirEntry(QStringLiteral("Workbook"), 2, kNoStream, 0, size);
  dir += dirEntry(QString(), 0, kNoStream, 0, 0);
  dir += dirEntry(QString(), 0, kNoStream, 0, 0);
  if (!write(dir)) return false;

  QByteArray fatBytes;
  fatBytes.reserve(int(fat.size() * 4));
  for (uint32_t v : fat) put32(fatBytes, v);
  if (!write(fatBytes)) return false;

  // DIFAT sectors: 127 further FAT sector numbers each, then the next one.
  uint32_t next = kHeaderDifat;
  for (uint32_t i = 0; i < difatSectors; ++i) {
    QByteArray d;
    for (int j = 0; j < kPerSector - 1; ++j, ++next) put32(d, next < fatSectors ? fatAt + next : kFreeSect);
    put32(d, i + 1 < difatSectors ? difatAt + i + 1 : kEndOfChain);
    if (!write(d)) return false;
  }
  return true;
}

bool TxXlsWriter::Write(const QString& path, const TxXlsRows& rows) {
  m_error.clear();
  int cols = 0;
  for (const QStringList& r : rows) cols = std::max(cols, int(r.size()));
  if (rows.size() > kXlsMaxRows || cols > kXlsMaxColumns) {
    m_error = QStringLiteral("A worksheet holds at most 65,536 rows and 256 columns.");
    return false;
  }
  const QByteArray workbook = xXlsWorkbookStream(rows, Bordered, OnProgress);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    m_error = file.errorString();
    return false;
  }
  if (!xWriteCompoundFile(file, workbook)) {
    m_error = file.errorString();
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    m_error = file.errorString();
    return false;
  }
  return true;
}
