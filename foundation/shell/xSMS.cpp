#include "shell/xSMS.h"

#include <QDir>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "widgets/xDialogSupport.h"

namespace {
struct SmsRegistry {
  xSMSSender sender;
  xSMSGatewayShower shower;
};
SmsRegistry& registry() {
  static SmsRegistry r;
  return r;
}
QString userIni() { return xLogFile(QStringLiteral("KVUSER.INI")); }
}  // namespace

bool TxSMS::Send(QWidget* owner) {
  if (!registry().sender) return false;
  xWaitCursor wait;
  return registry().sender(*this, owner);
}

bool TxSMS::ShowGatewayForm(QWidget* owner) {
  if (!registry().sender) return false;
  if (registry().shower) registry().shower(owner);
  return true;
}

QString TxSMS::ReadGatewayNo() {
  if (!QDir(xLogFolder()).exists()) return QStringLiteral("0");
  return xIniRead(userIni(), QStringLiteral("SMS"), QStringLiteral("SMS"), QStringLiteral("5"));
}

QString xSMSDefaultSender() {
  const QString ini = userIni();
  if (xIniRead(ini, QStringLiteral("SMS"), QStringLiteral("OKTele"), QStringLiteral("N")) != QLatin1String("Y"))
    return QString();
  return xIniRead(ini, QStringLiteral("SMS"), QStringLiteral("UserTele"), QStringLiteral("0"));
}

void xRegisterSMSSender(xSMSSender sender, xSMSGatewayShower shower) {
  registry().sender = std::move(sender);
  registry().shower = registry().sender ? std::move(shower) : xSMSGatewayShower();
}

bool xSMSSenderRegistered() { return static_cast<bool>(registry().sender); }
