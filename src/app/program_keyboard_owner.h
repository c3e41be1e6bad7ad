// The program's keyboard as its clients use it: reads go to the opened keyboard, changes through
// the main window's flows, so that the window and keymap.bin follow what a client wrote.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/velkan_app.h"
#include "config/file_status.h"
#include "device/keyboard_owner.h"
#include "device/opened_keyboard.h"

namespace tarsel {

class ProgramKeyboardOwner final : public KeyboardOwner {
 public:
  // keyboard and app must outlive this.
  ProgramKeyboardOwner(OpenedKeyboard& keyboard, CVelkanApp& app)
      : keyboard_(keyboard), app_(app) {}

  bool KeyboardReady() const override;
  bool Busy() const override;
  const Configuration& Held() const override;
  std::string Location() const override;
  [[nodiscard]] WriteResult Change(const std::function<void(DeviceStateBlock&)>& edit) override;
  [[nodiscard]] WriteResult ChangeInStream(
      const std::function<void(DeviceStateBlock&)>& edit) override;
  [[nodiscard]] WriteResult ChangeWithAssignments(
      const std::function<void(DeviceStateBlock&)>& edit, const ActionStore* store) override;
  std::string KeymapProblem() const override { return keymapProblem_; }
  ReadResult ReadWhole(Configuration& config) override;
  ReadResult ReadVersion(std::array<uint8_t, 4>& firmwareVersion) override;
  void WatchReady(std::function<void(bool ready)> observer) override;

  // What the window tells of the keyboard ("connected", "removed", ...): readiness may have
  // changed.
  void OnKeyboardEvent();

 private:
  WriteResult ChangeFor(const std::function<void(DeviceStateBlock&)>& edit,
                        const ActionStore* store, KeymapTiming timing);

  OpenedKeyboard& keyboard_;
  CVelkanApp& app_;
  std::string keymapProblem_;
  std::function<void(bool)> readyObserver_;
  bool readyTold_ = false;
};

}  // namespace tarsel
