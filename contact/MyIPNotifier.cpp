/*
 * Finds the PC's public address from a web page and decides whether it has to be sent. Load fills
 * Set, GetPublicIP fetches and parses the page, and Due compares the result with the IP and DATE
 * in Set. After a send, Set must hold the new address and day before SaveSent stores them, or Due
 * answers true again.
 */
#include "MyIPNotifier.h"

#include <arpa/inet.h>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "sync/xHttpGet.h"
#include "text/xClock.h"

namespace {
const QString kMyIpNotifierSet = QStringLiteral("SET");
const QString kError = QStringLiteral("ERROR");
}  // namespace

QString MyIPNotifier::IniPath() { return xLogFile(QStringLiteral("KVIP.INI")); }

void MyIPNotifier::Load() {
  // Read only: the LOG folder and the file are made by the first save.
  const xIniFile ini(IniPath());
  // A fresh object supplies the defaults, so a missing key falls back to them and not to what Set
  // held before.
  const MyIPSettings d;
  Set.OKIP = ini.value(kMyIpNotifierSet, QStringLiteral("OKIP"), d.OKIP);
  Set.PHONE = ini.value(kMyIpNotifierSet, QStringLiteral("PHONE"), d.PHONE);
  Set.IP = ini.value(kMyIpNotifierSet, QStringLiteral("IP"), d.IP);
  Set.DATE = ini.value(kMyIpNotifierSet, QStringLiteral("DATE"), d.DATE);
  Set.MSG = ini.value(kMyIpNotifierSet, QStringLiteral("MSG"), d.MSG);
  Set.PAGE = ini.value(kMyIpNotifierSet, QStringLiteral("PAGE"), d.PAGE);
}

bool MyIPNotifier::Save() const {
  xEnsureLogFolder();
  xIniFile ini(IniPath());
  bool ok = ini.setValue(kMyIpNotifierSet, QStringLiteral("OKIP"), Set.OKIP);
  ok = ini.setValue(kMyIpNotifierSet, QStringLiteral("PHONE"), Set.PHONE) && ok;
  ok = ini.setValue(kMyIpNotifierSet, QStringLiteral("IP"), Set.IP) && ok;
  ok = ini.setValue(kMyIpNotifierSet, QStringLiteral("DATE"), Set.DATE) && ok;
  ok = ini.setValue(kMyIpNotifierSet, QStringLiteral("MSG"), Set.MSG) && ok;
  return ini.save() && ok;
}

// Leaves the other keys alone, so changes in Set that were not saved are not stored along with a
// send.
bool MyIPNotifier::SaveSent() const {
  xEnsureLogFolder();
  xIniFile ini(IniPath());
  ini.setValue(kMyIpNotifierSet, QStringLiteral("IP"), Set.IP);
  ini.setValue(kMyIpNotifierSet, QStringLiteral("DATE"), Set.DATE);
  return ini.save();
}

QString MyIPNotifier::GetPublicIP() const {
  const QString page = Set.PAGE.trimmed();
  if (page.isEmpty()) return kError;
  const xHttpResult r = xHttpGet(page);
  // At most the first 64 KB of the page are searched, however long it is.
  if (!r.ok || r.status != 200) return kError;
  // Only read: nothing of the page is run, opened or shown but the address.
  return ParseAddress(QString::fromLatin1(r.body.left(64 * 1024)));
}

bool MyIPNotifier::IsAddress(const QString& text) {
  // 45 characters is the longest text form of an IPv6 address, and the 16 bytes below hold its
  // binary form.
  if (text.isEmpty() || text.size() > 45) return false;
  const QByteArray bytes = text.toLatin1();
  unsigned char buffer[16];
  return inet_pton(AF_INET, bytes.constData(), buffer) == 1 || inet_pton(AF_INET6, bytes.constData(), buffer) == 1;
}

QString MyIPNotifier::ParseAddress(const QString& text) {
  const QString whole = text.trimmed();
  if (IsAddress(whole)) return whole;
  QString t = text;
  const int colon = int(t.indexOf(QLatin1Char(':')));
  if (colon >= 0) t = t.mid(colon + 1);
  const int lt = int(t.indexOf(QLatin1Char('<')));
  if (lt >= 0) t = t.left(lt);
  t = t.trimmed();
  return IsAddress(t) ? t : kError;
}

QString MyIPNotifier::Today() { return xNow().toString(QStringLiteral("yyyy.MM.dd")); }

bool MyIPNotifier::Due(const QString& address) const {
  if (address == kError) return false;
  // An unchanged address is due again on the next day, and a changed one at once, even on a day
  // with a send.
  return !(address == Set.IP && Set.DATE == Today());
}

QString MyIPNotifier::MessageFor(const QString& address) const { return address + QStringLiteral("\r\n") + Set.MSG; }
