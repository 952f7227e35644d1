/*
 * Finishes or takes back a half-done delivery, payment or new order by comparing a note of its
 * intended writes with what the tables now hold. xRepairFromTables picks a routine by kind; each
 * routine sorts changed records with stateOf and finds appended ones with madeAfter, then corrects
 * them through move, editLocked or append. The action's own write order decides what is examined
 * first, and an early return keeps later records untouched when an earlier one cannot be settled.
 * Results gather as sentences in the outcome's done and check lists. Apart from this,
 * xDamagedJournalHints only reads, and the note functions at the end build the keys that the
 * repairs look up.
 */
#include "tables/xActionRepairs.h"

#include <cmath>
#include <map>

#include "platform/xbase/Table.h"
#include "text/xText.h"

namespace {

using Kind = xActionWrite::Kind;

// A missing key and an empty value both come back as empty bytes, so callers that must tell them
// apart ask has() first.
QByteArray value(const xActionNote& n, const QString& key) {
  const auto it = n.find(key);
  return it == n.end() ? QByteArray() : it->second;
}
QString text(const xActionNote& n, const QString& key) { return QString::fromUtf8(value(n, key)); }
// Gives 0 for a missing or non-decimal value. stateOf relies on that to refuse a tag without a
// row, and a delivery without "unpaid" skips its ledger part.
qint64 number(const xActionNote& n, const QString& key) { return value(n, key).toLongLong(); }
bool has(const xActionNote& n, const QString& key) { return n.count(key) > 0; }

// The fields of a tag's write, "set" (after) or "was" (before).
std::vector<std::pair<QString, QByteArray>> fieldsOf(const xActionNote& n, const QString& tag, const char* side) {
  std::vector<std::pair<QString, QByteArray>> out;
  // The dot straight after the tag keeps "h1.set." from also matching the keys of "h10.set.".
  const QString prefix = tag + QLatin1Char('.') + QLatin1String(side) + QLatin1Char('.');
  // The note is ordered by key, so entries sharing the prefix lie together and the loop can stop
  // at the first one that differs.
  for (auto it = n.lower_bound(prefix); it != n.end() && it->first.startsWith(prefix); ++it)
    out.emplace_back(it->first.mid(prefix.size()), it->second);
  return out;
}

QByteArray fieldNow(xbase::Table& t, const QString& name) {
  const int i = t.fieldIndex(name.toStdString());
  if (i < 0) return QByteArray();
  // A memo's raw field only refers to the text stored elsewhere, so type 'M' is read through
  // memo() to compare its content.
  return QByteArray::fromStdString(t.fields()[static_cast<size_t>(i)].type == 'M' ? t.memo(i) : t.rawField(i));
}

// Whether the record holds every field named (and some are named).
bool holds(xbase::Table& t, const std::vector<std::pair<QString, QByteArray>>& fields) {
  // An empty list counts as not held. Without this, a tag with no "set" entries could pass for a
  // write already made.
  return !fields.empty() && xRecordHolds(t, fields);
}

// Writes record `r` under its lock (kept when the caller holds it) when
// `still` holds of it as read under that lock; false when it did not.
bool editLocked(xbase::Table& t, uint32_t r, const std::function<bool()>& still, const std::function<void()>& edit) {
  t.goTo(r);
  if (t.eof()) return false;
  // Remembers whether the caller already held the lock, so that only a lock taken here is given up
  // here.
  const bool mine = t.isLocked(r);
  if (!mine) t.lockRecord(r);
  // Positions again once the lock is held, because another writer may have changed the record
  // while this one waited; `still` must judge the present contents.
  t.goTo(r);
  try {
    if (!still()) {
      if (!mine) t.unlockRecord(r);
      return false;
    }
    edit();
    t.commit();
  } catch (...) {
    if (!mine) {
      t.releaseRecord(r);
    } else {
      // The caller's lock stays in place, so only the record's state is refreshed. A second
      // failure is swallowed so that the throw below passes on the first one.
      try {
        t.refresh();
      } catch (...) {
      }
    }
    throw;
  }
  if (!mine) t.unlockRecord(r);
  return true;
}

// A new record of `fields`, taking its number in its one commit.
void append(xbase::Table& t, const std::vector<std::pair<QString, QByteArray>>& fields) {
  t.appendBlank();
  try {
    xFillRecord(t, fields);
    t.commit();
  } catch (...) {
    // Drops an append that is still pending, so a failed fill or commit does not leave a blank
    // record waiting to be written.
    if (t.appendPending()) t.dropPendingAppend();
    throw;
  }
  t.unlockRecord(t.recNo());
}

// The live records past `count` that hold `fields`.
std::vector<uint32_t> madeAfter(xbase::Table& t, uint32_t count,
                                const std::vector<std::pair<QString, QByteArray>>& fields) {
  std::vector<uint32_t> out;
  const uint32_t n = t.recCountWithoutPending();
  // Record numbers start at 1, so with a count of 120 and 123 records now, 121 to 123 are
  // examined. An empty field list finds nothing, because holds() refuses it.
  for (uint32_t r = count + 1; r <= n; ++r) {
    t.goTo(r);
    if (!t.deleted() && holds(t, fields)) out.push_back(r);
  }
  return out;
}

QString won(qint64 n) { return xFormatIntMask(n, QStringLiteral("999,999,999,999")).trimmed() + QStringLiteral("원"); }

// What a tag's changed record is now: its write made, not made, or
// changed by another writer since.
enum class State { Made, NotMade, Other };

// Whether the record holds the fields that name it (its customer's or its
// order's number), in every state the action leaves it.
bool isIt(xbase::Table& t, const xActionNote& n, const QString& tag) {
  const auto id = fieldsOf(n, tag, "id");
  // A deleted record fails even if its fields match. A tag without "id" entries accepts any live
  // record, leaving the decision to the "set" and "was" fields.
  return !t.deleted() && (id.empty() || holds(t, id));
}

State stateOf(xbase::Table& t, const xActionNote& n, const QString& tag) {
  const uint32_t r = static_cast<uint32_t>(number(n, tag + ".row"));
  // Row 0 means the note gave no usable number. That and a row past the table's end both count as
  // Other, so callers write nothing there.
  if (r == 0 || r > t.recCountWithoutPending()) return State::Other;
  t.goTo(r);
  if (!isIt(t, n, tag)) return State::Other;
  // "set" is tested before "was", so a write that changed nothing, say a balance of 5000 before
  // and after, counts as Made and is not repeated.
  if (holds(t, fieldsOf(n, tag, "set"))) return State::Made;
  if (holds(t, fieldsOf(n, tag, "was"))) return State::NotMade;
  return State::Other;
}

// Writes a tag's "set" (forward) or "was" (back) into its record while it
// holds the other.
bool move(xbase::Table& t, const xActionNote& n, const QString& tag, bool forward) {
  const uint32_t r = static_cast<uint32_t>(number(n, tag + ".row"));
  const auto from = fieldsOf(n, tag, forward ? "was" : "set"), to = fieldsOf(n, tag, forward ? "set" : "was");
  // stateOf read the record without a lock, so its identity and starting values are checked again
  // under the lock. False means that the record no longer matched and nothing was written.
  return editLocked(
      t, r, [&] { return isIt(t, n, tag) && holds(t, from); }, [&] { xFillRecord(t, to); });
}

xbase::Table& tableOf(const xActionNote& n, const QString& tag, const xActionRepairTables& tables) {
  return tables(text(n, tag + ".table"));
}

// The customer's balance (tag "guest", DQM18 before and after): written
// forward where it still holds what the action found.
void settleBalance(const xActionNote& n, const QString& customer, const xActionRepairTables& tables,
                   xActionRepairOutcome& out) {
  if (!has(n, QStringLiteral("guest.table"))) return;
  xbase::Table& g = tableOf(n, QStringLiteral("guest"), tables);
  // The rounded amounts serve only the clerk's sentences; whether to write is decided on the
  // stored field bytes in stateOf.
  const qint64 before = std::llround(value(n, QStringLiteral("guest.was.DQM18")).trimmed().toDouble());
  const qint64 after = std::llround(value(n, QStringLiteral("guest.set.DQM18")).trimmed().toDouble());
  switch (stateOf(g, n, QStringLiteral("guest"))) {
    case State::Made:
      return;
    case State::NotMade:
      // If another writer got in between stateOf and the lock, move returns false and control
      // falls through to the same warning as Other.
      if (move(g, n, QStringLiteral("guest"), true)) {
        out.done << QStringLiteral("고객 %1의 미수금을 %2에서 %3(으)로 맞추었습니다.")
                        .arg(customer, won(before), won(after));
        return;
      }
      [[fallthrough]];
    case State::Other:
      out.check << QStringLiteral(
                       "고객 %1의 미수금이 다른 곳에서 바뀌어 고치지 않았습니다(이 작업 전 %2, 후 %3이어야 함). "
                       "미수금과 미수금 내역을 확인하여 주십시오.")
                       .arg(customer, won(before), won(after));
  }
}

xActionRepairOutcome repairDelivery(const xActionNote& n, const xActionRepairTables& tables) {
  xActionRepairOutcome out;
  const QString what = text(n, QStringLiteral("what")), customer = text(n, QStringLiteral("customer"));
  xbase::Table& day = tableOf(n, QStringLiteral("order"), tables);
  // The order row is the delivery's first write.
  switch (stateOf(day, n, QStringLiteral("order"))) {
    case State::NotMade:
      out.done << QStringLiteral("%1은(는) 배달처리되지 않은 그대로입니다.").arg(what);
      out.check << QStringLiteral("%1을(를) 다시 배달처리하여 주십시오.").arg(what);
      // Returns without looking at the ledger, balance or history: with the first write missing,
      // the later ones are taken as not made either.
      return out;
    case State::Other:
      out.check << QStringLiteral(
                       "%1이(가) 다른 곳에서 바뀌었습니다. 배달처리와 고객 %2의 미수금, 미수금 내역을 "
                       "확인하여 주십시오.")
                       .arg(what, customer);
      return out;
    case State::Made:
      out.done << QStringLiteral("%1은(는) 배달처리되어 있습니다.").arg(what);
      break;
  }
  // With nothing unpaid there is no ledger row or balance to settle, and control goes straight to
  // the history rows.
  const qint64 unpaid = number(n, QStringLiteral("unpaid"));
  if (unpaid > 0) {
    // The receivable's ledger row: made past the count the delivery found.
    xbase::Table& s = tableOf(n, QStringLiteral("ledger"), tables);
    const std::vector<uint32_t> rows = madeAfter(s, static_cast<uint32_t>(number(n, QStringLiteral("ledger.count"))),
                                                 fieldsOf(n, QStringLiteral("ledger"), "set"));
    // Two matching rows cannot be told apart, so neither the balance nor the history rows are
    // touched and the clerk decides.
    if (rows.size() > 1) {
      out.check << QStringLiteral("%1의 미수금 내역이 %2줄입니다. 고객 %3의 미수금과 미수금 내역을 확인하여 주십시오.")
                       .arg(what)
                       .arg(rows.size())
                       .arg(customer);
      return out;
    }
    if (rows.empty()) {
      // Only the order row stands; the amount typed is nowhere in the
      // tables: the order is put back as it was, to be delivered again.
      out.done.clear();
      // The sentence saying the order is delivered has just been cleared, since this move makes it
      // untrue. If the row changed after stateOf read it, it stays as it is and the clerk is asked
      // to check.
      if (move(day, n, QStringLiteral("order"), false)) {
        out.done << QStringLiteral("%1의 배달처리를 되돌렸습니다(미수금은 기록되지 않았습니다).").arg(what);
        out.check << QStringLiteral("%1을(를) 미수금 %2(으)로 다시 배달처리하여 주십시오.").arg(what, won(unpaid));
      } else {
        out.check << QStringLiteral(
                         "%1이(가) 다른 곳에서 바뀌었습니다. 배달처리와 고객 %2의 미수금을 확인하여 "
                         "주십시오.")
                         .arg(what, customer);
      }
      return out;
    }
    out.done << QStringLiteral("%1의 미수금 %2은(는) 미수금 내역에 한 번 기록되어 있습니다.").arg(what, won(unpaid));
    // Reached only with exactly one matching ledger row, so the balance is not raised for a debt
    // the ledger lacks.
    settleBalance(n, customer, tables, out);
  }
  // The order's history rows carry its delivery.
  const int history = static_cast<int>(number(n, QStringLiteral("history")));
  int stamped = 0, other = 0;
  for (int i = 1; i <= history; ++i) {
    const QString tag = QStringLiteral("h%1").arg(i);
    xbase::Table& h = tableOf(n, tag, tables);
    const State state = stateOf(h, n, tag);
    // A row that was NotMade but whose move fails drops to the next branch and counts as other; a
    // Made row counts as neither. Three rows found Made, NotMade and Other thus give stamped 1 and
    // other 1, if the move succeeds.
    if (state == State::NotMade && move(h, n, tag, true))
      ++stamped;
    else if (state != State::Made)
      ++other;
  }
  if (stamped > 0) out.done << QStringLiteral("%1의 판매내역 %2줄에 배달을 기록하였습니다.").arg(what).arg(stamped);
  if (other > 0)
    out.check << QStringLiteral("%1의 판매내역 %2줄이 다른 곳에서 바뀌었습니다. 배달 기록을 확인하여 주십시오.")
                     .arg(what)
                     .arg(other);
  return out;
}

xActionRepairOutcome repairPayment(const xActionNote& n, const xActionRepairTables& tables) {
  xActionRepairOutcome out;
  const QString what = text(n, QStringLiteral("what")), customer = text(n, QStringLiteral("customer"));
  xbase::Table& s = tableOf(n, QStringLiteral("row"), tables);
  switch (stateOf(s, n, QStringLiteral("row"))) {
    // The ledger row is the payment's first write, so without it the balance is left alone and the
    // clerk enters the payment again.
    case State::NotMade:
      out.done << QStringLiteral("%1의 입금은 기록되지 않은 그대로입니다.").arg(what);
      out.check << QStringLiteral("입금을 다시 처리하여 주십시오.");
      return out;
    case State::Other:
      out.check << QStringLiteral(
                       "%1이(가) 다른 곳에서 바뀌었습니다. 고객 %2의 미수금과 미수금 내역의 입금을 "
                       "확인하여 주십시오.")
                       .arg(what, customer);
      return out;
    case State::Made:
      break;
  }
  out.done << QStringLiteral("%1의 입금은 기록되어 있습니다.").arg(what);
  // The ledger row is known to stand here, so only the balance can still be lacking.
  settleBalance(n, customer, tables, out);
  return out;
}

// A new order's save (a change of an order has no repair: its earlier
// contents are not in the tables).
xActionRepairOutcome repairOrder(const xActionNote& n, const xActionRepairTables& tables) {
  xActionRepairOutcome out;
  const QString what = text(n, QStringLiteral("what")), customer = text(n, QStringLiteral("customer"));
  const QString order = QStringLiteral("order"), newGuest = QStringLiteral("newguest");
  xbase::Table& day = tableOf(n, order, tables);
  // Identified by its number alone: the rest of the row is not compared.
  std::vector<std::pair<QString, QByteArray>> orderKey;
  // If the note holds neither of these fields the key stays empty, and madeAfter then reports no
  // order row.
  for (const auto& f : fieldsOf(n, order, "set"))
    if (f.first == QLatin1String("DQD1Q") || f.first == QLatin1String("DQD01")) orderKey.push_back(f);
  const std::vector<uint32_t> orderRows = madeAfter(day, static_cast<uint32_t>(number(n, order + ".count")), orderKey);
  xbase::Table& h = tableOf(n, QStringLiteral("history"), tables);
  std::vector<uint32_t> lineRows;
  {
    // The history rows carry the order's number in their own field, DQH1Q, so it is compared byte
    // for byte with the order's DQD1Q, padding included.
    const QByteArray no = value(n, order + ".set.DQD1Q");
    const uint32_t count = h.recCountWithoutPending();
    for (uint32_t r = static_cast<uint32_t>(number(n, QStringLiteral("history.count"))) + 1; r <= count; ++r) {
      h.goTo(r);
      if (!h.deleted() && fieldNow(h, QStringLiteral("DQH1Q")) == no) lineRows.push_back(r);
    }
  }
  const int lines = static_cast<int>(number(n, QStringLiteral("lines")));
  // More rows than the save would write means a duplicate. With 3 lines noted and 4 found, nothing
  // is deleted, because the rows do not show which of them belong to this save.
  if (orderRows.size() > 1 || static_cast<int>(lineRows.size()) > lines) {
    out.check << QStringLiteral(
                     "%1이(가) 두 번 이상 기록되어 있습니다. 주문과 고객 %2의 주문횟수, 주문금액을 확인하여 "
                     "주십시오.")
                     .arg(what, customer);
    return out;
  }
  // One order row with all 3 of 3 lines is whole and gets completed; the same order row with 2 of
  // 3 lines is taken back further down.
  if (orderRows.size() == 1 && static_cast<int>(lineRows.size()) == lines) {
    // The order stands whole: what follows it is made.
    if (has(n, QStringLiteral("repeat.table"))) {
      xbase::Table& a = tableOf(n, QStringLiteral("repeat"), tables);
      // A "count" entry marks the repeat-order row as a new record; without one the note names an
      // existing row that was changed.
      if (has(n, QStringLiteral("repeat.count"))) {
        // Appends only if no matching row exists past the noted count, so repeating the repair
        // after an interruption does not add a second one.
        if (madeAfter(a, static_cast<uint32_t>(number(n, QStringLiteral("repeat.count"))),
                      fieldsOf(n, QStringLiteral("repeat"), "set"))
                .empty()) {
          append(a, fieldsOf(n, QStringLiteral("repeat"), "set"));
          out.done << QStringLiteral("고객 %1의 재주문 자료를 기록하였습니다.").arg(customer);
        }
      } else if (const State st = stateOf(a, n, QStringLiteral("repeat")); st == State::NotMade) {
        if (move(a, n, QStringLiteral("repeat"), true))
          out.done << QStringLiteral("고객 %1의 재주문 자료를 기록하였습니다.").arg(customer);
      } else if (st == State::Other) {
        out.check << QStringLiteral("고객 %1의 재주문 자료를 확인하여 주십시오.").arg(customer);
      }
    }
    if (has(n, QStringLiteral("event.table"))) {
      xbase::Table& e = tableOf(n, QStringLiteral("event"), tables);
      // The same search before appending keeps a repeated repair from logging the new customer
      // twice.
      if (madeAfter(e, static_cast<uint32_t>(number(n, QStringLiteral("event.count"))),
                    fieldsOf(n, QStringLiteral("event"), "set"))
              .empty()) {
        append(e, fieldsOf(n, QStringLiteral("event"), "set"));
        out.done << QStringLiteral("새 고객 %1의 변경내역을 기록하였습니다.").arg(customer);
      }
    }
    // Goes to the front because the sentences on the repeat-order and change-log rows were added
    // before it.
    out.done.prepend(QStringLiteral("%1은(는) 저장되어 있습니다.").arg(what));
    return out;
  }
  // Not whole: what stands of it is taken back, last first.
  int back = 0;
  // Each deletion is confirmed under the record's lock. A row that someone else deleted meanwhile
  // makes editLocked return false and is not counted in `back`.
  for (auto it = lineRows.rbegin(); it != lineRows.rend(); ++it)
    if (editLocked(
            h, *it, [&] { return !h.deleted(); }, [&] { h.deleteRecord(); }))
      ++back;
  for (const uint32_t r : orderRows)
    if (editLocked(
            day, r, [&] { return !day.deleted(); }, [&] { day.deleteRecord(); }))
      ++back;
  // Stays true when the note names no customer record or when the customer's write was not made,
  // since nothing then has to be put back.
  bool customerBack = true;
  if (has(n, QStringLiteral("guest.table"))) {
    xbase::Table& g = tableOf(n, QStringLiteral("guest"), tables);
    const State st = stateOf(g, n, QStringLiteral("guest"));
    // Only a Made record is moved back to its earlier counters. If it changes before the lock is
    // taken, move fails and the clerk is told.
    if (st == State::Made) customerBack = move(g, n, QStringLiteral("guest"), false);
    if (st == State::Other) customerBack = false;
    if (st == State::Made && customerBack) ++back;
  } else if (has(n, newGuest + ".table")) {
    xbase::Table& g = tableOf(n, newGuest, tables);
    std::vector<std::pair<QString, QByteArray>> key;
    // A new customer is recognised by these two fields alone, so a later edit to other fields does
    // not hide the record.
    for (const auto& f : fieldsOf(n, newGuest, "set"))
      if (f.first == QLatin1String("KVM00") || f.first == QLatin1String("KVM05")) key.push_back(f);
    const std::vector<uint32_t> made = madeAfter(g, static_cast<uint32_t>(number(n, newGuest + ".count")), key);
    // With several matches none is deleted, as the size test inside the loop also demands exactly
    // one, and the clerk is asked to check the customer.
    if (made.size() > 1) customerBack = false;
    for (const uint32_t r : made)
      if (made.size() == 1 && editLocked(
                                  g, r, [&] { return !g.deleted() && holds(g, key); }, [&] { g.deleteRecord(); }))
        ++back;
  }
  // Only whether `back` is zero matters here; it selects between "taken back" and "was not
  // recorded".
  if (back > 0)
    out.done
        << QStringLiteral("%1 중 기록된 부분(주문, 판매내역, 고객의 주문횟수와 주문금액)을 되돌렸습니다.").arg(what);
  else
    out.done << QStringLiteral("%1은(는) 기록되지 않은 그대로입니다.").arg(what);
  if (!customerBack)
    out.check << QStringLiteral(
                     "고객 %1이(가) 다른 곳에서 바뀌어 되돌리지 않았습니다. 고객의 주문횟수와 주문금액을 "
                     "확인하여 주십시오.")
                     .arg(customer);
  out.check << QStringLiteral("주문을 다시 저장하여 주십시오.");
  return out;
}

// A customer number as the tables hold it, trimmed.
QString numberIn(xbase::Table& t, const char* field) {
  // Trimming lets the same number match across tables whose fields are padded differently.
  return QString::fromLatin1(QByteArray::fromStdString(t.text(std::string_view(field)))).trimmed();
}

}  // namespace

