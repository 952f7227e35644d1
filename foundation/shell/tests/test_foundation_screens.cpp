// The foundation's dialogs join the screen registry.
#include <gtest/gtest.h>

#include <memory>

#include "calendar/uKVCalendar.h"
#include "shell/xFoundationScreens.h"
#include "shell/xHandOff.h"

TEST(FoundationScreens, CalendarIsRegisteredAndMadeWithoutOwner) {
  // The registry is shared by the whole process, so screens left by an earlier test would spoil
  // the check that follows.
  xClearScreenRegistry();
  EXPECT_FALSE(xScreenRegistered("TFormKVCalendar"));
  RegisterFoundationScreens();
  ASSERT_TRUE(xScreenRegistered("TFormKVCalendar"));
  // Without an owner no parent deletes the screen, so the pointer must.
  std::unique_ptr<QWidget> w(xCreateScreen("TFormKVCalendar", nullptr));
  auto* calendar = qobject_cast<TFormKVCalendar*>(w.get());
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->parentWidget(), nullptr);
  EXPECT_FALSE(calendar->isVisible());
  xClearScreenRegistry();
}

TEST(FoundationScreens, ExcelImportDialogsAndPostalScreensAreRegistered) {
  xClearScreenRegistry();
  RegisterFoundationScreens();
  for (const char* name : {"TFormExcel2DBF", "TFormExcel2Stat", "TFormPostMain", "TFormZipMain"}) {
    std::unique_ptr<QWidget> w(xCreateScreen(name, nullptr));
    // A failed ASSERT leaves the test at once, skipping the final clear; that is why each test
    // also clears at its start.
    ASSERT_NE(w, nullptr) << name;
    // The meta-object knows a class by its own name only if it declares Q_OBJECT; otherwise the
    // base's name appears here.
    EXPECT_EQ(QString(w->metaObject()->className()), name);
  }
  xClearScreenRegistry();
}
