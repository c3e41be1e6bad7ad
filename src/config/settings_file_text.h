// The settings file (Brenmor.conf) as its text, read whole within a bound, and one key of its
// [General] group written in place of the file, the other lines kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "config/file_status.h"
#include "platform/settings_reader.h"

namespace tarsel {

// A settings reader over the text of the file as it was read.
class SettingsFileText final : public SettingsReader {
 public:
  explicit SettingsFileText(std::string text) : text_(std::move(text)) {}
  std::optional<std::string> ReadString(std::string_view key) const override;

 private:
  std::string text_;
};

// nullopt when the file is absent, too large or unreadable.
std::optional<std::string> ReadSettingsFileText(const std::filesystem::path& settingsFile);

// Stores key=value (encoded as the toolkit's settings store does); a file that is there but
// cannot be read is left as it is and its failure returned. A missing folder is made.
FileStatus WriteGeneralSettingToFile(const std::filesystem::path& settingsFile,
                                     std::string_view key, std::string_view value);

}  // namespace tarsel
