/*
 * Builds a modal menu from the items, separators included, shows it at a screen point and returns
 * the chosen item's command id, or no choice.
 */
#include "qt_popup_menu.h"

#include <QAction>
#include <QMenu>

namespace tarsel {

MenuChoice RunQtPopupMenu(QWidget* owner, const std::vector<MenuItem>& items, QPoint screenPoint) {
  QMenu menu(owner);
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(
        QString::fromUtf16(item.text.data(), static_cast<qsizetype>(item.text.size())));
    action->setData(item.commandId);
    action->setEnabled(item.enabled);
  }
  const QAction* chosen = menu.exec(screenPoint);
  // Null means the menu was dismissed.
  if (!chosen || !chosen->isEnabled()) return std::nullopt;
  return chosen->data().toInt();
}

}  // namespace tarsel
