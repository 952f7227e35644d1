/*
 * Reads a spreadsheet by running a Python script on it and turning the JSON it prints into rows of
 * cells. Each failure returns early with a reason in `error`. A missing interpreter or script exit
 * code 3 also sets readerMissing, so a caller can tell an absent reader from a file that failed to
 * read.
 */
#include "XlrdSheet.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include "TestPaths.h"

namespace testsupport {

XlrdSheet readWithXlrd(const QString& path) {
  XlrdSheet out;
  const QString python = QStringLiteral("/usr/bin/python3");
  if (!QFileInfo(python).isExecutable()) {
    out.readerMissing = true;
    out.error = QStringLiteral("/usr/bin/python3 is not installed (Debian: python3 python3-xlrd)");
    return out;
  }
  QProcess p;
  p.start(python, {QString(OD_XLS_CELLS_SCRIPT), path});
  // Waits at most a minute; a process that could not start also ends up here.
  if (!p.waitForFinished(60000)) {
    out.error = QStringLiteral("xls_cells.py did not finish: ") + p.errorString();
    return out;
  }
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    out.readerMissing = p.exitCode() == 3;
    out.error = err.isEmpty() ? QStringLiteral("xls_cells.py ended with %1").arg(p.exitCode()) : err;
    return out;
  }
  QJsonParseError parse;
  const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &parse).object();
  if (parse.error != QJsonParseError::NoError) {
    out.error = QStringLiteral("xls_cells.py wrote no JSON: ") + parse.errorString();
    return out;
  }
  out.sheets = doc.value(QStringLiteral("sheets")).toInt();
  for (const QJsonValue& row : doc.value(QStringLiteral("rows")).toArray()) {
    QVector<XlrdCell> cells;
    for (const QJsonValue& cell : row.toArray()) {
      // A cell is a pair of kind and value: ["number", 12.5] fills number, while ["text", "12.5"]
      // fills text and leaves number at 0.
      const QJsonArray pair = cell.toArray();
      XlrdCell c;
      c.kind = pair.at(0).toString();
      if (pair.at(1).isDouble())
        c.number = pair.at(1).toDouble();
      else
        c.text = pair.at(1).toString();
      cells << c;
    }
    out.rows << cells;
  }
  return out;
}

}  // namespace testsupport
