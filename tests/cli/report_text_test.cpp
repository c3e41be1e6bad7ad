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

}  // namespace
}  // namespace tarsel
