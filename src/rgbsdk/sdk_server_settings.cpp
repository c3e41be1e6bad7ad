#include "rgbsdk/sdk_server_settings.h"

#include <charconv>
#include <span>
#include <system_error>
#include <vector>

#include "config/atomic_file.h"
#include "config/settings_text.h"

namespace tarsel::rgbsdk {

namespace {

constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

std::optional<unsigned> ParseInRange(std::string_view text, unsigned low, unsigned high) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

class SettingsText final : public SettingsReader {
 public:
  explicit SettingsText(std::string text) : text_(std::move(text)) {}
  std::optional<std::string> ReadString(std::string_view key) const override {
    return ReadGeneralSetting(text_, key);
  }

 private:
  std::string text_;
};

}  // namespace

std::optional<uint16_t> ParsePort(std::string_view text) {
  if (const auto port = ParseInRange(text, 1, 65535)) return static_cast<uint16_t>(*port);
  return std::nullopt;
}

SdkServerSettings ReadSdkServerSettings(const SettingsReader& settings) {
  SdkServerSettings result;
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
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(settingsFile, kMaxSettingsBytes, bytes).ok()) return {};
  return ReadSdkServerSettings(SettingsText(std::string(bytes.begin(), bytes.end())));
}

FileStatus WriteSdkServerSetting(const std::filesystem::path& settingsFile, std::string_view key,
                                 std::string_view value) {
  std::vector<uint8_t> bytes;
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(settingsFile, error))) {
    if (FileStatus read = ReadFilePrefix(settingsFile, kMaxSettingsBytes, bytes); !read.ok()) {
      return read;
    }
  } else if (settingsFile.has_parent_path()) {
    std::filesystem::create_directories(settingsFile.parent_path(), error);
  }
  const std::string text = WithGeneralSetting(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), key,
      EncodeSettingValue(value));
  return ReplaceFileAtomically(
      settingsFile, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace tarsel::rgbsdk
