#include "device/opened_keyboard.h"

#include <algorithm>

#include "device/device_regions.h"
#include "platform/messages.h"

namespace tarsel {

void BoundSink::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (MessageSink* target = target_.load(std::memory_order_acquire)) {
    target->Post(message, wParam, lParam);
  }
}

intptr_t BoundSink::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  MessageSink* target = target_.load(std::memory_order_acquire);
  return target ? target->Send(message, wParam, lParam) : 0;
}

OpenedKeyboard::OpenedKeyboard(HidTransport& transport, Clock& clock, Options options)
    : clock_(clock),
      schedule_(std::move(options.schedule)),
      link_(transport, std::move(options.logger)),
      sequences_(link_, clock, ackFlag_, options.sequences),
      worker_(sequences_, sink_),
      listener_(link_, ackFlag_, sink_),
      self_(std::make_shared<OpenedKeyboard*>(this)) {}

OpenedKeyboard::~OpenedKeyboard() {
  Shutdown();
}

void OpenedKeyboard::Bind(MessageSink& window, Configuration& config) {
  if (config_) return;  // once: the threads may already post to the first
  sink_.Bind(window);
  config_ = &config;
}

bool OpenedKeyboard::OpenAndStartInitialRead() {
  if (!config_) return false;
  if (!link_.OpenCommandInterface()) {
    WaitWhileInUse();
    return false;
  }
  inUse_ = false;
  if (!worker_.Started()) worker_.StartInitialRead(config_->block, config_->firmwareVersion);
  return true;
}

bool OpenedKeyboard::OpenAndStartListener() {
  if (!link_.OpenEventInterface()) return false;
  if (!listener_.IsRunning()) listener_.StartListener();
  return true;
}

HidOpenProblem OpenedKeyboard::CommandOpenProblem() {
  if (link_.IsCommandInterfaceOpen()) return {};
  return link_.DiagnoseCommandInterface();
}

void OpenedKeyboard::TakeDeviceState() {
  if (config_) worker_.TakeResult(*config_);
}

template <typename Read>
ReadResult OpenedKeyboard::SingleRead(Read read) {
  if (!link_.IsCommandInterfaceOpen()) return {ReadStatus::NoKeyboard, HidStatus::Failed};
  auto lock = link_.LockCommands();
  const HidStatus status = read(sequences_.Commands());
  if (status != HidStatus::Ok) return {ReadStatus::Failed, status};
  return {};
}

ReadResult OpenedKeyboard::ReadReportRate(DeviceStateBlock& block) {
  return SingleRead([&](CommandSet& commands) { return commands.GetReportRate(block); });
}

ReadResult OpenedKeyboard::ReadLighting(DeviceStateBlock& block) {
  return SingleRead([&](CommandSet& commands) { return commands.GetLighting(block); });
}

ReadResult OpenedKeyboard::ReadKeyEnable(DeviceStateBlock& block) {
  return SingleRead([&](CommandSet& commands) { return commands.ReadKeyEnable(block); });
}

ReadResult OpenedKeyboard::ReadVersion(std::array<uint8_t, 4>& firmwareVersion) {
  return SingleRead([&](CommandSet& commands) { return commands.GetVersion(firmwareVersion); });
}

HidStatus OpenedKeyboard::WholeReadFailure() const {
  return link_.KeyboardSilent() ? HidStatus::TimedOut : HidStatus::Failed;
}

ReadResult OpenedKeyboard::ReadConfiguration(Configuration& config) {
  if (!link_.IsCommandInterfaceOpen()) return {ReadStatus::NoKeyboard, HidStatus::Failed};
  if (!sequences_.InitialRead(config.block, config.firmwareVersion)) {
    return {ReadStatus::Failed, WholeReadFailure()};
  }
  return {};
}

WriteResult OpenedKeyboard::WriteChanges() {
  if (!config_) {
    WriteResult nothingBound;
    nothingBound.status = WriteStatus::NoKeyboard;
    return nothingBound;
  }
  // The saved lighting from before the write, in case the keyboard does not report it back.
  std::unique_ptr<DeviceStateBlock> savedBefore;
  if (RegionDiffers(config_->block, config_->savedBlock, {RegionKind::Lighting})) {
    savedBefore = std::make_unique<DeviceStateBlock>(config_->savedBlock);
  }
  WriteResult result = sequences_.WriteChanges(config_->block, config_->savedBlock);
  if (savedBefore) ConfirmLighting(*savedBefore, result);
  // An unplugged keyboard is told apart from one that stayed and did not confirm.
  if (result.status == WriteStatus::NotConfirmed && KeyboardLeft(result.transfer)) {
    result.status = WriteStatus::Disconnected;
  }
  return result;
}

bool OpenedKeyboard::KeyboardLeft(HidStatus transfer) {
  // A pulled cable fails a transfer a moment before the system takes the keyboard off its list:
  // after a failed transfer the list gets a short while to follow.
  constexpr int kLooksAfterFailure = 5;
  constexpr std::chrono::milliseconds kBetweenLooks{100};
  const int looks = transfer == HidStatus::Failed ? kLooksAfterFailure : 1;
  for (int look = 0; look < looks; ++look) {
    if (look > 0) clock_.Sleep(kBetweenLooks);
    if (!link_.FindInterfacePath(kCommandInterfaceMarker)) return true;
  }
  return false;
}

