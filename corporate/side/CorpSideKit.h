#pragma once
// Small pieces the company side screens share (ledger, employees, other
// details, serial numbers).
#include <QString>

#include <functional>

class QPushButton;
class QWidget;
class xDataSet;
class xEntrySwitch;
class xSearchGrid;

// A button of these screens: named, with its hint, never the default
// button and never taking the focus (its key presses it).
QPushButton* xSideButton(QWidget* parent, const QString& caption, const char* name, const QString& hint = QString());

// The close of a screen's grid over its own table: the grid layout saved
// under `layoutKey`, the grid detached, the table closed. Nothing when the
// table is not open.
void xSideCloseGrid(xSearchGrid* grid, xDataSet& table, const QString& layoutKey);

// Browsing a screen's grid over its own table: `entry` back to browsing; new
// and delete open while the table is, change only on a row, each by its
// right; the grid's rows read again, the current row shown by `show` and the
// grid given the keys.
void xSideBrowse(xEntrySwitch& entry, xSearchGrid* grid, xDataSet& table, QPushButton* add, QPushButton* rep,
                 QPushButton* del, const std::function<void()>& show);
