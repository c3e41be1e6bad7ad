/*
 * Checks the decoders that turn LED-update and mode-update payloads into requests, each checked
 * against a ControllerDescription. Payloads come from the support builders, ThreeLeds supplies the
 * controller and Wanted supplies the mode a client asks for. Each decoder returns ok(), the
 * request, and a failure string that names the check that failed; the tests compare those strings
 * exactly.
 */
#include "rgbsdk/requests.h"

#include <gtest/gtest.h>

#include "support/sdk_requests.h"

namespace tarsel::rgbsdk {
namespace {

using testing::ModePayload;
using testing::UpdateLedsPayload;
using testing::UpdateSingleLedPayload;
using testing::UpdateZoneLedsPayload;

// Three LEDs in one zone; mode 0 takes speed 0..9, left/right and one colour, mode 1 is per-LED.
ControllerDescription ThreeLeds() {
  ControllerDescription c;
  Mode effect;
  effect.name = "Effect";
  // Only the left/right direction is offered, so Up is refused; kHasRandomColor lets the Random
  // colour mode pass with no colours.
  effect.flags = mode_flag::kHasSpeed | mode_flag::kHasDirectionLR | mode_flag::kHasBrightness |
                 mode_flag::kHasModeSpecificColor | mode_flag::kHasRandomColor;
  // With speedMax 9, speed 9 is taken and 10 is refused.
  effect.speedMax = 9;
  // Brightness 50 is taken and 51 is refused, but only when the version carries brightness.
  effect.brightnessMax = 50;
  // Exactly one mode colour is allowed, so sending two is refused.
  effect.colorsMin = effect.colorsMax = 1;
  Mode perLed;
  perLed.name = "Direct";
  // This mode has no kHasSpeed, so the case with speed 77 still passes: the speed is not checked.
  perLed.flags = mode_flag::kHasPerLedColor | mode_flag::kHasBrightness;
  perLed.brightnessMax = 50;
  c.modes = {effect, perLed};
  Zone zone;
  // The zone holds exactly three LEDs, so zone updates with four colours and full updates with two
  // are both refused.
  zone.ledsMin = zone.ledsMax = zone.ledsCount = 3;
  c.zones = {zone};
  // Three LEDs means valid single-LED indices are 0 to 2.
  c.leds.resize(3);
  return c;
}

// Every mode is named "Effect" whatever index it is sent under; direction and colour mode are
// stored as their raw uint32_t values.
Mode Wanted(uint32_t speed, uint32_t brightness, Direction direction, ColorMode colorMode,
            std::vector<uint32_t> colors) {
  Mode m;
  m.name = "Effect";
  m.speed = speed;
  m.brightness = brightness;
  m.direction = static_cast<uint32_t>(direction);
  m.colorMode = static_cast<uint32_t>(colorMode);
  m.colors = std::move(colors);
  return m;
}

TEST(RequestsTest, LedUpdatesDecodeToTheLedsTheyName) {
  const ControllerDescription c = ThreeLeds();
  // A full update always starts at LED 0 and carries one colour per LED.
  const auto all = DecodeUpdateLeds(UpdateLedsPayload({1, 2, 3}), c);
  ASSERT_TRUE(all.ok()) << all.failure;
  EXPECT_EQ(all.request.first, 0u);
  EXPECT_EQ(all.request.colors, (std::vector<uint32_t>{1, 2, 3}));
  const auto zone = DecodeUpdateZoneLeds(UpdateZoneLedsPayload(0, {4, 5, 6}), c);
  ASSERT_TRUE(zone.ok()) << zone.failure;
  EXPECT_EQ(zone.request.colors, (std::vector<uint32_t>{4, 5, 6}));
  // A single-LED update becomes a range of one, starting at the named LED.
  const auto single = DecodeUpdateSingleLed(UpdateSingleLedPayload(2, 7), c);
  ASSERT_TRUE(single.ok()) << single.failure;
  EXPECT_EQ(single.request.first, 2u);
  EXPECT_EQ(single.request.colors, (std::vector<uint32_t>{7}));
}

TEST(RequestsTest, LedUpdatesWithWrongSizesOrIndicesAreRefused) {
  const ControllerDescription c = ThreeLeds();
  std::vector<uint8_t> sizeTooBig = UpdateLedsPayload({1, 2, 3});
  // The payload opens with a 32-bit size field; adding 4 to its low byte claims 4 bytes the
  // payload lacks.
  sizeTooBig[0] += 4;
  std::vector<uint8_t> countPastData = UpdateLedsPayload({1, 2, 3});
  // Byte 4 is the low byte of the colour count, which follows the 4-byte size field.
  countPastData[4] = 4;  // four colours announced, three sent
  std::vector<uint8_t> trailing = UpdateLedsPayload({1, 2, 3});
  trailing.push_back(0);
  // With one spare byte the size field matches the payload, but one byte is no whole colour, so
  // the failure is reported at the colour count.
  trailing[0] += 1;  // the size field agrees, the colours do not fill it
  struct Case {
    const char* name;
    std::string_view failure;  // as decoded
    std::string_view expected;
  };
  // The failure strings are part of the contract: each names the field or check that refused the
  // payload.
  const Case cases[] = {
      {"size field larger than the packet", DecodeUpdateLeds(sizeTooBig, c).failure,
       "UPDATELEDS size field"},
      {"count past the colours", DecodeUpdateLeds(countPastData, c).failure,
       "UPDATELEDS colour count"},
      {"bytes after the colours", DecodeUpdateLeds(trailing, c).failure, "UPDATELEDS colour count"},
      {"fewer colours than LEDs", DecodeUpdateLeds(UpdateLedsPayload({1, 2}), c).failure,
       "UPDATELEDS LED count"},
      {"empty payload", DecodeUpdateLeds({}, c).failure, "UPDATELEDS size field"},
      {"zone 1 of one zone", DecodeUpdateZoneLeds(UpdateZoneLedsPayload(1, {1, 2, 3}), c).failure,
       "UPDATEZONELEDS zone index"},
      {"zone of four", DecodeUpdateZoneLeds(UpdateZoneLedsPayload(0, {1, 2, 3, 4}), c).failure,
       "UPDATEZONELEDS LED count"},
      {"LED 3 of three", DecodeUpdateSingleLed(UpdateSingleLedPayload(3, 0), c).failure,
       "UPDATESINGLELED LED index"},
      {"LED 0xFFFFFFFF", DecodeUpdateSingleLed(UpdateSingleLedPayload(0xFFFFFFFF, 0), c).failure,
       "UPDATESINGLELED LED index"},
      {"single LED without its colour", DecodeUpdateSingleLed(std::vector<uint8_t>(4), c).failure,
       "UPDATESINGLELED size"},
  };
  // Decoding runs while the array is built; this loop only compares the strings.
  for (const Case& k : cases) EXPECT_EQ(k.failure, k.expected) << k.name;
}

TEST(RequestsTest, ModeRequestsAreCheckedAgainstWhatTheModeOffers) {
  const ControllerDescription c = ThreeLeds();
  struct Case {
    const char* name;
    uint32_t index;
    Mode mode;
    uint32_t version;
    bool taken;
  };
  const Case cases[] = {
      {"in range", 0, Wanted(9, 50, Direction::Right, ColorMode::ModeSpecific, {Rgb(1, 2, 3)}), 5,
       true},
      {"random colour", 0, Wanted(0, 0, Direction::Left, ColorMode::Random, {}), 3, true},
      {"speed past its range", 0, Wanted(10, 50, Direction::Left, ColorMode::Random, {}), 5, false},
      {"brightness past its range", 0, Wanted(1, 51, Direction::Left, ColorMode::Random, {}), 3,
       false},
      // Before version 3 no brightness is sent, so none is checked.
      {"no brightness before version 3", 0, Wanted(1, 51, Direction::Left, ColorMode::Random, {}),
       2, true},
      {"direction the mode lacks", 0, Wanted(1, 1, Direction::Up, ColorMode::Random, {}), 5, false},
      {"two colours for one", 0, Wanted(1, 1, Direction::Left, ColorMode::ModeSpecific, {1, 2}), 5,
       false},
      {"per-LED colours on an effect", 0, Wanted(1, 1, Direction::Left, ColorMode::PerLed, {}), 5,
       false},
      {"per-LED mode, speed not looked at", 1,
       Wanted(77, 10, Direction::Vertical, ColorMode::PerLed, {}), 5, true},
      {"mode index past the modes", 2, Wanted(0, 0, Direction::Left, ColorMode::PerLed, {}), 5,
       false},
  };
  for (const Case& k : cases) {
    // The version is passed twice, once to encode the payload and once as the agreed version to
    // decode with. The true is the save flag, which comes back in the request.
    const auto decoded =
        DecodeModeUpdate(ModePayload(k.index, k.mode, k.version), k.version, true, c);
    // The failure is printed so that an unexpected refusal shows which check fired.
    EXPECT_EQ(decoded.ok(), k.taken) << k.name << ": " << decoded.failure;
    if (decoded.ok()) {
      EXPECT_EQ(decoded.request.modeIndex, k.index);
      EXPECT_EQ(decoded.request.mode.speed, k.mode.speed);
      EXPECT_TRUE(decoded.request.save);
      // The decoded request keeps the version it was decoded under.
      EXPECT_EQ(decoded.request.version, k.version);
    }
  }
  // The mode fields of another version than the one agreed do not decode.
  EXPECT_FALSE(
      DecodeModeUpdate(ModePayload(0, Wanted(1, 1, Direction::Left, ColorMode::Random, {}), 2), 3,
                       false, c)
          .ok());
}

}  // namespace
}  // namespace tarsel::rgbsdk
