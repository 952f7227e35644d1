#pragma once
// Small pieces the company side screens share (ledger, employees, other
// details, serial numbers).
#include <QString>

class QPushButton;
class QWidget;
class xDataSet;
class xSearchGrid;

// A button of these screens: named, with its hint, never the default
// button and never taking the focus (its key presses it).
QPushButton* xSideButton(QWidget* parent, const QString& caption, const char* name, const QString& hint = QString());

// The close of a screen's grid over its own table: the grid layout saved
// under `layoutKey`, the grid detached, the table closed. Nothing when the
// table is not open.
void xSideCloseGrid(xSearchGrid* grid, xDataSet& table, const QString& layoutKey);
