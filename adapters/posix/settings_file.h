// The user's settings file as the window's settings store writes it (an INI file whose plain
// keys sit in the [General] group), read without the toolkit: tarselctl picks its language from
// the same place as the window.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "platform/settings_reader.h"

namespace tarsel {

class SettingsFile final : public SettingsReader {
 public:
  // Reads file once; a missing or unreadable file holds no keys.
  explicit SettingsFile(const std::filesystem::path& file);

  // Keys of the [General] group (or before any group), their values decoded as the window's
  // settings store does (quotes, escapes).
  std::optional<std::string> ReadString(std::string_view key) const override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace tarsel
