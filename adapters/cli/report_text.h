// Small pieces of text shared by the reports tarselctl prints.
#pragma once

#include <string>
#include <string_view>

#include "config/utf_text.h"  // EscapedText, for every message that echoes input

namespace tarsel {

// Two upper-case hex digits of the low byte: "0A".
std::string Hex2(unsigned value);

// A JSON string literal of text: quotes, backslashes and control characters escaped, and each
// byte that is not UTF-8 replaced by U+FFFD, so that the output is valid JSON whatever the text.
std::string JsonString(std::string_view text);

}  // namespace tarsel
