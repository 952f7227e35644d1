// Linked into the test binaries of the foundation and the folders built on it: while
// their tests run, every field the code writes through the one field writer
// is checked against the table as the program creates it (its schema), so a
// misspelt field name fails the test that reaches the write even where the
// write is allowed to leave a missing field alone (an older edition's table).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "tables/uLibKV.h"
#include "tables/xFieldWriteWatch.h"
#include "tables/xSchema.h"

namespace {

// The schema of the table at `path`: a table of fixed name by its name, a
// table of a day, month, year or key by its folder and the prefix of its
// name; nullptr for a table the program does not create.
const xTableSchema* fieldWatchSchemaOf(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName().toUpper();
  if (!name.endsWith(QLatin1String(".DBF"))) return nullptr;
  if (const xTableSchema* fixed = xFindSchema(name.toStdString())) return fixed;
  const QString folder = info.dir().dirName().toUpper();
  for (const xOpenerDef& def : xOpenerMembers()) {
    if (def.subFolder.empty() || def.schema.empty()) continue;
    if (folder != QString::fromStdString(def.subFolder).toUpper()) continue;
    if (name.startsWith(QString::fromStdString(def.table).toUpper())) return xFindSchema(def.schema);
  }
  return nullptr;
}

void fieldWatchCheck(const QString& tablePath, const QString& field) {
  const xTableSchema* schema = fieldWatchSchemaOf(tablePath);
  if (!schema || schema->indexOf(field.toStdString()) >= 0) return;
  ADD_FAILURE() << "the code writes field " << field.toStdString() << " of " << tablePath.toStdString()
                << ", which the table the program creates (" << schema->code << ") lacks";
}

[[maybe_unused]] const xFieldWriteWatch fieldWatchBefore = xSetFieldWriteWatch(&fieldWatchCheck);

}  // namespace
