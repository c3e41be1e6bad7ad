// Following the focused application: from the change of the focus to the keyboard's last
// acknowledgement of the profile switch, against the floor of the same switch, which is the
// 250 ms the focus must rest plus the writes themselves (the first report of the switch out to
// its last acknowledgement in). What lies between the two is the program's own part: noticing
// the focus, reading the lists and the profile, and starting the writes. The program's wiring runs
// in this process on the Qt adapter, the simulator is its keyboard, and the benchmark is the
// focus source. Goal: at most 1.2.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "adapters/qt/wired_program.h"
#include "frame_timing.h"
#include "support/fake_focus_source.h"
#include "support/focus_profiles.h"
#include "support/kbdsim_process.h"
#include "support/skin_folder_fixture.h"

namespace {

using namespace tarsel;
using Steady = std::chrono::steady_clock;

// Every report's time and kind, as the program's link saw it.
struct Reports {
  std::mutex mutex;
  std::vector<std::pair<Steady::time_point, ReportKind>> seen;
};

double Ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

  testing::SimFolder sim;
  testing::KbdsimProcess keyboard{sim.Discovery(), sim.Root() / "kbdsim.log"};
  if (!keyboard.Ready()) {
    std::fprintf(stderr, "focus_switch_bench: the simulator did not start\n");
    return 1;
  }
  testing::ProgramFolderWithSkins folder;
  const std::filesystem::path configure = folder.path() / "Configure";
  // The same two profiles as the end-to-end test.
  testing::WriteGameAndWorkProfiles(configure);
  std::ofstream(configure / "Game.apps") << "hl2_linux\n";
  std::ofstream(configure / "Work.apps") << "emacs\n";
  const std::filesystem::path settings = folder.path() / "Brenmor.conf";
  std::ofstream(settings) << "[General]\nFollowFocus=true\n";

  Reports reports;
  testing::FakeFocusSource focus;
  testing::WiredProgram program(
      folder.path(), sim.Discovery(),
      {.focus = &focus,
       .settingsFile = settings,
       .logger = [&](ReportKind kind, HidStatus status, std::span<const uint8_t> bytes) {
         // The listener's reads that time out carry nothing.
         if (status != HidStatus::Ok || bytes.empty()) return;
         std::lock_guard lock(reports.mutex);
         reports.seen.emplace_back(Steady::now(), kind);
       }});
  if (!program.WaitForKeyboard()) {
    std::fprintf(stderr, "focus_switch_bench: the program did not read the keyboard\n");
    return 1;
  }

  const FocusedApp apps[] = {{"/usr/games/hl2_linux", {}}, {"/usr/bin/emacs", {}}};
  std::vector<double> latencies, floors, rests;
  // One more than asked: the first switch also warms the caches and is not counted.
  for (int run = 0; run <= runs; ++run) {
    {
      std::lock_guard lock(reports.mutex);
      reports.seen.clear();
    }
    const Steady::time_point focused = Steady::now();
    focus.Focus(apps[run % 2]);
    Steady::time_point firstOut{}, lastAck{};
    const bool done = testing::RunBesideSimulator(
        [&] {
          std::lock_guard lock(reports.mutex);
          if (reports.seen.empty()) return false;
          // Done once the keyboard has been quiet for a while after an acknowledgement.
          const auto ack =
              std::find_if(reports.seen.rbegin(), reports.seen.rend(),
                           [](const auto& r) { return r.second == ReportKind::EventRead; });
          if (ack == reports.seen.rend()) return false;
          if (Steady::now() - reports.seen.back().first < std::chrono::milliseconds(300))
            return false;
          lastAck = ack->first;
          firstOut =
              std::find_if(reports.seen.begin(), reports.seen.end(), [](const auto& r) {
                return r.second == ReportKind::FeatureSent || r.second == ReportKind::PageWritten;
              })->first;
          return true;
        },
        5000);
    if (!done) {
      std::fprintf(stderr, "focus_switch_bench: switch %d did not reach the keyboard\n", run);
      return 1;
    }
    if (run == 0) continue;
    latencies.push_back(Ms(lastAck - focused));
    floors.push_back(Ms(kFocusRest) + Ms(lastAck - firstOut));
    rests.push_back(Ms(firstOut - focused));
  }
  const double latency = bench::Median(latencies);
  const double floor = bench::Median(floors);
  std::sort(latencies.begin(), latencies.end());
  const double shortestRest = *std::min_element(rests.begin(), rests.end());
  std::printf(
      "focus change to last acknowledgement: median %.1f ms (%.1f-%.1f) over %d switches; floor "
      "%.1f ms (250 ms rest + the writes); ratio %.3f (goal <= 1.2)\n",
      latency, latencies.front(), latencies.back(), runs, floor, latency / floor);
  std::printf(
      "first write of a switch: at the earliest %.1f ms after the focus change (rest 250 ms)\n",
      shortestRest);
  return latency / floor <= 1.2 && shortestRest >= Ms(kFocusRest) ? 0 : 1;
}
