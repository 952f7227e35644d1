#pragma once
// The class names of the screen registry (xRegisterScreen in xHandOff.h),
// for checks that go over every registered screen.
#include <QStringList>

// The class names registered, sorted.
QStringList xRegisteredScreens();
