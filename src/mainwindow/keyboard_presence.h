// What the window and the tray tip say about the keyboard.
#pragma once

#include <cstdint>
#include <string_view>

#include "config/language.h"

namespace tarsel {

enum class KeyboardPresence : uint8_t {
  None,       // no keyboard connected
  Answering,  // connected, and it answers
  Silent,     // connected, but it leaves requests unanswered
  InUse,      // connected, but another process holds it for now
};

// The short line the keyboard card shows.
std::u16string_view ConnectionText(Language language, KeyboardPresence presence);

}  // namespace tarsel
