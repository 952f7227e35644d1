#include <QApplication>
#include <cstdlib>

#include "TestHome.h"

int main(int argc, char** argv) {
  // Screens are tested without a display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  odtest::installHomeListener();
  return RUN_ALL_TESTS();
}
