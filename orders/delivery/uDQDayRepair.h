#pragma once
// The day-table repair tools of the order board's pop-up menu: the history
// rebuild (items 4), the SEQ renumbering (5, xRenumberDaySeq of the board)
// and the order-number check (6). Each works on the board's day table in
// its current view and on DQH.DBF, and puts the day table's view, order and
// record back afterwards.
#include <QDate>
#include <QStringList>
#include <functional>

#include "tables/uLibKV.h"

// Rebuilds the history rows of every order the day table's current view
// shows: per slot the live row DQH1Q + slot is rewritten (order fields
// only; the delivery fields stay), deleted when the slot's name is blank or
// its quantity below 1, or appended when missing and the slot has a name.
// The walk writes at the normal commit level and flushes once at the end.
// `betweenOrders` runs after each order (window messages). Returns the
// number of rows appended.
int xRebuildDayHistory(xDataSet& day, xDataSet& history, const QDate& date,
                       const std::function<void()>& betweenOrders = {});

// Numbers the live orders of the day in record order: "YYMMDD-0001", ...;
// every history row of an order (its lines and the points row "P"), found
// by the old key date + DQD04 + DQD01 on tag DQH01, takes the new number.
// Orders that share one old key with another live order of the day are
// left unchanged, history rows included, and returned (their numbers).
QStringList xCheckDayOrderNumbers(xDataSet& day, xDataSet& history, const QDate& date);

// Registers the cancelled-order list and the three tools as the board's
// pop-up actions "TFormDQDay.Popup1", "...Popup4", "...Popup5",
// "...Popup6", the delivery dialog as "TFormDQDayBD" and the delivery-person
// picker as the screen "TFormDQDayBDItem".
void RegisterDeliveryScreens();
