#pragma once
// The scheduled-order list's selection, without a window: the stored scope
// of DQSCOPE01.INI [SET], the test of one customer's re-order slots, the
// run that marks every customer (KVM98 "S", least days left DQM19), and the
// title and filter of the selection view.
#include <QString>
#include <cstdint>
#include <functional>

#include "orderlib/uLibDQPrt.h"

class xDataSet;

// The nine keys of DQSCOPE01.INI [SET].
struct TDQAutoScope {
  QString Repo;  // "1" day, "2" month, "3" period, "4" until
  QString FDate;
  QString TDate;
  QString PostMode;  // "0" all, "1" 3 characters, "2" 1, "3" the code's length
  QString PostCode;
  QString GoodsOK;  // "Y": only the named product
  QString GoodsCode;
  QString GoodsName;
  QString Ran98;  // "FILTER" after a selection, "CLEAR" after clearing
};

// The scope as the list reads it (its defaults; product name, state word
// and region code trimmed).
TDQAutoScope ReadScope();
// The scope as the dialog reads it (its defaults, nothing trimmed).
TDQAutoScope xReadScope01ForDialog();
// The path of DQSCOPE01.INI.
QString xScope01Path();

// True when the postcode passes the region test of the scope.
bool xPassesRegion(const QString& postCode, const TDQAutoScope& scope);

struct TDueResult {
  bool selected = false;
  int least = 99999;  // the least days left over all slots in use
};
// The test of one customer's slots against the scope.
TDueResult TestDue(const TLibAutoData& slots, const TDQAutoScope& scope);

// The run over all customers in record order (DQA.DBF on tag DQA01). The
// customers whose mark or least days left change are written in batches of
// the engine as the run goes (each batch one commit at the normal level,
// under one range lock); the run ends with one full commit. `step` is called
// before each customer with (record number, record count) and stops the run
// when it returns false; the customers after it keep what they had.
class SelectDue {
 public:
  SelectDue(xDataSet& guests, xDataSet& slotTable);
  std::function<bool(uint32_t recNo, uint32_t recCount)> Step;
  // The number of customers written.
  uint32_t Run(const TDQAutoScope& scope);

 private:
  xDataSet& m_guests;
  xDataSet& m_slots;
};

// The selection view: its title and its filter (KVM98 = "S").
QString xDueTitle(const TDQAutoScope& scope);
QString xDueFilter();
// The print-mark filter: KVM99 equal to the mark, inside the selection when
// `inSelection`.
QString xMarkedFilter(const QString& mark, bool inSelection);