QStringList xDamagedJournalHints(const xActionRepairTables& tables) {
  // Whose receivables an action may have been writing: the customer of the
  // ledger's last row (a delivery's new row goes there) and of rows paid
  // but not yet recomputed (mark "I").
  xbase::Table& s = tables(QStringLiteral("DQS.DBF"));
  // Sums are kept for every customer, because which ones matter is known only once the whole
  // ledger has been read.
  std::map<QString, qint64> sums;
  QStringList candidates;
  QString last;
  const uint32_t count = s.recCountWithoutPending();
  for (uint32_t r = 1; r <= count; ++r) {
    s.goTo(r);
    if (s.deleted()) continue;
    const QString no = numberIn(s, "DQS01");
    // Each live row adds DQS05 less DQS12 and DQS22, rounded to a whole amount: 30000, 10000 and
    // 5000 add 15000.
    sums[no] += std::llround(s.number("DQS05") - s.number("DQS12") - s.number("DQS22"));
    last = no;
    if (numberIn(s, "DQS55") == QLatin1String("I") && !candidates.contains(no)) candidates << no;
  }
  // `last` is empty when the ledger has no live rows or its last live row carries no number; no
  // candidate is added then.
  if (!last.isEmpty() && !candidates.contains(last)) candidates.prepend(last);
  QStringList out;
  if (candidates.isEmpty()) return out;
  xbase::Table& g = tables(QStringLiteral("DQM.DBF"));
  const uint32_t guests = g.recCountWithoutPending();
  // Stops after five differing customers, which keeps the clerk's list short.
  for (uint32_t r = 1; r <= guests && out.size() < 5; ++r) {
    g.goTo(r);
    if (g.deleted()) continue;
    const QString no = numberIn(g, "KVM05");
    if (!candidates.contains(no)) continue;
    const qint64 balance = std::llround(g.number("DQM18"));
    // Every candidate came from a ledger row, so `sums` already has its entry and the lookup does
    // not create one.
    if (balance != sums[no])
      out << QStringLiteral("고객 %1의 미수금(%2)이 미수금 내역의 합(%3)과 다릅니다.")
                 .arg(no, won(balance), won(sums[no]));
  }
  return out;
}

