// The virtual-key codes the key capture stores for the keys Qt reports.
#include "qt/keys/key_code_map.h"

#include <gtest/gtest.h>

#include <Qt>

namespace tarsel::testing {
namespace {

TEST(KeyCodeMapTest, EachKeyGetsItsCode) {
  struct Case {
    int qtKey;
    uint32_t scanCode;
    bool keypad;
    uint8_t expected;
  };
  const Case cases[] = {
      {Qt::Key_A, 38, false, 0x41},
      {Qt::Key_Z, 52, false, 0x5A},
      {Qt::Key_7, 16, false, 0x37},
      {Qt::Key_F1, 67, false, 0x70},
      {Qt::Key_F24, 0, false, 0x87},
      // With Shift held the symbol is reported; the key is the digit, the punctuation key.
      {Qt::Key_Exclam, 10, false, 0x31},
      {Qt::Key_ParenRight, 19, false, 0x30},
      {Qt::Key_Colon, 47, false, 0xBA},
      {Qt::Key_Question, 61, false, 0xBF},
      // Both sides of a modifier by the XKB key code, whatever Qt calls it.
      {Qt::Key_Shift, 50, false, 0xA0},
      {Qt::Key_Shift, 62, false, 0xA1},
      {Qt::Key_Control, 105, false, 0xA3},
      {Qt::Key_Alt, 108, false, 0xA5},
      {Qt::Key_Meta, 134, false, 0x5C},
      {Qt::Key_Shift, 0, false, 0xA0},  // no key code: the left one
      // The keypad has codes of its own; the main block's keys keep theirs.
      {Qt::Key_Enter, 104, true, 0x6C},
      {Qt::Key_Enter, 36, false, 0x0D},
      {Qt::Key_5, 84, true, 0x65},
      {Qt::Key_Clear, 84, true, 0x65},
      {Qt::Key_Delete, 91, true, 0x6E},
      {Qt::Key_Delete, 119, false, 0x2E},
      {Qt::Key_Plus, 86, true, 0x6B},
      {Qt::Key_Plus, 21, false, 0xBB},
      {Qt::Key_Space, 65, true, 0x20},  // not a keypad key: the main code
      {Qt::Key_MediaTogglePlayPause, 172, false, 0xB3},
      {Qt::Key_unknown, 0, false, 0},
      {Qt::Key_Launch0, 0, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyFor(c.qtKey, c.scanCode, c.keypad), c.expected)
        << std::hex << c.qtKey << " scan " << std::dec << c.scanCode << " keypad " << c.keypad;
  }
}

}  // namespace
}  // namespace tarsel::testing
