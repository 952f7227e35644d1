/*
 * Gathers consecutive sales rows into orders and prints each order as one line. An order is known
 * to be complete only when a row with another key arrives, so PrintDetail() prints the previous
 * order first and PrintFooter() prints the last one. Rows of one order must therefore follow each
 * other in the walked table.
 */
#include "menuprints/uDQPrt06.h"

#include "text/xText.h"

namespace {
// Stands in m_date for "no order open", a text that no stored date equals.
const QString kStart = QStringLiteral("xxxxxx");
}

void TOrderSlots::Clear() {
  for (QString& n : m_names) n.clear();
  m_sum = 0;
}

void TOrderSlots::Add(const QString& name, qint64 amount) {
  int slot = -1;
  for (int i = 0; i < kSlots; ++i)
    if (xIsBlank(m_names[size_t(i)])) {
      slot = i;
      break;
    }
  if (slot < 0) slot = xIsBlank(name) ? 10 : 8;
  // A blank name leaves its slot blank, so the next row takes the same slot. With twelve named
  // rows, the twelfth replaces the ninth.
  m_names[size_t(slot)] = name;
  m_sum += amount;
}

TDQPrt06::TDQPrt06()
    : TDQRepPrint({QStringLiteral("DQprt#06.txt"), 12, QStringLiteral("DQPRT#06"), 9, QStringLiteral(".HEAD"), 7, 4,
                   true, 7}) {}

void TDQPrt06::StartCopy() {
  m_total = 0;
  m_slots.Clear();
  m_date = m_time = m_guest = kStart;
}

void TDQPrt06::printOrder() {
  TFillList fill{{QStringLiteral(".SEQ"), xDQInt(Seq, 4), QStringLiteral("순번")},
                 {QStringLiteral(".DQH01"), m_orderDate, QStringLiteral("판매일자")}};
  const QString digits = QStringLiteral("123456789A");
  for (int i = 0; i < 10; ++i)
    fill.push_back({QStringLiteral(".DQH05") + digits[i], m_slots.Name(i + 1),
                    QStringLiteral("제품명(") + digits[i] + QStringLiteral(")")});
  fill.push_back(
      {QStringLiteral(".SUM10"), xDQMask(m_slots.Sum(), QStringLiteral("999,999,999")), QStringLiteral("판매금액")});
  PrintSeparated(7, 8, fill);
  ExcelRow(fill);
}

void TDQPrt06::PrintDetail() {
  const QString date = Text("DQH01");
  const QString time = Text("DQH08");
  const QString guest = Text("DQH02");
  if (date != m_date || time != m_time || (AllGuests && guest != m_guest)) {
    if (m_date != kStart) {
      ++Seq;
      printOrder();
      m_slots.Clear();
    }
    m_date = date;
    m_time = time;
    m_guest = guest;
    m_orderDate = date;
  }
  const qint64 amount = Num("DQH10");
  m_slots.Add(Text("DQH05"), amount);
  m_total += amount;
}

void TDQPrt06::PrintFooter() {
  const TFillList fill{{QStringLiteral(".TOT10"), xDQMask(m_total, QStringLiteral("999,999,999")), QString()}};
  if (AtEnd()) {
    if (m_date != kStart) {
      ++Seq;
      printOrder();
      m_slots.Clear();
      // Marks the order as printed, so another foot at the end does not repeat it.
      m_date = kStart;
    }
    PrintNext(9, fill);
    PrintNext(10, fill);
  }
  PrintNext(11, fill);
  PrintNext(12, fill);
}
