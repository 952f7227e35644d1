#pragma once
// The rules of one customer of the customer master DQM.DBF that hold
// whichever window writes it: the customer screen (a customer typed or
// changed, deleted from the screen or from the customer ledger) and the
// order window (a customer created or updated by the save of an order).
//
//  - the creation key KVM00 and its draw under the append lock;
//  - the search text KVM65 and the one look-up "the search text contains
//    a text" that the searches, the duplicate checks and the caller look-up
//    of CallDesk share;
//  - the switch between the road-name and the parcel-number address form;
//  - the anniversary rows in KVMS.DBF;
//  - the name carried into the receivables DQS.DBF;
//  - the delete of a customer with its linked rows.
//
// Each routine works on tables the caller opened and leaves messages to
// the caller; a table that fails raises the engine's error.
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class xAppendLock;
class xDataSet;
namespace xbase {
class Table;
}

// The width of a customer number KVM05 (right-aligned with blanks).
inline constexpr int kGuestNumberWidth = 10;

// The texts of a customer by field name ("KVM01", "DQM05"), as the saving
// window holds them; a field the window does not have reads empty.
using xGuestFields = std::function<QString(const QString& field)>;

// ---- creation key -------------------------------------------------------------------

// The creation key of a moment: "YYMMDD-HHMMSSZZZ".
QString xGuestCreationKey(const QDateTime& at);
// A creation key no live customer holds (the clock moves on while one
// does); the caller holds DQM.DBF's append lock.
QString xDrawGuestCreationKey(xDataSet& dqm);

// ---- customer number ----------------------------------------------------------------

// The number a new customer takes, whichever program creates it (the order
// window, the customer screen, the customer sheet import, CallDesk through
// those): `wanted` right-aligned to 10 when no live customer holds it;
// else, and for a blank `wanted`, the number after the highest of any
// customer at this moment, deleted ones included (xTakeNewNumber). The
// caller holds DQM.DBF's append lock in `held` up to the commit of the new
// row (a lock not held raises an error). Empty only when no free number
// is found.
QString xTakeGuestNumber(const xAppendLock& held, xDataSet& dqm, const QString& wanted);

// ---- search text --------------------------------------------------------------------

// Which save builds the search text. The customer screen puts the customer
// information DQM11 between the name and the telephone; the order window
// leaves it out; the import of a customer sheet puts the information in
// and a "," after the telephone. Every form stands in the shops' customer
// masters and the searches that find a customer today must keep finding
// it, so each save keeps its own: a customer last saved by an order is
// found by its information again once the customer screen saves it.
enum class xGuestSearchSource { CustomerScreen, OrderWindow, SheetImport };

// The search text KVM65: name, (information,) telephone, (",",) other
// telephone 1, ",", other telephone 2, ",", other telephone 3, ",", mobile,
// every "-" removed; then ",", delivery place 1 and 2; every blank removed;
// cut between characters to the field's 180 bytes.
QString xGuestSearchText(const xGuestFields& value, xGuestSearchSource source);

// What a search for `text` looks for in a search text: its CP949 bytes,
// matched byte for byte on whole characters. Nothing when the code page
// cannot hold the text: no search text can contain it.
std::optional<std::string> xSearchTextNeedle(const QString& text);
// Whether the stored bytes of a search text contain `needle` (an empty
// needle is contained in none).
bool xSearchTextContains(std::string_view stored, std::string_view needle);
// Restricts the table to the records whose KVM65 contains `text` (the
// text is a value, never expression text); to none when the code page
// cannot hold it, or the table has no KVM65.
void xSetSearchTextQuery(xbase::Table& t, const QString& text);
// The record numbers of the data set's live records whose KVM65 contains
// `text`, in the data set's current order. The data
// set keeps its order, record and filter.
QList<uint32_t> xSearchTextMatches(xDataSet& ds, const QString& text);

// ---- address form -------------------------------------------------------------------

// The address form of the current record (which the caller holds locked):
// when `roadName` differs from the stored form KVM80, the address being
// left (KVM31..KVM33) is kept in KVM81..KVM83; KVM80 becomes "Y" or "N".
// The caller writes the new address afterwards.
void xSwitchGuestAddressForm(xDataSet& dqm, bool roadName);

// ---- anniversaries ------------------------------------------------------------------

// One anniversary row of a customer.
struct TGuestDay {
  QString date;     // "yyyy.MM.dd"
  QString content;  // "생일기념", "결혼기념"
  QString slot;     // "0" the customer, "1".."3" a family member
  QString mark;     // solar or lunar
  QString note;     // "본인", or relation and note of a family member
  bool operator==(const TGuestDay&) const = default;
};

// The row key of an anniversary in KVMS.DBF: "M" + number + content padded
// to 20 + slot.
QString xGuestDayKey(const QString& number, const QString& content, const QString& slot);
// The anniversaries a customer's fields hold, in this order: the birthday
// (DQM05, mark DQM06), the wedding (DQM04, "양"), the birthdays of the
// three family members (DQM62/72/82, marks DQM63/73/83, relations
// DQM61/71/81 and notes DQM64/74/84). A date that is not above
// "0000.00.00" (blank, an empty mask) holds none.
QList<TGuestDay> xGuestDays(const xGuestFields& value);
// Writes the rows into KVMS.DBF, each found by its key or appended.
void xWriteGuestDays(xDataSet& kvms, const QString& number, const QString& name, const QList<TGuestDay>& days);

// ---- receivables --------------------------------------------------------------------

// Carries the customer's name `name` into DQS08 of every receivable row of
// the customer `number` (right-aligned to 10).
void xRenameGuestReceivables(xDataSet& dqs, const QString& number, const QString& name);

// ---- delete -------------------------------------------------------------------------

// Deletes the customer of the data set's current record: the change-log
// row, the linked rows and the picture, the record itself, as one action
// (xJournalAction "guestdel": a program killed half-way leaves it for the
// next action of any PC to finish), then queues it for the app server
// (syncMode "N" queues nothing). Sales history, receivables and the memo
// file stay. The record is read again under its lock first: one that
// another PC deleted or renumbered since it was read is left as it is
// (false). The data set stays on the deleted record's number.
bool xDeleteGuest(xDataSet& dqm, xDataSet& events, const QString& syncMode);
