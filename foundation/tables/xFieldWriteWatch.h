#pragma once
// A watch over the one field writer (xDataSet::setFieldText): it is told the
// table and the field of every write that stored a value and of every write
// that left a missing field alone (kFieldSkipMissing). The programs set none;
// the test binaries set one that checks every field name the code writes
// against the table as the program creates it (foundation/tests/FieldWriteWatch.cpp).
#include <QString>

using xFieldWriteWatch = void (*)(const QString& tablePath, const QString& field);

// Replaces the watch (nullptr: none); returns the one it replaces.
xFieldWriteWatch xSetFieldWriteWatch(xFieldWriteWatch watch);
