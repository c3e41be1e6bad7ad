// The running program's keyboard as its clients see it, without a keyboard: what it holds, the
// edits written (each taken as confirmed), and the ready state a test switches.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/keyboard_owner.h"
#include "support/factory_configuration.h"

namespace tarsel::testing {

class FakeKeyboardOwner final : public KeyboardOwner {
 public:
  FakeKeyboardOwner() { MakeFactoryConfiguration(*held_); }

  bool KeyboardReady() const override { return ready_; }
  bool Busy() const override { return busy; }
  const Configuration& Held() const override { return *held_; }
  std::string Location() const override { return ready_ ? "/dev/hidraw7" : ""; }
  WriteResult Change(const std::function<void(DeviceStateBlock&)>& edit) override {
    ++changes;
    if (!ready_) return {WriteStatus::NoKeyboard, HidStatus::Ok, {}, {}};
    auto block = std::make_unique<DeviceStateBlock>(held_->block);
    edit(*block);
    if (std::memcmp(block.get(), &held_->block, sizeof(DeviceStateBlock)) == 0)
      return {WriteStatus::NothingToSend, HidStatus::Ok, {}, {}};
    held_->block = *block;
    held_->savedBlock = *block;
    written.push_back(*block);
    return {WriteStatus::Confirmed, HidStatus::Ok, {}, {}};
  }
  WriteResult ChangeWithAssignments(const std::function<void(DeviceStateBlock&)>& edit,
                                    const ActionStore* store) override {
    if (store != nullptr && ready_) held_->store = *store;
    return Change(edit);
  }
  WriteResult ChangeInStream(const std::function<void(DeviceStateBlock&)>& edit) override {
    ++streamedChanges;
    return Change(edit);
  }
  std::string KeymapProblem() const override { return {}; }
  ReadResult ReadWhole(Configuration& config) override {
    if (!ready_) return {ReadStatus::NoKeyboard, HidStatus::Ok};
    config.block = held_->block;
    config.firmwareVersion = held_->firmwareVersion;
    return {};
  }
  ReadResult ReadVersion(std::array<uint8_t, 4>& firmwareVersion) override {
    if (!ready_) return {ReadStatus::NoKeyboard, HidStatus::Ok};
    firmwareVersion = held_->firmwareVersion;
    return {};
  }
  void WatchReady(std::function<void(bool ready)> observer) override {
    observer_ = std::move(observer);
  }

  // Plugs or unplugs, telling the watcher as the program would.
  void SetReady(bool ready) {
    ready_ = ready;
    if (observer_) observer_(ready);
  }
  Configuration& MutableHeld() { return *held_; }

  bool busy = false;                      // a flow of the window is under way: nothing is to start
  int changes = 0;                        // calls of Change, also through ChangeInStream
  int streamedChanges = 0;                // calls of ChangeInStream
  std::vector<DeviceStateBlock> written;  // each block the keyboard confirmed, in order

 private:
  std::unique_ptr<Configuration> held_ = std::make_unique<Configuration>();
  bool ready_ = true;
  std::function<void(bool)> observer_;
};

}  // namespace tarsel::testing
