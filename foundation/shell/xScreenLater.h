#pragma once
// Long-lived screens made on their first use instead of at the start: the
// main window defers a screen here, and xScreenInstance (xHandOff.h) makes
// it the first time anyone asks for it (the menu, a hand-off of another
// screen), so a screen nobody opens costs no time and no memory. While a
// missing index is made behind its window (xIndexBuildWindowUp), only timers
// and posted calls run; a deferred screen one of them asks for is not made
// then (xScreenInstance gives nullptr) but at the next ask after the making.
#include <QString>
#include <functional>

class QWidget;

// Defers the long-lived screen of `formName` ("FormDQGuest"): `make` makes
// it once, at the first xScreenInstance(formName), and returns it (it is
// stored as that instance). An empty `make` removes the deferral; so does
// xSetScreenInstance(formName, nullptr), and xClearScreenRegistry.
void xDeferScreenInstance(const QString& formName, std::function<QWidget*()> make);

// The instance as it stands, without making a deferred one (nullptr).
QWidget* xMadeScreenInstance(const QString& formName);

// Whether there is an instance, made or still to be made on first ask.
bool xHasScreenInstance(const QString& formName);