void OpenedKeyboard::ConfirmLighting(const DeviceStateBlock& savedBefore, WriteResult& result) {
  const Region lighting{RegionKind::Lighting};
  const auto sent = std::find(result.confirmed.begin(), result.confirmed.end(), lighting);
  if (sent == result.confirmed.end() || LightingReadBack(config_->block)) return;
  result.confirmed.erase(sent);
  result.unconfirmed.push_back(lighting);
  result.status = WriteStatus::NotConfirmed;
  // Sent again by the next write.
  CopyRegion(savedBefore, config_->savedBlock, lighting);
}

bool OpenedKeyboard::LightingReadBack(const DeviceStateBlock& block) {
  // A keyboard still applying the lighting gets a few short tries.
  constexpr int kTries = 3;
  constexpr std::chrono::milliseconds kRetryPause{50};
  auto lock = link_.LockCommands();
  auto read = std::make_unique<DeviceStateBlock>(block);
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (sequences_.Commands().GetLighting(*read) != HidStatus::Ok) return false;
    if (!RegionDiffers(*read, block, {RegionKind::Lighting})) return true;
    clock_.Sleep(kRetryPause);
  }
  return false;
}

ResetResult OpenedKeyboard::RestoreFactorySettings() {
  if (!config_ || !link_.IsCommandInterfaceOpen()) {
    return {ResetStatus::NoKeyboard, HidStatus::Failed};
  }
  HidStatus reset;
  {
    auto lock = link_.LockCommands();
    reset = sequences_.Commands().FactoryResetSequence();
  }
  if (reset != HidStatus::Ok) return {ResetStatus::ResetFailed, reset};
  if (!sequences_.ReadWholeDevice(config_->block)) {
    return {ResetStatus::ReadFailed, WholeReadFailure()};
  }
  return {};
}

void OpenedKeyboard::OnDeviceChange(DeviceChange change) {
  if (change == DeviceChange::Removal) {
    OnRemoval();
    return;
  }
  if (arrivalPending_) return;
  arrivalPending_ = true;
  if (!schedule_) {
    clock_.Sleep(kArrivalPause);
    CompleteArrival();
    return;
  }
  std::weak_ptr<OpenedKeyboard*> weak = self_;
  schedule_(kArrivalPause, [weak] {
    if (auto self = weak.lock()) (*self)->CompleteArrival();
  });
}

void OpenedKeyboard::WaitWhileInUse() {
  inUse_ = link_.DiagnoseCommandInterface().inUse;
  if (!inUse_ || !schedule_ || inUseRetryPending_) return;
  inUseRetryPending_ = true;
  std::weak_ptr<OpenedKeyboard*> weak = self_;
  schedule_(kInUseRetry, [weak] {
    auto self = weak.lock();
    if (!self) return;
    OpenedKeyboard& keyboard = **self;
    keyboard.inUseRetryPending_ = false;
    if (keyboard.link_.IsCommandInterfaceOpen()) return;
    // Held at start-up, the keyboard was never read: it gets the initial read it was put off
    // from, which takes the keyboard's values whole. The re-read after a replug would keep every
    // difference from keymap.bin's block (the window's paint tidies some) as the user's edit.
    if (!keyboard.worker_.Started()) {
      if (keyboard.OpenAndStartInitialRead() && !keyboard.link_.IsEventInterfaceOpen()) {
        (void)keyboard.OpenAndStartListener();
      }
      return;
    }
    keyboard.CompleteArrival();
  });
}

void OpenedKeyboard::CompleteArrival() {
  arrivalPending_ = false;
  const bool wasOpen = link_.IsCommandInterfaceOpen();
  if (!wasOpen && config_ && !link_.OpenCommandInterface()) WaitWhileInUse();
  if (!wasOpen && config_ && link_.IsCommandInterfaceOpen()) {
    inUse_ = false;
    Configuration& config = *config_;
    // The re-read brings the keyboard's values; what the user changed and the keyboard does not
    // hold yet stays the user's, to be sent with the next Save as promised.
    const PendingChanges pending(config.block, config.savedBlock);
    // Reads that fail leave the block as it was; the keyboard may have gone again already.
    bool ok;
    {
      auto lock = link_.LockCommands();
      ok = sequences_.Commands().GetVersion(config.firmwareVersion) == HidStatus::Ok;
    }
    if (ok && sequences_.ReadWholeDevice(config.block)) {
      pending.TakeReadAsSaved(config.block, config.savedBlock);
      auto lock = link_.LockCommands();
      for (std::size_t page = 0; page < kColorPageCount; ++page) {
        if (sequences_.Commands().ReadColorPage(config.block, page) != HidStatus::Ok) break;
      }
    }
    pending.RestoreInto(config.block);
    sink_.Post(WM_DEVICE_STATE_READY, 0, 0);
  }
  if (!link_.IsEventInterfaceOpen() && link_.OpenEventInterface()) {
    if (!listener_.IsRunning()) listener_.StartListener();
    sink_.Post(WM_DEVICE_STATE_READY, 0, 0);
  }
}

void OpenedKeyboard::OnRemoval() {
  listener_.RequestStop();
  worker_.Cancel();
  link_.CloseLink();  // wakes the listener's read at once
  listener_.Stop();
}

void OpenedKeyboard::Shutdown() {
  self_.reset();
  OnRemoval();
}

}  // namespace tarsel