void xNoteWrite(xActionNote& note, const QString& tag, const xActionWrite& write) {
  note[tag + QStringLiteral(".table")] = write.table.toUtf8();
  // The empty count must be filled in before a repair uses the note: it reads as 0, which would
  // make madeAfter search the whole table from record 1.
  if (write.kind == Kind::Append)
    note[tag + QStringLiteral(".count")] = QByteArray();  // the journal's count of the table
  else
    note[tag + QStringLiteral(".row")] = xNoteNumber(write.recno);
  // Builds keys such as "h2.set.DQH1Q", the form that fieldsOf splits again into a field name and
  // its bytes.
  for (const auto& [name, bytes] : write.fields) note[tag + QStringLiteral(".set.") + name] = bytes;
  for (const auto& [name, bytes] : write.before) note[tag + QStringLiteral(".was.") + name] = bytes;
}

std::optional<xActionRepairOutcome> xRepairFromTables(const QString& kind, const xActionNote& note,
                                                      const xActionRepairTables& tables) {
  if (kind == QLatin1String("delivery")) return repairDelivery(note, tables);
  if (kind == QLatin1String("payment")) return repairPayment(note, tables);
  // A changed order is noted with a row instead of a count, so it fails this test and gets nullopt
  // like an unknown kind.
  if (kind == QLatin1String("order") && note.count(QStringLiteral("order.count"))) return repairOrder(note, tables);
  return std::nullopt;
}

void xNoteIdentity(xActionNote& note, const QString& tag, xbase::Table& t, const char* field) {
  const int i = t.fieldIndex(std::string_view(field));
  // Stores the raw, padded bytes, the form in which isIt later compares them. A field the table
  // lacks adds no entry.
  if (i >= 0) note[tag + QStringLiteral(".id.") + QLatin1String(field)] = QByteArray::fromStdString(t.rawField(i));
}

void xJournalAction::noteLast(const QString& tag, size_t since) {
  // Notes the latest write only if the list has grown past `since`; otherwise an older write would
  // be filed under this tag.
  if (m_writes.size() > since) xNoteWrite(m_note, tag, m_writes.back());
}
