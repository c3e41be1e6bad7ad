/*
 * Converts between UTF-8, UTF-16 and UTF-32, and reads and writes fixed-width UTF-16LE record
 * fields. Every conversion into UTF-8 goes through AppendUtf8, which replaces surrogates and
 * out-of-range values, so its output is well formed. The conversion out of UTF-8 instead refuses
 * malformed input as a whole. Utf8SequenceLength checks one sequence at a time and drives
 * EscapedText, which copies valid printable sequences and turns everything else into visible
 * escapes.
 */
#include "config/utf_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace tarsel {

void AppendUtf8(std::string& out, char32_t code) {
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    // Each branch puts the top bits into the lead byte and six bits into each continuation byte.
    // For U+00E9 that is 0xC0|0x03 and 0x80|0x29, the bytes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    // A high surrogate combines only with a low one directly after it: D800 DC00 gives 0x10000 +
    // (0 << 10) + 0 = U+10000. A high surrogate without its partner is passed on alone, and
    // AppendUtf8 turns it into U+FFFD.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, code);
  }
  return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  for (const char32_t code : text) AppendUtf8(out, code);
  return out;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    uint32_t code = 0;
    uint32_t minimum = 0;
    // The lead byte fixes the length and its own payload bits. minimum is the smallest value that
    // length may carry, which rejects overlong forms below: C0 80 decodes to 0, under the 0x80
    // minimum.
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
      minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
      minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
      minimum = 0x10000;
    } else {
      return std::nullopt;
    }
    // A sequence cut off by the end of the text fails the whole conversion instead of being
    // dropped.
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    // Values past U+FFFF are split into a surrogate pair after subtracting 0x10000, so U+10000
    // becomes D800 DC00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

std::u16string ReadUtf16Field(std::span<const uint8_t> field) {
  std::u16string text;
  // Reads little-endian byte pairs; an odd last byte is ignored, and a field with no zero unit
  // yields all of its units.
  for (std::size_t unit = 0; 2 * unit + 1 < field.size(); ++unit) {
    const auto c = static_cast<char16_t>(field[2 * unit] | (field[2 * unit + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

void WriteUtf16Field(std::span<uint8_t> field, std::u16string_view text) {
  const std::size_t units = field.size() / 2;
  if (units == 0) return;
  // Keeps room for the terminator. With a 6-byte field (3 units) and text "abcd", only "ab" is
  // written, then the zero unit at bytes 4 and 5. A field shorter than two bytes is left
  // untouched.
  const std::size_t end = std::min({text.find(u'\0'), text.size(), units - 1});
  for (std::size_t unit = 0; unit < end; ++unit) {
    field[2 * unit] = static_cast<uint8_t>(text[unit] & 0xFF);
    field[2 * unit + 1] = static_cast<uint8_t>(text[unit] >> 8);
  }
  field[2 * end] = 0;
  field[2 * end + 1] = 0;
}

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;   // bounds of the second byte, which rule out overlong forms,
  unsigned char high = 0xBF;  // surrogates and values past U+10FFFF
  if (lead < 0x80) return 1;
  // C0 and C1 would only start overlong two-byte forms, so they are never leads. E0, ED, F0 and F4
  // narrow the second byte's range; for example, after E0 the second byte must be A0 or above, so
  // nothing below U+0800 passes in three bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string EscapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t length = Utf8SequenceLength(text);
    // U+0080 to U+009F are the C1 controls; some terminals act on them.
    const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F;
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F || length == 0 || c1) {
      if (length == 0) length = 1;
      for (std::size_t i = 0; i < length; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
        out += hex;
      }
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace tarsel
