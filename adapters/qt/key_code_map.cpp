/*
 * Translates a Qt key, its XKB key code and a keypad flag into a one-byte virtual-key number, with
 * 0 meaning there is no code. Keypad keys are tried first. Then the eight side-specific modifiers
 * are matched by key code, then letters, digits and F1–F24 by arithmetic. Everything else goes
 * through one switch.
 */
#include "key_code_map.h"

#include <Qt>

namespace tarsel {

namespace {

// Keys of the numeric keypad have codes of their own, whatever the Num Lock state makes them type.
uint8_t KeypadVirtualKey(int qtKey) {
  // For example, keypad Key_7 gives 0x60 + 7 = 0x67.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return static_cast<uint8_t>(0x60 + qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk:
      return 0x6A;
    case Qt::Key_Plus:
      return 0x6B;
    case Qt::Key_Enter:
      return 0x6C;  // the keypad's Enter has its own entry in the key tables
    case Qt::Key_Minus:
      return 0x6D;
    case Qt::Key_Period:
    // The keypad's decimal key can arrive as Period, Comma or Delete; all three give 0x6E.
    case Qt::Key_Comma:
    case Qt::Key_Delete:
      return 0x6E;
    case Qt::Key_Slash:
      return 0x6F;
    // With Num Lock off, keypad digits arrive as navigation keys. Each one gets its digit's code:
    // Insert shares 0x60 with keypad 0, and PageUp shares 0x69 with keypad 9.
    case Qt::Key_Insert:
      return 0x60;
    case Qt::Key_End:
      return 0x61;
    case Qt::Key_Down:
      return 0x62;
    case Qt::Key_PageDown:
      return 0x63;
    case Qt::Key_Left:
      return 0x64;
    case Qt::Key_Clear:
      return 0x65;
    case Qt::Key_Right:
      return 0x66;
    case Qt::Key_Home:
      return 0x67;
    case Qt::Key_Up:
      return 0x68;
    case Qt::Key_PageUp:
      return 0x69;
    default:
      // Returning 0 lets VirtualKeyFor fall through to the main-row codes for this key.
      return 0;
  }
}

}  // namespace

// Order matters: keypad first, so keypad Plus gives 0x6B, not 0xBB. Modifiers by key code come
// before the Qt key, so the left and right sides stay apart.
uint8_t VirtualKeyFor(int qtKey, uint32_t nativeScanCode, bool keypad) {
  if (keypad) {
    if (const uint8_t vk = KeypadVirtualKey(qtKey)) return vk;
  }
  // Modifiers by their XKB key codes.
  switch (nativeScanCode) {
    case 50:
      return 0xA0;  // left shift
    case 62:
      return 0xA1;  // right shift
    case 37:
      return 0xA2;  // left control
    case 105:
      return 0xA3;  // right control
    case 64:
      return 0xA4;  // left alt
    case 108:
      return 0xA5;  // right alt
    case 133:
      return 0x5B;  // left windows
    case 134:
      return 0x5C;  // right windows
    default:
      break;
  }
  // Qt's letter and digit keys equal their ASCII codes, so Key_A (0x41) gives 0x41.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
    return static_cast<uint8_t>(qtKey);
  }
  // For example, F5 gives 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
    return static_cast<uint8_t>(0x70 + (qtKey - Qt::Key_F1));
  }
  switch (qtKey) {
    // With Shift held Qt reports the symbol a digit key types (US layout); the key is the digit.
    case Qt::Key_ParenRight:
      return 0x30;
    case Qt::Key_Exclam:
      return 0x31;
    case Qt::Key_At:
      return 0x32;
    case Qt::Key_NumberSign:
      return 0x33;
    case Qt::Key_Dollar:
      return 0x34;
    case Qt::Key_Percent:
      return 0x35;
    case Qt::Key_AsciiCircum:
      return 0x36;
    case Qt::Key_Ampersand:
      return 0x37;
    // Only reached off the keypad, since keypad Asterisk already returned 0x6A.
    case Qt::Key_Asterisk:
      return 0x38;
    case Qt::Key_ParenLeft:
      return 0x39;
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0x09;
    case Qt::Key_Return:
    // Enter off the keypad gives the same 0x0D as Return; on the keypad it gave 0x6C earlier.
    case Qt::Key_Enter:
      return 0x0D;
    // Reached only when the key code matched none of the modifiers above, so the left-side code is
    // used.
    case Qt::Key_Shift:
      return 0xA0;
    case Qt::Key_Control:
      return 0xA2;
    case Qt::Key_Alt:
      return 0xA4;
    case Qt::Key_AltGr:
      return 0xA5;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
      return 0x5B;
    case Qt::Key_Super_R:
      return 0x5C;
    case Qt::Key_Pause:
      return 0x13;
    case Qt::Key_CapsLock:
      return 0x14;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Print:
      return 0x2C;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    case Qt::Key_Menu:
      return 0x5D;
    case Qt::Key_NumLock:
      return 0x90;
    case Qt::Key_ScrollLock:
      return 0x91;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
      return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater:
      return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
      return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
      return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
      return 0xDE;
    case Qt::Key_VolumeMute:
      return 0xAD;
    case Qt::Key_VolumeDown:
      return 0xAE;
    case Qt::Key_VolumeUp:
      return 0xAF;
    case Qt::Key_MediaNext:
      return 0xB0;
    case Qt::Key_MediaPrevious:
      return 0xB1;
    case Qt::Key_MediaStop:
      return 0xB2;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
      return 0xB3;
    case Qt::Key_LaunchMedia:
      return 0xB5;
    // Any Qt key not listed has no code, and callers get 0.
    default:
      return 0;
  }
}

}  // namespace tarsel
