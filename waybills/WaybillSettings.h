#pragma once
// The waybill settings of this PC: KVSONG.INI, section [SGS], in the
// program's LOG folder. Every reader has its own defaults for missing keys
// (the entry form, the selection form, the printer and the settings
// window); a flag is on only when its value is exactly "Y". The settings
// window is the only writer and writes every key in one fixed order.
#include <QMap>
#include <QString>
#include <QStringList>

#include "text/xYesNo.h"

class WaybillSettings {
 public:
  enum class Reader { Entry, Selection, Printer, SettingsWindow };

  // LOG/KVSONG.INI of the program folder.
  static QString IniPath();
  // The keys a reader reads, with its defaults; others read as "".
  static WaybillSettings Read(Reader reader);
  // The keys in the order the settings window writes them.
  static const QStringList& KeyOrder();

  QString value(const QString& key) const;
  bool flag(const QString& key) const { return xYes(value(key)); }
  void set(const QString& key, const QString& value);
  void setFlag(const QString& key, bool on) { set(key, xYN(on)); }

  // Writes every key of KeyOrder() (the LOG folder is made when missing);
  // false when the file cannot be written or a text cannot be held in CP949.
  bool Write() const;

 private:
  QMap<QString, QString> m_values;  // upper-cased key -> value
};
