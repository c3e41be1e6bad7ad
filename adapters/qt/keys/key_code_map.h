// Windows virtual-key codes for the keys Qt reports, left and right modifiers told apart by
// their XKB key codes (the evdev code + 8, as both X11 and Wayland report them).
#pragma once

#include <cstdint>

namespace tarsel {

// 0 when the key has no code. keypad: the key came from the numeric keypad.
uint8_t VirtualKeyFor(int qtKey, uint32_t nativeScanCode, bool keypad = false);

}  // namespace tarsel
