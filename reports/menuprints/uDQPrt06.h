#pragma once
// The ten-names-a-line print of report 3 (TDQPrt06, "DQprt#06.txt",
// landscape, font 7): one line per order (the sales rows of one date and
// time, and of one customer when the report covers every customer) with the
// names of up to ten of its products and the order's amount; the running
// total on every page foot, the last order and lines 9-10 at the end.
//
// The product slots keep the old rules for the names: the first slot of
// eleven whose name is blank takes the row; when all are taken, slot 9 (or
// slot 11 for a row without a name) is replaced. The order's amount is
// summed over all its rows, so the order lines add up to the total.
#include <array>

#include "menuprints/uDQRepPrint.h"

class TOrderSlots {
 public:
  static constexpr int kSlots = 11;
  void Clear();
  // Puts one sales row into its slot and adds its amount to the order.
  void Add(const QString& name, qint64 amount);
  const QString& Name(int slot) const { return m_names[size_t(slot - 1)]; }  // 1..11
  qint64 Sum() const { return m_sum; }

 private:
  std::array<QString, kSlots> m_names;
  qint64 m_sum = 0;
};

class TDQPrt06 : public TDQRepPrint {
 public:
  TDQPrt06();
  // Every customer's rows are printed: a new order also begins when the
  // customer number changes.
  bool AllGuests = true;

 protected:
  void StartCopy() override;
  void PrintDetail() override;
  void PrintFooter() override;

 private:
  void printOrder();
  TOrderSlots m_slots;
  qint64 m_total = 0;
  QString m_date, m_time, m_guest;
  QString m_orderDate;
};
