// Tray icon through QSystemTrayIcon.
#pragma once

#include <QString>
#include <QSystemTrayIcon>
#include <memory>

#include "platform/tray.h"
#include "qt/tray/after_first_frame.h"

namespace tarsel {

class QtTray final : public Tray {
 public:
  QtTray();
  ~QtTray() override;
  bool IsAvailable() const override;
  bool Add(std::u16string_view tip, MessageSink& owner) override;
  void SetTip(std::u16string_view tip) override;
  void Remove() override;
  void ShowBalloon(std::u16string_view title, std::u16string_view text) override;
  std::optional<std::size_t> RunMenu(std::span<const TrayMenuItem> items) override;

 private:
  void CreateIcon(MessageSink& owner);

  std::unique_ptr<QSystemTrayIcon> icon_;  // once the first window is on the screen
  QString tip_;
  // Makes and shows the icon once the first window is on the screen.
  std::unique_ptr<AfterFirstFrame> showIcon_;
};

}  // namespace tarsel
