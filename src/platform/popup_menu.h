// Pop-up (context) menu port: a modal menu shown at a point of the screen.
//
// A core window class builds the items and asks its WindowHost to run the menu; the call returns
// when the user chose an item or dismissed the menu (a click elsewhere, Escape, the window losing
// the focus). Item texts are set by the caller each time, so they follow the UI language.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarsel {

struct MenuItem {
  MenuItem() = default;
  MenuItem(std::u16string itemText, int id, bool isEnabled = true, bool isSeparator = false)
      : text(std::move(itemText)), commandId(id), enabled(isEnabled), separator(isSeparator) {}

  std::u16string text;
  int commandId = 0;
  bool enabled = true;
  bool separator = false;  // a separator line; text and commandId are not used
  // Not empty: the item opens this menu (its own commandId is not used).
  std::vector<MenuItem> submenu;

  static MenuItem Separator() { return {{}, 0, true, true}; }
  static MenuItem Submenu(std::u16string text, std::vector<MenuItem> items) {
    MenuItem item(std::move(text), 0);
    item.submenu = std::move(items);
    return item;
  }
};

// Whether commandId is an enabled item of items or of their submenus.
inline bool MenuOffers(const std::vector<MenuItem>& items, int commandId) {
  for (const MenuItem& item : items) {
    if (item.separator || !item.enabled) continue;
    if (item.submenu.empty() ? item.commandId == commandId : MenuOffers(item.submenu, commandId)) {
      return true;
    }
  }
  return false;
}

// The chosen item's command id; none when the menu was dismissed or the item was disabled.
using MenuChoice = std::optional<int>;

}  // namespace tarsel
