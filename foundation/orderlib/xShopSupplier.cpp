/*
 * Builds the supplier block of a paper document from the registration in the account settings
 * file. The one-argument xShopSupplier reads that file anew on each call and passes the result to
 * the two-argument form, which itself touches no file. That form works on a copy of the print
 * settings and decides between registration, existing block and blank for seven keys together, so
 * a block never mixes two sources.
 */
#include "orderlib/xShopSupplier.h"

#include <algorithm>

#include "settings/xIniFile.h"
#include "settings/xSettings.h"
#include "text/xText.h"

QString xShopRegistrationPath(const QString& dataRoot) {
  return xResolvePath(QStringLiteral("LOG/KVETAX.INI"), dataRoot.isEmpty() ? xServerPath() : dataRoot);
}

TxShopRegistration xShopRegistration(const QString& dataRoot) {
  const xIniFile ini(xShopRegistrationPath(dataRoot));
  const auto key = [&ini](const char* k) {
    return ini.value(QStringLiteral("ETAX"), QString::fromLatin1(k), QString()).trimmed();
  };
  TxShopRegistration r;
  const QString no = key("NO");
  QString digits = no;
  digits.remove(QLatin1Char('-'));
  // Hyphens are dropped before counting, so "12-345-67890" and "1234567890" both become
  // "123-45-67890"; nine digits, or a letter among the ten characters, leave the trimmed text as
  // typed.
  r.No = digits.size() == 10 && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })
             ? xFormatMask(digits, QStringLiteral("999-99-99999"))
             : no;
  r.Comp = key("COMP");
  r.Name = key("NAME");
  r.Addr1 = key("ADDR1");
  r.Addr2 = key("ADDR2");
  r.Up = key("UP");
  r.Jong = key("JONG");
  return r;
}

bool xNamesARegistrationNumber(const QString& number) {
  return std::any_of(number.begin(), number.end(), [](QChar c) { return c.isDigit() && c != QLatin1Char('0'); });
}

bool xShopRegistrationBlank(const TxShopRegistration& own) {
  return !xNamesARegistrationNumber(own.No) || xIsBlank(own.Comp);
}

TSGSet xShopSupplier(const TSGSet& print, const TxShopRegistration& own) {
  TSGSet out = print;
  TxShopRegistration block;  // blank: a placeholder is never printed
  // When both tests fail, block is still empty and the loop below overwrites the seven keys with
  // empty texts, which is how a placeholder disappears.
  if (!xShopRegistrationBlank(own))
    block = own;
  else if (xNamesARegistrationNumber(print.value(QStringLiteral("SGS_FRNO"))))
    return out;
  const std::pair<const char*, const QString*> keys[] = {{"SGS_FRNO", &block.No},       {"SGS_FRCOMP", &block.Comp},
                                                         {"SGS_FRNAME", &block.Name},   {"SGS_FRADDR1", &block.Addr1},
                                                         {"SGS_FRADDR2", &block.Addr2}, {"SGS_FRUP", &block.Up},
                                                         {"SGS_FRJONG", &block.Jong}};
  for (const auto& [key, value] : keys) out.setValue(QString::fromLatin1(key), *value);
  return out;
}

TSGSet xShopSupplier(const TSGSet& print) { return xShopSupplier(print, xShopRegistration()); }
