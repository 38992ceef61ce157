// One application object for the binary, on the offscreen platform unless told otherwise.
#include <gtest/gtest.h>

#include "gui/application.h"

int main(int argc, char** argv) {
  // Test discovery runs the binary without the test's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  lexmira::Application app(argc, argv);
  return RUN_ALL_TESTS();
}
