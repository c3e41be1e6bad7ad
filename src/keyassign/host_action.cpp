/*
 * Opens what a key's host-action record points to: finds the record by key code, reads its stored
 * UTF-16 path, splits it into a working directory and a target, and asks the shell to open the
 * target from there. The outcome tells which step stopped it.
 */
#include "keyassign/host_action.h"
#include "config/utf_text.h"

namespace tarsel {

// Linear scan in index order, so the first match wins and later records with the same key code are
// ignored.
std::optional<std::size_t> FindHostActionRecord(const ActionStore& store, uint8_t keyCode) {
  for (std::size_t i = 0; i < store.records.size(); ++i) {
    const ActionRecord& record = store.records[i];
    if (IsHostActionKind(record.kind) && record.keyCode == keyCode) return i;
  }
  return std::nullopt;
}

std::u16string RecordPath(const ActionRecord& record) {
  return ReadUtf16Field(record.path);
}

std::optional<HostActionTarget> SplitHostActionPath(std::u16string_view path) {
  // An empty path or one without '/' gives npos here and is never launched.
  const auto slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return std::nullopt;
  std::u16string_view directory = path.substr(0, slash);
  const std::u16string_view file = path.substr(slash + 1);
  // Trailing '/': "/docs/" opens "/docs" from "/docs", and "/" alone opens the root.
  if (file.empty()) {
    // A folder given with its final '/': open the folder itself, from within it.
    if (directory.empty()) return HostActionTarget{"/", "/"};
    const std::filesystem::path folder = Utf16ToUtf8(directory);
    return HostActionTarget{folder, folder};
  }
  // "/a.exe" leaves an empty directory, so the root is used.
  return HostActionTarget{directory.empty() ? std::filesystem::path("/")
                                            : std::filesystem::path(Utf16ToUtf8(directory)),
                          Utf16ToUtf8(file)};
}

HostActionOutcome OnHostActionKey(const ActionStore& store, uint8_t keyCode, Shell& shell) {
  const auto index = FindHostActionRecord(store, keyCode);
  if (!index) return HostActionOutcome::NoRecord;
  const auto target = SplitHostActionPath(RecordPath(store.records[*index]));
  if (!target) return HostActionOutcome::BadPath;
  return shell.Open(target->file, target->directory) ? HostActionOutcome::Launched
                                                     : HostActionOutcome::LaunchFailed;
}

}  // namespace tarsel
