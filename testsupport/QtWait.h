#pragma once
// Waiting for a condition in a GoogleTest test while the event loop runs.
// Qt Test's QTRY_ macros report a time-out to Qt Test's own log and return
// from the function, which a GoogleTest run never sees: a failed wait would
// end the test early and silently. These fail the test instead.
#include <QTest>
#include <gtest/gtest.h>

#define OD_WAIT_TRUE(expr) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(expr); }, 5000)) << #expr
#define OD_WAIT_EQ(a, b)                                                        \
  do {                                                                          \
    (void)QTest::qWaitFor([&] { return (a) == (b); }, 5000); /* checked next */ \
    ASSERT_EQ(a, b);                                                            \
  } while (0)
