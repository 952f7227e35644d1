#pragma once
// The anniversaries of one owner (KVMS.DBF) and their lines in the
// planner's year tables (TIME/KV<yyyy>.DBF), without a window. The dialog
// TFormKVDays and the anniversary list use it; tests call it directly.
#include <QString>
#include <functional>

#include "orderlib/uLibDQPrt.h"

class xDataSet;

// One anniversary as typed: date "YYYY.MM.DD", mark ("양", "음" or two
// blanks), content, note, yearly ("Y") or one-time ("N").
struct TKVDaysItem {
  QString date;
  QString mark;
  QString content;
  QString note;
  bool yearly = true;
};

// The planner line of an anniversary: "(" + content + ("/" + note when the
// note is not blank) + ")" + name, each part trimmed.
QString xScheduleLine(const QString& content, const QString& note, const QString& name);

// MEMO1 without the lines that equal `line` as a whole (letter case
// ignored, blanks around a line ignored); other lines keep their order.
QString xRemoveScheduleLine(const QString& memo, const QString& line);

// The planner date a line goes under: the date itself, or for mark "음"
// its solar date. Empty when a lunar date has no solar date.
QString xScheduleDate(const QString& date, const QString& mark);

// Adds or removes one planner line in the year table of the solar date it
// is written under (a date that cannot be read counts as today for the
// year). A lunar date without a solar date writes nothing. Returns false
// when nothing was written.
bool xUpdateScheduleLine(const QString& dataRoot, bool add, const QString& date, const QString& mark,
                         const QString& name, const QString& note, const QString& content);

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

// Text cut to a field's width in CP949 bytes, never inside a character,
// then stored. False when CP949 cannot hold it (nothing stored).
bool xPutFieldCut(xDataSet& ds, const QString& field, const QString& text);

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
  // cannot hold is refused with a message and nothing is written.
  bool Save(const TKVDaysItem& item, bool isNew);
  // Deletes the current row and its planner lines (no question asked).
  void Delete();

 private:
  void scheduleLines(bool add, const TKVDaysItem& item, const QString& name, bool forYearly);

  xDataSet& m_kvms;
  QString m_root;
};
