// Conversions between the UTF-16 texts the data files hold and the UTF-8 the system speaks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarsel {

// Appends the UTF-8 form of one code point; a surrogate or a value past U+10FFFF, which no
// character has, becomes U+FFFD, so that the text stays valid UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-32 (the system's wide strings) to UTF-8, each code point as AppendUtf8 writes it.
std::string Utf32ToUtf8(std::u32string_view text);

// UTF-8 to UTF-16; nothing when the text is not valid UTF-8 (an overlong form, a surrogate, a
// cut sequence), so that no path or name is stored garbled.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// A fixed UTF-16LE text field of a record (names, paths): the code units up to the first 0 unit,
// or all of them when the field holds no terminator.
std::u16string ReadUtf16Field(std::span<const uint8_t> field);

// Stores text up to its first 0 unit, cut so that the terminator still fits, then the
// terminator. Bytes after the terminator stay as they were.
void WriteUtf16Field(std::span<uint8_t> field, std::u16string_view text);

// Length of the well-formed UTF-8 sequence at the start of text (1 to 4), 0 when it is not one
// (a stray or cut byte, an overlong form, a surrogate, past U+10FFFF) or text is empty.
std::size_t Utf8SequenceLength(std::string_view text);

// Text from the command line, a file or the keyboard as it may be shown inside a one-line message:
// control characters, bytes that are not UTF-8 and the backslash itself become escapes ("\n",
// "\x1B", "\\"), so that the message stays on its line and cannot drive the terminal.
std::string EscapedText(std::string_view text);

}  // namespace tarsel
