/*
 * Checks how SDK server settings are read and written. ReadSdkServerSettings pulls each key
 * through a SettingsReader and falls back to defaults, which leave the server off. ParsePort
 * accepts only plain decimal ports from 1 to 65535. WriteSdkServerSetting updates one key in a
 * file, and ReadSdkServerSettingsFile reads the file back.
 */
#include "rgbsdk/sdk_server_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/temp_folder.h"

namespace tarsel::rgbsdk {
namespace {

// Serves settings from a map; std::less<> lets find take a string_view without building a string.
class MapSettings final : public SettingsReader {
 public:
  explicit MapSettings(std::map<std::string, std::string, std::less<>> values)
      : values_(std::move(values)) {}
  std::optional<std::string> ReadString(std::string_view key) const override {
    const auto found = values_.find(key);
    // A missing key reads as nullopt, and the settings reader then uses that field's default.
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

TEST(SdkServerSettingsTest, OffByDefaultAndValuesOutOfRangeAreTheDefaults) {
  EXPECT_EQ(ReadSdkServerSettings(MapSettings({})), SdkServerSettings{});
  const SdkServerSettings set =
      ReadSdkServerSettings(MapSettings({{"SdkServer", "true"},
                                         {"SdkPort", "6800"},
                                         {"SdkDirectLayout", "2"},
                                         {"SdkMaxFramesPerSecond", "12"}}));
  // Fields in order: enabled, port, direct layout, maximum frames per second.
  EXPECT_EQ(set, (SdkServerSettings{true, 6800, 2, 12}));
  const SdkServerSettings bad =
      ReadSdkServerSettings(MapSettings({{"SdkServer", "yes"},
                                         {"SdkPort", "70000"},
                                         {"SdkDirectLayout", "6"},
                                         {"SdkMaxFramesPerSecond", "0"}}));
  // "yes" is not read as true, 70000 is past the largest port, 6 is not an allowed layout, and 0
  // frames per second is not allowed; with all four out of range the result equals the defaults.
  EXPECT_EQ(bad, SdkServerSettings{});
  // Empty, zero, negative, embedded space, trailing letter and hex forms are all refused.
  for (const char* port : {"", "0", "-1", "67 42", "6742x", "0x1A56"}) {
    EXPECT_FALSE(ParsePort(port).has_value()) << port;
  }
  EXPECT_EQ(ParsePort("65535"), 65535);
}

TEST(SdkServerSettingsTest, WrittenSettingsReadBackBesideOtherKeys) {
  testing::TempFolder folder;
  const auto file = folder.path() / "Brenmor.conf";
  {
    std::ofstream out(file);
    // A key in another section, to show that writing leaves it alone.
    out << "[General]\nLanguage=chinese\n";
  }
  ASSERT_TRUE(WriteSdkServerSetting(file, kSdkServerKey, "true").ok());
  ASSERT_TRUE(WriteSdkServerSetting(file, kSdkPortKey, "6743").ok());
  const SdkServerSettings read = ReadSdkServerSettingsFile(file);
  EXPECT_TRUE(read.enabled);
  EXPECT_EQ(read.port, 6743);
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The existing key survives both writes.
  EXPECT_NE(text.find("Language=chinese"), std::string::npos);
}

}  // namespace
}  // namespace tarsel::rgbsdk
