#include "cli/show_command.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <span>
#include <variant>

#include "cli/file_input.h"
#include "cli/keymap_report.h"
#include "config/atomic_file.h"
#include "config/keymap_file.h"

namespace tarsel {

namespace {

constexpr std::size_t kBlockOnlySize = sizeof(DeviceStateBlock);

bool AllZero(std::span<const uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

CommandResult RunShowCommand(const std::vector<std::string>& args, std::ostream& out) {
  const auto parsed = ParseFileArgument("show", args);
  if (const auto* problem = std::get_if<std::string>(&parsed)) return {kExitBadInput, *problem};
  const auto& [file, json] = std::get<FileArgument>(parsed);
  std::vector<uint8_t> bytes;
  const FileStatus status = ReadFilePrefix(file, sizeof(KeymapFile) + 1, bytes);
  if (!status.ok()) return {kExitBadInput, file.string() + ": " + DescribeFileStatus(status)};
  if (bytes.size() != sizeof(KeymapFile) && bytes.size() != kBlockOnlySize) {
    return {kExitBadInput, ConfigurationSizeProblem(file, bytes.size())};
  }
  // Zeros decoded would read as a keyboard with every key dead and the lighting off.
  if (AllZero(std::span(bytes).first(kBlockOnlySize))) {
    out << (json ? "{\n  \"empty\": true\n}\n"
                 : "empty profile: its configuration is all zero (nothing was saved into it)\n");
    return {};
  }
  auto config = std::make_unique<Configuration>();
  ParseKeymapBytes(bytes, config->block, config->store, false);
  // A file of the configuration alone has no key assignment records at all, which is not the
  // same as records that assign nothing.
  const ActionStore* store = bytes.size() == sizeof(KeymapFile) ? &config->store : nullptr;
  const KeyLabels labels = KeyLabels::BuildKeyLabels();
  out << (json ? KeymapJson(config->block, store, labels)
               : KeymapText(config->block, store, labels));
  return {};
}

}  // namespace tarsel
