// A keyboard session without a keyboard: presence, what a read delivers, the firmware version and
// the outcome of writes and of the factory reset are set by the test; every call is recorded in
// order. It works on the window and configuration it is bound to, as the real session does.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/keyboard_session.h"

namespace tarsel::testing {

class FakeKeyboardSession final : public KeyboardSession {
 public:
  void Bind(MessageSink& window, Configuration& config) override {
    this->window = &window;
    this->config = &config;
  }
  bool OpenAndStartInitialRead() override {
    calls.push_back("OpenAndStartInitialRead");
    if (onStartInitialRead) onStartInitialRead();
    commandOpen = present;
    return present;
  }
  bool OpenAndStartListener() override {
    calls.push_back("OpenAndStartListener");
    return present;
  }
  bool CommandInterfacePresent() const override { return commandOpen; }
  bool KeyboardAnswering() const override { return answering; }
  HidOpenProblem CommandOpenProblem() override {
    return commandOpen ? HidOpenProblem{} : openProblem;
  }
  void TakeDeviceState() override {
    calls.push_back("TakeDeviceState");
    if (!config) return;
    if (readBlock) {
      config->block = *readBlock;
      config->savedBlock = *readBlock;
      readBlock.reset();
    }
    config->firmwareVersion = firmware;
  }
  ReadResult ReadReportRate(DeviceStateBlock& block) override {
    calls.push_back("ReadReportRate");
    if (!reportRate) return {ReadStatus::Failed, HidStatus::TimedOut};
    block.reportRate = *reportRate;
    return {};
  }
  ReadResult ReadLighting(DeviceStateBlock& block) override {
    calls.push_back("ReadLighting");
    if (effectRead) block.effect = *effectRead;
    return {};
  }
  ReadResult ReadKeyEnable(DeviceStateBlock& block) override {
    calls.push_back("ReadKeyEnable");
    if (!keyEnableReadWorks) return {ReadStatus::Failed, HidStatus::TimedOut};
    if (keyEnableRead) block.keyEnable = *keyEnableRead;
    return {};
  }
  // A confirmed write takes the block's saved copy, as the real write does; any other outcome
  // leaves it and reports the lighting unconfirmed.
  WriteResult WriteChanges() override {
    calls.push_back("WriteChanges");
    WriteResult result;
    result.status = writeStatus;
    if (!config) return result;
    written = config->block;
    if (writeStatus == WriteStatus::Confirmed) {
      config->savedBlock = config->block;
      result.confirmed.push_back({RegionKind::Lighting});
    } else if (writeStatus != WriteStatus::NothingToSend) {
      result.unconfirmed.push_back({RegionKind::Lighting});
    }
    return result;
  }
  ResetResult RestoreFactorySettings() override {
    calls.push_back("RestoreFactorySettings");
    if (!restoreConfirmed) return {ResetStatus::ResetFailed, HidStatus::TimedOut};
    if (config && factoryBlock) config->block = *factoryBlock;
    return {};
  }
  void OnDeviceChange(DeviceChange change) override {
    calls.push_back(change == DeviceChange::Arrival ? "Arrival" : "Removal");
  }
  void Shutdown() override {
    calls.push_back("Shutdown");
    commandOpen = false;
  }

  bool present = true;
  bool commandOpen = false;
  bool answering = true;       // false: the keyboard is connected but hung
  HidOpenProblem openProblem;  // why a listed keyboard does not open, while it is closed
  std::optional<DeviceStateBlock> readBlock;
  std::optional<uint8_t> reportRate;
  std::optional<uint8_t> effectRead;  // the effect a lighting read finds
  std::optional<std::array<uint8_t, kKeyEnableSize>> keyEnableRead;
  bool keyEnableReadWorks = true;  // false: the key-enable read fails
  std::array<uint8_t, 4> firmware{};
  std::function<void()> onStartInitialRead;
  WriteStatus writeStatus = WriteStatus::Confirmed;
  std::optional<DeviceStateBlock> written;  // the block as the last write found it
  bool restoreConfirmed = true;
  std::optional<DeviceStateBlock> factoryBlock;  // what a factory reset reads back
  MessageSink* window = nullptr;
  Configuration* config = nullptr;
  std::vector<std::string> calls;
};

}  // namespace tarsel::testing
