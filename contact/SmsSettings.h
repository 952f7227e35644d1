#pragma once
// The PC's SMS settings in KVUSER.INI [SMS] (program's LOG folder): which
// gateway account it uses, the id and password of the five accounts, the
// default sender and the two send options. The file holds passwords, so it
// is readable by its owner alone.
#include <QString>
#include <array>

// One account row of the settings window, in screen order.
struct SmsAccountRow {
  const char* caption;  // radio caption
  const char* value;    // value of SMS
  const char* idKey;    // UserSID, ...
  const char* passKey;  // UserSPass, ...
};
// "1. 슈어엠 " (1), "2. 엠소프트 " (4), "3. 슈어엠2" (2), "4. 나무넷" (3),
// "5. 메소라2012 " (5).
const std::array<SmsAccountRow, 5>& xSmsAccountRows();

QString xKVUserIniPath();
// One value of KVUSER.INI [SMS].
QString xSmsSetting(const QString& key, const QString& def);
// Writes one value into KVUSER.INI [SMS], the file made owner-only first.
bool xWriteSmsSetting(const QString& key, const QString& value);

struct SmsSettingsValues {
  QString gateway;                   // SMS
  std::array<QString, 5> ids;        // screen order
  std::array<QString, 5> passwords;  // screen order
  QString userTele;
  bool okTele = false;
  bool answ = false;
  bool dupe = true;
};

class SmsSettings {
 public:
  // What the settings window shows: SMS read with "1", ids and passwords
  // "_", UserTele "0", OKTele "N", ANSW "N", DUPE "Y".
  static SmsSettingsValues Load();
  // Save steps 1-3: the LOG folder, every key, UserCash "N" unless it is
  // "Y". False when the file cannot be written.
  static bool Save(const SmsSettingsValues& values);
  // The id of the chosen account (trimmed).
  static QString ChosenId(const SmsSettingsValues& values);

  // The usage report: MODE=GUEST, MSMSIS, MSMSID posted in the background
  // to [SMS] REPORTHOST + "/call/csprogram/csMemCall.asp". Nothing is sent
  // for an empty id or an empty host; nothing waits for the answer. The
  // post runs on a thread of the program's xBackgroundPosts, which gives it
  // up when the program closes. Returns whether a post was started.
  static bool PostUsageReport(const QString& gateway, const QString& id);
  // Background posts still on their way (tests wait for 0 before they end).
  static int ReportsRunning();
};
