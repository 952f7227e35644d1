#pragma once
// Files that hold account passwords (KVUSER.INI, KVVELOTA.INI) are readable
// by their owner alone.
#include <QString>

// Creates the file empty when missing and makes it readable and writable
// by its owner alone. Call it before writing; a rewrite (xIniFile::save)
// keeps the permissions of the file it replaces. False when the file
// cannot be made.
bool xMakeOwnerOnly(const QString& path);
