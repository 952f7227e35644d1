#pragma once
// KVCALLER.INI [SET] of the program's LOG folder as each of its three
// readers sees it: the settings window, the call-log window and the tray
// program. Every reader supplies its own default for a missing key; keys
// match without regard to letter case ("CurGO" and "CurGo" are one key) and
// a flag is on exactly when its value is "Y".
#include <QHash>
#include <QString>

#include "text/xYesNo.h"

enum class CallerReader { Window, CallLog, Tray };

struct CallerSettingDefault {
  const char* key;
  // Defaults per reader; nullptr: that reader does not read the key.
  const char* window;
  const char* callLog;
  const char* tray;
};

// The [SET] keys with a fixed name, their defaults side by side. The line
// names (CIDN11..CIDN55, CIDx06..CIDx20) follow their own rule below.
const CallerSettingDefault* xCallerSettingDefaults(int* count);

// Default of a line-name key: CIDN<port><line> -> "회선<port>x<line>",
// CIDx<nn> -> "회선<nn>"; empty for any other key.
QString xCallerLineNameDefault(const QString& key);

// The path of KVCALLER.INI (program folder/LOG/KVCALLER.INI); creates the
// LOG folder when it is missing.
QString xCallerIniPath();

class CallerSettings {
 public:
  CallerSettings() = default;
  // Reads every key the reader knows from [SET] of `iniPath` (empty: the
  // program's KVCALLER.INI), missing keys taking the reader's default.
  static CallerSettings load(CallerReader reader, const QString& iniPath = QString());

  CallerReader reader() const { return m_reader; }
  // The value (keys without regard to case); empty for a key the reader
  // does not read.
  QString text(const QString& key) const;
  bool flag(const QString& key) const { return xYes(text(key)); }
  // Overrides one value (tests, and the window after its dialog).
  void set(const QString& key, const QString& value);

 private:
  CallerReader m_reader = CallerReader::CallLog;
  QHash<QString, QString> m_values;  // upper-case key -> value
};
