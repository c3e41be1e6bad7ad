// The keyboard as the program, tarselctl, the tests, benchmarks and fuzz harnesses open it: the
// link over a transport, the acknowledgement flag, the whole-device sequences, the initial-read
// worker and the listener, put together and closed in one order. At start-up it opens the
// interfaces and starts the worker and the listener; it runs the write sequence with its
// confirmations, reconnects on device changes and shuts down. Everything here runs on one
// thread (the UI thread), except the worker and listener threads it owns.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "config/configuration.h"
#include "device/ack_flag.h"
#include "device/device_link.h"
#include "device/event_listener.h"
#include "device/initial_read_worker.h"
#include "device/keyboard_session.h"
#include "device/whole_device_sequences.h"
#include "platform/clock.h"
#include "platform/device_change.h"
#include "platform/hid.h"
#include "platform/message_sink.h"

namespace tarsel {

// The device change a kDeviceChangeMessage carries in its wParam.
constexpr DeviceChange DeviceChangeOfNotice(uintptr_t wParam) {
  return wParam == kDeviceChangeArrival ? DeviceChange::Arrival : DeviceChange::Removal;
}

// Hands the threads' messages to the sink bound later; until then (and with none) they are
// dropped, which only a keyboard opened without a window (tarselctl's reads) ever does.
class BoundSink final : public MessageSink {
 public:
  void Bind(MessageSink& target) { target_.store(&target, std::memory_order_release); }
  void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  std::atomic<MessageSink*> target_{nullptr};
};

class OpenedKeyboard final : public KeyboardSession {
 public:
  // Runs task on the UI thread after delay (a window timer); used for the pause after an arrival
  // so that the UI keeps running meanwhile.
  using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;
  // Time the keyboard needs after plugging in before it answers.
  static constexpr std::chrono::milliseconds kArrivalPause{2000};
  // How often a keyboard another process holds is tried again.
  static constexpr std::chrono::milliseconds kInUseRetry{250};

  struct Options {
    SequenceOptions sequences = {};
    ReportLogger logger = {};  // sees every report to and from the keyboard
    // Without one, an arrival waits out kArrivalPause on the clock before it reopens.
    Schedule schedule = {};
  };

  // transport and clock must outlive the keyboard. Nothing is opened yet.
  OpenedKeyboard(HidTransport& transport, Clock& clock, Options options);
  OpenedKeyboard(HidTransport& transport, Clock& clock) : OpenedKeyboard(transport, clock, {}) {}
  ~OpenedKeyboard() override;  // Shutdown()
  OpenedKeyboard(const OpenedKeyboard&) = delete;
  OpenedKeyboard& operator=(const OpenedKeyboard&) = delete;

  // The keyboard-session port (see KeyboardSession).
  void Bind(MessageSink& window, Configuration& config) override;
  bool OpenAndStartInitialRead() override;
  bool OpenAndStartListener() override;
  bool CommandInterfacePresent() const override { return link_.IsCommandInterfaceOpen(); }
  bool KeyboardAnswering() const override { return !link_.KeyboardSilent(); }
  HidOpenProblem CommandOpenProblem() override;
  bool KeyboardInUse() const override { return inUse_ && !link_.IsCommandInterfaceOpen(); }
  void TakeDeviceState() override;
  ReadResult ReadReportRate(DeviceStateBlock& block) override;
  ReadResult ReadLighting(DeviceStateBlock& block) override;
  ReadResult ReadKeyEnable(DeviceStateBlock& block) override;
  [[nodiscard]] WriteResult WriteChanges() override;
  ResetResult RestoreFactorySettings() override;
  // Arrival: after kArrivalPause, reopens what is closed, re-reads the configuration (keeping
  // the user's changes that the keyboard does not hold yet, see PendingChanges), restarts the
  // listener and posts WM_DEVICE_STATE_READY. Several arrivals within the pause are handled
  // once. Removal: stops the listener and closes both interfaces. The listener posts
  // kDeviceChangeMessage (kDeviceChangeRemoval) when the event interface fails, since then no
  // watch may report the removal; the UI thread hands it here like the watch's notices
  // (DeviceChangeOfNotice).
  void OnDeviceChange(DeviceChange change) override;
  // Stops the listener and the worker and closes the link; waits only for the threads to end,
  // which the closed link makes prompt.
  void Shutdown() override;

  // Without the worker, for a caller that reads on its own thread: opens the command interface.
  bool OpenCommandInterface() { return link_.OpenCommandInterface(); }
  // The whole configuration and the firmware version into config (block and version), on the
  // calling thread; all or nothing. Failed's transfer is TimedOut when the keyboard left a
  // request unanswered, else Failed.
  ReadResult ReadConfiguration(Configuration& config);
  ReadResult ReadVersion(std::array<uint8_t, 4>& firmwareVersion);

  // See EventListener::SetAckObserver; before the listener first starts.
  void SetAckObserver(std::function<void()> observer) {
    listener_.SetAckObserver(std::move(observer));
  }
  bool IsEventInterfaceOpen() const { return link_.IsEventInterfaceOpen(); }
  bool IsListenerRunning() const { return listener_.IsRunning(); }
  DeviceLink& Link() { return link_; }
  WholeDeviceSequences& Sequences() { return sequences_; }

 private:
  template <typename Read>
  ReadResult SingleRead(Read read);
  HidStatus WholeReadFailure() const;
  // The keyboard acknowledges no lighting command: a lighting the write counted as sent is moved
  // to the unconfirmed regions, with its old saved bytes, unless the keyboard reports it back.
  void ConfirmLighting(const DeviceStateBlock& savedBefore, WriteResult& result);
  bool LightingReadBack(const DeviceStateBlock& block);
  // Whether the keyboard left the system's list of devices, after a write that ended in transfer.
  bool KeyboardLeft(HidStatus transfer);
  void CompleteArrival();
  void OnRemoval();
  // After a failed opening of the command interface: when another process holds the keyboard,
  // tries again shortly (with a schedule only; without one nothing waits).
  void WaitWhileInUse();

  Clock& clock_;
  Schedule schedule_;
  DeviceLink link_;
  BoundSink sink_;
  Configuration* config_ = nullptr;  // bound by the window or the tool
  AckFlag ackFlag_;
  WholeDeviceSequences sequences_;
  InitialReadWorker worker_;
  EventListener listener_;
  bool arrivalPending_ = false;
  bool inUse_ = false;
  bool inUseRetryPending_ = false;
  // Scheduled tasks hold a weak reference, so a timer firing after destruction does nothing.
  std::shared_ptr<OpenedKeyboard*> self_;
};

}  // namespace tarsel
