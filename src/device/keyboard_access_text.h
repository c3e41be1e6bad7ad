// What the user is told when the keyboard is connected but this user may not open it. The window
// and tarselctl say the same, each in the language it was set to.
#pragma once

#include <string>
#include <string_view>

namespace tarsel {

struct KeyboardAccessText {
  std::u16string english;
  std::u16string chinese;
};

// The problem, the transport's own words for it (reason, unchanged) and the fix: the udev rule,
// then unplugging and replugging the keyboard.
KeyboardAccessText KeyboardClosedToUserText(std::u16string_view reason);

// The caption of the window's message box.
inline constexpr std::u16string_view kKeyboardAccessCaptionEnglish = u"Keyboard access";
inline constexpr std::u16string_view kKeyboardAccessCaptionChinese = u"键盘访问权限";

}  // namespace tarsel
