/*
 * Ties the link, the sequences, the initial-read worker and the event listener to the
 * configuration on the UI thread. Arrivals are coalesced through arrivalPending_ and finished by a
 * scheduled task. That task reaches the session through a weak pointer to self_, so once Shutdown
 * resets self_, later timers do nothing.
 */
#include "device/device_session.h"

#include "device/device_regions.h"
#include "platform/messages.h"

namespace tarsel {

DeviceSession::DeviceSession(DeviceLink& link, Clock& clock, MessageSink& sink,
                             Configuration& config, Schedule schedule, SequenceOptions options)
    : link_(link),
      sink_(sink),
      config_(config),
      schedule_(std::move(schedule)),
      sequences_(link, clock, ackFlag_, options),
      worker_(sequences_, sink),
      listener_(link, ackFlag_, sink),
      self_(std::make_shared<DeviceSession*>(this)) {}

DeviceSession::~DeviceSession() {
  Shutdown();
}

bool DeviceSession::OpenCommandAndStartInitialRead() {
  if (!link_.OpenCommandInterface()) return false;
  // The worker is started at most once; a later successful open only replaces the interface.
  if (!worker_.Started()) worker_.StartInitialRead(config_.block, config_.firmwareVersion);
  return true;
}

bool DeviceSession::OpenEventAndStartListener() {
  if (!link_.OpenEventInterface()) return false;
  if (!listener_.IsRunning()) listener_.StartListener();
  return true;
}

bool DeviceSession::TakeInitialReadResult() {
  return worker_.TakeResult(config_);
}

WriteResult DeviceSession::WriteChanges() {
  return sequences_.WriteChanges(config_.block, config_.savedBlock);
}

bool DeviceSession::ReadWholeDevice() {
  return sequences_.ReadWholeDevice(config_.block);
}

void DeviceSession::OnDeviceChange(DeviceChange change) {
  if (change == DeviceChange::Removal) {
    OnRemoval();
    return;
  }
  if (arrivalPending_) return;
  arrivalPending_ = true;
  std::weak_ptr<DeviceSession*> weak = self_;
  // The lambda captures only the weak pointer, so the session is touched only while it still
  // exists.
  schedule_(kArrivalPause, [weak] {
    if (auto self = weak.lock()) (*self)->CompleteArrival();
  });
}

void DeviceSession::CompleteArrival() {
  arrivalPending_ = false;
  // Only a closed interface is reopened and re-read; with both interfaces open, an arrival posts
  // nothing.
  if (!link_.IsCommandInterfaceOpen() && link_.OpenCommandInterface()) {
    // The re-read brings the keyboard's values; what the user changed and the keyboard does not
    // hold yet stays the user's, to be sent with the next Save as promised.
    const PendingChanges pending(config_.block, config_.savedBlock);
    // Reads that fail leave the block as it was; the keyboard may have gone again already.
    bool ok;
    {
      auto lock = link_.LockCommands();
      ok = sequences_.Commands().GetVersion(config_.firmwareVersion) == HidStatus::Ok;
    }
    if (ok && sequences_.ReadWholeDevice(config_.block)) {
      pending.TakeReadAsSaved(config_.block, config_.savedBlock);
      auto lock = link_.LockCommands();
      for (std::size_t page = 0; page < kColorPageCount; ++page) {
        // A failing page stops the loop; pages already read stay in the block.
        if (sequences_.Commands().ReadColorPage(config_.block, page) != HidStatus::Ok) break;
      }
    }
    // Runs even when the reads failed, so the user's pending edits are laid back over whatever the
    // block now holds.
    pending.RestoreInto(config_.block);
    sink_.Post(WM_DEVICE_STATE_READY, 0, 0);
  }
  if (!link_.IsEventInterfaceOpen() && link_.OpenEventInterface()) {
    if (!listener_.IsRunning()) listener_.StartListener();
    sink_.Post(WM_DEVICE_STATE_READY, 0, 0);
  }
}

void DeviceSession::OnRemoval() {
  // The stop request and the worker's cancel come first. CloseLink then wakes the blocked read,
  // and only after that does Stop wait for the thread.
  listener_.RequestStop();
  worker_.Cancel();
  link_.CloseLink();  // wakes the listener's read at once
  listener_.Stop();
}

void DeviceSession::Shutdown() {
  self_.reset();
  OnRemoval();
}

}  // namespace tarsel
