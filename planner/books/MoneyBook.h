#pragma once
// The bank, loan and card books without a window: the settings of the bank
// book, the tables a book screen needs, the account filter, the report
// conditions, entries as typed, and the bank balances.
//
// Balance rule (BankBalance): always in date order (tag KVB01, equal dates
// by record number), whatever order and filter the screen shows. Per
// account, every row of the account from its first row; over all rows,
// from the first row of a date on, carrying the balance stored in the row
// before it. A "잔액실사" row starts again from its own deposit minus
// withdrawal. A run holds the book's append lock from reading its start
// balance to its last write, so the runs of two PCs never interleave, and
// writes only the balances that differ.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/xbase/Record.h"
#include "tables/uLibKV.h"

enum class TBookKind { Bank, Lent, Card };

// ---- KVBANK.INI [SET] in the data root's LOG folder ----------------------------

// The file (its LOG folder is created when missing). An empty root is the
// data root of this PC.
QString xBankIniPath(const QString& dataRoot = QString());
// True when BANKSTAT reads "1" (default "1"): balances per account.
bool ReadBankStat(const QString& dataRoot = QString());
// True when BANKAUTO reads "Y" (default "Y"): saves and deletes run the balance.
bool ReadBankAuto(const QString& dataRoot = QString());
bool WriteBankStat(bool perAccount, bool autoBalance, const QString& dataRoot = QString());

// ---- tables -------------------------------------------------------------------

// Lays out the book and master tables of a kind that the data root lacks,
// empty, with their schema (the opener builds the tags at the first open).
// Returns the files it created.
QStringList xEnsureBookTables(TBookKind kind, const QString& dataRoot = QString());
// Opens the book (KVBANK, KVLENT, KVCARD) or its master (KVG, KVL, KVD).
void xOpenBook(TBookKind kind, const QString& dataRoot, xDataSet& ds, bool fullCommit);
void xOpenBookMaster(TBookKind kind, const QString& dataRoot, xDataSet& ds, bool fullCommit);

// ---- conditions -----------------------------------------------------------------

// An account (bank, loan or card name) matches a row when the trimmed KVB03
// equals the trimmed name (CP949 bytes).
bool xAccountMatches(std::string_view storedKVB03, const QString& name);
// The screen's account filter: only the account's rows; a blank name lifts it.
void xSetAccountFilter(xDataSet& ds, const QString& name);

// The period of a report as its scope dialog gives it.
struct TBookScope {
  int kind = 0;           // 1 day, 2 month, 3 period
  QString from;           // day, month "YYYY.MM" or first day
  QString to{};           // last day (3)
  QString description{};  // bank period list only; blank: all
};
// "일별 "/"월별 "/"기간별 " + words + " ( " + dates + " )".
QString xBookReportTitle(const TBookScope& s, const QString& words);
// The rows a report prints: the scope's dates (and description), and the
// account when one is given; the same rows the xBase conditions select.
std::function<bool(const xbase::RecordView&)> xBookReportQuery(const xbase::Table& t, const TBookScope& s,
                                                               const QString& account);

// ---- entries ----------------------------------------------------------------------

// One entry as typed: field name -> text (amounts as typed, "KVB09" the memo).
using TBookEntry = QHash<QString, QString>;
// Writes the entry into a new row (appended) or the current row, amounts
// through xStrToInt, texts cut to their fields between characters. False
// (nothing written) with the message for the screen in `refused` when a
// text CP949 cannot hold, or when the row is no longer live. With `loaded`
// (the row as the screen loaded it) a change is written only while the row
// is live and its entry fields are as loaded; false otherwise, and
// `refused` is the loaded record's message. A field name the book lacks
// raises the engine's error (nothing written).
class xLoadedRecord;
bool xStoreBookEntry(xDataSet& ds, const TBookEntry& e, bool isNew, QString* refused = nullptr,
                     xLoadedRecord* loaded = nullptr);
// The current row as an entry (texts as stored, trailing blanks removed;
// amounts as whole numbers).
TBookEntry xBookEntryOfRow(xDataSet& ds);

// ---- bank balances ------------------------------------------------------------------

class BankBalance {
 public:
  explicit BankBalance(xDataSet& book) : m_ds(book) {}
  // Every row of the account; returns the balances written.
  int RecalcAccountBalance(const QString& account);
  // From the first row of `date` on (an empty date: the whole book).
  int RecalcBankBalance(const QString& date = QString());

 private:
  int write(const std::function<bool(const xbase::RecordView&)>& rowOfRun, const QString& date);
  xDataSet& m_ds;
};

// The bank book's save, delete and balance key with the settings of the
// screen, without a window.
class BankBook {
 public:
  explicit BankBook(xDataSet& book) : m_ds(book) {}
  bool PerAccount = true;
  bool AutoBalance = true;
  // Saves the entry; with AutoBalance runs the balance of the account (and
  // of the account the row left) or from the earlier of its old and new
  // date on. The written row stays current. `refused` and `loaded` as for
  // xStoreBookEntry.
  bool StoreEntry(const TBookEntry& e, bool isNew, QString* refused = nullptr, xLoadedRecord* loaded = nullptr);
  // Deletes the current row, then the balance as a save does; false when
  // the book shows no row.
  bool DeleteCurrent();
  // "잔액계산[F7]": the account of the current row, or the whole book.
  int Recalc();

 private:
  xDataSet& m_ds;
};
