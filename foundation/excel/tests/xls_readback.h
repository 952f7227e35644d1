#pragma once
// Reading a written workbook back with two independent readers: FreeXL
// (linked) and LibreOffice headless (converting to UTF-8 CSV in a profile
// folder of the test's own).
#include <freexl.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QVector>

#include "excel/xXlsWriter.h"

namespace xlstest {

// Every cell of the first sheet as FreeXL reads it; `error` gets the
// reason when the file cannot be read. Trailing empty cells of a row are
// kept up to the sheet's dimensions. A number cell reads as its digits;
// with `kinds` each cell's kind comes too: "text", "number" or "" (blank).
inline TxXlsRows readFreeXL(const QString& path, QString* error = nullptr, TxXlsRows* kinds = nullptr) {
  TxXlsRows out;
  const void* h = nullptr;
  const QByteArray p = QFile::encodeName(path);
  int rc = freexl_open(p.constData(), &h);
  auto fail = [&](const char* what) {
    if (error) *error = QStringLiteral("%1 failed: %2").arg(what).arg(rc);
    freexl_close(h);
    return TxXlsRows();
  };
  if (rc != FREEXL_OK) return fail("freexl_open");
  unsigned int sheets = 0;
  rc = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets);
  if (rc != FREEXL_OK || sheets != 1) return fail("sheet count");
  rc = freexl_select_active_worksheet(h, 0);
  if (rc != FREEXL_OK) return fail("select sheet");
  unsigned int rows = 0;
  unsigned short cols = 0;
  rc = freexl_worksheet_dimensions(h, &rows, &cols);
  if (rc != FREEXL_OK) return fail("dimensions");
  out.reserve(int(rows));
  for (unsigned int r = 0; r < rows; ++r) {
    QStringList row, kind;
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue v;
      rc = freexl_get_cell_value(h, r, c, &v);
      if (rc != FREEXL_OK) return fail("cell");
      if (v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT) {
        row << QString::fromUtf8(v.value.text_value);
        kind << QStringLiteral("text");
      } else if (v.type == FREEXL_CELL_NULL) {
        row << QString();
        kind << QString();
      } else if (v.type == FREEXL_CELL_INT) {
        row << QString::number(v.value.int_value);
        kind << QStringLiteral("number");
      } else if (v.type == FREEXL_CELL_DOUBLE) {
        row << QString::number(qint64(v.value.double_value));
        kind << QStringLiteral("number");
      } else {
        row << QStringLiteral("<type %1>").arg(v.type);
        kind << QStringLiteral("?");
      }
    }
    out << row;
    if (kinds) *kinds << kind;
  }
  freexl_close(h);
  return out;
}

// Parses UTF-8 CSV with "," and '"' (quotes doubled inside a field).
inline TxXlsRows parseCsv(const QString& text) {
  TxXlsRows out;
  QStringList row;
  QString cell;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (quoted) {
      if (ch == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      row << cell;
      cell.clear();
    } else if (ch == '\n' || ch == '\r') {
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row << cell;
      cell.clear();
      out << row;
      row.clear();
    } else {
      cell += ch;
    }
  }
  if (!cell.isEmpty() || !row.isEmpty()) {
    row << cell;
    out << row;
  }
  return out;
}

// Converts the workbooks to CSV with LibreOffice (one run for all) and
// reads them back, in the order given. `error` gets soffice's output when
// it fails.
inline QVector<TxXlsRows> readLibreOffice(const QStringList& paths, QString* error = nullptr) {
  QVector<TxXlsRows> out;
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) {
    if (error) *error = QStringLiteral("soffice is not installed (package libreoffice-calc-nogui)");
    return out;
  }
  QTemporaryDir work;
  const QString profile = work.path() + QStringLiteral("/profile");
  const QString csvDir = work.path() + QStringLiteral("/csv");
  QDir().mkpath(csvDir);
  QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                   QStringLiteral("--headless"),
                   QStringLiteral("--norestore"),
                   QStringLiteral("--convert-to"),
                   QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                   QStringLiteral("--outdir"),
                   csvDir};
  args << paths;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(soffice, args);
  const bool done = p.waitForFinished(240000);
  const QString log = QString::fromLocal8Bit(p.readAll());
  for (const QString& path : paths) {
    QFile f(csvDir + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
    if (!f.open(QIODevice::ReadOnly)) {
      if (error) *error = QStringLiteral("no CSV for %1 (finished %2): %3").arg(path).arg(done).arg(log);
      return {};
    }
    out << parseCsv(QString::fromUtf8(f.readAll()));
  }
  return out;
}

// Rows with trailing empty cells (and trailing empty rows) removed, so the
// readers' ways of ending a row compare equal.
inline TxXlsRows trimmed(TxXlsRows rows) {
  for (QStringList& r : rows)
    while (!r.isEmpty() && r.back().isEmpty()) r.removeLast();
  while (!rows.isEmpty() && rows.back().isEmpty()) rows.removeLast();
  return rows;
}

}  // namespace xlstest

namespace xlstest {
inline QByteArray readFileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace xlstest
