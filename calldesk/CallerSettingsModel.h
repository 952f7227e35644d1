#pragma once
// The settings window's model: KVCALLER.INI [SET] with the window's
// defaults, normalised and with its interlocks, written on OK only; the
// telephone-service accounts of KVUSER.INI [QN] and [LGCEN], written at
// every close (scrambled, the file readable by its owner only).
#include <QHash>
#include <QString>
#include <QStringList>

#include "text/xYesNo.h"

class CallerSettingsModel {
 public:
  // ---- [SET]
  static CallerSettingsModel load();
  QString text(const QString& key) const;
  bool flag(const QString& key) const { return xYes(text(key)); }
  void setText(const QString& key, const QString& value);
  // Ticking one side of an interlock unticks the other: TopOn / SCRON,
  // OKCALL -> BIGON.
  void setFlag(const QString& key, bool on);
  // Writes every [SET] key but CIDx06..CIDx20 in the spelling the settings
  // have always been written in. False when the file cannot be written.
  bool save() const;
  // The keys as written, in order.
  static QStringList keys();

  // ---- accounts
  struct Line {
    bool use = false;
    QString id, password, target, start;
    int kind = 0;
  };
  bool qnUse = false;
  QString qnUser, qnPassword;
  bool lgUse = false;
  int lgLine = 0;
  Line lines[9];
  void loadAccounts();
  bool saveAccounts() const;

 private:
  QHash<QString, QString> m_values;  // upper-case key -> value
};
