// Text that tarselctl echoes back from its input.
#include "cli/report_text.h"

#include <gtest/gtest.h>

namespace tarsel {
namespace {

TEST(EscapedText, KeepsPrintableTextAndEscapesWhatCouldBreakALineOrDriveATerminal) {
  struct Case {
    std::string input;
    std::string shown;
  };
  const Case cases[] = {
      {"brightness", "brightness"},
      {"a b/c.bin", "a b/c.bin"},
      {"\xe9\x85\x8d\xe7\xbd\xae.bin", "\xe9\x85\x8d\xe7\xbd\xae.bin"},  // Chinese stays readable
      {"5\n0", "5\\n0"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[2J", "\\x1B[2J"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7F"},
      {"back\\slash", "back\\\\slash"},  // so that an escape and the text it stands for differ
      {"c1 \xc2\x9b"
       "31m",
       "c1 \\xC2\\x9B31m"},                            // CSI of the C1 set
      {"bad \xff\xfe utf-8", "bad \\xFF\\xFE utf-8"},  // not UTF-8 at all
      {"cut \xe9\x85", "cut \\xE9\\x85"},              // a sequence cut short
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapedText(c.input), c.shown) << c.shown;
  }
}

// Whatever the text, the literal is valid JSON and reads back as the text (bytes that are not
// UTF-8 as U+FFFD, which is all JSON can carry).
TEST(JsonString, EscapesWhatJsonForbidsOrATerminalActsOnAndReplacesWhatIsNotUtf8) {
  struct Case {
    std::string input;
    std::string literal;
  };
  const Case cases[] = {
      {"plain/path.bin", "\"plain/path.bin\""},
      {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
      {"\xe6\xb8\xb8\xe6\x88\x8f", "\"\xe6\xb8\xb8\xe6\x88\x8f\""},  // Chinese stays as it is
      {"a\nb\x1b[2J", "\"a\\u000Ab\\u001B[2J\""},
      {"del\x7f c1 \xc2\x9b", "\"del\\u007F c1 \\u009B\""},
      {"bad \xff\xfe end", "\"bad \\ufffd\\ufffd end\""},
      {"cut \xe6\xb8", "\"cut \\ufffd\\ufffd\""},
      {"overlong \xc0\xaf", "\"overlong \\ufffd\\ufffd\""},
      {std::string("nul\0", 4), "\"nul\\u0000\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonString(c.input), c.literal) << c.literal;
  }
}

}  // namespace
}  // namespace tarsel
