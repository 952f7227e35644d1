// The foundation's dialogs join the screen registry.
#include <gtest/gtest.h>

#include <memory>

#include "calendar/uKVCalendar.h"
#include "shell/xFoundationScreens.h"
#include "shell/xHandOff.h"

TEST(FoundationScreens, CalendarIsRegisteredAndMadeWithoutOwner) {
  xClearScreenRegistry();
  EXPECT_FALSE(xScreenRegistered("TFormKVCalendar"));
  RegisterFoundationScreens();
  ASSERT_TRUE(xScreenRegistered("TFormKVCalendar"));
  std::unique_ptr<QWidget> w(xCreateScreen("TFormKVCalendar", nullptr));
  auto* calendar = qobject_cast<TFormKVCalendar*>(w.get());
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->parentWidget(), nullptr);
  EXPECT_FALSE(calendar->isVisible());
  xClearScreenRegistry();
}
