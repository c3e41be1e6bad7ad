/*
 * Reads and writes the SDK server's four settings through the program's settings file.
 * ReadSdkServerSettings starts from the defaults and replaces each one only with a value that
 * parses completely and falls in its range. The file variant reads the text first and yields the
 * defaults when there is none. Writing passes straight to the general settings writer.
 */
#include "rgbsdk/sdk_server_settings.h"

#include <charconv>
#include <span>
#include <system_error>
#include <vector>

#include "config/settings_file_text.h"
#include "config/settings_text.h"

namespace tarsel::rgbsdk {

namespace {

std::optional<unsigned> ParseInRange(std::string_view text, unsigned low, unsigned high) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars with an unsigned target refuses signs and leading spaces and reports overflow as an
  // error, and the end check refuses trailing text, so "80x" and " 80" both count as absent.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::optional<uint16_t> ParsePort(std::string_view text) {
  if (const auto port = ParseInRange(text, 1, 65535)) return static_cast<uint16_t>(*port);
  return std::nullopt;
}

SdkServerSettings ReadSdkServerSettings(const SettingsReader& settings) {
  SdkServerSettings result;
  // Only the exact text "true" enables the server; "True" or "1" leave it off.
  result.enabled = settings.ReadString(kSdkServerKey).value_or("") == "true";
  if (const auto text = settings.ReadString(kSdkPortKey)) {
    if (const auto port = ParsePort(*text)) result.port = *port;
  }
  if (const auto text = settings.ReadString(kSdkDirectLayoutKey)) {
    if (const auto layout = ParseInRange(*text, 1, 5))
      result.directLayout = static_cast<uint8_t>(*layout);
  }
  if (const auto text = settings.ReadString(kSdkMaxFramesPerSecondKey)) {
    if (const auto rate = ParseInRange(*text, 1, kMaxFramesPerSecondLimit)) {
      result.maxFramesPerSecond = *rate;
    }
  }
  return result;
}

SdkServerSettings ReadSdkServerSettingsFile(const std::filesystem::path& settingsFile) {
  std::optional<std::string> text = ReadSettingsFileText(settingsFile);
  // No file text means every setting keeps its default, including enabled staying false.
  if (!text) return {};
  return ReadSdkServerSettings(SettingsFileText(std::move(*text)));
}

FileStatus WriteSdkServerSetting(const std::filesystem::path& settingsFile, std::string_view key,
                                 std::string_view value) {
  return WriteGeneralSettingToFile(settingsFile, key, value);
}

}  // namespace tarsel::rgbsdk
