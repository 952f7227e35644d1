// The engine's rule checks: evaluated only in the sanitized build, where a
// broken rule ends the program naming it; never evaluated elsewhere.
#include <gtest/gtest.h>

#include "Invariant.h"

TEST(Invariant, ARuleIsCheckedOnlyInTheSanitizedBuildAndABrokenOneEndsTheProgramNamingIt) {
  int evaluated = 0;
  auto holds = [&] {
    ++evaluated;
    return true;
  };
  XB_INVARIANT(holds(), "a rule that holds");
  EXPECT_EQ(evaluated, xbase::kInvariantsChecked ? 1 : 0);
  if (xbase::kInvariantsChecked) {
    EXPECT_DEATH(XB_INVARIANT(evaluated < 0, "L9 (a broken rule)"),
                 "broke its rule L9 \\(a broken rule\\): evaluated < 0");
  }
}
