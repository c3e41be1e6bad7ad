// Small pieces of text shared by the reports tarselctl prints.
#pragma once

#include <string>
#include <string_view>

namespace tarsel {

// Two upper-case hex digits of the low byte: "0A".
std::string Hex2(unsigned value);

// A JSON string literal of UTF-8 text, quotes and control characters escaped.
std::string JsonString(std::string_view text);

// Text from the command line, a file or the keyboard as it may be shown inside a one-line message:
// control characters, bytes that are not UTF-8 and the backslash itself become escapes ("\n",
// "\x1B", "\\"), so that the message stays on its line and cannot drive the terminal.
std::string EscapedText(std::string_view text);

}  // namespace tarsel
