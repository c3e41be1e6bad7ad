#include "profiles/follow_focus_settings.h"

#include <span>
#include <system_error>
#include <vector>

#include "config/atomic_file.h"
#include "config/settings_text.h"
#include "config/utf_text.h"

namespace tarsel {

FollowFocusSettings ReadFollowFocusSettings(const SettingsReader& settings) {
  FollowFocusSettings result;
  result.followFocus = settings.ReadString(kFollowFocusKey).value_or("") == "true";
  if (const auto fallback = settings.ReadString(kFocusFallbackProfileKey)) {
    result.fallbackProfile = Utf8ToUtf16(*fallback).value_or(u"");
  }
  return result;
}

namespace {

constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

// A settings reader over the text of the file as it is now.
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

FollowFocusSettings ReadFollowFocusSettingsFile(const std::filesystem::path& settingsFile) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(settingsFile, kMaxSettingsBytes, bytes).ok()) return {};
  return ReadFollowFocusSettings(SettingsText(std::string(bytes.begin(), bytes.end())));
}

FileStatus WriteFollowFocusSetting(const std::filesystem::path& settingsFile, std::string_view key,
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

}  // namespace tarsel
