/*
 * Reads an INI-style file once, in the constructor, into a sorted map that keeps only the keys of
 * the [General] group and those before any group. ReadString then looks a key up by string_view,
 * which the map's transparent comparator allows without building a std::string.
 */
#include "posix/settings_file.h"

#include <fstream>

#include "config/settings_text.h"
#include "config/text_trim.h"

namespace tarsel {

SettingsFile::SettingsFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  bool general = true;  // keys before any group count as the general ones
  while (std::getline(in, line)) {
    const std::string_view text = Trimmed(line);
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (text.front() == '[') {
      general = text == "[General]";
      continue;
    }
    const auto equals = text.find('=');
    if (!general || equals == std::string_view::npos) continue;
    // A key repeated later in the file replaces the earlier value.
    values_.insert_or_assign(std::string(Trimmed(text.substr(0, equals))),
                             DecodeSettingValue(text.substr(equals + 1)));
  }
}

std::optional<std::string> SettingsFile::ReadString(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace tarsel
