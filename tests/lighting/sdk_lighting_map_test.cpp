/*
 * Checks how the keyboard's configuration maps onto the RGB SDK's controller description and back.
 * DescribeKeyboard lists the modes, the single matrix zone and the LEDs from a factory
 * configuration. ApplySdkFrame writes a frame of per-LED colours into one layout's colour page and
 * switches to that layout's effect. ApplySdkMode turns a mode update into effect, speed,
 * brightness, direction and colour choice. Each test starts from the fixture's fresh
 * configuration, and the direct layout number passed to each call decides which page and effect a
 * frame or the Direct mode lands on.
 */
#include "lighting/sdk_lighting_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "config/key_table.h"
#include "config/lighting_effects.h"
#include "support/factory_configuration.h"

namespace tarsel {
namespace {

namespace flag = rgbsdk::mode_flag;
using rgbsdk::ColorMode;
using rgbsdk::Direction;

class SdkLightingMapTest : public ::testing::Test {
 protected:
  // Set after the factory setup so it overrides that setup's value; only the first two parts
  // appear in the reported version "1.7".
  SdkLightingMapTest() {
    testing::MakeFactoryConfiguration(*config_);
    config_->firmwareVersion = {1, 7, 0, 0};
  }
  // Layout 5 is the default direct layout, and the path given is echoed back as the controller's
  // location.
  rgbsdk::ControllerDescription Describe(uint8_t directLayout = 5) {
    return DescribeKeyboard(*config_, "/dev/hidraw4", directLayout);
  }
  // Returns the position of the named mode in a layout-5 description. An unknown name records a
  // failure and returns 0, so the test then goes on against the first mode.
  std::size_t ModeIndex(std::string_view name) {
    const auto modes = Describe().modes;
    for (std::size_t i = 0; i < modes.size(); ++i) {
      if (modes[i].name == name) return i;
    }
    ADD_FAILURE() << "no mode " << name;
    return 0;
  }
  std::unique_ptr<Configuration> config_ = std::make_unique<Configuration>();
};

// The sixteen effects come first and Direct last, at index 16, which is also the active mode
// reported after a frame.
TEST_F(SdkLightingMapTest, ModesAreTheWindowsEffectsTheLayoutsAndDirect) {
  const auto c = Describe();
  const std::vector<std::string> expected = {
      "Static",   "Breathing", "Wave",   "Reactive",  "Sidewinder", "Ripple",
      "Spectrum", "Raindrop",  "Vortex", "Spotlight", "Radar",      "DIY1",
      "DIY2",     "DIY3",      "DIY4",   "DIY5",      "Direct"};
  std::vector<std::string> names;
  for (const auto& mode : c.modes) names.push_back(mode.name);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(c.name, "Tarsel Gaming Keyboard");
  EXPECT_EQ(c.type, rgbsdk::kDeviceTypeKeyboard);
  EXPECT_EQ(c.version, "1.7");
  EXPECT_EQ(c.location, "/dev/hidraw4");
}

TEST_F(SdkLightingMapTest, EachModeHasTheFlagsItsSettingsAllow) {
  const auto c = Describe();
  // Every checked mode carries brightness and automatic save; the rest is added per mode.
  const uint32_t base = flag::kHasBrightness | flag::kAutomaticSave;
  struct Case {
    std::string_view name;
    uint32_t flags;
  };
  const Case cases[] = {
      {"Static", base | flag::kHasModeSpecificColor},
      {"Breathing", base | flag::kHasSpeed | flag::kHasModeSpecificColor | flag::kHasRandomColor},
      {"Wave", base | flag::kHasSpeed | flag::kHasDirectionLR | flag::kHasDirectionUD |
                   flag::kHasRandomColor},
      {"Spectrum", base | flag::kHasSpeed | flag::kHasRandomColor},
      {"Raindrop", base | flag::kHasSpeed | flag::kHasRandomColor},
      {"Radar", base | flag::kHasSpeed | flag::kHasDirectionLR | flag::kHasModeSpecificColor |
                    flag::kHasRandomColor},
      {"DIY3", base | flag::kHasPerLedColor},
      {"Direct", base | flag::kHasPerLedColor},
  };
  // speedMax 9 and brightnessMax 50 match the ranges the lighting section's sliders are given.
  for (const Case& k : cases) {
    const auto& mode = c.modes[ModeIndex(k.name)];
    EXPECT_EQ(mode.flags, k.flags) << k.name;
    if (mode.flags & flag::kHasSpeed) {
      EXPECT_EQ(mode.speedMax, 9u) << k.name;
    }
    EXPECT_EQ(mode.brightnessMax, 50u) << k.name;
    // The colour mode offered is always one the mode takes back.
    EXPECT_TRUE(rgbsdk::ModeFitsOffer(mode, mode, 5)) << k.name;
  }
}

TEST_F(SdkLightingMapTest, OneMatrixZoneOfEveryKeyOnThePicture) {
  const auto c = Describe();
  ASSERT_EQ(c.zones.size(), 1u);
  const auto& zone = c.zones[0];
  EXPECT_EQ(zone.name, "Keyboard");
  EXPECT_EQ(zone.type, rgbsdk::kZoneTypeMatrix);
  EXPECT_EQ(zone.ledsCount, 104u);
  EXPECT_EQ(c.leds.size(), 104u);
  EXPECT_EQ(c.colors.size(), 104u);
  EXPECT_EQ(zone.matrixHeight, 6u);
  // Every LED in exactly one cell.
  std::multiset<uint32_t> placed;
  // Empty cells hold kNoLed. A multiset keeps duplicates, so equal sizes for the multiset and the
  // set show that no LED sits in two cells.
  for (uint32_t cell : zone.matrix) {
    if (cell != rgbsdk::kNoLed) placed.insert(cell);
  }
  EXPECT_EQ(placed.size(), 104u);
  EXPECT_EQ(std::set<uint32_t>(placed.begin(), placed.end()).size(), 104u);
  // Turns a matrix index into (row, column) by dividing by the width. With width W, index W + 2
  // gives row 1, column 2. An unknown name fails the test and yields (0, 0).
  auto cellOf = [&](std::string_view name) {
    for (std::size_t i = 0; i < zone.matrix.size(); ++i) {
      if (zone.matrix[i] != rgbsdk::kNoLed && c.leds[zone.matrix[i]].name == name) {
        return std::pair<std::size_t, std::size_t>{i / zone.matrixWidth, i % zone.matrixWidth};
      }
    }
    ADD_FAILURE() << name;
    return std::pair<std::size_t, std::size_t>{};
  };
  // Laid out like the picture: Escape top left, A under Q, the arrows in the bottom row.
  EXPECT_EQ(cellOf("Key: Escape"), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ(cellOf("Key: Q").first + 1, cellOf("Key: A").first);
  EXPECT_EQ(cellOf("Key: Left Arrow").first, 5u);
  EXPECT_LT(cellOf("Key: Left Arrow").second, cellOf("Key: Right Arrow").second);
  // The number pad minus key sits in the last column.
  EXPECT_EQ(cellOf("Key: Number Pad -").second + 1, zone.matrixWidth);
  EXPECT_EQ(c.ledAlternateNames.front(), "Esc");
}

TEST_F(SdkLightingMapTest, AFrameGoesIntoTheDirectLayoutOnly) {
  DeviceStateBlock& block = config_->block;
  const DeviceStateBlock before = block;
  std::vector<uint32_t> frame(104, rgbsdk::Rgb(1, 2, 3));
  frame[0] = rgbsdk::Rgb(255, 0, 0);  // Escape
  // Direct layout 3 gives effect 53 and colour page index 2, just as Direct on layout 5 gives
  // effect 55 further down.
  ApplySdkFrame(block, frame, 3);
  EXPECT_EQ(block.effect, 53);
  const ColorPage& page = block.colorPages[2];
  const std::size_t esc = KeyTable[0].position;
  // Each key's entry is four bytes: a leading 0, then red, green and blue. Escape's red 255
  // therefore reads {0, 255, 0, 0}.
  EXPECT_EQ((std::array<uint8_t, 4>{page[esc], page[esc + 1], page[esc + 2], page[esc + 3]}),
            (std::array<uint8_t, 4>{0, 255, 0, 0}));
  for (std::size_t layout : {0u, 1u, 3u, 4u}) {
    EXPECT_EQ(block.colorPages[layout], before.colorPages[layout]) << layout;
  }
  // The media keys, which are no LEDs, keep their entries.
  EXPECT_EQ(page[KeyTable[16].position + 1], before.colorPages[2][KeyTable[16].position + 1]);
  // Reading layout 3 back yields exactly the frame written.
  EXPECT_EQ(SdkLedColors(block, 3), frame);
  EXPECT_EQ(Describe(3).activeMode, 16);  // Direct
}

TEST_F(SdkLightingMapTest, ModeRequestsSetTheEffectAndTheSettingsItHas) {
  DeviceStateBlock& block = config_->block;
  block.palette[2] = {0, 0, 255};
  // Builds a request for the named mode with the given settings, using version 5 unless told
  // otherwise, and applies it with direct layout 5.
  auto update = [&](std::string_view name, uint32_t speed, uint32_t brightness, Direction direction,
                    ColorMode colorMode, std::vector<uint32_t> colors, uint32_t version = 5) {
    rgbsdk::ModeUpdate u;
    u.modeIndex = static_cast<uint32_t>(ModeIndex(name));
    u.mode.speed = speed;
    u.mode.brightness = brightness;
    u.mode.direction = static_cast<uint32_t>(direction);
    u.mode.colorMode = static_cast<uint32_t>(colorMode);
    u.mode.colors = std::move(colors);
    u.version = version;
    ApplySdkMode(block, u, 5);
  };
  // Wave maps to effect 3, Up to direction 3, and Random to the multicolour choice.
  update("Wave", 7, 20, Direction::Up, ColorMode::Random, {});
  EXPECT_EQ(block.effect, 3);
  EXPECT_EQ(block.speed, 7);
  EXPECT_EQ(block.brightness, 20);
  EXPECT_EQ(block.direction, 3);
  EXPECT_EQ(block.colorChoice, kMulticolour);
  // A colour the palette holds is chosen where it is.
  update("Static", 0, 30, Direction::Left, ColorMode::ModeSpecific, {rgbsdk::Rgb(0, 0, 255)});
  EXPECT_EQ(block.effect, 1);
  EXPECT_EQ(block.colorChoice, 3);
  // Another colour replaces the chosen entry.
  update("Breathing", 2, 30, Direction::Left, ColorMode::ModeSpecific, {rgbsdk::Rgb(9, 8, 7)});
  EXPECT_EQ(block.colorChoice, 3);
  EXPECT_EQ(block.palette[2], (RgbColor{9, 8, 7}));
  EXPECT_EQ(block.speed, 2);
  // Before version 3 the request carries no brightness, and the keyboard's stays.
  update("Radar", 1, 0, Direction::Right, ColorMode::Random, {}, 2);
  EXPECT_EQ(block.effect, 13);
  EXPECT_EQ(block.brightness, 30);
  EXPECT_EQ(block.direction, 2);
  // The direct layout's mode, whichever layout that is.
  update("Direct", 0, 10, Direction::Left, ColorMode::PerLed, {});
  EXPECT_EQ(block.effect, 55);
  EXPECT_EQ(block.brightness, 10);
}

}  // namespace
}  // namespace tarsel
