// The link to the keyboard: discovery of its two interfaces and the primitive transfers on them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/feature_report.h"
#include "platform/hid.h"

namespace tarsel {

enum class ReportKind {
  FeatureSent,
  FeatureFetched,
  PageWritten,
  PageRead,
  EventRead,
};

// Called after every transfer with its outcome and the bytes that went over the wire (for a
// failed read: the buffer as it was preset); not for an event read that the link's own close or
// reopening ended. May be called from any thread using the link.
using ReportLogger = std::function<void(ReportKind, HidStatus, std::span<const uint8_t>)>;

// Holds the command and the event interface. Every primitive returns the transport's status; a
// read that fails leaves the caller's destination untouched.
//
// Threads: the primitives may be called from several threads at once; CloseLink() and the
// Open*() calls may run while another thread is blocked in a read, which then fails promptly.
// Whole command sequences must not interleave on the command interface: a sequence holds
// LockCommands() for its whole length.
class DeviceLink {
 public:
  static constexpr std::chrono::milliseconds kDefaultPageTimeout{1000};

  DeviceLink(HidTransport& transport, ReportLogger logger = {});
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // The first enumerated interface of the keyboard whose path contains marker (case-sensitive).
  // Remembers it as DevicePath() when found.
  std::optional<std::string> FindInterfacePath(std::string_view marker);
  std::string DevicePath() const;

  // Why the keyboard's command interface, which enumeration lists, does not open: the transport's
  // answer. Empty when it is not listed, when it opens (it is closed again at once) or when the
  // transport cannot tell.
  HidOpenProblem DiagnoseCommandInterface();

  // Discover and open; an interface already open is closed and replaced.
  bool OpenCommandInterface();
  bool OpenEventInterface();
  bool IsCommandInterfaceOpen() const;
  bool IsEventInterfaceOpen() const;
  // Closes both interfaces and wakes any thread blocked on them.
  void CloseLink();

  // Serialises whole command sequences on the command interface.
  [[nodiscard]] std::unique_lock<std::mutex> LockCommands();

  // Each transfer returns the transport's status; with the interface not open it is Failed.
  [[nodiscard]] HidStatus SendFeature(const FeatureCommand& command);
  // The reply of the last read command, byte 0 preset to 0.
  [[nodiscard]] HidStatus FetchReply(FeatureReport& reply);
  [[nodiscard]] HidStatus WritePage(const PageData& data);
  // Waits at most PageTimeout() for the next page; TimedOut when none came.
  [[nodiscard]] HidStatus ReadPage(PageData& data);
  // One event report (report id 4). Waits at most wait; CloseLink or opening the event interface
  // again ends the wait at once (Failed). Failed at once with no event interface open.
  [[nodiscard]] HidStatus ReadEvent(EventReport& report, std::chrono::milliseconds wait);

  // Whether the keyboard left its last request unanswered: a reply, a page or an acknowledgement
  // that did not come in time (an interface that fails outright is gone, not silent). Cleared by
  // the next answer and by opening the command interface again.
  bool KeyboardSilent() const { return keyboardSilent_.load(); }
  // For the sequences that wait for acknowledgements themselves.
  void NoteKeyboardAnswer(bool answered) { keyboardSilent_.store(!answered); }

  void SetPageTimeout(std::chrono::milliseconds timeout) { pageTimeout_ = timeout.count(); }
  std::chrono::milliseconds PageTimeout() const {
    return std::chrono::milliseconds(pageTimeout_.load());
  }

 private:
  std::shared_ptr<HidDevice> CommandDevice() const;
  std::shared_ptr<HidDevice> EventDevice() const;
  std::shared_ptr<HidDevice> OpenByMarker(std::string_view marker, HidRole role);
  void Log(ReportKind kind, HidStatus status, std::span<const uint8_t> bytes) const;
  // Whether a read of the command interface was answered.
  void NoteRead(HidStatus status);
  // Whether the event interface was closed or reopened since generation was taken.
  bool EventInterfaceReplacedSince(uint64_t generation) const;

  HidTransport& transport_;
  const ReportLogger logger_;
  std::atomic<int64_t> pageTimeout_{kDefaultPageTimeout.count()};
  std::atomic<bool> keyboardSilent_{false};

  mutable std::mutex mutex_;  // guards the fields below, never held during a transfer
  uint64_t eventGeneration_ = 0;
  std::string devicePath_;
  std::shared_ptr<HidDevice> command_;
  std::shared_ptr<HidDevice> event_;

  std::mutex discovery_;  // one enumeration or open at a time
  std::mutex commandSequence_;
};

}  // namespace tarsel
