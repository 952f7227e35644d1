#pragma once
// The checks the customer screen makes while a new customer is typed, as
// plain functions on the customer master: the duplicate check (typed text
// contained in the search text KVM65), the card-number warning and the
// recent sales of a customer. None of them writes; each leaves the data
// set's order, record and filter as they were.
#include <QString>
#include <QStringList>

class xDataSet;

// Which rule a field's duplicate check follows.
enum class xDupeKind { None, Name, Telephone, Place };
xDupeKind xGuestDupeKind(const QString& field);

// The text the duplicate check looks for, or empty when the typed text is
// not tested: the name without blanks and "-"; a telephone without blanks
// and "-", only from 7 characters; a delivery place without blanks.
QString xGuestDupeText(xDupeKind kind, const QString& typed);

// Record numbers of the live customers whose KVM65 contains `text` (a plain
// containment test on the bytes: the text never becomes an expression).
QList<uint32_t> xGuestDupeMatches(xDataSet& dqm, const QString& text);

// The warning for a card number that a live customer already holds
// (compared whole, blanks removed); empty when none holds it.
QString xGuestCardWarning(xDataSet& dqm, const QString& typedCard);

// The recent sales of a customer from the sales history (open, any tag),
// read through the customer's own keys on tag DQH02, newest first: at most
// seven lines " date code / name quantity amount", then the note line when
// there are more.
QStringList xGuestRecentSales(xDataSet& dqh, const QString& customerNo);
QString xGuestRecentSalesNote();
