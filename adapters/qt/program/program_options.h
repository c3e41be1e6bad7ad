// The command line of the tarsel program, read before the toolkit starts: what tarsel itself
// takes, what it leaves to the toolkit, and what neither knows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>

namespace tarsel {

struct ProgramOptions {
  bool help = false;
  bool version = false;
  // --log-reports FILE: every report to and from the keyboard goes to FILE.
  std::optional<std::string> reportLogPath;
};

// Why the command line was refused: one line for stderr, without the program's name. The
// argument it names is escaped.
struct OptionProblem {
  std::string message;
};

// args are the arguments after the program's name. The toolkit's own options (-platform NAME,
// -style NAME, -reverse, with one dash or two) are accepted and left for the toolkit.
std::variant<ProgramOptions, OptionProblem> ParseProgramOptions(std::span<const char* const> args);

}  // namespace tarsel
