/*
 * Serves the profile commands from a profile shelf over the data folder's profile folder.
 * RunProfilesCommand lists each profile with the applications bound to it. LoadNamedProfile finds
 * one profile by name and parses its bytes into a Configuration. Both rescan the shelf first, so
 * they see the folder as it is when they are called.
 */
#include "cli/profiles_command.h"

#include <ostream>
#include <variant>

#include "cli/file_input.h"
#include "cli/report_text.h"
#include "config/configuration_ranges.h"
#include "config/keymap_file.h"
#include "config/utf_text.h"
#include "profiles/profile_apps.h"
#include "profiles/profile_shelf.h"

namespace tarsel {

CommandResult RunProfilesCommand(const std::vector<std::string>& args,
                                 const std::filesystem::path& dataFolder, std::ostream& out) {
  const auto parsed = ParseJsonOnly("profiles", args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) return {kExitBadInput, *problem};
  ProfileShelf shelf(ProfileFolderOf(dataFolder));
  shelf.Rescan();
  const std::vector<ProfileEntry>& rows = shelf.Rows();
  // The loops below index bindings.profiles with the row index, so the bindings must hold an entry
  // for every row.
  const AppBindings bindings = ReadAppBindings(shelf.Folder(), rows);
  // When parsing succeeds, parsed holds a bool, which is true for --json.
  if (!std::get<bool>(parsed)) {
    // The applications follow their profile's name on its line, each after a tab, so that the
    // first field stays the name.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      out << Utf16ToUtf8(rows[i].name);
      for (const std::string& app : bindings.profiles[i].apps) out << "\t" << app;
      out << "\n";
    }
    return {};
  }
  out << "{\n  \"profiles\": [";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << (i ? ",\n" : "\n") << "    {\"name\": " << JsonString(Utf16ToUtf8(rows[i].name))
        << ", \"file\": " << JsonString(rows[i].path.string()) << ", \"applications\": [";
    const std::vector<std::string>& apps = bindings.profiles[i].apps;
    for (std::size_t a = 0; a < apps.size(); ++a) out << (a ? ", " : "") << JsonString(apps[a]);
    out << "]}";
  }
  // With no profiles the array closes as [] on the line that opened it.
  out << (rows.empty() ? "]\n}\n" : "\n  ]\n}\n");
  return {};
}

std::optional<std::string> LoadNamedProfile(const std::filesystem::path& dataFolder,
                                            std::string_view name, Configuration& config) {
  ProfileShelf shelf(ProfileFolderOf(dataFolder));
  shelf.Rescan();
  // A name that does not convert to UTF-16 cannot match any profile, so it is reported in the same
  // way as a missing name.
  const std::optional<std::u16string> wanted = Utf8ToUtf16(name);
  const std::optional<std::size_t> row = wanted ? shelf.Find(*wanted) : std::nullopt;
  if (!row) {
    return "no profile '" + std::string(name) + "' in " + shelf.Folder().string() +
           " (see tarselctl profiles)";
  }
  const std::filesystem::path& file = shelf.Rows()[*row].path;
  std::vector<uint8_t> bytes;
  const ProfileResult read = ReadProfileBytes(file, bytes);
  switch (read.outcome) {
    // Only Done parses the bytes into config; every other outcome leaves config as it was and
    // returns a message.
    case ProfileOutcome::Done:
      ParseKeymapBytes(bytes, config.block, config.store, false);
      return std::nullopt;
    case ProfileOutcome::EmptyProfile:
      return "profile '" + std::string(name) + "' is empty: save a configuration into it first";
    case ProfileOutcome::OutOfRange:
      return file.string() + ": not a configuration: " + DescribeFieldOutOfRange(*read.field);
    case ProfileOutcome::NotAProfile:
      // The message gives both sizes the reader accepts: that of an empty profile and that of a
      // full KeymapFile.
      return file.string() + ": not a profile (a profile has " + std::to_string(kEmptyProfileSize) +
             " or " + std::to_string(sizeof(KeymapFile)) + " bytes)";
    // The outcomes not named above are described by the read's file status.
    default:
      return file.string() + ": " + DescribeFileStatus(read.status);
  }
}

}  // namespace tarsel
