// What the lighting section draws for each kind of effect, and in which order.
#include "lighting/lighting_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/recording_canvas.h"
#include "support/recording_sink.h"

namespace tarsel::testing {
namespace {

// Shared state for each test: the two sliders the section is handed and the device block it paints
// from. Painting changes these same sliders' visibility, which the tests read back through
// IsVisible.
class LightingSectionTest : public ::testing::Test {
 protected:
  // Gives each slider its place, control id and range before any test paints: speed 0 to 9,
  // brightness 0 to 50.
  LightingSectionTest() {
    speed.Place(28, 303);
    speed.SetControlId(kSpeedSliderId);
    speed.SetRange(0, 9);
    brightness.Place(28, 260);
    brightness.SetControlId(kBrightnessSliderId);
    brightness.SetRange(0, 50);
  }
  // A fresh canvas per call, so each returned recording holds only the draw calls of that one
  // paint. The default view is all fields value-initialised.
  RecordingCanvas Paint(LightingSectionView view = {}) {
    RecordingCanvas canvas;
    PaintLightingSection(canvas, block, view, {speed, brightness});
    return canvas;
  }
  // Returns the first text draw whose text matches exactly, or -1. A missing label then fails the
  // EXPECT_GT checks against a strip index, so absence also counts as wrong order.
  static int IndexOfText(const RecordingCanvas& c, std::u16string_view text) {
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      if (c.calls[i].kind == DrawCall::Text && c.calls[i].text == text) return static_cast<int>(i);
    }
    return -1;
  }
  // Indexes of the thumb pictures, one per strip drawn, in drawing order.
  static std::vector<int> ThumbIndexes(const RecordingCanvas& c) {
    std::vector<int> out;
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      if (c.calls[i].name == "Thumb.png") out.push_back(static_cast<int>(i));
    }
    return out;
  }

  // Declared before the sliders because members are built in declaration order and each slider
  // takes the sink when it is constructed.
  NullSink sink;
  CBitSlider speed{sink};
  CBitSlider brightness{sink};
  // Value-initialised, so every field starts at zero; each test sets the effect it needs.
  DeviceStateBlock block{};
};

TEST_F(LightingSectionTest, SliderLabelsBelowATrackComeAfterItsStrip) {
  // The labels under each track start inside its last rows; drawn first, the strip would cut
  // off the tops of their letters.
  block.effect = 2;  // Breathing: speed and brightness
  const RecordingCanvas c = Paint();
  const std::vector<int> thumbs = ThumbIndexes(c);
  // Stops the test before thumbs[1] is read when fewer than two strips were drawn.
  ASSERT_EQ(thumbs.size(), 2u);
  // The test takes the speed strip to be drawn before the brightness strip.
  const int speedStrip = thumbs[0];
  const int brightnessStrip = thumbs[1];
  EXPECT_GT(IndexOfText(c, u"Slow"), speedStrip);
  EXPECT_GT(IndexOfText(c, u"Fast"), speedStrip);
  EXPECT_GT(IndexOfText(c, u"Dark"), brightnessStrip);
  EXPECT_GT(IndexOfText(c, u"Bright"), brightnessStrip);
  // The Dark label's top edge is pinned at y 274.
  EXPECT_EQ(c.FindText(u"Dark")->y, 274);
}

TEST_F(LightingSectionTest, WhatEachKindOfEffectShows) {
  // One row per effect code: whether the speed slider shows, whether the "8.png" swatch is drawn,
  // the direction pictures in order, whether the "Keymap" view switch appears, and whether a name
  // text is drawn at (28, 158).
  struct Case {
    uint8_t effect;
    bool speed;
    bool multicolourSwatch;               // "8.png"
    std::vector<std::string> directions;  // direction pictures, in drawing order
    bool viewSwitch;
    bool named;
  } cases[] = {
      {1, false, false, {}, false, true},  // Static
      {3,
       true,
       true,
       {"Direction-T-Disable.png", "Direction-B-Disable.png", "Direction-R-Disable.png",
        "Direction-L-Disable.png", "Direction-L-Enable.png"},
       false,
       true},  // Wave, direction 1
      {13,
       true,
       true,
       {"Direction-R-Disable.png", "Direction-L-Disable.png", "Direction-L-Enable.png"},
       false,
       true},  // Radar
      {16,
       true,
       true,
       {"Direction-T-Disable.png", "Direction-B-Disable.png", "Direction-B-Enable.png"},
       false,
       false},                              // not in the list, yet with up/down buttons
      {53, false, false, {}, true, true},   // DIY3
      {99, false, false, {}, true, false},  // any code of 51 or more counts as per-key
  };
  // Direction is reset to 1 and speed made visible before each paint, so a false IsVisible can
  // only come from this case's paint and not from an earlier case.
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.effect));
    block.effect = k.effect;
    block.direction = 1;
    speed.SetVisible(true);
    const RecordingCanvas c = Paint();
    // Speed is checked twice: once by its "freq.png" picture and once by the slider's own
    // visibility.
    EXPECT_EQ(c.FindImage("freq.png") != nullptr, k.speed);
    EXPECT_EQ(speed.IsVisible(), k.speed);
    EXPECT_EQ(c.FindImage("8.png") != nullptr, k.multicolourSwatch);
    std::vector<std::string> directions;
    for (const DrawCall& call : c.calls) {
      if (call.name.starts_with("Direction-")) directions.push_back(call.name);
    }
    EXPECT_EQ(directions, k.directions);
    EXPECT_EQ(c.FindText(u"Keymap") != nullptr, k.viewSwitch);
    // A frame at y 221 marks the colour swatches. They must appear exactly when the view switch
    // does not, as with codes 53 and 99.
    const bool swatches = std::any_of(c.calls.begin(), c.calls.end(), [](const DrawCall& call) {
      return call.kind == DrawCall::Frame && call.y == 221;
    });
    EXPECT_EQ(swatches, !k.viewSwitch);
    const bool named = std::any_of(c.calls.begin(), c.calls.end(), [](const DrawCall& call) {
      return call.kind == DrawCall::Text && call.x == 28 && call.y == 158;
    });
    EXPECT_EQ(named, k.named);
  }
}

// A collapsed view hides both sliders. An open effect list hides brightness and drops the "Slow"
// label; speed's visibility is not checked there.
TEST_F(LightingSectionTest, FoldedOrCoveredSlidersAreHiddenAndNotDrawn) {
  block.effect = 2;
  Paint({.collapsed = true});
  EXPECT_FALSE(speed.IsVisible());
  EXPECT_FALSE(brightness.IsVisible());

  speed.SetVisible(true);
  brightness.SetVisible(true);
  const RecordingCanvas open = Paint({.effectListOpen = true});
  EXPECT_FALSE(brightness.IsVisible());
  EXPECT_EQ(open.FindText(u"Slow"), nullptr);
}

}  // namespace
}  // namespace tarsel::testing
