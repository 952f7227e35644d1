#pragma once
// The Tab order of a window against what the worker sees: Tab (and Enter in
// a TxEdit) goes through the fields top to bottom and left to right, and a
// field that cannot be changed takes no stop.
//
// Fields are the widgets a worker types into or chooses in: line edits,
// spin and date boxes, combo boxes and multi-line texts. Buttons, check
// boxes, grids and lists may sit anywhere in the chain; they are not
// fields. The reading order goes through the window's widgets as they are
// nested: the children of one widget in rows (widgets whose vertical
// extents overlap by at least half the lower one stand in one row) from
// the left, and a group box's fields come whole at its place.
#include <QList>
#include <initializer_list>
#include <QStringList>

class QLineEdit;
class QWidget;

// Whether `w` is a field as above; `editable` whether it can be changed now
// (not read-only, enabled).
bool xIsField(const QWidget* w);
bool xIsEditableField(const QWidget* w);

// Lays out `window` and every widget inside it as showing would, without
// showing it (no show handler runs).
void xLayOutUnshown(QWidget* window);

// The fields Tab stops at, in the order of the window's focus chain.
QList<QWidget*> xTabStops(QWidget* window);
// The editable fields a worker sees, in reading order.
QList<QWidget*> xReadingOrder(QWidget* window);

// What is wrong with the window's Tab order, one line each (empty: nothing):
// a read-only or disabled field that takes a stop, an editable field no
// Tab reaches, and the first place the stops leave the reading order.
QStringList xTabOrderFaults(QWidget* window);

// Makes a line edit read-only (no Tab stop, no focus) or editable again
// (a Tab stop).
void xSetFieldReadOnly(QLineEdit* e, bool readOnly);

// Tab goes through `widgets` in this order.
void xSetTabOrder(std::initializer_list<QWidget*> widgets);
