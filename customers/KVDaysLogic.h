#pragma once
// The anniversaries of one owner (KVMS.DBF) and their lines in the
// planner's year tables (TIME/KV<yyyy>.DBF), without a window. The dialog
// TFormKVDays and the anniversary list use it; tests call it directly.
#include <QString>
#include <functional>

#include "orderlib/uLibDQPrt.h"
#include "tables/xScheduleLines.h"

class xDataSet;
class xLoadedRecord;

// One anniversary as typed: date "YYYY.MM.DD", mark ("양", "음" or two
// blanks), content, note, yearly ("Y") or one-time ("N").
struct TKVDaysItem {
  QString date;
  QString mark;
  QString content;
  QString note;
  bool yearly = true;
};

// This year's solar and lunar dates of an anniversary. Mark "양": the solar
// date is year + "." + month and day and the lunar date its conversion;
// any other mark: the lunar date is year + month and day and the solar date
// its conversion, and when that solar date falls after `year` both are
// taken from year − 1. `keepYear` (one-time events of the anniversary
// list's pass) uses the event's own year instead of `year`.
struct TKVDaysDates {
  QString solar;
  QString lunar;
};
TKVDaysDates xAnniversaryDates(const QString& date, const QString& mark, int year, bool keepYear = false);

// The age in `year`: year − the date's year + 1, right-aligned in 3.
QString xAnniversaryAge(const QString& date, int year);

// Writes the contact copies of an addressee record into the current KVMS
// row (KVDM02, KVDM08-KVDM12, KVDM21-KVDM26, KVDM31-KVDM33, KVDM39, KVDM49).
void xWriteDMCopies(xDataSet& kvms, const aDMRecord& r);

// Saving and deleting the rows of one owner. The KVMS data set is open
// with tag KVMS01 (the dialog limits it to the owner's key range).
class TKVDaysWriter {
 public:
  TKVDaysWriter(xDataSet& kvms, const QString& dataRoot) : m_kvms(kvms), m_root(dataRoot) {}

  QString OwnerKey;   // "M" + number
  QString OwnerName;  // KVMS06 and the planner lines
  // The owner's addressee record for a number (FillDMRecord for customers).
  std::function<aDMRecord(const QString& ownerNo)> FillOwnerRecord;

  // The current row as an item.
  TKVDaysItem currentItem() const;

  // Saves a new row (appended) or the current row (changed), with its
  // planner lines and this year's dates (year of the clock). Text CP949
  // cannot hold is refused (false) with message() and nothing is written.
  // A change goes into the row `loaded` noted when the dialog began it,
  // only while that row is live and as loaded (false otherwise, with the
  // check's answer in `loaded`, nothing written: neither the row nor its
  // planner lines); without `loaded`, into the current row. Shows nothing.
  bool Save(const TKVDaysItem& item, bool isNew, xLoadedRecord* loaded = nullptr);
  // Why the last Save() refused, for the dialog to show; empty otherwise.
  const QString& message() const { return m_message; }
  // Deletes the current row and its planner lines (no question asked).
  void Delete();

 private:
  void scheduleLines(bool add, const TKVDaysItem& item, const QString& name, bool forYearly);

  xDataSet& m_kvms;
  QString m_root;
  QString m_message;
};
