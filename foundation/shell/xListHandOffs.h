#pragma once
// Small interfaces through which the customer lists reach two windows of
// order taking: one customer's receivables and the period dialog. (The
// history window is reached through its ShowCustomer slot.) The windows
// register under their class names (xHandOff.h); the lists find them there
// and leave their buttons disabled until then.
#include <QString>

class xDataSet;

// ---- the customer lists' neighbours of order taking ----------------------------------

// The receivables window of one customer (TFormDqMisuOne, a QDialog the
// caller creates, shows modally and frees): the caller's customer table,
// the stored number and the name, set before the show.
class IxMisuOne {
 public:
  virtual ~IxMisuOne() = default;
  virtual void setCustomer(xDataSet* guests, const QString& customerNo, const QString& name) = 0;
};

// The period dialog (TFormDQScope36, a QDialog " 범위설정"): two dates as
// typed after an OK close.
class IxPeriodScope {
 public:
  virtual ~IxPeriodScope() = default;
  virtual void setPeriod(const QString& from, const QString& to) = 0;
  virtual QString fromDate() const = 0;
  virtual QString toDate() const = 0;
};

// The re-order dialog of one customer (TFormDQGuestAuto, a QDialog the
// caller creates, shows modally and frees): name and stored number.
class IxGuestAuto {
 public:
  virtual ~IxGuestAuto() = default;
  virtual void setCustomer(const QString& name, const QString& customerNo) = 0;
};

// The batch delete of sales-history rows (TFormDQHistComp, a QDialog): the
// caller's DQH.DBF (its filter applies), the customer key ("ALL": every
// customer) and the title word of its caption.
class IxHistComp {
 public:
  virtual ~IxHistComp() = default;
  virtual void setHistory(xDataSet* history, const QString& customerKey, const QString& word) = 0;
};

// The sort chooser of a sales-history grid (TFormDQHistSort, a QDialog):
// choosing item n selects tag n of the caller's DQH.DBF.
class IxHistSort {
 public:
  virtual ~IxHistSort() = default;
  virtual void setHistory(xDataSet* history) = 0;
};
