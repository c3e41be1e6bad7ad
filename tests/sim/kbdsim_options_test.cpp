/*
 * Checks how ParseKbdsimArguments maps a command line onto KbdsimCommand: ServeOptions when no
 * subcommand is given, PressOptions for press, PlugOptions for plug and unplug, and OptionsError
 * for anything refused. Each case pulls the expected alternative out with get_if or get, so any
 * other alternative fails the case.
 */
#include "kbdsim_options.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tarsel {
namespace {

using Args = std::vector<std::string>;

TEST(KbdsimOptions, ServeOptionsAreTaken) {
  const KbdsimCommand parsed =
      ParseKbdsimArguments({"--dir", "/tmp/x", "--log", "/tmp/l", "--page-delay-ms", "0",
                            "--drop-acks", "--stall-after", "0x10", "--exit-after", "7"});
  const auto* serve = std::get_if<ServeOptions>(&parsed);
  ASSERT_NE(serve, nullptr);
  EXPECT_EQ(serve->folder, "/tmp/x");
  EXPECT_EQ(serve->logFile, "/tmp/l");
  EXPECT_EQ(serve->pageDelay, std::chrono::milliseconds(0));
  EXPECT_TRUE(serve->dropAcks);
  // The stall count was given as "0x10", so 16 shows that hex is read for counts as well as for
  // press codes.
  EXPECT_EQ(serve->stallAfter, 16u);
  EXPECT_EQ(serve->exitAfter, 7u);

  EXPECT_FALSE(serve->usb);
  EXPECT_TRUE(std::get<ServeOptions>(ParseKbdsimArguments({"--usb", "--drop-acks"})).usb);

  // An empty argument list still makes a serve command; the page delay then defaults to 1 ms and
  // every flag and count stays off or zero.
  const auto defaults = std::get<ServeOptions>(ParseKbdsimArguments({}));
  EXPECT_EQ(defaults.pageDelay, std::chrono::milliseconds(1));
  EXPECT_FALSE(defaults.dropAcks || defaults.stallAfter || defaults.exitAfter || defaults.usb);
}

TEST(KbdsimOptions, PressTakesDecimalOrHexCodes) {
  // "0x1B" and "0xff" show that hex digits are read in either case.
  const std::vector<std::pair<Args, uint8_t>> cases = {{{"press", "27"}, 27},
                                                       {{"press", "0x1B"}, 0x1B},
                                                       {{"press", "0xff"}, 0xFF},
                                                       {{"press", "0"}, 0}};
  for (const auto& [args, code] : cases) {
    const KbdsimCommand parsed = ParseKbdsimArguments(args);
    const auto* press = std::get_if<PressOptions>(&parsed);
    ASSERT_NE(press, nullptr) << args[1];
    EXPECT_EQ(press->keyCode, code);
  }
  const auto withDir = std::get<PressOptions>(ParseKbdsimArguments({"press", "--dir", "/d", "5"}));
  EXPECT_EQ(withDir.folder, "/d");
  EXPECT_EQ(withDir.keyCode, 5);
}

TEST(KbdsimOptions, UnplugAndPlugTakeAFolder) {
  const auto unplug = std::get<PlugOptions>(ParseKbdsimArguments({"unplug"}));
  EXPECT_FALSE(unplug.plug);
  EXPECT_TRUE(unplug.folder.empty());
  const auto plug = std::get<PlugOptions>(ParseKbdsimArguments({"plug", "--dir", "/d"}));
  EXPECT_TRUE(plug.plug);
  EXPECT_EQ(plug.folder, "/d");
}

TEST(KbdsimOptions, BadArgumentsAreErrors) {
  // Each vector must give OptionsError, including a flag missing its value or given an empty one,
  // a delay that is negative, suffixed or too large, an exit count of zero or past the counter's
  // range, a press code above 255, hex with no digits, and extra words or serve flags after a
  // subcommand.
  const std::vector<Args> cases = {
      {"--verbose"},
      {"--dir"},
      {"--dir", ""},
      {"--page-delay-ms", "-1"},
      {"--page-delay-ms", "5ms"},
      {"--page-delay-ms", "60001"},
      {"--stall-after", ""},
      {"--exit-after", "0"},
      {"--exit-after", "99999999999999999999999"},
      {"extra"},
      {"press"},
      {"press", "256"},
      {"press", "0x"},
      {"press", "12", "13"},
      {"press", "12", "--log", "x"},
      {"unplug", "now"},
      {"plug", "--dir"},
      {"plug", "--usb"},
  };
  for (const Args& args : cases) {
    const KbdsimCommand parsed = ParseKbdsimArguments(args);
    const auto* error = std::get_if<OptionsError>(&parsed);
    ASSERT_NE(error, nullptr) << testing::PrintToString(args);
    EXPECT_FALSE(error->message.empty());
    // A one-line message is what the process test later counts for the real program: exactly one
    // newline on stderr.
    EXPECT_EQ(error->message.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace tarsel
