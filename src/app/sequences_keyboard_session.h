// The keyboard session of the running program: the device link's session (initial read,
// listener, write sequence, reconnection) plus the single reads the main window does itself.
#pragma once

#include <memory>

#include "device/device_link.h"
#include "device/device_session.h"
#include "mainwindow/keyboard_session.h"
#include "platform/clock.h"

namespace tarsel {

class SequencesKeyboardSession final : public KeyboardSession {
 public:
  SequencesKeyboardSession(DeviceLink& link, Clock& clock, DeviceSession::Schedule schedule);
  ~SequencesKeyboardSession() override;

  void Bind(MessageSink& window, Configuration& config) override;
  bool OpenAndStartInitialRead() override;
  bool OpenAndStartListener() override;
  bool CommandInterfacePresent() const override;
  bool KeyboardAnswering() const override;
  HidOpenProblem CommandOpenProblem() override;
  void TakeDeviceState() override;
  bool ReadReportRate(DeviceStateBlock& block) override;
  bool ReadLighting(DeviceStateBlock& block) override;
  bool ReadKeyEnable(DeviceStateBlock& block) override;
  WriteResult WriteChanges() override;
  bool RestoreFactorySettings() override;
  void OnDeviceChange(DeviceChange change) override;
  void Shutdown() override;

 private:
  DeviceLink& link_;
  Clock& clock_;
  DeviceSession::Schedule schedule_;
  std::unique_ptr<DeviceSession> session_;  // made when the window binds
};

}  // namespace tarsel
