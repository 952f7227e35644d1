#pragma once
// Our own .XLS writer: one worksheet "Sheet1" of text and number cells, written as an
// Excel 97-2003 workbook (BIFF8 records in a compound file), which Excel,
// LibreOffice and FreeXL open.
//
//   TxXlsRows rows = {{"번호", "이름"}, {"1", "홍길동"}};
//   TxXlsWriter w;
//   if (!w.Write("/path/LIST.XLS", rows)) ... w.Error() ...
//
// Every text goes into the shared string table as UTF-16 (one byte per
// character when all characters of the text fit), so Korean text, 똠 and 햏
// included, arrives as it is. Empty cells are blank cells with the border.
// The file is written under a temporary name in the target folder and
// renamed when complete: a failure leaves no partial file, and a file of
// that name stays untouched until the new one is whole.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QIODevice;

inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxColumns = 256;
// A text cell holds at most this many characters; longer texts are cut.
inline constexpr int kXlsMaxCellChars = 32767;

// A cell text that goes into the sheet as a number: a whole number, with
// or without a minus and thousands separators ("54500", "-1,200",
// "1,234,567"), of at most 15 digits and without a leading zero (a leading
// zero marks a code or a telephone number, kept as text). Every other text
// is a text cell.
bool xXlsNumberCell(QStringView text, double* value);

// The cells of a sheet, row by row (row 0 is the sheet's first row); rows
// may be shorter than the widest one.
using TxXlsRows = QVector<QStringList>;

// The BIFF8 workbook stream of one worksheet "Sheet1" holding `rows`.
// `bordered`: every cell gets a thin border. `progress` (optional) is told
// the number of rows done, now and then, and at the end.
QByteArray xXlsWorkbookStream(const TxXlsRows& rows, bool bordered = true,
                              const std::function<void(int)>& progress = {});

// Writes a compound file (version 3, 512-byte sectors) whose only stream is
// "Workbook" with the given bytes: a stream under 4,096 bytes goes into the
// mini stream; beyond 109 FAT sectors (about 6.8 MB) the extra FAT index
// (DIFAT) sectors follow. False when the device refuses a write.
bool xWriteCompoundFile(QIODevice& out, const QByteArray& workbook);

class TxXlsWriter {
 public:
  bool Bordered = true;
  // Told the number of rows converted so far (every few hundred rows and
  // at the end); lets a progress window move.
  std::function<void(int rowsDone)> OnProgress;

  // Writes the sheet to `path`. False on any failure (more than 65,536
  // rows or 256 columns, a folder that cannot be written, a full disk);
  // Error() then says why, and no file of that name was made or changed.
  bool Write(const QString& path, const TxXlsRows& rows);
  const QString& Error() const { return m_error; }

 private:
  QString m_error;
};
