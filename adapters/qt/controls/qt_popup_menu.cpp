/*
 * Builds a QMenu from the port's tree of items and runs it modally at a screen point. It returns
 * the command id of the chosen action, or nullopt when nothing enabled was chosen.
 */
#include "qt/controls/qt_popup_menu.h"

#include <QAction>
#include <QMenu>

namespace tarsel {

namespace {

QString Text(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Submenus are children of their menu and go with it.
void AddItems(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    if (!item.submenu.empty()) {
      QMenu* sub = menu.addMenu(Text(item.text));
      sub->setEnabled(item.enabled);
      AddItems(*sub, item.submenu);
      continue;
    }
    QAction* action = menu.addAction(Text(item.text));
    // Only leaf actions carry a command id; separators and submenu titles have none.
    action->setData(item.commandId);
    action->setEnabled(item.enabled);
  }
}

}  // namespace

MenuChoice RunQtPopupMenu(QWidget* owner, const std::vector<MenuItem>& items, QPoint screenPoint) {
  QMenu menu(owner);
  AddItems(menu, items);
  const QAction* chosen = menu.exec(screenPoint);
  // exec returns null when the menu is dismissed.
  if (!chosen || !chosen->isEnabled()) return std::nullopt;
  return chosen->data().toInt();
}

}  // namespace tarsel
