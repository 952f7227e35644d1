#pragma once
// Openers of the order tables (customer master, day tables and the side
// tables) and the creator of a day table. Their tags and flags are members
// of the catalogue in uLibKV.h.
#include <QString>

#include "tables/uLibKV.h"

// Writes the empty order table of one day with its 102 fields at the full
// path (the DATA folder must exist: it is never created here). True when the
// table was written. No index.
bool CreateDayTable(xDataSet& ds, const QString& fullPath);

// Opens the order table of one day: "P240305", "P240305.DBF" and
// "p240305.dbf" address DATA/P240305.DBF below the data root. Creates the
// table when it is missing; the folder DATA must exist.
void OpenDayTable(const QString& dataRoot, xDataSet& ds, bool fullCommit, const QString& dayName);

// The day name of a date: "P" + YYMMDD.
QString xDayTableName(int year, int month, int day);

// The highest SEQ (DQD00) a day table can hold: 999 for its three digits.
// The day's 999th live order and every one after it carry this one; the
// order itself is taken like any other.
int xDaySeqCeiling(const xbase::Table& day);

// Fixed tables of the data root; the fourth argument is ignored.
void OpenDQMTable(const QString& folder, xDataSet& ds, bool fullCommit, bool ignored = false);
void OpenDQGTable(const QString& folder, xDataSet& ds, bool fullCommit, bool ignored = false);
void OpenDQHTable(const QString& folder, xDataSet& ds, bool fullCommit, bool ignored = false);
void OpenDQSTable(const QString& folder, xDataSet& ds, bool fullCommit, bool ignored = false);
// Leaves the work table open exclusively for this PC.
void OpenDQPTable(const QString& folder, xDataSet& ds, bool fullCommit, bool ignored = false);
void OpenDQATable(const QString& folder, xDataSet& ds, bool fullCommit, bool ignored = false);
// Table name preset on the dataset (default DQB.DBF / DQF.DBF); index file
// always DQB.NSX / DQF.NSX.
void OpenDQBTable(const QString& folder, xDataSet& ds, bool fullCommit, bool ignored = false);
void OpenDQFTable(const QString& folder, xDataSet& ds, bool fullCommit, bool ignored = false);
