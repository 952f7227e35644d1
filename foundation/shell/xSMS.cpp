/*
 * Keeps the sender and the gateway shower in one function-local static and reads the PC's SMS
 * settings from KVUSER.INI. Both calls that reach the window test the sender first.
 */
#include "shell/xSMS.h"

#include <QDir>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"
#include "text/xYesNo.h"

namespace {
struct SmsRegistry {
  xSMSSender sender;
  xSMSGatewayShower shower;
};
SmsRegistry& smsRegistry() {
  static SmsRegistry r;
  return r;
}
QString smsUserIni() { return xLogFile(QStringLiteral("KVUSER.INI")); }
}  // namespace

bool TxSMS::Send(QWidget* owner) {
  if (!smsRegistry().sender) return false;
  xWaitCursor wait;
  return smsRegistry().sender(*this, owner);
}

bool TxSMS::ShowGatewayForm(QWidget* owner) {
  if (!smsRegistry().sender) return false;
  // A sender registered without a shower still gives true, though no window comes forward.
  if (smsRegistry().shower) smsRegistry().shower(owner);
  return true;
}

QString TxSMS::ReadGatewayNo() {
  if (!QDir(xLogFolder()).exists()) return QStringLiteral("0");
  return xIniRead(smsUserIni(), QStringLiteral("SMS"), QStringLiteral("SMS"), QStringLiteral("5"));
}

QString xSMSDefaultSender() {
  const QString ini = smsUserIni();
  // With neither entry present the "N" default gives an empty string; a yes without UserTele gives
  // "0".
  if (!xYes(xIniRead(ini, QStringLiteral("SMS"), QStringLiteral("OKTele"), QStringLiteral("N")))) return QString();
  return xIniRead(ini, QStringLiteral("SMS"), QStringLiteral("UserTele"), QStringLiteral("0"));
}

void xRegisterSMSSender(xSMSSender sender, xSMSGatewayShower shower) {
  smsRegistry().sender = std::move(sender);
  // Tests the stored member because the parameter was just moved from; removing the sender thus
  // drops the shower too.
  smsRegistry().shower = smsRegistry().sender ? std::move(shower) : xSMSGatewayShower();
}

bool xSMSSenderRegistered() { return static_cast<bool>(smsRegistry().sender); }
