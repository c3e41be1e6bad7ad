/*
 * Maps each keyboard presence to its one-line status text in English or Chinese.
 */
#include "mainwindow/keyboard_presence.h"

namespace tarsel {

std::u16string_view ConnectionText(Language language, KeyboardPresence presence) {
  switch (presence) {
    case KeyboardPresence::Answering:
      return Pick(language, u"Keyboard connected", u"键盘已连接");
    case KeyboardPresence::Silent:
      return Pick(language, u"Connected, not answering", u"已连接，无响应");
    case KeyboardPresence::InUse:
      return Pick(language, u"In use by another program", u"正被其他程序使用");
    // None, and any value outside the enum, falls through to the no-keyboard text.
    case KeyboardPresence::None:
      break;
  }
  return Pick(language, u"No keyboard connected", u"未连接键盘");
}

}  // namespace tarsel
