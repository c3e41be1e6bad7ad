/*
 * Tests CBitSlider, a horizontal slider that reports changes to its parent, together with the
 * strip helpers that draw a slider and store its position. The fixture places a brightness slider
 * at (28, 260) with range 0..50. Each test then checks one path: position to thumb x, pointer
 * press or drag back to a position, the rounding helper, the notices the parent gets, or the
 * strip's draw calls and stored value. The thumb's x runs from 0 to 205 over the range.
 */
#include "skin/bit_slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/messages.h"
#include "skin/slider_strip.h"
#include "support/recording_canvas.h"
#include "support/recording_sink.h"

namespace tarsel {
namespace {

using testing::DrawCall;
using testing::RecordingCanvas;

using testing::RecordingSink;

class BitSliderTest : public ::testing::Test {
 protected:
  BitSliderTest() {
    // The pointer coordinates below are parent coordinates, such as 265 and 28 + 110, so they
    // depend on this origin.
    slider.Place(28, 260);
    slider.SetRange(0, 50);
    slider.SetControlId(kBrightnessSliderId);
  }
  // Parent coordinates of the thumb picture's centre at the current position.
  int ThumbCentreX() const { return 28 + slider.ThumbDrawPosition().x + 7; }

  RecordingSink parent;
  // Members are built in declaration order, so the parent exists before the slider takes it by
  // reference, and it is destroyed after the slider.
  CBitSlider slider{parent};
};

TEST_F(BitSliderTest, ThumbRunsEvenlyFromTrackStartToEnd) {
  for (int max : {3, 9, 50}) {
    slider.SetRange(0, max);
    std::vector<int> xs;
    for (int p = 0; p <= max; ++p) {
      slider.SetPos(p);
      xs.push_back(slider.ThumbDrawPosition().x);
      EXPECT_EQ(slider.ThumbDrawPosition().y, 0);
    }
    EXPECT_EQ(xs.front(), 0) << "max " << max;
    EXPECT_EQ(xs.back(), 205) << "max " << max;
    // For max 9, 205 / 9 = 22, so each gap must be 22 or 23 pixels; the remainder is spread over
    // the run.
    const int step = 205 / max;
    for (std::size_t i = 1; i < xs.size(); ++i) {
      const int gap = xs[i] - xs[i - 1];
      EXPECT_TRUE(gap == step || gap == step + 1) << "max " << max << " at " << i;
    }
  }
}

TEST_F(BitSliderTest, PressJumpsToTheValueUnderThePointer) {
  // Pressing where a thumb would be drawn gives that thumb's position, for every position.
  for (int max : {3, 9, 50}) {
    slider.SetRange(0, max);
    for (int p = 0; p <= max; ++p) {
      slider.SetPos(p);
      const int x = ThumbCentreX();
      // Moving away first means a passing result comes from the press and not from a position left
      // over from SetPos(p).
      slider.SetPos(p == 0 ? max : 0);
      ASSERT_TRUE(slider.OnMouseDown(x, 265));
      slider.OnMouseUp(x, 265);
      EXPECT_EQ(slider.GetPos(), p) << "max " << max;
    }
  }
  // The middle of the brightness track is about 25, reached at once rather than by page steps.
  slider.SetPos(1);
  slider.OnMouseDown(28 + 110, 265);
  EXPECT_NEAR(slider.GetPos(), 25, 1);
}

// The expected value is span × d / w rounded to the nearest whole number; for example 50 × 3 / 205
// ≈ 0.73 gives 1.
TEST(BitSliderJump, RoundsToNearestWithHalvesUp) {
  struct Case {
    int span, d, w, expected;
  } cases[] = {
      {1, 1, 2, 1},      // exactly one half rounds up
      {50, 1, 205, 0},   // 0.24
      {50, 3, 205, 1},   // 0.73
      {9, 205, 205, 9},  // the end
      {3, 34, 205, 0},   // 0.4975
      {3, 35, 205, 1},   // 0.512
      {50, -3, 205, 0},  // left of the channel: truncates toward zero, clamped by the caller
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CBitSlider::JumpToClick(c.span, c.d, c.w), c.expected)
        << c.span << " x " << c.d << " / " << c.w;
  }
}

TEST_F(BitSliderTest, DragFollowsPointerAndClampsOffTheTrack) {
  slider.SetPos(10);
  ASSERT_TRUE(slider.OnMouseDown(ThumbCentreX(), 265));
  // The pointer stays captured during a drag, so a point far below the slider still sets the
  // position, clamped to the range's maximum.
  slider.OnMouseMove(28 + 500, 400);  // far right, off the slider
  EXPECT_EQ(slider.GetPos(), 50);
  slider.OnMouseMove(-100, 265);
  EXPECT_EQ(slider.GetPos(), 0);
  slider.OnMouseUp(-100, 265);
  EXPECT_FALSE(slider.IsDragging());
  slider.OnMouseMove(28 + 200, 265);  // plain hover does not move it
  EXPECT_EQ(slider.GetPos(), 0);
}

TEST_F(BitSliderTest, WheelAndHiddenSliderChangeNothing) {
  slider.SetPos(20);
  // The wheel is reported as handled even though the position stays at 20.
  EXPECT_TRUE(slider.OnMouseWheel(50, 265));
  EXPECT_EQ(slider.GetPos(), 20);
  slider.SetVisible(false);
  EXPECT_FALSE(slider.OnMouseDown(50, 265));
  EXPECT_EQ(slider.GetPos(), 20);
}

TEST_F(BitSliderTest, NotifiesParentWithItsIdentifier) {
  parent.messages.clear();
  slider.SetPos(7);
  slider.SetPos(7);             // unchanged: no notice
  slider.OnMouseMove(40, 262);  // hover: a notice
  // One notice comes from the first SetPos(7) and one from the hover.
  ASSERT_EQ(parent.messages.size(), 2u);
  for (const auto& [message, id, lParam] : parent.messages) {
    EXPECT_EQ(message, WM_SLIDER_CHANGED);
    EXPECT_EQ(id, static_cast<uintptr_t>(kBrightnessSliderId));
  }
}

TEST(SliderStrip, DrawsFilledThenEmptyTrackThenThumbAndStoresPosition) {
  RecordingSink parent;
  CBitSlider slider(parent);
  slider.Place(28, 530);
  slider.SetRange(0, 3);
  slider.SetControlId(kReportRateSliderId);
  struct Case {
    int pos, thumbX;
  } cases[] = {{0, 2}, {1, 68}, {3, 205}};  // the lowest rate sits 2 pixels in
  for (const Case& c : cases) {
    slider.SetPos(c.pos);
    DeviceStateBlock block{};
    RecordingCanvas canvas;
    StoreSliderPosition(slider, block);
    DrawSliderStrip(canvas, slider);
    EXPECT_EQ(block.reportRate, c.pos);
    // Three calls are expected: the filled track up to the thumb, the empty track from the thumb
    // to the 220-pixel end, and then the thumb.
    ASSERT_EQ(canvas.calls.size(), 3u) << "pos " << c.pos;
    const DrawCall& filled = canvas.calls[0];
    EXPECT_EQ(filled.resource, ResourcePicture::SliderTrackFilled);
    EXPECT_EQ(filled.width, c.thumbX);
    EXPECT_EQ(filled.x, 28);
    const DrawCall& empty = canvas.calls[1];
    EXPECT_EQ(empty.resource, ResourcePicture::SliderTrackEmpty);
    EXPECT_EQ(empty.srcX, c.thumbX);
    EXPECT_EQ(empty.x, 28 + c.thumbX);
    EXPECT_EQ(empty.width, 220 - c.thumbX);
    EXPECT_EQ(empty.height, 17);
    EXPECT_EQ(canvas.calls[2].name, "Thumb.png");
    EXPECT_EQ(canvas.calls[2].x, 28 + c.thumbX);
    // The thumb is drawn one pixel below the slider's top edge of 530.
    EXPECT_EQ(canvas.calls[2].y, 531);
  }
}

TEST(SliderStrip, HiddenSliderNeitherDrawsNorStores) {
  RecordingSink parent;
  CBitSlider slider(parent);
  slider.SetRange(0, 9);
  slider.SetControlId(kSpeedSliderId);
  slider.SetPos(4);
  slider.SetVisible(false);
  DeviceStateBlock block{};
  // Speed is preset to 9 so that any store by the hidden slider would show up as a change to 4.
  block.speed = 9;
  RecordingCanvas canvas;
  StoreSliderPosition(slider, block);
  DrawSliderStrip(canvas, slider);
  EXPECT_TRUE(canvas.calls.empty());
  EXPECT_EQ(block.speed, 9);
}

}  // namespace
}  // namespace tarsel
