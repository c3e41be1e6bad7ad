/*
 * Reads the files named on the command line, checking their size before any byte is parsed into a
 * Configuration or a MacroLibrary. Each reader asks ReadFilePrefix for one byte more than the
 * largest size it accepts, so a longer file yields a count above that size and is refused. Each
 * reader returns a one-line problem instead of filling anything. The two argument parsers likewise
 * return a problem string in place of their result.
 */
#include "file_input.h"

#include <cstdint>

#include "config/atomic_file.h"
#include "config/configuration_ranges.h"
#include "config/keymap_file.h"

namespace tarsel {

std::optional<std::string> LoadKeymapExactly(const std::filesystem::path& file,
                                             Configuration& config) {
  std::vector<uint8_t> bytes;
  const FileStatus status = ReadFilePrefix(file, sizeof(KeymapFile) + 1, bytes);
  if (!status.ok()) return file.string() + ": " + DescribeFileStatus(status);
  // Only the exact keymap size passes here. A block-only profile of sizeof(DeviceStateBlock) bytes
  // is refused, although LoadConfigurationFile accepts it.
  if (bytes.size() != sizeof(KeymapFile)) {
    return file.string() + ": wrong size, " + std::to_string(bytes.size()) +
           " bytes (a keymap file has " + std::to_string(sizeof(KeymapFile)) + ")";
  }
  ParseKeymapBytes(bytes, config.block, config.store, false);
  return std::nullopt;
}

std::string ConfigurationSizeProblem(const std::filesystem::path& file, std::size_t size) {
  return file.string() + ": wrong size, " + std::to_string(size) +
         " bytes (a keymap file or profile has " + std::to_string(sizeof(KeymapFile)) +
         ", a profile without key assignments " + std::to_string(sizeof(DeviceStateBlock)) + ")";
}

std::optional<std::string> LoadConfigurationFile(const std::filesystem::path& file,
                                                 Configuration& config) {
  std::vector<uint8_t> bytes;
  const FileStatus status = ReadFilePrefix(file, sizeof(KeymapFile) + 1, bytes);
  if (!status.ok()) return file.string() + ": " + DescribeFileStatus(status);
  // Two sizes are accepted: the full keymap file and the block alone.
  if (bytes.size() != sizeof(KeymapFile) && bytes.size() != sizeof(DeviceStateBlock)) {
    return ConfigurationSizeProblem(file, bytes.size());
  }
  // A file of the right size may still be no configuration; its values never reach the keyboard.
  if (const std::optional<FieldOutOfRange> field = FindFieldOutOfRange(bytes)) {
    return file.string() + ": not a configuration: " + DescribeFieldOutOfRange(*field);
  }
  // One parse call handles both sizes; according to the header, a block-only file leaves the store
  // that config already holds.
  ParseKeymapBytes(bytes, config.block, config.store, false);
  return std::nullopt;
}

std::optional<std::string> LoadMacroLibraryFile(const std::filesystem::path& file,
                                                MacroLibrary& library) {
  std::vector<uint8_t> bytes;
  const FileStatus status = ReadFilePrefix(file, sizeof(MacroLibrary) + 1, bytes);
  if (!status.ok()) return file.string() + ": " + DescribeFileStatus(status);
  // Any length up to sizeof(MacroLibrary) passes, including an empty file; only a longer file is
  // refused.
  if (bytes.size() > sizeof(MacroLibrary)) {
    return file.string() + ": not a macro library (over " + std::to_string(sizeof(MacroLibrary)) +
           " bytes)";
  }
  ParseMacroBytes(bytes, library);
  return std::nullopt;
}

// The first word that does not start with '-' is the file. A second such word, or any option other
// than --json, is refused, while --json may be repeated.
std::variant<FileArgument, std::string> ParseFileArgument(std::string_view command,
                                                          const std::vector<std::string>& args) {
  std::optional<std::filesystem::path> file;
  bool json = false;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (!arg.starts_with("-") && !file) {
      file = arg;
    } else {
      return std::string(command) + ": unexpected argument '" + arg + "'";
    }
  }
  if (!file) return std::string(command) + ": no file given";
  return FileArgument{*file, json};
}

// An empty argument list gives false, and every word must be --json.
std::variant<bool, std::string> ParseJsonOnly(std::string_view command,
                                              const std::vector<std::string>& args) {
  bool json = false;
  for (const std::string& arg : args) {
    if (arg != "--json") return std::string(command) + ": unexpected argument '" + arg + "'";
    json = true;
  }
  return json;
}

}  // namespace tarsel
