// Whether the running program shares the keyboard's lighting with RGB programs, and how: four
// keys beside Language in the window's settings file, off by default.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/file_status.h"
#include "platform/settings_reader.h"

namespace tarsel::rgbsdk {

inline constexpr char kSdkServerKey[] = "SdkServer";
inline constexpr char kSdkPortKey[] = "SdkPort";
inline constexpr char kSdkDirectLayoutKey[] = "SdkDirectLayout";
inline constexpr char kSdkMaxFramesPerSecondKey[] = "SdkMaxFramesPerSecond";

// The protocol's own port ("ORGB" on a telephone keypad), which every client tries first.
inline constexpr uint16_t kDefaultSdkPort = 6742;
// The colour layout per-LED frames go into: DIY5, the last, the one least likely in daily use.
inline constexpr uint8_t kDefaultDirectLayout = 5;
// The keyboard stores every layout it is sent, and each write holds the window for about a tenth
// of a second (its page pauses); five a second keeps both modest. See the README.
inline constexpr unsigned kDefaultMaxFramesPerSecond = 5;
inline constexpr unsigned kMaxFramesPerSecondLimit = 30;

struct SdkServerSettings {
  bool enabled = false;
  uint16_t port = kDefaultSdkPort;
  uint8_t directLayout = kDefaultDirectLayout;               // 1..5: DIY1..DIY5
  unsigned maxFramesPerSecond = kDefaultMaxFramesPerSecond;  // 1..kMaxFramesPerSecondLimit
  friend bool operator==(const SdkServerSettings&, const SdkServerSettings&) = default;
};

// "true" switches the server on; anything else, or no key, leaves it off. A port, layout or rate
// that is not a number in its range counts as absent (the default), so a typing error in the file
// never opens another port than the user meant or drives the keyboard harder.
SdkServerSettings ReadSdkServerSettings(const SettingsReader& settings);
// The same from the settings file itself, read afresh (a missing file holds the defaults).
SdkServerSettings ReadSdkServerSettingsFile(const std::filesystem::path& settingsFile);

// A port as the user writes it: 1..65535.
std::optional<uint16_t> ParsePort(std::string_view text);

// Writes one setting into the settings file, keeping every other line.
[[nodiscard]] FileStatus WriteSdkServerSetting(const std::filesystem::path& settingsFile,
                                               std::string_view key, std::string_view value);

}  // namespace tarsel::rgbsdk
