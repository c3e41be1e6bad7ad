/*
 * Builds, writes, reads and removes the login autostart desktop entry. AutostartEntryPath places
 * it under the user's configuration folder. AutostartEntryText turns the program path into the
 * entry's text, quoting Exec twice over. TurnAutostartOn creates the folder and then writes that
 * text by atomic replacement; TurnAutostartOff removes the file, and IsAutostartOn only scans its
 * lines. Both on and off report an empty entry path as a missing configuration folder, and
 * DescribeAutostartResult turns any result into one line.
 */
#include "config/autostart_entry.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "config/atomic_file.h"

namespace tarsel {

namespace {

// An argument of Exec, always quoted: inside the quotes '"', '`', '$' and '\' take a backslash.
// The value as a whole is then a string of the entry, where '\' is written twice; '%' starts a
// field code and is written twice as well.
std::string QuotedExecArgument(const std::string& argument) {
  // Example: /a$b becomes "/a\\$b". The entry's string turns the two backslashes into one, which
  // leaves \$ for the Exec quoting to unescape.
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
      quoted += c;
    } else if (c == '\\') {
      // A backslash becomes four: Exec's escaping needs two, and the string escaping doubles each
      // of those.
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      // A doubled percent sign is read as a literal '%', so no field code in the path gets
      // expanded.
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

bool HasControlCharacter(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Newline and the other bytes below 0x20 would break the line-based entry, for example by
    // ending the Exec line early. Bytes of 0x80 and above pass, so UTF-8 paths are kept.
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

std::filesystem::path AutostartEntryPath(const UserEnvironment& env) {
  const std::filesystem::path config = UserConfigHome(env);
  // The empty path is how callers learn there is no folder; TurnAutostartOn and TurnAutostartOff
  // report it as NoConfigFolder.
  if (config.empty()) return {};
  return config / "autostart" / "tarsel.desktop";
}

std::optional<std::string> AutostartEntryText(const std::filesystem::path& program) {
  const std::string path = program.string();
  // A relative path is rejected because it could not be resolved from the session's working
  // folder.
  if (!program.is_absolute() || HasControlCharacter(path)) return std::nullopt;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tarsel Gaming Keyboard\n"
         "Comment=Carries out the programs, files and sounds bound to the keyboard's keys\n"
         "Exec=" +
         QuotedExecArgument(path) +
         "\n"
         "Icon=tarsel\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::string DescribeAutostartResult(const AutostartResult& result) {
  switch (result.error) {
    case AutostartError::None:
      return "done";
    case AutostartError::NoConfigFolder:
      return "no configuration folder: set HOME or XDG_CONFIG_HOME";
    case AutostartError::BadProgramPath:
      return "the program's path cannot be written in a desktop entry";
    case AutostartError::CannotWrite:
      // Carries the status from either the folder creation or the file replacement, whichever
      // failed.
      return DescribeFileStatus(result.file);
    case AutostartError::CannotRemove:
      return std::string("cannot remove: ") + std::strerror(result.file.systemError);
  }
  // Reached only for a value outside the enumerators, since every case returns.
  return "unknown error";
}

bool IsAutostartOn(const std::filesystem::path& entry) {
  if (entry.empty()) return false;
  std::ifstream in(entry);
  // A missing or unreadable entry counts as off.
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Only this exact line is recognised: "Hidden=True" or "Hidden = true" leave the entry on, and
    // no other key is consulted.
    if (line == "Hidden=true") return false;
  }
  return true;
}

AutostartResult TurnAutostartOn(const std::filesystem::path& entry,
                                const std::filesystem::path& program) {
  if (entry.empty()) return {AutostartError::NoConfigFolder, {}};
  const std::optional<std::string> text = AutostartEntryText(program);
  if (!text) return {AutostartError::BadProgramPath, {}};
  // The folder's errno is reported under CannotOpen, so it is described as an opening failure.
  if (const int error = CreatePrivateFolders(entry.parent_path()); error != 0) {
    return {AutostartError::CannotWrite, {FileError::CannotOpen, error}};
  }
  // The whole file is replaced, so an existing entry, including one marked Hidden=true, becomes
  // the fresh text.
  const FileStatus written =
      ReplaceFileAtomically(entry, {reinterpret_cast<const uint8_t*>(text->data()), text->size()});
  if (!written.ok()) return {AutostartError::CannotWrite, written};
  return {};
}

AutostartResult TurnAutostartOff(const std::filesystem::path& entry) {
  if (entry.empty()) return {AutostartError::NoConfigFolder, {}};
  std::error_code error;
  std::filesystem::remove(entry, error);
  // An ENOENT is treated like an entry that is already gone, so turning off twice still succeeds.
  if (error && error.value() != ENOENT) {
    // The errno goes into file.systemError, which DescribeAutostartResult hands to strerror.
    return {AutostartError::CannotRemove, {FileError::CannotReplace, error.value()}};
  }
  return {};
}

}  // namespace tarsel
