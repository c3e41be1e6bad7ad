// The running program's keyboard as its clients see it, without a keyboard: whether it is ready,
// what a read delivers and how a write ends are set by the test; the block a change would write
// and the assignments it would take are kept for the test to look at.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/keyboard_owner.h"
#include "support/factory_configuration.h"

namespace tarsel::testing {

// A write that ended with status, every region confirmed or none.
inline WriteResult Written(WriteStatus status) {
  WriteResult result;
  result.status = status;
  return result;
}

class ScriptedKeyboardOwner final : public KeyboardOwner {
 public:
  ScriptedKeyboardOwner() {
    MakeFactoryConfiguration(*held);
    held->firmwareVersion = {1, 7, 0, 0};
  }

  bool KeyboardReady() const override { return ready; }
  bool Busy() const override { return false; }
  const Configuration& Held() const override { return *held; }
  std::string Location() const override { return ready ? "fake#mi_03" : ""; }

  WriteResult Change(const std::function<void(DeviceStateBlock&)>& edit) override {
    return ChangeWithAssignments(edit, nullptr);
  }
  WriteResult ChangeInStream(const std::function<void(DeviceStateBlock&)>& edit) override {
    return ChangeWithAssignments(edit, nullptr);
  }
  WriteResult ChangeWithAssignments(const std::function<void(DeviceStateBlock&)>& edit,
                                    const ActionStore* store) override {
    ++changes;
    if (!ready) return Written(WriteStatus::NoKeyboard);
    written = held->block;
    edit(*written);
    assignments.reset();
    if (store) assignments = std::make_unique<ActionStore>(*store);
    if (writeResult.status == WriteStatus::Confirmed) {
      held->block = *written;
      held->savedBlock = *written;
    }
    return writeResult;
  }
  std::string KeymapProblem() const override { return keymapProblem; }

  ReadResult ReadWhole(Configuration& config) override {
    if (!ready) return {ReadStatus::NoKeyboard, HidStatus::Failed};
    if (readFails) return {ReadStatus::Failed, HidStatus::TimedOut};
    config.block = held->block;
    config.firmwareVersion = held->firmwareVersion;
    return {};
  }
  ReadResult ReadVersion(std::array<uint8_t, 4>& firmwareVersion) override {
    if (!ready) return {ReadStatus::NoKeyboard, HidStatus::Failed};
    if (readFails) return {ReadStatus::Failed, HidStatus::TimedOut};
    firmwareVersion = held->firmwareVersion;
    return {};
  }
  void WatchReady(std::function<void(bool ready)> observer) override {
    readyObservers.push_back(std::move(observer));
  }

  // Set by the test.
  bool ready = true;
  bool readFails = false;
  WriteResult writeResult = Written(WriteStatus::Confirmed);
  std::string keymapProblem;
  // What the keyboard holds; a confirmed change lands here.
  std::unique_ptr<Configuration> held = std::make_unique<Configuration>();

  // Seen by the test.
  int changes = 0;                           // every Change, also one refused
  std::optional<DeviceStateBlock> written;   // the block the last change wrote
  std::unique_ptr<ActionStore> assignments;  // the store it took, when it took one
  std::vector<std::function<void(bool)>> readyObservers;
};

}  // namespace tarsel::testing
