// GoogleTest main for widget tests: a QApplication set up as the viewer sets
// it up (shared OpenGL contexts, 3.3 core surfaces). Listing the tests needs
// no display, so it runs without one.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/scene/dx_shader_host.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  PrepareSceneApplication();
  QApplication app(argc, argv);
  const int rc = RUN_ALL_TESTS();
  DestroySceneShaderDevice();
  return rc;
}
