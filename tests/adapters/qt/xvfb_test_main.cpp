// GoogleTest main for tests that look at real windows: a private X server is started before the
// toolkit connects to a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>

#include "private_x_server.h"

int main(int argc, char** argv) {
  const tarsel::testing::PrivateXServer server;
  if (!server.Running()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  int result = 1;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
