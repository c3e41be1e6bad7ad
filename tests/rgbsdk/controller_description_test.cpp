#include "rgbsdk/controller_description.h"

#include <gtest/gtest.h>

#include "support/sdk_controller_reader.h"

namespace tarsel::rgbsdk {
namespace {

ControllerDescription Sample() {
  ControllerDescription c;
  c.name = "Keyboard";
  c.vendor = "Maker";
  c.description = "A keyboard";
  c.version = "1.2";
  c.location = "/dev/hidraw3";
  c.activeMode = 1;
  Mode still;
  still.name = "Static";
  still.value = 1;
  still.flags = mode_flag::kHasBrightness | mode_flag::kHasModeSpecificColor;
  still.brightnessMax = 50;
  still.brightness = 40;
  still.colorsMin = still.colorsMax = 1;
  still.colorMode = static_cast<uint32_t>(ColorMode::ModeSpecific);
  still.colors = {Rgb(255, 0, 0)};
  Mode wave;
  wave.name = "Wave";
  wave.value = 3;
  wave.flags = mode_flag::kHasSpeed | mode_flag::kHasDirectionLR | mode_flag::kHasBrightness;
  wave.speedMax = 9;
  wave.speed = 4;
  wave.brightnessMax = 50;
  wave.brightness = 40;
  wave.direction = static_cast<uint32_t>(Direction::Up);
  c.modes = {still, wave};
  Zone zone;
  zone.name = "Keyboard";
  zone.ledsMin = zone.ledsMax = zone.ledsCount = 3;
  zone.matrixHeight = 2;
  zone.matrixWidth = 2;
  zone.matrix = {0, 1, kNoLed, 2};
  c.zones = {zone};
  c.leds = {{"Key: Escape", 20}, {"Key: A", 32}, {"Key: B", 36}};
  c.colors = {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9)};
  c.ledAlternateNames = {"Esc", "A", "B"};
  return c;
}

// Each version read back as a client of that version reads it: every field it has is there, no
// field of a later version is, and the data ends where its size says.
TEST(ControllerDescriptionTest, EachVersionCarriesExactlyItsFields) {
  const ControllerDescription sample = Sample();
  std::size_t previousSize = 0;
  for (uint32_t version = 0; version <= kServerProtocolVersion; ++version) {
    const std::vector<uint8_t> bytes = EncodeControllerData(sample, version);
    const testing::ReadController read = testing::ReadControllerData(bytes, version);
    ASSERT_TRUE(read.ok) << "version " << version;
    const ControllerDescription& c = read.controller;
    EXPECT_EQ(c.name, sample.name);
    EXPECT_EQ(c.vendor, version >= 1 ? sample.vendor : "");
    EXPECT_EQ(c.location, sample.location);
    EXPECT_EQ(c.activeMode, 1);
    ASSERT_EQ(c.modes.size(), 2u);
    EXPECT_EQ(c.modes[1].speed, 4u);
    EXPECT_EQ(c.modes[1].direction, static_cast<uint32_t>(Direction::Up));
    EXPECT_EQ(c.modes[0].brightness, version >= 3 ? 40u : 0u);
    EXPECT_EQ(c.modes[0].colors, sample.modes[0].colors);
    ASSERT_EQ(c.zones.size(), 1u);
    EXPECT_EQ(c.zones[0].matrix, sample.zones[0].matrix);
    EXPECT_EQ(read.segmentCounts.size(), version >= 4 ? 1u : 0u);
    EXPECT_EQ(c.colors, sample.colors);
    EXPECT_EQ(c.ledAlternateNames.size(), version >= 5 ? 3u : 0u);
    if (version >= 5) {
      EXPECT_EQ(c.flags, kControllerFlagLocal);
    }
    // Later versions only add fields (version 2 added the profile packets, no field here).
    EXPECT_GE(bytes.size(), previousSize);
    previousSize = bytes.size();
  }
  // A client asking for a version past the server's gets the server's.
  EXPECT_EQ(EncodeControllerData(sample, 9), EncodeControllerData(sample, kServerProtocolVersion));
}

TEST(ControllerDescriptionTest, StringsCountTheirNulAndColoursAreRedFirst) {
  ControllerDescription c;
  c.name = "Kb";
  c.colors = {Rgb(0x11, 0x22, 0x33)};
  const std::vector<uint8_t> bytes = EncodeControllerData(c, 0);
  // data_size, type, then the name: length 3 (two bytes and the NUL).
  ASSERT_GE(bytes.size(), 13u);
  EXPECT_EQ(bytes[8], 3);
  EXPECT_EQ(bytes[9], 0);
  EXPECT_EQ(bytes[10], 'K');
  EXPECT_EQ(bytes[12], 0);
  // The last four bytes are the one colour: red, green, blue, 0.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
            (std::vector<uint8_t>{0x11, 0x22, 0x33, 0}));
}

}  // namespace
}  // namespace tarsel::rgbsdk
