#pragma once
// A customer with every row and file that carries its number, and the
// counts of them under a number: what the renumbering and deletion tests
// (killed at each step, stopped after each flush) put in and look for.
#include <QDir>
#include <QFile>
#include <functional>
#include <map>

#include "CustomersTestSupport.h"
#include "tables/xMemoFiles.h"

namespace ctest {

inline const QStringList kGuestKillDays{"P250308", "P250309"};

// Customer n with every row and file that carries its number: two sales
// and two receivables (7,000 and 5,000, DQM18 12,000), an anniversary, its
// business registration, a document slot, a repeat-order slot, a call in
// each caller-ID log, an order in each of two day tables, its memo and
// picture; and a memo that a deleted customer left at `leftAt`.
inline void seedGuest(int n, int leftAt) {
  const QString root = xServerPath();
  Tables tt;
  addCustomer(tt.dqm, n, {{"KVM01", "고객" + QString::number(n)}, {"DQM18", "12000"}});
  addSales(tt.dqh, n, 2);
  ftest::appendRow(
      tt.dqs, {{"DQS01", no(n)}, {"DQS02", "2025.03.08"}, {"DQS03", "11:30"}, {"DQS05", "7000"}, {"DQS06", "7000"}});
  ftest::appendRow(
      tt.dqs, {{"DQS01", no(n)}, {"DQS02", "2025.03.09"}, {"DQS03", "12:30"}, {"DQS05", "5000"}, {"DQS06", "12000"}});
  ftest::appendRow(tt.kvms, {{"KVMS01", "M" + no(n)}, {"KVMS04", "생일"}});
  xDataSet ej, doc, dqa, cidt, cid;
  OpenEJDOC(root, ej, false);
  ftest::appendRow(ej, {{"EJDOC01", no(n)}, {"EJDOC35", "M"}});
  OpenKVDOC(root, doc, false);
  ftest::appendRow(doc, {{"KVDOC01", "M" + no(n)}});
  OpenDQATable(root, dqa, false);
  ftest::appendRow(dqa, {{"DQA01", no(n)}});
  OpenKVCIDT(root, cidt, false);
  ftest::appendRow(cidt, {{"CIDSERI", no(n)}, {"CIDMODE", "P"}});
  OpenKVCID(root, cid, false);
  ftest::appendRow(cid, {{"CIDSERI", no(n)}, {"CIDMODE", "P"}});
  for (const QString& day : kGuestKillDays) {
    xDataSet d;
    OpenDayTable(root, d, false, day);
    ftest::appendRow(d, {{"DQD01", no(n)}});
  }
  xSaveMemoLines({"메모" + QString::number(n)}, xCustomerMemoPath(no(n)));
  ftest::writeFile(xCustomerPicturePath(no(n)), "picture");
  if (leftAt) xSaveMemoLines({"남은메모"}, xCustomerMemoPath(no(leftAt)));
}

// Live rows of every table that carries a customer's number holding `n`
// (company rows of the same number left out), by table.
inline std::map<QString, int> rowsOf(int n) {
  const QString root = xServerPath();
  std::map<QString, int> out;
  auto count = [&](const QString& name, xDataSet& ds, const QString& field, const QString& text,
                   const std::function<bool()>& take = {}) {
    ds.setOrder(0);
    int k = 0;
    for (ds.table().goTop(); !ds.table().eof(); ds.table().skip(1))
      if (ds.fieldText(field) == text && (!take || take())) ++k;
    out[name] += k;
  };
  Tables tt;
  count("DQM", tt.dqm, "KVM05", no(n));
  count("DQH", tt.dqh, "DQH02", no(n));
  count("DQS", tt.dqs, "DQS01", no(n));
  count("KVMS", tt.kvms, "KVMS01", "M" + no(n));
  xDataSet ej, doc, dqa, cidt, cid;
  OpenEJDOC(root, ej, false);
  count("EJDOC", ej, "EJDOC01", no(n), [&] { return ej.fieldText("EJDOC35") == "M"; });
  OpenKVDOC(root, doc, false);
  count("KVDOC", doc, "KVDOC01", "M" + no(n));
  OpenDQATable(root, dqa, false);
  count("DQA", dqa, "DQA01", no(n));
  OpenKVCIDT(root, cidt, false);
  count("KVCIDT", cidt, "CIDSERI", no(n));
  OpenKVCID(root, cid, false);
  count("KVCID", cid, "CIDSERI", no(n));
  for (const QString& day : kGuestKillDays) {
    xDataSet d;
    OpenDayTable(root, d, false, day);
    count(day, d, "DQD01", no(n));
  }
  out["memo"] = QFile::exists(xCustomerMemoPath(no(n))) ? 1 : 0;
  out["picture"] = QFile::exists(xCustomerPicturePath(no(n))) ? 1 : 0;
  return out;
}

// Change-log rows of `action` ("변경", "삭제") whose old value is customer n.
inline int eventsOf(const QString& action, int n) {
  Tables tt;
  tt.events.setOrder(0);
  int k = 0;
  for (tt.events.table().goTop(); !tt.events.table().eof(); tt.events.table().skip(1))
    if (tt.events.fieldText("KVEVENT05") == no(n) && tt.events.fieldText("KVEVENT04") == action) ++k;
  return k;
}

}  // namespace ctest
