#pragma once
// What the settings window " 접수환경설정" shows and saves, without the
// window: the state of its controls read from DQTYPE.INI (window defaults
// for absent keys, the list and radio rules) and the writes of SaveSettings
// in their fixed order.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class xIniFile;

struct TDQDaySetState {
  QHash<QString, bool> flags;     // check boxes, by key
  QHash<QString, QString> texts;  // edit fields and editable lists, by key
  QHash<QString, int> indexes;    // lists and radio groups: the selected entry, -1 none
};

// A key's kind in the window.
enum class TDQDaySetControl { Check, Edit, ComboText, List, Radio };

struct TDQDaySetWrite {
  QString section;
  QString key;
  QString value;
};

class TDQDaySetData {
 public:
  // The keys SaveSettings writes, in its order (36 [SET] and 15 [SGS]).
  static const QList<QPair<const char*, const char*>>& SaveOrder();
  static TDQDaySetControl ControlOf(const QString& key);
  // Radio groups: the value of button i ("1".."5" for DQS_DCMODE, "0".."2"
  // for SGS_GMISMODE, ...).
  static QString RadioValue(const QString& key, int index);
  static int RadioCount(const QString& key);
  static int ListCount(const QString& key);

  static TDQDaySetState Load(const xIniFile& ini);
  static QList<TDQDaySetWrite> Writes(const TDQDaySetState& state);
  // Writes the state into the file in one atomic save; false with a
  // message text when a value cannot be stored or the file not written
  // (the file then stays as it was).
  static bool Save(const QString& path, const TDQDaySetState& state, QString* error);

  // The receipt layout file that "양식변경" opens for a layout index:
  // "DQPRT#02.TXT" for 0, else "DQPRT#02." and three digits.
  static QString LayoutFileName(int index);
  // The existing file of that name in the data root's sys folder (found
  // without regard to case); empty when there is none.
  static QString LayoutFilePath(const QString& dataRoot, int index);
};
