// Text without the blanks at its ends, for lines of the program's text files and typed names.
#pragma once

#include <string_view>

namespace tarsel {

// Spaces, tabs and the carriage return a line of a file written with CR LF line ends keeps.
inline constexpr std::string_view kLineBlanks = " \t\r";

// text with every character of blanks taken away at both ends.
constexpr std::string_view Trimmed(std::string_view text, std::string_view blanks = kLineBlanks) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace tarsel
