// Runs a pop-up menu of the port's items as a QMenu.
#pragma once

#include <QPoint>
#include <QWidget>
#include <vector>

#include "platform/popup_menu.h"

namespace tarsel {

MenuChoice RunQtPopupMenu(QWidget* owner, const std::vector<MenuItem>& items, QPoint screenPoint);

}  // namespace tarsel
