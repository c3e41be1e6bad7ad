#include "qt/tray/qt_tray.h"

#include <vector>

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

#include "platform/messages.h"
#include "qt/painting/picture_cache.h"

namespace tarsel {

namespace {

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtTray::QtTray() = default;
QtTray::~QtTray() = default;

bool QtTray::IsAvailable() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTray::Add(std::u16string_view tip, MessageSink& owner) {
  if (!IsAvailable()) return false;
  tip_ = ToQString(tip);
  // Making the icon and registering it with the tray takes about as long as drawing the whole
  // window: a window shown at start draws first.
  showIcon_ = std::make_unique<AfterFirstFrame>([this, &owner] { CreateIcon(owner); });
  return true;
}

void QtTray::CreateIcon(MessageSink& owner) {
  icon_ = std::make_unique<QSystemTrayIcon>();
  // Decoded for the tray alone: the tray keeps its own copy of the icon.
  if (const OpaquePicture image = PictureCache::Decode(ResourcePicture::AppIcon); !image.isNull()) {
    icon_->setIcon(QIcon(QPixmap::fromImage(image.ToImage())));
  }
  icon_->setToolTip(tip_);
  QObject::connect(
      icon_.get(), &QSystemTrayIcon::activated, [&owner](QSystemTrayIcon::ActivationReason reason) {
        // Posted so the menu and the window run from the event loop, not from
        // inside the tray's own signal. Status-notifier hosts report a left click
        // only as Trigger and never as DoubleClick: taken alone, a hidden window
        // could never come back there. Showing it twice is harmless.
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) {
          owner.Post(WM_TRAY_NOTIFY, 0, kTrayLeftDoubleClick);
        } else if (reason == QSystemTrayIcon::Context) {
          owner.Post(WM_TRAY_NOTIFY, 0, kTrayRightButtonDown);
        }
      });
  icon_->show();
}

void QtTray::SetTip(std::u16string_view tip) {
  tip_ = ToQString(tip);
  if (icon_) icon_->setToolTip(tip_);
}

void QtTray::Remove() {
  showIcon_.reset();
  icon_.reset();
}

void QtTray::ShowBalloon(std::u16string_view title, std::u16string_view text) {
  // A balloon needs its icon on the tray.
  if (showIcon_) showIcon_->RunNow();
  if (icon_) icon_->showMessage(ToQString(title), ToQString(text), QSystemTrayIcon::Information);
}

std::optional<std::size_t> QtTray::RunMenu(std::span<const TrayMenuItem> items) {
  QMenu menu;
  std::vector<QAction*> actions;
  for (const TrayMenuItem& item : items) {
    QAction* action = menu.addAction(ToQString(item.text));
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
    action->setEnabled(item.enabled);
    actions.push_back(action);
  }
  QAction* chosen = menu.exec(QCursor::pos());
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i] == chosen) return i;
  }
  return std::nullopt;
}

}  // namespace tarsel
