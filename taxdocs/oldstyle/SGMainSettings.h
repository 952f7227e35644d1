#pragma once
// SGMAIN.INI [SGS] in the program folder's LOG folder: the per-PC settings
// of the old-style tax documents (paper forms, the supplier, print
// options). Two readers use different defaults for a missing key: the
// settings dialog shows its own, printing uses its own. A flag counts as
// set only when it reads "Y".
#include <QString>
#include <QStringList>

class TSGSet;

namespace SGMainSettings {

// The file (its folder is made when missing).
QString IniPath();
// The keys of [SGS] in the order of the settings dialog.
QStringList Keys();
// The default of a key for the dialog / for printing ("" for an unknown
// key; printing does not read SGS_FRTEL1 and SGS_FRTEL2).
QString DialogDefault(const QString& key);
QString PrintDefault(const QString& key);
// The stored value, or the dialog's / printing's default when missing.
QString ReadForDialog(const QString& key);
QString ReadForPrint(const QString& key);
bool Write(const QString& key, const QString& value);
// The settings as printing takes them: every key but the two telephone
// numbers into its TSGSet member; every other member stays empty.
TSGSet LoadForPrinting();

}  // namespace SGMainSettings
