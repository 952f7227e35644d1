#pragma once
// Hand-offs the customer dialogs and lists share.
#include <QString>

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

// A push button of a dialog: caption, hint, object name; no default button.
QPushButton* xDialogButton(QWidget* parent, const QString& caption, const QString& hint, const char* name);
