#pragma once
// The cash book of one month without a window: the month table
// COIN/DB<yyyymm>.DBF, its entries and its running balance. TFormCoinMain,
// the reports and the import work on the data set it holds.
//
// Balance rule: in tag KVB01 order (day, equal days in the engine's order),
// KVB13 of each row = KVB13 of the row before + KVB11 - KVB12; the first row
// starts from 0. A run holds the month table's append lock from reading its
// start balance to its last write, so the runs of two PCs never interleave,
// and writes only the balances that differ.
#include <QString>
#include <functional>

#include "tables/uLibKV.h"

// The shown year and month: one pair for the screen and its reports.
class xLoadedRecord;

struct TCoinMonth {
  int year = 0;
  int month = 0;
  // "yyyymm".
  QString key() const;
  // One month back (January goes to December of the year before) or on.
  TCoinMonth stepped(int delta) const;
  // Year = characters 1-4 and month = characters 6-7 of a date text.
  static TCoinMonth ofDate(const QString& date);
  static TCoinMonth today();
};
TCoinMonth& xCoinShownMonth();

// One entry as typed in the boxes.
struct TCoinEntry {
  QString day;
  QString description;
  QString remark;
  QString other;
  bool vat = false;
  QString income;
  QString expense;
  QString vatAmount;
  QString memo;
};

// The VAT part of an entry: xVatOfGross of the expense when it is above
// zero, else of the income; "0" when the VAT box is not ticked.
QString xCoinVatPart(bool ticked, const QString& expense, const QString& income);

// The kind shown for a row: "지출" when the expense is above zero, else "수입".
QString xCoinKindOfRow(qint64 income, qint64 expense);
// The kind of a row copied from the previous month: "수입" when the expense
// is below the income, else "지출".
QString xCoinKindOfCopy(qint64 income, qint64 expense);

// The find of " 자료찾기" over the cash book and the books built like it.
struct TCoinFindOptions {
  QString text;
  bool caseSensitive = false;  // "대소문자구분"
  bool partial = true;         // "중간문자검색"
};
// Whether a row text matches: both trimmed (upper-cased unless case
// sensitive); with "중간문자검색" the search text occurs in the row text,
// otherwise the two are equal.
bool xFindMatches(const TCoinFindOptions& o, const QString& rowText);
// The cash book's row text: the stored description with its blanks (12
// bytes), then the stored remark.
QString xCoinRowText(xDataSet& ds);
// From the row after the current one (or the first row) to the end in the
// current order: the first row whose `rowText` matches becomes current;
// false at the end (the table then stands at its end).
bool xFindRow(xDataSet& ds, const std::function<QString(xDataSet&)>& rowText, const TCoinFindOptions& o,
              bool fromStart);

class CoinBook {
 public:
  explicit CoinBook(const QString& dataRoot = QString());

  xDataSet& table() { return m_ds; }
  TCoinMonth Shown;

  // Opens the shown month (created when missing) keeping the tag number
  // of the month open before; goes to the last row.
  void OpenCoinMonth();
  void Close();

  // Writes the entry into a new row (appended) or the current row, then
  // runs the balance from the earlier of its old and new day. Text CP949
  // cannot hold raises nothing: the caller refuses it before (false here,
  // nothing written). Leaves the written row current.
  // With `loaded` (the row as the screen loaded it) a change is written
  // only while the row is live and its entry fields are as loaded;
  // otherwise false, nothing written, and the loaded record's message says
  // what another PC did. Why the last store refused: refusal().
  bool StoreEntry(const TCoinEntry& e, bool isNew, xLoadedRecord* loaded = nullptr);
  const QString& refusal() const { return m_refusal; }
  // Deletes the current row and runs the balance from its day; false for
  // an empty month.
  bool DeleteCurrent();

  // The balance from the first row of `day` on (step back one row in tag
  // KVB01 and carry its balance); an empty day runs the whole month. The
  // tag and the current record are kept. Returns the balances written.
  int RecalcCoinBalance(const QString& day);
  // "잔액계산[F7]": the whole month from 0.
  int RecalcAll() { return RecalcCoinBalance(QString()); }

  // The current row as an entry (boxes of the browse mode).
  TCoinEntry CurrentEntry();

  // From the current row's next (or the first row when `fromStart`) to the
  // end in the current order: the first row whose text matches becomes
  // current; false at the end (the table then stands at its end).
  bool FindNext(const TCoinFindOptions& o, bool fromStart);

  // Day text as stored: trimmed and left-filled with "0" to two characters.
  static QString DayText(const QString& typed);

 private:
  QString m_root;
  QString m_refusal;
  xDataSet m_ds;
};
