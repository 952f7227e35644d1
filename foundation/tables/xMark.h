#pragma once
// Record marking: a user picks records for labels, messages or prints by
// writing the current run's mark into a four-character field of the table
// (KVM99 of the customer and corporate masters, KVDM99 of KVMS.DBF).
//
// A run draws a mark of four digits ("0000" to "9998"); a record counts as
// selected while its field holds the current mark. Marks of earlier runs
// stay in the records and simply stop counting: a new run redraws its mark
// while any record of the table (deleted ones included) already carries
// it, so a stale mark can never be counted again.
//
// The run's state (mark, count, filter, a saved record number) is the
// calling screen's. Every function returns false at once when the dataset
// is not open; table errors (a lock time-out) are the engine's
// (xbase::Error) and end the call where it stands.
#include <QString>
#include <cstdint>
#include <functional>

#include "tables/uLibKV.h"

// ---- filters of a dataset ---------------------------------------------------

// Restricts the open dataset to the records for which the xBase expression
// is true; an empty (blank) expression lifts the restriction. Raises
// xbase::Error ("Invalid Query Expression [...]") for an expression the
// table cannot evaluate; the previous restriction then stays.
void xSetFilter(xDataSet& ds, const QString& expression);

// ---- marks ------------------------------------------------------------------

// The random numbers of new marks (0..9998). Tests install a sequence; an
// empty function restores the system's generator.
void xSetMarkRandom(std::function<int()> draw);

// Draws a mark that no record of the table carries in `markField`.
QString xDrawMark(xDataSet& ds, const QString& markField);

// Marks every record that `filter` selects: draws a new mark, restricts the
// dataset to the filter (it stays in force and becomes `savedFilter`),
// writes the mark into each selected record (in batches of records, each
// under one range lock and committed as one; the last at the full level),
// sets both counts and shows "전체 N개중에\r\rM개의 자료가 선택되었습니다.\r".
bool xMarkFiltered(xDataSet& ds, const QString& markField, const QString& filter, QString& mark, int& count,
                   QString& savedFilter, int& count2);

// Starts a run: draws a new mark (unused in `markField`), count 0, lifts the
// restriction, clears the saved filter and goes to the last record.
bool xMarkBegin(xDataSet& ds, const QString& markField, QString& mark, int& count, QString& savedFilter);

// Shows only the marked records: `recNo` gets the current record number;
// when count > 0 the dataset is restricted to markField = mark (and the
// extra filter); when nothing matches, the extra filter (or none) is put
// back and the saved record becomes current again. With count 0 the
// restriction and the current record stay as they are.
bool xMarkFilter(xDataSet& ds, const QString& markField, const QString& mark, int count, const QString& extraFilter,
                 uint32_t& recNo);

// Back to the state before xMarkFilter: the filter when `restoreFilter`,
// otherwise no restriction; then record `recNo`.
bool xMarkRestore(xDataSet& ds, const QString& filter, bool restoreFilter, uint32_t recNo);

// Toggles the mark of the current record (count up when it gets the mark,
// down when the mark is cleared) and moves to the next record. The record is
// read again under its lock: one that another PC deleted meanwhile gets
// xMarkGoneMessage, keeps its field and the count, and stays current.
bool xMarkToggle(xDataSet& ds, const QString& markField, const QString& mark, int& count);
QString xMarkGoneMessage();
