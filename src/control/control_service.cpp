/*
 * Carries out one decoded control request against the keyboard owner and returns the whole reply
 * as text. Serve picks the handler by kind. Read turns what owner_ read into hex-encoded lines.
 * Set and Apply each build a change to the device state block and hand it to owner_, then pass the
 * write's result to Written, which turns it into the closing line. Every path ends with exactly
 * one result line, so a client can stop reading there.
 */
#include "control/control_service.h"

#include <memory>
#include <span>
#include <variant>

#include "config/configuration_ranges.h"
#include "config/keymap_file.h"
#include "control/command_result.h"
#include "control/setting_change.h"
#include "control/write_outcome.h"

namespace tarsel {

std::string ControlService::Serve(const ControlRequest& request) {
  switch (request.kind) {
    case ControlKind::Read:
      return Read(true);
    case ControlKind::Version:
      return Read(false);
    case ControlKind::Set:
      return Set(request);
    case ControlKind::Apply:
      return Apply(request);
    case ControlKind::Watch:
      return EncodeResultLine(kExitOk);
  }
  // Reached only for a kind value outside the enum, because every listed kind returns inside the
  // switch.
  return EncodeResultLine(kExitBadInput, "unknown request");
}

std::string ControlService::Read(bool wholeConfiguration) {
  // The configuration is built on the heap; for a version-only read just its firmwareVersion is
  // filled.
  auto config = std::make_unique<Configuration>();
  const ReadResult read =
      wholeConfiguration ? owner_.ReadWhole(*config) : owner_.ReadVersion(config->firmwareVersion);
  // A missing keyboard gets its own exit code; any other failed read is reported as a device
  // failure.
  if (read.status == ReadStatus::NoKeyboard) {
    return EncodeResultLine(kExitNoKeyboard, kNoKeyboardMessage);
  }
  if (!read.ok()) return EncodeResultLine(kExitDeviceFailed, kReadFailedMessage);
  std::string reply = EncodeReplyLine("firmware", HexEncode(config->firmwareVersion));
  if (wholeConfiguration) {
    // The block goes out as the raw bytes of the struct, hex-encoded, so the reader must share
    // that struct's layout.
    reply += EncodeReplyLine("block",
                             HexEncode(std::span(reinterpret_cast<const uint8_t*>(&config->block),
                                                 sizeof(config->block))));
  }
  return reply + EncodeResultLine(kExitOk);
}

std::string ControlService::Set(const ControlRequest& request) {
  auto parsed = ParseSettingChanges(request.args);
  if (const auto* error = std::get_if<SettingError>(&parsed)) {
    return EncodeResultLine(kExitBadInput, error->message);
  }
  const auto& changes = std::get<std::vector<SettingChange>>(parsed);
  // Every change was validated above, so the callback only assigns, in the order the words gave
  // them.
  return Written(owner_.Change([&](DeviceStateBlock& block) {
    for (const SettingChange& change : changes) ApplySettingChange(change, block);
  }));
}

std::string ControlService::Apply(const ControlRequest& request) {
  // The client checked its file; the socket is still an input, so its bytes are checked again.
  if (request.payload.size() != sizeof(KeymapFile)) {
    return EncodeResultLine(kExitBadInput, "apply: not a whole configuration");
  }
  if (const auto field = FindFieldOutOfRange(std::span<const uint8_t>(request.payload))) {
    return EncodeResultLine(kExitBadInput,
                            "apply: not a configuration: " + DescribeFieldOutOfRange(*field));
  }
  auto applied = std::make_unique<Configuration>();
  ParseKeymapBytes(request.payload, applied->block, applied->store, false);
  ResetKeyCodes(applied->store);
  return Written(owner_.ChangeWithAssignments(
      [&](DeviceStateBlock& block) { block = applied->block; }, &applied->store));
}

std::string ControlService::Written(const WriteResult& result) {
  const CommandResult outcome = DescribeWrite(result);
  // NothingToSend also counts as success here, so a keymap-file problem is still reported when
  // nothing new reached the keyboard.
  if (outcome.exitCode == kExitOk) {
    const std::string problem = owner_.KeymapProblem();
    if (!problem.empty()) {
      return EncodeResultLine(kExitFileFailed,
                              "the keyboard holds the new configuration, but the file system "
                              "refused " +
                                  problem + "; the keys' host actions stay as they were");
    }
  }
  return EncodeResultLine(outcome.exitCode, outcome.error);
}

}  // namespace tarsel
