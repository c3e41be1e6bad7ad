// Pop-up (context) menu port: a modal menu shown at a point of the screen.
//
// A core window class builds the items and asks its WindowHost to run the menu; the call returns
// when the user chose an item or dismissed the menu (a click elsewhere, Escape, the window losing
// the focus). Item texts are set by the caller each time, so they follow the UI language.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarsel {

struct MenuItem {
  std::u16string text;
  int commandId = 0;
  bool enabled = true;
  bool separator = false;  // a separator line; text and commandId are not used

  static MenuItem Separator() { return {{}, 0, true, true}; }
};

// The chosen item's command id; none when the menu was dismissed or the item was disabled.
using MenuChoice = std::optional<int>;

}  // namespace tarsel
