// A keyboard session without a keyboard: presence, what a read delivers and the firmware version
// are set by the test; every call is recorded in order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/keyboard_session.h"

namespace tarsel::testing {

class FakeKeyboardSession final : public KeyboardSession {
 public:
  // The callback runs before the window is stored and before commandOpen follows present, so it
  // sees the state of the previous open; with present false the command interface is then reported
  // absent.
  bool OpenAndStartInitialRead(MessageSink& window) override {
    calls.push_back("OpenAndStartInitialRead");
    if (onStartInitialRead) onStartInitialRead();
    this->window = &window;
    commandOpen = present;
    return present;
  }
  // Reports presence but, unlike the initial read, leaves commandOpen as it was.
  bool OpenAndStartListener(MessageSink&) override {
    calls.push_back("OpenAndStartListener");
    return present;
  }
  bool CommandInterfacePresent() const override { return commandOpen; }
  // readBlock is used once: both copies get it, so a freshly taken state has nothing to save;
  // later calls keep the blocks and only set the firmware version.
  void TakeDeviceState(Configuration& config) override {
    calls.push_back("TakeDeviceState");
    if (readBlock) {
      config.block = *readBlock;
      config.savedBlock = *readBlock;
      readBlock.reset();
    }
    config.firmwareVersion = firmware;
  }
  // Without a scripted rate the block is left as it was and the read reports failure.
  bool ReadReportRate(DeviceStateBlock& block) override {
    calls.push_back("ReadReportRate");
    if (reportRate) block.reportRate = *reportRate;
    return reportRate.has_value();
  }
  bool ReadLighting(DeviceStateBlock&) override {
    calls.push_back("ReadLighting");
    return true;
  }
  bool ReadKeyEnable(DeviceStateBlock&) override {
    calls.push_back("ReadKeyEnable");
    return true;
  }
  bool WriteChanges(Configuration&) override {
    calls.push_back("WriteChanges");
    return true;
  }
  bool RestoreFactorySettings(Configuration&) override {
    calls.push_back("RestoreFactorySettings");
    return true;
  }
  void OnDeviceChange(DeviceChange change, MessageSink&) override {
    calls.push_back(change == DeviceChange::Arrival ? "Arrival" : "Removal");
  }
  // Clears commandOpen; apart from an initial read with present false, nothing else does.
  void Shutdown() override {
    calls.push_back("Shutdown");
    commandOpen = false;
  }

  bool present = true;
  bool commandOpen = false;
  std::optional<DeviceStateBlock> readBlock;
  std::optional<uint8_t> reportRate;
  std::array<uint8_t, 4> firmware{};
  std::function<void()> onStartInitialRead;
  MessageSink* window = nullptr;
  std::vector<std::string> calls;
};

}  // namespace tarsel::testing
