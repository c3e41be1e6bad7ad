// The SDK server over the simulated keyboard, without the window: for the tests that drive it with
// a real SDK client and for the benchmark. Opens the simulator in the runtime folder, reads the
// keyboard, switches the server on through a settings file and serves until SIGTERM or SIGINT.
// Prints "listening PORT" once it serves, and "frame STATUS" for each write a client's frame made
// (STATUS the write's WriteStatus number, 1 when confirmed).
// usage: sdk_sim_host PORT SETTINGS_FILE [MAX_FRAMES_PER_SECOND]
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/opened_keyboard.h"
#include "platform/system_clock.h"
#include "rgbsdk/sdk_server_settings.h"
#include "sdkserver/sdk_service.h"
#include "sim_socket_transport.h"
#include "support/session_keyboard_owner.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

class IgnoredMessages final : public tarsel::MessageSink {
 public:
  void Post(uint32_t, uintptr_t, intptr_t) override {}
  intptr_t Send(uint32_t, uintptr_t, intptr_t) override { return 0; }
};

// The UI thread of this program: tasks posted from any thread, timers, and the end signal.
class Loop {
 public:
  void Post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  void Schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    timers_.push_back({SteadyClock::now() + delay, std::move(task)});
  }
  void Run(int signalFd) {
    for (;;) {
      pollfd fd{signalFd, POLLIN, 0};
      if (poll(&fd, 1, 1) > 0) return;
      std::deque<std::function<void()>> tasks;
      {
        std::lock_guard lock(mutex_);
        tasks.swap(posted_);
      }
      for (auto& task : tasks) task();
      for (std::size_t i = 0; i < timers_.size();) {
        if (timers_[i].first <= SteadyClock::now()) {
          auto task = std::move(timers_[i].second);
          timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
          task();
        } else {
          ++i;
        }
      }
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  std::vector<std::pair<SteadyClock::time_point, std::function<void()>>> timers_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: sdk_sim_host PORT SETTINGS_FILE [MAX_FRAMES_PER_SECOND]\n";
    return 1;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);

  const std::filesystem::path settingsFile = argv[2];
  (void)tarsel::rgbsdk::WriteSdkServerSetting(settingsFile, tarsel::rgbsdk::kSdkPortKey, argv[1]);
  if (argc > 3) {
    (void)tarsel::rgbsdk::WriteSdkServerSetting(settingsFile,
                                                tarsel::rgbsdk::kSdkMaxFramesPerSecondKey, argv[3]);
  }
  if (!tarsel::rgbsdk::WriteSdkServerSetting(settingsFile, tarsel::rgbsdk::kSdkServerKey, "true")
           .ok()) {
    std::cerr << "sdk_sim_host: cannot write " << settingsFile << "\n";
    return 1;
  }

  tarsel::SystemClock clock;
  tarsel::SimSocketTransport transport;
  tarsel::OpenedKeyboard keyboard(transport, clock);
  auto config = std::make_unique<tarsel::Configuration>();
  IgnoredMessages messages;
  keyboard.Bind(messages, *config);
  // The listener takes the keyboard's acknowledgements of the colour pages.
  if (!keyboard.OpenCommandInterface() || !keyboard.OpenAndStartListener() ||
      !keyboard.ReadConfiguration(*config).ok()) {
    std::cerr << "sdk_sim_host: no simulated keyboard answers\n";
    return 2;
  }
  config->TakeSavedBlockCopy();
  tarsel::testing::SessionKeyboardOwner owner(keyboard, *config, "simulator");

  Loop loop;
  tarsel::SdkServiceHooks hooks;
  hooks.post = [&loop](std::function<void()> task) { loop.Post(std::move(task)); };
  hooks.schedule = [&loop](std::chrono::milliseconds delay, std::function<void()> task) {
    loop.Schedule(delay, std::move(task));
  };
  hooks.balloon = [](const std::u16string&, const std::u16string&) {
    std::cerr << "sdk_sim_host: the port is in use\n";
  };
  hooks.settingsFile = settingsFile;
  hooks.log = [](const std::string& line) { std::cerr << "sdk_sim_host: " << line << "\n"; };
  tarsel::SdkService service(owner, clock, hooks);
  service.Bridge().SetWriteObserver([](const tarsel::WriteResult& result, bool frame) {
    if (!frame) return;
    std::printf("frame %d\n", static_cast<int>(result.status));
    std::fflush(stdout);
  });
  service.Reload();
  if (!service.Listening()) return 3;
  std::printf("listening %u\n", service.Port());
  std::fflush(stdout);
  loop.Run(signalFd);
  return 0;
}
