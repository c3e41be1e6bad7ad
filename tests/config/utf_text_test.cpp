// Conversions between UTF-8 and UTF-16, valid and invalid, and the fixed UTF-16 record fields.
#include "config/utf_text.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tarsel {
namespace {

// Each case pairs UTF-8 bytes with the expected UTF-16 text, or with nullopt where the conversion
// must refuse the whole input instead of returning part of it. The valid cases cover every UTF-8
// length and the highest code point. The refused cases cover truncation at the end and in the
// middle, overlong forms, encoded surrogates, values past U+10FFFF and bytes that can never begin
// a sequence.
TEST(UtfText, Utf8ToUtf16AcceptsValidTextAndRefusesEveryMalformedForm) {
  struct Case {
    const char* what;
    std::string utf8;
    // nullopt means refusal. An empty u16string is a valid result and is not the same thing, as
    // the "empty" case shows.
    std::optional<std::u16string> utf16;
  };
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII with a space", "/tmp/a b.txt", u"/tmp/a b.txt"},
      {"two-byte", "\xC3\xA9", u"\u00E9"},
      {"three-byte", "\xE6\xB8\xB8\xE6\x88\x8F", u"\u6E38\u620F"},
      {"four-byte becomes a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      {"embedded NUL is kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"lone continuation byte", "\x80", std::nullopt},
      {"cut two-byte sequence", "a\xC3", std::nullopt},
      {"cut four-byte sequence", "\xF0\x9F\x98", std::nullopt},
      {"lead byte without continuation",
       "\xE6"
       "ab",
       std::nullopt},
      {"overlong slash", "\xC0\xAF", std::nullopt},
      {"overlong three-byte", "\xE0\x80\xAF", std::nullopt},
      {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
      {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"invalid lead byte F8", "\xF8\x88\x80\x80\x80", std::nullopt},
      {"invalid byte FF", "\xFF", std::nullopt},
  };
  // EXPECT_EQ on two optionals compares presence as well as content. A refused input that came
  // back as an empty string would therefore fail here.
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
  }
}

// Utf16ToUtf8 returns a plain string and refuses nothing. In these cases each unpaired surrogate
// becomes EF BF BD and the units around it are kept. In "reversed pair" a low surrogate comes
// before a high one, so both units are unpaired and give two replacements, not one.
TEST(UtfText, Utf16ToUtf8JoinsPairsAndReplacesUnpairedSurrogates) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", u"", ""},
      {"ASCII", u"Macro_001", "Macro_001"},
      {"two- and three-byte", u"\u00E9\u5B8F", "\xC3\xA9\xE5\xAE\x8F"},
      {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"lone high surrogate at the end", u"a\xD800", "a\xEF\xBF\xBD"},
      {"lone low surrogate",
       u"\xDC00"
       "b",
       "\xEF\xBF\xBD"
       "b"},
      {"two high surrogates", u"\xD800\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"reversed pair", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
  }
}

// The system's wide strings: every code point at the edges of the UTF-8 lengths, and the values
// no character has, which would otherwise give bytes no UTF-8 reader accepts.
TEST(UtfText, Utf32ToUtf8WritesEachLengthAndReplacesWhatIsNoCharacter) {
  struct Case {
    const char* what;
    std::u32string utf32;
    std::string utf8;
  };
  const Case cases[] = {
      {"empty", U"", ""},
      {"last one-byte", U"\u007F", "\x7F"},
      {"first two-byte", U"\u0080", "\xC2\x80"},
      {"last two-byte", U"\u07FF", "\xDF\xBF"},
      {"first three-byte", U"\u0800", "\xE0\xA0\x80"},
      {"last three-byte", U"\uFFFF", "\xEF\xBF\xBF"},
      {"first four-byte", U"\U00010000", "\xF0\x90\x80\x80"},
      {"highest code point", U"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
      {"a surrogate", std::u32string{U'a', char32_t{0xD800}, U'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {"past U+10FFFF", std::u32string{char32_t{0x110000}}, "\xEF\xBF\xBD"},
      {"far past it", std::u32string{char32_t{0xFFFFFFFF}}, "\xEF\xBF\xBD"},
  };
  // The second check feeds each output back to the strict UTF-8 reader. A replacement must
  // therefore be well-formed UTF-8: 0x110000 and 0xFFFFFFFF both give EF BF BD, never a four-byte
  // form above U+10FFFF.
  for (const Case& c : cases) {
    EXPECT_EQ(Utf32ToUtf8(c.utf32), c.utf8) << c.what;
    EXPECT_TRUE(Utf8ToUtf16(c.utf8).has_value()) << c.what;
  }
}

TEST(UtfText, ValidTextSurvivesTheRoundTrip) {
  // Each literal is copied into a std::string. The round trip must give back identical bytes,
  // which can only hold for input the UTF-8 reader accepts.
  for (const std::string text : {"/home/user/游戏.sh", "宏A", "\xF0\x9F\x98\x80 x"}) {
    const auto utf16 = Utf8ToUtf16(text);
    // ASSERT ends the test at the first refusal, so *utf16 is never read from an empty optional.
    ASSERT_TRUE(utf16.has_value()) << text;
    EXPECT_EQ(Utf16ToUtf8(*utf16), text);
  }
}

// Every case starts from a field full of 0xEE, so the expected bytes show what was written and
// what was left alone. Units are stored low byte first, and one zero unit is always kept for the
// terminator. An 8-byte field therefore holds at most three units: "abcdef" is cut to "abc" with
// 00 00 in bytes 6 and 7.
TEST(Utf16Field, IsLittleEndianCutForItsTerminatorAndKeepsTheBytesAfterIt) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<uint8_t> bytes;  // the 8-byte field after writing over 0xEE
    std::u16string readBack;
  };
  const Case cases[] = {
      {"short", u"\u5B8FA", {0x8F, 0x5B, 'A', 0, 0, 0, 0xEE, 0xEE}, u"\u5B8FA"},
      {"exactly fits", u"abc", {'a', 0, 'b', 0, 'c', 0, 0, 0}, u"abc"},
      {"too long is cut", u"abcdef", {'a', 0, 'b', 0, 'c', 0, 0, 0}, u"abc"},
      {"stops at an embedded NUL",
       std::u16string(u"a\0b", 3),
       {'a', 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE},
       u"a"},
      {"empty", u"", {0, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, u""},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 8> field;
    field.fill(0xEE);
    WriteUtf16Field(field, c.text);
    EXPECT_EQ(std::vector<uint8_t>(field.begin(), field.end()), c.bytes) << c.what;
    // Reading stops at the first zero unit. The embedded-NUL case therefore reads back "a", and
    // the 0xEE bytes after the terminator are never looked at.
    EXPECT_EQ(ReadUtf16Field(field), c.readBack) << c.what;
  }
  // A field without a terminator is read to its end and never past it; an odd last byte is not
  // half a unit.
  const std::array<uint8_t, 5> full = {'x', 0, 'y', 0, 'z'};
  // The five bytes make two whole units, 'x' and 'y'. The fifth byte is dropped, and because there
  // is no zero unit the read ends at the array's end.
  EXPECT_EQ(ReadUtf16Field(full), u"xy");
}

}  // namespace
}  // namespace tarsel
