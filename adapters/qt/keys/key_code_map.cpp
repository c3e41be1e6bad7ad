#include "qt/keys/key_code_map.h"

#include <Qt>
#include <algorithm>
#include <iterator>

namespace tarsel {

namespace {

struct KeyCode {
  int from;  // a Qt key, or an XKB key code for the modifiers
  uint8_t virtualKey;
};

template <std::size_t N>
uint8_t Lookup(const KeyCode (&table)[N], int from) {
  const auto found = std::find_if(std::begin(table), std::end(table),
                                  [from](const KeyCode& entry) { return entry.from == from; });
  return found == std::end(table) ? 0 : found->virtualKey;
}

// Keys of the numeric keypad have codes of their own, whatever the Num Lock state makes them type
// (the digits are counted apart).
constexpr KeyCode kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},
    {Qt::Key_Enter, 0x6C},  // the keypad's Enter has its own entry in the key tables
    {Qt::Key_Minus, 0x6D},    {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6E},    {Qt::Key_Delete, 0x6E},
    {Qt::Key_Slash, 0x6F},    {Qt::Key_Insert, 0x60},
    {Qt::Key_End, 0x61},      {Qt::Key_Down, 0x62},
    {Qt::Key_PageDown, 0x63}, {Qt::Key_Left, 0x64},
    {Qt::Key_Clear, 0x65},    {Qt::Key_Right, 0x66},
    {Qt::Key_Home, 0x67},     {Qt::Key_Up, 0x68},
    {Qt::Key_PageUp, 0x69},
};

// Left and right modifiers by their XKB key codes; Qt reports both sides as one key.
constexpr KeyCode kModifierScanCodes[] = {
    {50, 0xA0},   // left shift
    {62, 0xA1},   // right shift
    {37, 0xA2},   // left control
    {105, 0xA3},  // right control
    {64, 0xA4},   // left alt
    {108, 0xA5},  // right alt
    {133, 0x5B},  // left windows
    {134, 0x5C},  // right windows
};

// Every other key with a code (letters, digits and function keys are counted apart).
constexpr KeyCode kKeys[] = {
    // With Shift held Qt reports the symbol a digit key types (US layout); the key is the digit.
    {Qt::Key_ParenRight, 0x30},
    {Qt::Key_Exclam, 0x31},
    {Qt::Key_At, 0x32},
    {Qt::Key_NumberSign, 0x33},
    {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},
    {Qt::Key_AsciiCircum, 0x36},
    {Qt::Key_Ampersand, 0x37},
    {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0xA0},
    {Qt::Key_Control, 0xA2},
    {Qt::Key_Alt, 0xA4},
    {Qt::Key_AltGr, 0xA5},
    {Qt::Key_Meta, 0x5B},
    {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    {Qt::Key_VolumeMute, 0xAD},
    {Qt::Key_VolumeDown, 0xAE},
    {Qt::Key_VolumeUp, 0xAF},
    {Qt::Key_MediaNext, 0xB0},
    {Qt::Key_MediaPrevious, 0xB1},
    {Qt::Key_MediaStop, 0xB2},
    {Qt::Key_MediaPlay, 0xB3},
    {Qt::Key_MediaTogglePlayPause, 0xB3},
    {Qt::Key_LaunchMedia, 0xB5},
};

}  // namespace

uint8_t VirtualKeyFor(int qtKey, uint32_t nativeScanCode, bool keypad) {
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
      return static_cast<uint8_t>(0x60 + qtKey - Qt::Key_0);
    }
    if (const uint8_t vk = Lookup(kKeypadKeys, qtKey)) return vk;
  }
  // XKB key codes are small: one beyond an int never names a modifier.
  if (nativeScanCode <= 255) {
    if (const uint8_t vk = Lookup(kModifierScanCodes, static_cast<int>(nativeScanCode))) {
      return vk;
    }
  }
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
    return static_cast<uint8_t>(qtKey);
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
    return static_cast<uint8_t>(0x70 + (qtKey - Qt::Key_F1));
  }
  return Lookup(kKeys, qtKey);
}

}  // namespace tarsel
