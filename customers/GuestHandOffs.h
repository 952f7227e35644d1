#pragma once
// Hand-offs the customer dialogs and lists share.
#include <QString>
#include <initializer_list>
#include <utility>

#include "tables/xNavigator.h"
#include "widgets/xDialogSupport.h"

class QEvent;
class QKeyEvent;

class QPushButton;
class QWidget;
class xDataSet;

// The order subsystem's long-lived history window ("FormDQHistScan"):
// whether the program has one, and showing it on a customer (its
// ShowCustomer with the stored 10-character number). False when there is
// none.
bool xGuestHistoryAvailable();
bool xShowGuestHistory(const QString& customerNo);

// The navigator step of the lists over a data set: 0 first, 1 prior,
// 2 next, 3 last (prior and next stop at the ends).
void xNavigate(xDataSet& ds, int how);

// A function key presses its button only while the button is enabled.
bool xPressIfEnabled(QPushButton* button);
// The button of a key in a form's key map, pressed while it is enabled;
// false when the key is not in the map.
bool xPressKeyButton(const QKeyEvent* e, std::initializer_list<std::pair<int, QPushButton*>> map);
// Space without modifiers (the mark toggle of the list grids).
bool xIsMarkKey(const QEvent* e);

// "field == mark" as a condition built from a safe literal.
QString xMarkCondition(const char* field, const QString& mark);

// The sort dialog `Dialog` (setTable, exec) over a screen's table.
template <class Dialog>
void xRunSortDialog(QWidget* owner, xDataSet* table) {
  Dialog sort(owner);
  sort.setTable(table);
  sort.exec();
}

// One SMS to the shown person of a master screen: `name` and `phone` as
// typed (trimmed), through the sender the SMS subsystem registers.
void xSendOneSms(QWidget* owner, xDataSet* table, const QString& name, const QString& phone);

// xDialogButton, the push button of a dialog, is the foundation's (xDialogSupport.h).
