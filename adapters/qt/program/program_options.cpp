/*
 * Checks the command line against the program's own options and the options Qt reads for itself.
 * It returns the options filled in, or a problem for the first bad argument. Toolkit options,
 * together with any value they take, are accepted and skipped, and are left for Qt to read.
 */
#include "qt/program/program_options.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "config/utf_text.h"

namespace tarsel {

namespace {

// The options every Qt widget application reads itself (QGuiApplication, QApplication and the
// X11 platform), named without their leading dash; Qt takes each with one dash or two.
constexpr std::string_view kToolkitOptionsWithValue[] = {"platform",
                                                         "platformpluginpath",
                                                         "platformtheme",
                                                         "plugin",
                                                         "qwindowgeometry",
                                                         "geometry",
                                                         "qwindowicon",
                                                         "icon",
                                                         "qwindowtitle",
                                                         "title",
                                                         "session",
                                                         "display",
                                                         "name",
                                                         "visual",
                                                         "style",
                                                         "stylesheet"};
constexpr std::string_view kToolkitFlags[] = {"reverse", "widgetcount", "nograb",
                                              "dograb",  "sync",        "testability"};
// Options that carry their value after '=' in the same argument.
constexpr std::string_view kToolkitOptionsWithEquals[] = {
    "style=", "stylesheet=", "qmljsdebugger=", "dialogs=", "fontengine="};

bool Contains(std::span<const std::string_view> names, std::string_view name) {
  // Names must match exactly, after their dashes are stripped.
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsToolkitOptionWithEquals(std::string_view name) {
  return std::any_of(std::begin(kToolkitOptionsWithEquals), std::end(kToolkitOptionsWithEquals),
                     [&](std::string_view prefix) { return name.starts_with(prefix); });
}

OptionProblem Problem(std::string_view what, std::string_view argument) {
  // For example, Problem("unknown option", "--foo") gives "unknown option '--foo' (see --help)",
  // with the argument passed through EscapedText.
  return {std::string(what) + " '" + EscapedText(argument) + "' (see --help)"};
}

}  // namespace

std::variant<ProgramOptions, OptionProblem> ParseProgramOptions(std::span<const char* const> args) {
  ProgramOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Help and version only set flags: the remaining arguments are still checked, so "--help
    // --bogus" gives a problem.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--log-reports") {
      // The next argument is taken as the file even when it starts with a dash; as the last
      // argument, the option is a problem.
      if (i + 1 >= args.size()) return OptionProblem{"--log-reports needs a file"};
      options.reportLogPath = args[++i];
    } else if (arg.starts_with("-") && arg.size() > 1) {
      // One or two dashes are stripped, so "-display" and "--display" both give "display";
      // "---display" gives "-display", which is unknown.
      std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
      if (Contains(kToolkitOptionsWithValue, name)) {
        if (i + 1 >= args.size()) return Problem("a value is missing after", arg);
        // Skips the value the toolkit will read.
        ++i;  // the toolkit's value, whatever it looks like
      } else if (!Contains(kToolkitFlags, name) && !IsToolkitOptionWithEquals(name)) {
        return Problem("unknown option", arg);
      }
    } else {
      // Every argument without a leading dash is refused.
      return Problem("unexpected argument", arg);
    }
  }
  return options;
}

}  // namespace tarsel
