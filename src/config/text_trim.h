// Text without the blanks at its ends, and with its ASCII letters in lower case: for lines of the
// program's text files, typed names and file names matched without regard to case.
#pragma once

#include <string>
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

// c with A to Z made a to z; any other byte, one of a UTF-8 sequence too, as it is.
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

}  // namespace tarsel
