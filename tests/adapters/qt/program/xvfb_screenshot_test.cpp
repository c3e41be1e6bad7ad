// The real program against the simulator on a private X server: its window has the size of
// main.png and shows it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <optional>
#include <vector>

#include "xvfb_program.h"

namespace tarsel::testing {
namespace {

TEST(XvfbScreenshot, ProgramWindowHasTheSizeOfMainPngAndShowsIt) {
  ProgramOnXServer run;
  ASSERT_NO_FATAL_FAILURE(run.Start());

  const QImage main = run.Skin("main.png");
  ASSERT_FALSE(main.isNull());
  // Points of main.png that nothing is drawn over, its corners among them.
  const std::vector<QPoint> samples{{0, 0},
                                    {600, 0},
                                    {main.width() - 1, 0},
                                    {500, 150},
                                    {600, 20},
                                    {10, 640},
                                    {main.width() - 1, main.height() - 1},
                                    {700, 620},
                                    {260, 600}};
  const std::optional<QPoint> at =
      WaitForPicture(main, samples, false, ProgramOnXServer::kFirstWindowMs);
  const QImage screen = GrabScreen();
  const std::string whereabouts = run.Whereabouts();
  run.program.kill();
  run.program.waitForFinished(3000);

  ASSERT_TRUE(at.has_value()) << "main.png not found on the screen: " << whereabouts;
  // It ends exactly at the picture's edges: beyond them lies the bare screen.
  const QPoint beyond = *at + QPoint(main.width(), main.height());
  if (beyond.x() < screen.width() && beyond.y() < screen.height()) {
    EXPECT_NE(screen.pixel(beyond), main.pixel(main.width() - 1, main.height() - 1));
  }
  // Skin pictures were drawn over it (the keyboard picture at its place).
  const QImage keyboard = run.Skin("kb_BK.png");
  EXPECT_EQ(screen.pixel(*at + QPoint(307 + 5, 211 + 5)), keyboard.pixel(5, 5));
}

}  // namespace
}  // namespace tarsel::testing
