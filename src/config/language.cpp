/*
 * Reads the language setting and picks the matching skin image folder under the program folder.
 */
#include "config/language.h"

namespace tarsel {

Language ReadLanguage(const SettingsReader& settings) {
  const auto value = settings.ReadString("Language");
  // Case matters: "Chinese" gives English.
  return value && *value == "chinese" ? Language::Chinese : Language::English;
}

std::filesystem::path SkinFolder(const std::filesystem::path& programFolder, Language language) {
  return programFolder / (language == Language::Chinese ? "png/chinese/" : "png/english/");
}

}  // namespace tarsel
