#include "transactions/LedgerBook.h"

#include <cmath>
#include <stdexcept>

#include "platform/xbase/Filter.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xScope.h"
#include "text/xCodePage.h"
#include "text/xText.h"

qint64 LedgerEntryRules::Vat(qint64 unitPrice) { return unitPrice / 10; }

qint64 LedgerEntryRules::Amount(qint64 quantity, qint64 unitPrice, qint64 vat) { return quantity * (unitPrice + vat); }

std::optional<qint64> LedgerEntryRules::Receivable(qint64 amount, qint64 payment) {
  if (amount == 0) return std::nullopt;
  return amount - payment;
}

qint64 LedgerEntryRules::NextBalance(qint64 balance, qint64 amount, qint64 receivable, qint64 payment) {
  balance += receivable;
  if (amount == 0) balance -= payment;
  return balance;
}

qint64 LedgerEntryRules::ParseAmount(const QString& text) {
  if (xIsBlank(text)) return 0;
  const QString d = xDigitsOnly(text, true);
  bool ok = false;
  const qint64 v = d.toLongLong(&ok);
  return ok ? v : 0;
}

QString xLedgerMask(qint64 value, const QString& mask) {
  const QString digits = QString::number(value < 0 ? -value : value);
  if (digits.size() > mask.count(QLatin1Char('9'))) {
    const QString groups = xLedgerGroups(value);
    return groups.size() >= mask.size() ? groups : xPadLeft(groups, int(mask.size()));
  }
  return xFormatNumberMask(QString::number(value), mask);
}

QString xLedgerGroups(qint64 value) {
  const QString digits = QString::number(value < 0 ? -value : value);
  QString out;
  for (int i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(',');
    out += digits.at(i);
  }
  return value < 0 ? QLatin1Char('-') + out : out;
}

qint64 xLedgerNumber(const xDataSet& ds, const char* field) { return qint64(std::llround(ds.table().number(field))); }

QString LedgerBook::OwnerKey(const QString& companyNo, const QString& kind) {
  return xPadLeft(xTrim(companyNo), 10) + kind;
}

void LedgerBook::Scope(xDataSet& ds, const QString& ownerKey) {
  ds.setOrderByName(QStringLiteral("KVLST01"));
  xSetScope(ds, ownerKey, ownerKey);
}

void LedgerBook::Open(xDataSet& ds, const QString& ownerKey) {
  OpenKVLST(xServerPath(), ds, true);
  Scope(ds, ownerKey);
  ds.table().goBottom();
}

void LedgerBook::RecalcLedgerBalance(xDataSet& ds) {
  xbase::Table& t = ds.table();
  if (t.eof()) return;
  const uint32_t start = t.recNo();
  qint64 balance = 0;
  t.skip(-1);
  if (t.bof()) {
    t.goTop();
    xLockedWrite(t, [&] {
      balance = xLedgerNumber(ds, "KVLST05");
      t.replace("KVLST07", double(balance));
    });
  } else {
    balance = xLedgerNumber(ds, "KVLST07");
  }
  t.skip(1);
  for (; !t.eof(); t.skip(1)) {
    xLockedWrite(t, [&] {
      balance = LedgerEntryRules::NextBalance(balance, xLedgerNumber(ds, "KVLST04"), xLedgerNumber(ds, "KVLST05"),
                                              xLedgerNumber(ds, "KVLST06"));
      t.replace("KVLST07", double(balance));
    });
  }
  t.commit();
  t.goTo(start);
}

void LedgerBook::RecalcFromFirst(xDataSet& ds) {
  ds.table().goTop();
  RecalcLedgerBalance(ds);
}

bool LedgerBook::SaveLedgerEntry(xDataSet& ds, const LedgerEntry& e, bool isNew, const QString& ownerKey,
                                 const QString& kind, QString* refused) {
  for (const QString* s : {&e.date, &e.content, &e.remark, &e.note})
    if (!xCanEncodeCP949(*s)) {
      if (refused) *refused = *s;
      return false;
    }
  xbase::Table& t = ds.table();
  if (!isNew && t.eof()) return false;
  xLockedWrite(t, isNew ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
    if (isNew) t.replace("KVLST08", "99:99");
    ds.setFieldText(QStringLiteral("KVLST01"), ownerKey);
    ds.setFieldText(QStringLiteral("KVLST02"), e.date);
    ds.setFieldText(QStringLiteral("KVLST03"), e.content);
    t.replace("KVLST04", double(LedgerEntryRules::ParseAmount(e.amount)));
    t.replace("KVLST05", double(LedgerEntryRules::ParseAmount(e.receivable)));
    t.replace("KVLST06", double(LedgerEntryRules::ParseAmount(e.payment)));
    ds.setFieldText(QStringLiteral("KVLST09"), e.remark);
    t.replace("KVLST10", double(xStrToInt(e.unitPrice)));
    t.replace("KVLST11", double(xStrToInt(e.quantity)));
    t.replace("KVLST12", double(xStrToInt(e.vat)));
    ds.setFieldText(QStringLiteral("KVLST13"), kind);
    ds.setFieldText(QStringLiteral("KVLST88"), e.note);
  });
  const uint32_t row = t.recNo();  // a new record has its number once committed
  t.goTo(row);
  RecalcLedgerBalance(ds);
  t.goTo(row);
  return true;
}

bool LedgerBook::DeleteLedgerEntry(xDataSet& ds) {
  xbase::Table& t = ds.table();
  if (t.eof()) return false;
  xLockedWrite(t, [&] { t.deleteRecord(); });
  t.commit();
  t.skip(1);
  if (t.eof()) t.goBottom();
  if (!t.eof()) RecalcLedgerBalance(ds);
  return true;
}

LedgerEntry LedgerBook::Read(xDataSet& ds) {
  LedgerEntry e;
  if (ds.table().eof()) return e;
  auto num = [&](const char* f) {
    const qint64 v = xLedgerNumber(ds, f);
    return QString::number(v);
  };
  e.date = ds.fieldText(QStringLiteral("KVLST02"));
  e.content = xTrim(ds.fieldText(QStringLiteral("KVLST03")));
  e.remark = xTrim(ds.fieldText(QStringLiteral("KVLST09")));
  e.amount = num("KVLST04");
  e.receivable = num("KVLST05");
  e.payment = num("KVLST06");
  e.unitPrice = num("KVLST10");
  e.quantity = num("KVLST11");
  e.vat = num("KVLST12");
  e.note = xFromCP949(QByteArray::fromStdString(ds.table().memo("KVLST88")));
  return e;
}
