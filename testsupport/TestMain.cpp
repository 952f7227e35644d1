/*
 * Runs the linked GoogleTest cases with the home listener installed first.
 */
#include "TestHome.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  odtest::installHomeListener();
  return RUN_ALL_TESTS();
}
