#include <QApplication>

#include "qt_thread_exit.h"
#include "unexpected_message_box.h"

#include <gtest/gtest.h>

// Test main for the GPU tests: the xcb platform when a display is there (Xvfb in CI: Mesa's
// software rasteriser gives a real core profile), else the offscreen platform, on which the
// tests skip for want of an OpenGL context.
int main(int argc, char** argv) {
  velto::test::waitForQtThreadsAtExit();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
  QApplication application(argc, argv);
  const velto::test::UnexpectedMessageBoxGuard unanswered;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
