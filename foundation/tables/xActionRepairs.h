#pragma once
// A half-done action whose journal is found damaged (cut, one byte changed)
// cannot be finished from the journal: what the lost lines said is gone.
// Its note, which the journal carries in its first line and again in its
// last, and its writer in the copy of its first lines beside it
// (xActionNote), still says which records the action writes and what
// they held before; the tables say which of its writes were made. From the
// two the finisher puts the customer's books right, per kind of action, and
// only where the tables prove it:
//
// - a delivery (its order row first, then the receivable's ledger row, the
//   customer's balance, the order's history rows): with only the order row
//   made, that row is put back as it was (the order reads not delivered,
//   and the clerk delivers it again, the unpaid amount typed anew); with
//   the ledger row made, the balance is written where it still holds what
//   the delivery found, and the history rows are stamped;
// - a payment (the ledger row, then the balance): with the row made, the
//   balance is written where it still holds what the payment found;
// - a new order's save (the customer's counters or a new customer, the
//   order, its history rows, the repeat-order row, a new customer's
//   change-log row): unless the order and every history row of it stand,
//   what stands of it is taken back (the order saved again by the clerk);
//   otherwise the repeat-order row and the change-log row are made.
//
// A record another writer changed is left as it is and named for the clerk
// to check. The balance is never derived from the ledger's rows: the two
// part by design (a ledger row deleted, a balance corrected by hand or
// loaded from a sheet), so only the action's own before and after are
// proof.
//
// The note's values, per record the action writes, under a tag:
//   <tag>.table  the table, relative to the data root
//   <tag>.row    the record changed (a decimal number)
//   <tag>.count  for a new record: the table's record count before it
//   <tag>.set.F  field F as the write leaves it (padded bytes; a memo's text)
//   <tag>.was.F  field F as the write found it
//   <tag>.id.F   field F that names the record (its customer's or order's
//                number): a record that does not hold it is not written
// and per kind: delivery "order", "ledger" (count and table), "guest",
// "h1".."hN" with "history" = N, "unpaid"; payment "row", "guest"; order
// "guest" or "newguest", "order", "history" (table and count), "lines",
// "repeat", "event"; "what" the clerk's words for the action's record.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "tables/xActionJournal.h"

namespace xbase {
class Table;
}

// What a repair did and left: sentences for the clerk.
struct xActionRepairOutcome {
  QStringList done;   // what was put right (or found right)
  QStringList check;  // what the clerk must still check or do
};

// Opens (or hands the caller's open) table of the data root by its name
// relative to the root.
using xActionRepairTables = std::function<xbase::Table&(const QString& table)>;

// The repair of a damaged journal of `kind` by its note; nullopt when the
// kind has none. Record locks are taken as a finisher takes them; a lock
// time-out goes on to the caller (the journal is then left for the next
// write, and the repair, which only writes what the tables still lack,
// made again).
std::optional<xActionRepairOutcome> xRepairFromTables(const QString& kind, const xActionNote& note,
                                                      const xActionRepairTables& tables);

// What the tables show that a damaged journal naming nothing (cut short of
// its first line, its copy of them lost too) may have left: customers whose balance differs from the
// sum of their ledger rows, among the customer of the ledger's last row
// and those of rows paid but not yet recomputed. Sentences for the clerk
// to check; nothing is written (the two part by design as well, so this
// proves nothing of the action).
QStringList xDamagedJournalHints(const xActionRepairTables& tables);

// The note's entries of one write of an action under `tag`: a change's
// record with its fields before and after; an append's fields, and its
// table's record count as the action's journal notes it.
void xNoteWrite(xActionNote& note, const QString& tag, const xActionWrite& write);
// The field `field` of `t`'s current record as the note's name of the
// record under `tag` (<tag>.id.F).
void xNoteIdentity(xActionNote& note, const QString& tag, xbase::Table& t, const char* field);
// A number in a note.
inline QByteArray xNoteNumber(qint64 n) { return QByteArray::number(n); }
