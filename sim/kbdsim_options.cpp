/*
 * Turns the argument list into one KbdsimCommand. A first word of "press", "plug" or "unplug"
 * selects that subcommand's parser, and anything else is read as serving options. Each parser
 * stops at the first problem and returns it as an OptionsError, so later arguments are never
 * examined. Every number passes through ParseUnsigned, and a repeated option keeps its last value.
 */
#include "kbdsim_options.h"

#include <charconv>
#include <limits>

namespace tarsel {
namespace {

constexpr uint64_t kMaxPageDelayMs = 60'000;

// Decimal, or hexadecimal with a 0x prefix; the whole text must be the number.
std::optional<uint64_t> ParseUnsigned(const std::string& text) {
  int base = 10;
  std::size_t start = 0;
  // The size test needs at least one digit after the prefix; "0x1F" parses "1F" in base 16 to 31,
  // while a bare "0x" stays decimal and fails at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    start = 2;
  }
  uint64_t value = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  if (first == last) return std::nullopt;
  const auto [end, error] = std::from_chars(first, last, value, base);
  // from_chars takes no sign for an unsigned type and reports values beyond 64 bits as an error,
  // and the end check rejects trailing text such as "12ms".
  if (error != std::errc{} || end != last) return std::nullopt;
  return value;
}

KbdsimCommand ParsePress(const std::vector<std::string>& args) {
  PressOptions press;
  std::optional<uint64_t> code;
  // Starts at 1 to skip the word "press"; only one key code is taken, and any later positional
  // argument is an error.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--dir") {
      if (i + 1 >= args.size()) return OptionsError{"--dir needs a folder"};
      press.folder = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return OptionsError{"press: unknown option '" + arg + "'"};
    } else if (code) {
      return OptionsError{"press: unexpected argument '" + arg + "'"};
    } else {
      code = ParseUnsigned(arg);
      // "0x100" parses to 256 and is rejected here as too large for a key code.
      if (!code || *code > std::numeric_limits<uint8_t>::max()) {
        return OptionsError{"press: key code must be 0 to 255 (decimal or 0x-hex), not '" + arg +
                            "'"};
      }
    }
  }
  if (!code) return OptionsError{"press needs a key code"};
  press.keyCode = static_cast<uint8_t>(*code);
  return press;
}

KbdsimCommand ParsePlug(const std::vector<std::string>& args) {
  PlugOptions plug;
  // The caller sends only "plug" or "unplug" here, so any word that is not "plug" means unplug;
  // --dir is the only option accepted.
  plug.plug = args[0] == "plug";
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] != "--dir")
      return OptionsError{args[0] + ": unexpected argument '" + args[i] + "'"};
    if (i + 1 >= args.size()) return OptionsError{"--dir needs a folder"};
    plug.folder = args[++i];
  }
  return plug;
}

}  // namespace

KbdsimCommand ParseKbdsimArguments(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "press") return ParsePress(args);
  if (!args.empty() && (args[0] == "plug" || args[0] == "unplug")) return ParsePlug(args);

  ServeOptions serve;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--dir" || arg == "--log" || arg == "--page-delay-ms" ||
                            arg == "--stall-after" || arg == "--exit-after";
    if (arg == "--drop-acks" || arg == "--usb") {
      (arg == "--usb" ? serve.usb : serve.dropAcks) = true;
      continue;
    }
    if (!takesValue) return OptionsError{"unknown argument '" + arg + "'"};
    if (i + 1 >= args.size()) return OptionsError{arg + " needs a value"};
    const std::string& value = args[++i];
    if (arg == "--dir" || arg == "--log") {
      // An empty value already means the default folder or no log in ServeOptions, so it cannot be
      // given explicitly.
      if (value.empty()) return OptionsError{arg + " needs a non-empty value"};
      (arg == "--dir" ? serve.folder : serve.logFile) = value;
      continue;
    }
    const std::optional<uint64_t> number = ParseUnsigned(value);
    if (!number) return OptionsError{arg + " needs a whole number, not '" + value + "'"};
    if (arg == "--page-delay-ms") {
      if (*number > kMaxPageDelayMs) return OptionsError{"--page-delay-ms is at most 60000"};
      serve.pageDelay = std::chrono::milliseconds(*number);
    } else if (arg == "--stall-after") {
      serve.stallAfter = *number;
    } else {
      // --stall-after 0 is accepted and means nothing is answered, whereas --exit-after needs at
      // least one report.
      if (*number == 0) return OptionsError{"--exit-after needs at least 1"};
      serve.exitAfter = *number;
    }
  }
  return serve;
}

}  // namespace tarsel
