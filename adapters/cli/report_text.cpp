#include "report_text.h"

#include <cstdint>
#include <cstdio>

namespace tarsel {

std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
  return text;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    const std::size_t length = Utf8SequenceLength(text);
    // U+0080 to U+009F, the C1 controls, are two bytes: C2 and the code point's own byte.
    const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F;
    if (length == 0) {
      // JSON text is UTF-8: a byte that is not (a file name, an environment value) is replaced.
      out += "\\ufffd";
      text.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00" + Hex2(c);
    } else if (c1) {
      out += "\\u00" + Hex2(static_cast<unsigned char>(text[1]));
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out + "\"";
}

}  // namespace tarsel
