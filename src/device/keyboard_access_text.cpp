/*
 * Builds the English and Chinese messages for a keyboard this user may not open, each quoting
 * reason unchanged in parentheses before the udev-rule and replug advice.
 */
#include "device/keyboard_access_text.h"

namespace tarsel {

KeyboardAccessText KeyboardClosedToUserText(std::u16string_view reason) {
  KeyboardAccessText text;
  text.english = u"The keyboard is connected, but this user may not open it (";
  text.english += reason;
  text.english +=
      u"). Install the udev rule (README, \"Using a real keyboard\"), then unplug and replug the "
      u"keyboard.";
  text.chinese = u"键盘已连接，但当前用户无权打开它（";
  text.chinese += reason;
  text.chinese +=
      u"）。请安装 udev 规则（见 README 的 \"Using a real keyboard\" "
      u"一节），然后拔下并重新插入键盘。";
  return text;
}

}  // namespace tarsel
