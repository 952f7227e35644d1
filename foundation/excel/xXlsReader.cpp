#include "excel/xXlsReader.h"

#include <freexl.h>

#include <QFile>
#include <QLocale>
#include <cmath>

QString xXlsNumberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return QString::number(static_cast<qint64>(value));
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

namespace {

// The date part "YYYY-MM-DD" as "YYYY.MM.DD", the rest kept.
QString dateText(const char* text) {
  QString s = QString::fromUtf8(text);
  if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
    s[4] = QLatin1Char('.');
    s[7] = QLatin1Char('.');
  }
  return s;
}

class Handle {
 public:
  ~Handle() {
    if (h) freexl_close(h);
  }
  const void* h = nullptr;
};

}  // namespace

bool TxXlsReader::Read(const QString& path, TxXlsRows& rows) {
  rows.clear();
  m_error.clear();
  Handle x;
  const QByteArray name = QFile::encodeName(path);
  auto fail = [this, &rows](const QString& why) {
    rows.clear();
    m_error = why;
    return false;
  };
  int rc = freexl_open(name.constData(), &x.h);
  if (rc != FREEXL_OK) return fail(QStringLiteral("not a readable workbook (FreeXL %1)").arg(rc));
  // FreeXL may answer "done" without a workbook (a cell holding an empty
  // string makes it give up that way).
  if (!x.h) return fail(QStringLiteral("FreeXL could not read the workbook"));
  unsigned int info = 0;
  if (freexl_get_info(x.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
    return fail(QStringLiteral("the workbook is protected by a password"));
  unsigned int sheets = 0;
  if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
    return fail(QStringLiteral("the workbook has no worksheet"));
  if (freexl_select_active_worksheet(x.h, 0) != FREEXL_OK) return fail(QStringLiteral("no first worksheet"));
  unsigned int rowCount = 0;
  unsigned short colCount = 0;
  if (freexl_worksheet_dimensions(x.h, &rowCount, &colCount) != FREEXL_OK)
    return fail(QStringLiteral("no sheet dimensions"));
  rows.reserve(int(rowCount));
  for (unsigned int r = 0; r < rowCount; ++r) {
    QStringList row;
    row.reserve(colCount);
    for (unsigned short c = 0; c < colCount; ++c) {
      FreeXL_CellValue v;
      rc = freexl_get_cell_value(x.h, r, c, &v);
      if (rc != FREEXL_OK) return fail(QStringLiteral("unreadable cell (FreeXL %1)").arg(rc));
      switch (v.type) {
        case FREEXL_CELL_INT:
          row << QString::number(v.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          row << xXlsNumberText(v.value.double_value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_TIME:
          row << QString::fromUtf8(v.value.text_value);
          break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
          row << dateText(v.value.text_value);
          break;
        default:
          row << QString();
      }
    }
    rows << row;
  }
  return true;
}
