// Times the initial read against the simulator at 1 ms per page and states it as a ratio to the
// protocol's floor: 379 ms of mandated pauses plus 145 page transfers of 1 ms. Goal: at most 1.05.
// With --hidraw it reads the keyboard found on the machine's hidraw nodes instead (the USB
// simulator started with --page-delay-ms 1, inside the kernel-test guest), through the real
// hidapi transport, and starts no simulator of its own.
//
// usage: initial_read_bench [--hidraw] [RUNS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "device/opened_keyboard.h"
#include "hidapi_transport.h"
#include "platform/system_clock.h"
#include "sim_socket_transport.h"
#include "support/kbdsim_process.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPauseFloorMs = 379.0;
constexpr double kPages = 145.0;
constexpr double kPageMs = 1.0;

}  // namespace

int main(int argc, char** argv) {
  bool hidraw = false;
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--hidraw") {
      hidraw = true;
    } else {
      runs = std::max(1, std::atoi(argv[i]));
    }
  }
  const fs::path folder = fs::temp_directory_path() / ("tarsel-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  int status = 0;
  {
    // Without a log, which would add its writes to every page.
    tarsel::testing::KbdsimProcess simulator;
    if (!hidraw && !simulator.Start({"--dir", folder.string(), "--page-delay-ms", "1"})) {
      std::fprintf(stderr, "initial_read_bench: the simulator did not start\n");
      fs::remove_all(folder);
      return 2;
    }
    std::unique_ptr<tarsel::HidTransport> transport;
    if (hidraw) {
      transport = std::make_unique<tarsel::HidapiTransport>();
    } else {
      transport = std::make_unique<tarsel::SimSocketTransport>(folder.string());
    }
    tarsel::SystemClock clock;
    tarsel::OpenedKeyboard keyboard(*transport, clock);
    auto config = std::make_unique<tarsel::Configuration>();
    if (!keyboard.OpenCommandInterface()) {
      std::fprintf(stderr, "initial_read_bench: the keyboard's command interface is absent\n");
      status = 2;
    }
    std::vector<double> times;
    for (int run = 0; status == 0 && run < runs; ++run) {
      const auto start = std::chrono::steady_clock::now();
      if (!keyboard.ReadConfiguration(*config).ok()) {
        std::fprintf(stderr, "initial_read_bench: the read failed\n");
        status = 1;
        break;
      }
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    if (status == 0) {
      std::sort(times.begin(), times.end());
      const double median = times[times.size() / 2];
      const double floor = kPauseFloorMs + kPages * kPageMs;
      std::printf(
          "initial read%s at 1 ms per page: median %.1f ms of %d runs (min %.1f, max %.1f); "
          "floor %.0f ms; ratio %.3f (goal <= 1.05)\n",
          hidraw ? " over hidraw" : "", median, runs, times.front(), times.back(), floor,
          median / floor);
    }
  }
  fs::remove_all(folder);
  return status;
}
