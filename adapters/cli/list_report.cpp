/*
 * Turns the one keyboard that `tarselctl list` found into a report: ListText writes indented lines
 * for people, and ListJson writes a one-element keyboards array for scripts. Both use the fixed
 * USB id and the same firmware text. No keyboard gives empty text, or an empty array in JSON.
 */
#include "cli/list_report.h"

#include "cli/report_text.h"

namespace tarsel {

namespace {

constexpr char kUsbId[] = "04d9:a1dd";

// Only the first two of the four version bytes are used, each printed in decimal and joined by a
// dot: {1, 23, 0, 0} gives "1.23".
std::string FirmwareText(const std::array<uint8_t, 4>& version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]);
}

// An absent value becomes the JSON literal null, and a present one becomes an escaped, quoted
// string.
std::string JsonOrNull(const std::optional<std::string>& text) {
  return text ? JsonString(*text) : "null";
}

// Failed breaks out of the switch instead of returning, so the return after the switch also covers
// a value outside the three named enumerators.
const char* AccessName(ListedKeyboard::Access access) {
  switch (access) {
    case ListedKeyboard::Access::Open:
      return "open";
    case ListedKeyboard::Access::Denied:
      return "denied";
    case ListedKeyboard::Access::Failed:
      break;
  }
  return "failed";
}

}  // namespace

std::string ListText(const std::optional<ListedKeyboard>& keyboard) {
  if (!keyboard) return {};
  std::string text = std::string("keyboard ") + kUsbId + "\n";
  text +=
      "  command interface: " + EscapedText(keyboard->commandInterface.value_or("(absent)")) + "\n";
  text += "  event interface: " + EscapedText(keyboard->eventInterface.value_or("(absent)")) + "\n";
  // The reason and the fix go to stderr, as every error does.
  if (keyboard->access == ListedKeyboard::Access::Denied) return text + "  access: denied\n";
  // Open and Failed both reach the firmware line; "(no answer)" stands in when the keyboard gave
  // no version.
  return text + "  firmware: " +
         (keyboard->firmware ? FirmwareText(*keyboard->firmware) : std::string("(no answer)")) +
         "\n";
}

std::string ListJson(const std::optional<ListedKeyboard>& keyboard) {
  if (!keyboard) return "{\n  \"keyboards\": []\n}\n";
  const std::optional<std::string> firmware =
      keyboard->firmware ? std::optional(FirmwareText(*keyboard->firmware)) : std::nullopt;
  // An empty problem string is written as null, not as "".
  const std::optional<std::string> problem =
      keyboard->problem.empty() ? std::nullopt : std::optional(keyboard->problem);
  return std::string("{\n  \"keyboards\": [\n    {\"usb\": \"") + kUsbId +
         "\", \"commandInterface\": " + JsonOrNull(keyboard->commandInterface) +
         ", \"eventInterface\": " + JsonOrNull(keyboard->eventInterface) + ", \"access\": \"" +
         AccessName(keyboard->access) + "\", \"firmware\": " + JsonOrNull(firmware) +
         ", \"problem\": " + JsonOrNull(problem) + "}\n  ]\n}\n";
}

}  // namespace tarsel
