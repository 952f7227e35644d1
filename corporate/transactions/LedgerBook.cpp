#include "transactions/LedgerBook.h"

#include <cmath>
#include <stdexcept>

#include "platform/xbase/Filter.h"
#include "settings/xSettings.h"
#include "tables/uLibKV.h"
#include "tables/xLoadedRecord.h"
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

qint64 LedgerEntryRules::ParseAmount(const QString& text, bool* ok) {
  if (ok) *ok = true;
  if (xIsBlank(text)) return 0;
  const QString d = xDigitsOnly(text, true);
  if (d.isEmpty() || d == QLatin1String("-")) return 0;
  bool read = false;
  const qint64 v = d.toLongLong(&read);
  if (ok) *ok = read;
  return read ? v : 0;
}

QString xLedgerMask(qint64 value, const QString& mask) {
  // The minus sign takes a place of the mask as a digit does.
  const QString digits = QString::number(value);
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

namespace {

// Whether a whole number fits a number field of the ledger as the engine
// writes it (digits and sign, right-aligned in the field's width).
bool ledgerFits(const xbase::Table& t, const char* field, qint64 value) {
  const int i = t.fieldIndex(field);
  if (i < 0) throw std::runtime_error(std::string("KVLST.DBF has no field ") + field);
  return QString::number(value).size() <= t.fields()[static_cast<size_t>(i)].width;
}

// The balances from the current row to the end of the ledger, computed as
// RecalcLedgerBalance stores them, without writing; the data set comes back
// to its row. False when one of them would not fit KVLST07.
bool ledgerBalancesFit(xDataSet& ds) {
  xbase::Table& t = ds.table();
  const uint32_t start = t.recNo();
  qint64 balance = 0;
  bool fits = true;
  t.skip(-1);
  if (t.bof()) {
    t.goTop();
    balance = xLedgerNumber(ds, "KVLST05");
    fits = ledgerFits(t, "KVLST07", balance);
  } else {
    balance = xLedgerNumber(ds, "KVLST07");
  }
  for (t.skip(1); fits && !t.eof(); t.skip(1)) {
    balance = LedgerEntryRules::NextBalance(balance, xLedgerNumber(ds, "KVLST04"), xLedgerNumber(ds, "KVLST05"),
                                            xLedgerNumber(ds, "KVLST06"));
    fits = ledgerFits(t, "KVLST07", balance);
  }
  t.goTo(start);
  return fits;
}

// The fields a save writes, on the current row (locked by the caller).
void writeLedgerRow(xDataSet& ds, const LedgerEntry& e, const QString& ownerKey, const QString& kind) {
  xbase::Table& t = ds.table();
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
}

}  // namespace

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

bool LedgerBook::RecalcLedgerBalance(xDataSet& ds) {
  xbase::Table& t = ds.table();
  if (t.eof()) return true;
  // A balance the field cannot hold leaves every row as it was: a run cut
  // off half-way would leave the later rows with balances of another sum.
  if (!ledgerBalancesFit(ds)) return false;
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
  return true;
}

bool LedgerBook::RecalcFromFirst(xDataSet& ds) {
  ds.table().goTop();
  return RecalcLedgerBalance(ds);
}

QString LedgerBook::BalanceTooWideMessage() {
  return QStringLiteral("미수잔액이 저장할 수 있는 자릿수를 넘습니다.\r\r자료는 변경되지 않았습니다.");
}

bool LedgerBook::SaveLedgerEntry(xDataSet& ds, const LedgerEntry& e, bool isNew, const QString& ownerKey,
                                 const QString& kind, QString* refused, QString* message, xLoadedRecord* loaded) {
  for (const QString* s : {&e.date, &e.content, &e.remark, &e.note})
    if (!xCanEncodeCP949(*s)) {
      if (refused) *refused = *s;
      return false;
    }
  xbase::Table& t = ds.table();
  // An amount that cannot be read or that the field cannot hold is refused
  // as typed, never stored as 0 or cut.
  const std::pair<const QString*, const char*> amounts[] = {
      {&e.amount, "KVLST04"}, {&e.receivable, "KVLST05"}, {&e.payment, "KVLST06"}};
  const QString titles[] = {QStringLiteral("거래금액"), QStringLiteral("미수금액"), QStringLiteral("입금금액")};
  for (size_t i = 0; i < 3; ++i) {
    bool ok = false;
    const qint64 v = LedgerEntryRules::ParseAmount(*amounts[i].first, &ok);
    if (!ok || !ledgerFits(t, amounts[i].second, v)) {
      if (message)
        *message = titles[i] + QStringLiteral(" ") + xTrim(*amounts[i].first) +
                   QStringLiteral(" 은(는) 저장할 수 있는 자릿수를 넘습니다.\r\r자료는 변경되지 않았습니다.");
      return false;
    }
  }
  // The row as the screen loaded it, live: its lock stays for the write.
  xLoadedRelease release(isNew ? nullptr : loaded);
  if (!isNew && loaded && loaded->loaded()) {
    if (loaded->check(ds) != xLoadedRecord::State::Same) {
      if (message) *message = loaded->message();
      return false;
    }
  } else if (!isNew && (t.eof() || t.deleted())) {
    if (message) *message = xLoadedRecord::deletedMessage(QStringLiteral("거래내역"));
    return false;
  }
  // What a changed row held, to put back when the balances refuse it.
  LedgerEntry before;
  QString beforeKey, beforeKind;
  if (!isNew) {
    before = Read(ds);
    beforeKey = ds.fieldText(QStringLiteral("KVLST01"));
    beforeKind = ds.fieldText(QStringLiteral("KVLST13"));
  }
  xLockedWrite(t, isNew ? xWriteTo::NewRecord : xWriteTo::Current, [&] {
    if (isNew) t.replace("KVLST08", "99:99");
    writeLedgerRow(ds, e, ownerKey, kind);
  });
  const uint32_t row = t.recNo();  // a new record has its number once committed
  // A change of date moves the row in the ledger: the rows it passed take
  // other balances too, so the balances go again from the first row.
  const bool moved = !isNew && before.date != ds.fieldText(QStringLiteral("KVLST02"));
  if (moved)
    t.goTop();
  else
    t.goTo(row);
  if (!RecalcLedgerBalance(ds)) {
    // The row goes again (a new one) or gets its values back; no balance
    // was written.
    t.goTo(row);
    xLockedWrite(t, [&] {
      if (isNew)
        t.deleteRecord();
      else
        writeLedgerRow(ds, before, beforeKey, beforeKind);
    });
    t.commit();
    if (isNew)
      t.goBottom();
    else
      t.goTo(row);
    if (message) *message = BalanceTooWideMessage();
    return false;
  }
  t.goTo(row);
  return true;
}

bool LedgerBook::DeleteLedgerEntry(xDataSet& ds, QString* message) {
  xbase::Table& t = ds.table();
  if (t.eof()) return false;
  const uint32_t row = t.recNo();
  xLockedWrite(t, [&] { t.deleteRecord(); });
  t.commit();
  t.skip(1);
  if (t.eof()) t.goBottom();
  if (!t.eof() && !RecalcLedgerBalance(ds)) {
    // The balances without the row do not fit: the row comes back.
    t.goTo(row);
    xLockedWrite(t, [&] { t.recall(); });
    t.commit();
    t.goTo(row);
    if (message) *message = BalanceTooWideMessage();
    return false;
  }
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
