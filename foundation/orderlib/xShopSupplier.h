#pragma once
// The supplier block a paper document prints: the shop's own registration,
// as the e-tax account settings hold it (the data root's LOG/KVETAX.INI
// [ETAX], the same registration an e-tax invoice and its statement carry),
// over the print settings' block (SGS_FRNO .. SGS_FRJONG), which is the
// shop's only when it names a real number.
//
//   Settings = xShopSupplier(Settings);   // before a statement is printed
//
// A placeholder (a registration number without a digit other than 0, as
// the shipped settings hold "000-00-00000") is never printed: with neither
// a registration nor a block of its own, the supplier prints blank.
#include <QString>

#include "orderlib/uLibDQPrt.h"

// The shop's registration. The number in the form "123-45-67890" when it
// has ten digits, else as stored.
struct TxShopRegistration {
  QString No, Comp, Name, Addr1, Addr2, Up, Jong;
};

// The e-tax account settings file of a data root (blank: xServerPath()).
QString xShopRegistrationPath(const QString& dataRoot = QString());
// The registration of the account settings (keys NO, COMP, NAME, ADDR1,
// ADDR2, UP, JONG, trimmed); blank texts for missing keys or file.
TxShopRegistration xShopRegistration(const QString& dataRoot = QString());
// True when a registration number has a digit other than 0.
bool xNamesARegistrationNumber(const QString& number);
// True when the registration names nobody: no real number, or no company.
bool xShopRegistrationBlank(const TxShopRegistration& own);

// `print` with its supplier keys (SGS_FRNO, SGS_FRCOMP, SGS_FRNAME,
// SGS_FRADDR1, SGS_FRADDR2, SGS_FRUP, SGS_FRJONG) from `own` when it names
// a supplier; otherwise as they are when SGS_FRNO names a real number, and
// blank when it is a placeholder. The other keys stay as they are.
TSGSet xShopSupplier(const TSGSet& print, const TxShopRegistration& own);
// The same with the registration of the data root.
TSGSet xShopSupplier(const TSGSet& print);
