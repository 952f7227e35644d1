#pragma once
// Fixtures of the order entry tests: products, sales-history rows and an
// order draft opened on the test day.
#include <functional>
#include <memory>
#include <vector>

#include "BoardTestSupport.h"
#include "entry/OrderDraft.h"

namespace etest {

struct Product {
  QString code, name;
  qint64 price = 0;
  QString kind;  // DQG05
};

inline void addProducts(const std::vector<Product>& products) {
  btest::ensureRoot();
  xDataSet dqg;
  OpenDQGTable(xServerPath(), dqg, false);
  for (const Product& p : products) {
    dqg.table().appendBlank();
    dqg.setFieldText("DQG01", p.code);
    dqg.setFieldText("DQG02", p.name);
    dqg.table().replace("DQG03", static_cast<double>(p.price));
    dqg.setFieldText("DQG05", p.kind);
    dqg.table().commit();
  }
}

// Another user's locked edit of the live row of `key` in tag `tag` of the
// table an opener opens (`dayName` for the day table): `edit` runs on the
// row, which is then committed. False when there is no such row.
inline bool editRow(const QString& opener, const QString& tag, const QString& key,
                    const std::function<void(xDataSet&)>& edit, const QString& dayName = QString()) {
  xDataSet ds;
  xCallOpener(opener, xServerPath(), ds, false, false, dayName);
  ds.setOrderByName(tag);
  if (!ds.seek(key) || ds.table().eof()) return false;
  xbase::Table& t = ds.table();
  const uint32_t recno = t.recNo();
  t.lockRecord(recno);
  edit(ds);
  t.commit();
  t.unlockRecord(recno);
  return true;
}

inline void deleteRow(xDataSet& ds) { ds.table().deleteRecord(); }

// Deletes the product of a code (another user removing it).
inline void deleteProduct(const QString& code) { editRow("OpenDQGTable", "DQG01", xPadRight(code, 4), deleteRow); }

struct Sale {
  QString date;  // DQH01
  QString code, name;
  qint64 quantity = 1;
  qint64 amount = 0;
  QString time = "12:00";
};

// Sales-history rows of a customer.
inline void addSales(const QString& customerNo, const std::vector<Sale>& sales) {
  btest::ensureRoot();
  xDataSet dqh;
  OpenDQHTable(xServerPath(), dqh, false);
  for (const Sale& s : sales) {
    dqh.table().appendBlank();
    dqh.setFieldText("DQH01", s.date);
    dqh.setFieldText("DQH02", xPadLeft(customerNo, 10));
    dqh.setFieldText("DQH04", s.code);
    dqh.setFieldText("DQH05", s.name);
    dqh.setFieldText("DQH08", s.time);
    dqh.table().replace("DQH06", static_cast<double>(s.quantity));
    dqh.table().replace("DQH10", static_cast<double>(s.amount));
    dqh.table().commit();
  }
}

// A draft of the test day, opened and loaded.
inline std::unique_ptr<OrderDraft> loadDraft(const TOrderWindowArgs& args, const TDQSet& set = LoadDQSet(),
                                             bool addPrefill = false) {
  btest::ensureRoot();
  auto d = std::make_unique<OrderDraft>();
  TOrderWindowArgs a = args;
  if (!a.OrderDate.isValid()) a.OrderDate = btest::dayAt();
  d->SetArgs(a);
  d->Set = set;
  d->Open();
  d->LoadOrder(addPrefill);
  return d;
}

inline TOrderWindowArgs newCustomerArgs(const QString& prefill = QString()) {
  TOrderWindowArgs a;
  a.NewOrder = true;
  a.NewCustomer = true;
  a.CustomerNo = "0";
  a.PrefillText = prefill;
  return a;
}

inline TOrderWindowArgs knownCustomerArgs(const QString& no) {
  TOrderWindowArgs a;
  a.NewOrder = true;
  a.NewCustomer = false;
  a.CustomerNo = no;
  return a;
}

}  // namespace etest
