#pragma once
// The anniversary list's work without a window: the base filter, the range
// settings of KVDMMAKE.INI and the condition they add, the quick search
// and the this-year pass over KVMS.DBF.
#include <QString>
#include <cstdint>
#include <functional>

#include "orderlib/uLibDQPrt.h"

class xDataSet;

// Rows with an owner and a date: KVMS01 above ten blanks and KVMS02 above
// "1900.00.00" (a condition built from safe literals).
QString xDMMakeBaseFilter();

// KVDMMAKE.INI [DMMAKE] in the program's LOG folder.
struct TDMRange {
  QString from;   // FROMDATE, default "YYYY.MM.01" of this month
  QString to;     // TODATE, default "YYYY.MM.31" of this month
  QString desc;   // DESC, default "_"
  QString bunru;  // BUNRU, default blank

  static QString iniPath();
  static TDMRange Load();
  void Save() const;
  // The terms the range adds: KVMS04 equal to the description and KVDM12
  // equal to the class when they are not blank, KVDM05 from `from` to `to`;
  // every value a safe literal.
  QString Condition() const;
  // The title line: from + "~" + to, then " / " + the description when it
  // is not blank.
  QString Title() const;
};

// Joins two conditions with .and. (each in parentheses); a blank one is
// left out.
QString xAndCondition(const QString& a, const QString& b);

// The quick search of the list (TFormDMSeek) on its own KVMS.DBF: kind 0
// number (right-aligned, tag KVMS00), 1 name (KVMS06 contains), 2 note
// (KVMS08 contains), 3 solar date (KVDM05 equals). Returns the message to
// show (empty when a row was chosen or several match); `recNo` is the
// chosen row (0: none), `count` the matching rows. A blank text shows its
// message and searches nothing. For kinds 1-3 the filter stays on the data
// set so that the user can pick among several rows.
QString xDMSeek(xDataSet& kvms, int kind, const QString& text, int& count, uint32_t& recNo);

// This year's pass: every row of KVMS.DBF in record order gets this year's
// solar and lunar dates, the age, its owner's number, kind, name and
// contact copies (through `fill`, which gets the owner number). Normal
// commit level while it runs, one full commit at the end. `progress(n,
// total)` is called before each row. Returns the number of rows written.
int xThisYearPass(xDataSet& kvms, int year, const std::function<aDMRecord(const QString& ownerNo)>& fill,
                  const std::function<void(int, int)>& progress = {});
