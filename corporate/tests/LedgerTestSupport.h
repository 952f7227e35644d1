/*
 * Works on KVLST by field name, past the saving code of LedgerBook, so a test can plant any state
 * it likes. addRow stores what a Row holds, even a balance that does not follow from the rows
 * before it, and balances reads KVLST07 back for comparison. entry instead builds an input whose
 * sums are text.
 */
#pragma once
// What the ledger tests share: KVLST.DBF rows put in directly.
#include <QFileInfo>
#include <cmath>

#include "CorporateTestSupport.h"
#include "transactions/LedgerBook.h"

namespace ledgertest {

inline void createLedgerTables() {
  corptest::createTables();
  for (const char* name : {"KVLST", "KVM", "KVCMEM"}) {
    const QString path = xServerPath() + "/" + QString::fromLatin1(name) + ".DBF";
    // A table that exists keeps its rows, so calling this twice in one home does no harm.
    if (!QFileInfo::exists(path)) {
      xDataSet ds;
      xCreateTable(ds, path, name);
    }
  }
}

struct Row {
  QString date;
  qint64 amount = 0, receivable = 0, payment = 0, balance = 0;
  QString content{};
  QString remark{};
  QString kind = QStringLiteral("C");
  qint64 price = 0, quantity = 0, vat = 0;
};

// Appends a ledger row of company n as stored by another program.
inline uint32_t addRow(xDataSet& lst, int n, const Row& r) {
  xbase::Table& t = lst.table();
  t.appendBlank();
  // The owner key and KVLST13 both come from r.kind, so the two agree in each planted row.
  lst.setFieldText("KVLST01", LedgerBook::OwnerKey(QString::number(n), r.kind));
  lst.setFieldText("KVLST02", r.date);
  lst.setFieldText("KVLST03", r.content);
  lst.setFieldText("KVLST09", r.remark);
  lst.setFieldText("KVLST08", "99:99");
  lst.setFieldText("KVLST13", r.kind);
  t.replace("KVLST04", double(r.amount));
  t.replace("KVLST05", double(r.receivable));
  t.replace("KVLST06", double(r.payment));
  t.replace("KVLST07", double(r.balance));
  t.replace("KVLST10", double(r.price));
  t.replace("KVLST11", double(r.quantity));
  t.replace("KVLST12", double(r.vat));
  // The values are committed before the lock goes, so whoever locks the row next finds it filled.
  t.commit();
  const uint32_t recno = t.recNo();
  t.unlockRecord(recno);
  return recno;
}

// KVLST07 of every row of the data set in its order.
inline std::vector<qint64> balances(xDataSet& lst) {
  std::vector<qint64> out;
  // Leaves the data set at its end; seek again before using the current row.
  for (lst.table().goTop(); !lst.table().eof(); lst.table().skip(1)) out.push_back(xLedgerNumber(lst, "KVLST07"));
  return out;
}

inline LedgerEntry entry(const QString& date, qint64 amount, qint64 receivable, qint64 payment,
                         const QString& content = QStringLiteral("부품")) {
  LedgerEntry e;
  e.date = date;
  e.content = content;
  e.amount = QString::number(amount);
  e.receivable = QString::number(receivable);
  e.payment = QString::number(payment);
  return e;
}

}  // namespace ledgertest
