// The keyboard side of the SDK server, on the UI thread: what clients ask for is written through
// the keyboard's owner as the window's Save would write it, and the controller they read is made
// from what the keyboard holds.
//
// Per-LED frames go into one colour layout (the direct layout) and make it the effect; the other
// layouts are never touched. Frames are coalesced, never queued: a frame that arrives while one
// waits replaces it (LEDs it does not name keep the waiting one's colours), and frames reach the
// keyboard at most maxFramesPerSecond times a second, since the keyboard stores every layout it
// is sent and each write holds the UI thread. A mode change is written at once; a frame older
// than it is dropped. keymap.bin follows a mode at once and frames once they rest.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "device/keyboard_owner.h"
#include "platform/clock.h"
#include "rgbsdk/sdk_connection.h"
#include "rgbsdk/sdk_lighting_port.h"

namespace tarsel {

class SdkLightingBridge final : public rgbsdk::SdkLightingPort {
 public:
  // Runs a task on the UI thread soon; callable from any thread.
  using Post = std::function<void(std::function<void()>)>;
  // Runs a task on the UI thread after a delay; called on the UI thread.
  using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
  // Hands a controller snapshot to the server, serving the tickets up to `ticket`.
  using PublishSnapshot = std::function<void(rgbsdk::ControllerSnapshot snapshot, uint64_t ticket)>;

  struct Settings {
    uint8_t directLayout = 5;         // 1..5: DIY1..DIY5
    unsigned maxFramesPerSecond = 5;  // at least 1
  };

  // owner and clock must outlive the bridge; the server must stop calling it before it goes.
  SdkLightingBridge(KeyboardOwner& owner, Clock& clock, Post post, Schedule schedule,
                    PublishSnapshot publish, Settings settings);
  ~SdkLightingBridge() override;
  SdkLightingBridge(const SdkLightingBridge&) = delete;
  SdkLightingBridge& operator=(const SdkLightingBridge&) = delete;

  // The server thread's side (see SdkLightingPort).
  void Requests(std::vector<rgbsdk::LightingRequest> requests) override;
  void RefreshController(uint64_t ticket) override;

  // UI thread: new settings (a layout or rate changed in the settings file).
  void SetSettings(Settings settings);
  // UI thread: publishes the controller as the keyboard holds it now (start, keyboard arrived or
  // left).
  void PublishNow();
  // UI thread: told of every write a client's request made, with its result.
  void SetWriteObserver(std::function<void(const WriteResult&, bool frame)> observer) {
    writeObserver_ = std::move(observer);
  }

 private:
  // A frame in the making: the LEDs named so far, in arrival order of the requests.
  struct Frame {
    // Declared here and defined out of line: an optional of a nested class with default member
    // initialisers is otherwise not default-constructible inside the class for some compilers.
    Frame();
    std::vector<uint32_t> colors;
    std::vector<bool> named;
    uint64_t sequence = 0;  // of the newest request in it
    void Merge(const rgbsdk::LedUpdate& update, std::size_t ledCount);
    void Merge(const Frame& newer);
  };
  struct ModeRequest {
    bool custom = false;  // SETCUSTOMMODE: show the direct layout
    rgbsdk::ModeUpdate update;
    uint64_t sequence = 0;
  };
  // What the server thread left for the UI thread; guarded by mutex_.
  struct Mailbox {
    std::optional<Frame> frame;
    std::optional<ModeRequest> mode;
    uint64_t ticket = 0;
    bool posted = false;
  };

  void PostDrain();         // any thread, mutex_ held
  void Drain();             // UI thread; waits while the owner is busy
  void WriteDue();          // UI thread: the mode at once, the frame when its time has come
  void WriteDueWhenFree();  // UI thread: WriteDue once the owner is not busy
  void Publish(uint64_t ticket);

  KeyboardOwner& owner_;
  Clock& clock_;
  Post post_;
  Schedule schedule_;
  PublishSnapshot publish_;
  std::function<void(const WriteResult&, bool)> writeObserver_;

  std::mutex mutex_;
  Mailbox mailbox_;
  uint64_t sequence_ = 0;  // guarded by mutex_

  // UI thread only.
  Settings settings_;
  std::optional<Frame> waitingFrame_;
  std::optional<ModeRequest> waitingMode_;
  bool flushScheduled_ = false;
  std::optional<std::chrono::steady_clock::time_point> lastFrameStart_;
  uint64_t servedTicket_ = 0;
  // Posted and scheduled tasks hold a weak reference, so one that runs after destruction does
  // nothing.
  std::shared_ptr<SdkLightingBridge*> self_;
  const std::weak_ptr<SdkLightingBridge*> weakSelf_;  // copied by any thread, never changed
};

}  // namespace tarsel
