// The keyboard's owner over an opened keyboard, for programs that tests and benchmarks run
// without the window (the SDK server against the simulator): a change is the edit applied to what
// the keyboard holds and written as Save writes it.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "device/keyboard_owner.h"
#include "device/opened_keyboard.h"

namespace tarsel::testing {

class SessionKeyboardOwner final : public KeyboardOwner {
 public:
  // keyboard must be bound to config and have read it; both outlive the owner.
  SessionKeyboardOwner(OpenedKeyboard& keyboard, Configuration& config, std::string location)
      : keyboard_(keyboard), config_(config), location_(std::move(location)) {
    Confirmed();
  }

  bool KeyboardReady() const override { return keyboard_.CommandInterfacePresent(); }
  const Configuration& Held() const override { return *held_; }
  std::string Location() const override { return location_; }
  WriteResult Change(const std::function<void(DeviceStateBlock&)>& edit) override {
    config_.block = config_.savedBlock;
    edit(config_.block);
    WriteResult result = keyboard_.WriteChanges();
    Confirmed();
    return result;
  }
  WriteResult ChangeWithAssignments(const std::function<void(DeviceStateBlock&)>& edit,
                                    const ActionStore*) override {
    return Change(edit);
  }
  std::string KeymapProblem() const override { return {}; }
  ReadResult ReadWhole(Configuration& config) override {
    return keyboard_.ReadConfiguration(config);
  }
  ReadResult ReadVersion(std::array<uint8_t, 4>& version) override {
    return keyboard_.ReadVersion(version);
  }
  void WatchReady(std::function<void(bool)> observer) override { observer_ = std::move(observer); }

 private:
  // What the keyboard holds is what it confirmed.
  void Confirmed() {
    held_->block = config_.savedBlock;
    held_->firmwareVersion = config_.firmwareVersion;
  }

  OpenedKeyboard& keyboard_;
  Configuration& config_;
  std::string location_;
  std::unique_ptr<Configuration> held_ = std::make_unique<Configuration>();
  std::function<void(bool)> observer_;
};

}  // namespace tarsel::testing
