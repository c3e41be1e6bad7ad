// Frames per second that an SDK client's per-key colours reach the keyboard with, against the
// floor of one layout's write (the pauses the protocol mandates for it), and the latency of one
// UPDATELEDS to the keyboard's confirmation. Runs the simulator and the SDK server over it
// (tests/sdk/sdk_sim_host) as separate processes, the client in this one.
//
// usage: sdk_frames_bench [SECONDS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration.h"
#include "config/lighting_effects.h"
#include "device/opened_keyboard.h"
#include "platform/system_clock.h"
#include "rgbsdk/packet.h"
#include "sim_socket_transport.h"
#include "support/child_process.h"
#include "support/kbdsim_process.h"
#include "support/sdk_requests.h"

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// The system clock, adding up the pauses the sequences make.
class PauseSum final : public tarsel::Clock {
 public:
  void Sleep(std::chrono::milliseconds duration) override {
    paused += duration;
    clock_.Sleep(duration);
  }
  Steady::time_point Now() override { return clock_.Now(); }
  std::chrono::milliseconds paused{0};

 private:
  tarsel::SystemClock clock_;
};

double Ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The pauses of one frame's write as a client's frames follow each other: the direct layout's
// page, and the lighting that closes every write and is read back to confirm it.
double FloorMs(double& measuredMs) {
  PauseSum clock;
  tarsel::SimSocketTransport transport;
  tarsel::OpenedKeyboard keyboard(transport, clock);
  auto config = std::make_unique<tarsel::Configuration>();
  tarsel::BoundSink nowhere;  // key events and notices go nowhere
  keyboard.Bind(nowhere, *config);
  if (!keyboard.OpenCommandInterface() || !keyboard.OpenAndStartListener() ||
      !keyboard.ReadConfiguration(*config).ok()) {
    return -1;
  }
  config->TakeSavedBlockCopy();
  for (std::size_t i = 0; i < tarsel::kColorPageSize; i += 4) {
    config->block.colorPages[4][i + 1] = static_cast<uint8_t>(i);
  }
  // The first frame also makes the layout the effect; every later one changes only its page.
  config->block.effect = 55;
  if (keyboard.WriteChanges().status != tarsel::WriteStatus::Confirmed) return -1;
  config->block.colorPages[4][1] ^= 0xFF;
  clock.paused = 0ms;
  const auto start = Steady::now();
  const tarsel::WriteResult result = keyboard.WriteChanges();
  measuredMs = Ms(Steady::now() - start);
  if (result.status != tarsel::WriteStatus::Confirmed) return -1;
  keyboard.Shutdown();
  return static_cast<double>(clock.paused.count());
}

int Connect(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

std::vector<uint8_t> Frame(int n) {
  std::vector<uint32_t> colors(104);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    colors[i] = static_cast<uint32_t>((n * 7 + static_cast<int>(i)) & 0xFF) | 0x2000;
  }
  return tarsel::rgbsdk::EncodePacket(0, tarsel::rgbsdk::packet_id::kUpdateLeds,
                                      tarsel::testing::UpdateLedsPayload(colors));
}

struct Host {
  tarsel::testing::ChildProcess process;
  std::atomic<int> frames{0};
  std::atomic<bool> reading{true};
  std::mutex mutex;
  std::vector<Steady::time_point> frameTimes;
  std::thread reader;

  bool Start(uint16_t port, const fs::path& settings, unsigned fps) {
    if (!process.Spawn(
            {TARSEL_SDK_SIM_HOST, std::to_string(port), settings.string(), std::to_string(fps)})) {
      return false;
    }
    if (process.ReadLine(20s) != "listening " + std::to_string(port)) return false;
    reader = std::thread([this] {
      while (reading) {
        const std::string line = process.ReadLine(200ms);
        if (line.rfind("frame 1", 0) == 0) {
          std::lock_guard lock(mutex);
          frameTimes.push_back(Steady::now());
          ++frames;
        }
      }
    });
    return true;
  }
  ~Host() {
    reading = false;
    if (reader.joinable()) reader.join();
    process.EndWith(SIGTERM);
  }
};

uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Frames a client sends as fast as every 2 ms for the given time; the frames that reached the
// keyboard, per second.
double FramesPerSecond(unsigned cap, const fs::path& folder, int seconds) {
  Host host;
  const uint16_t port = FreePort();
  if (!host.Start(port, folder / ("Brenmor-" + std::to_string(cap) + ".conf"), cap)) return -1;
  const int fd = Connect(port);
  if (fd < 0) return -1;
  const auto end = Steady::now() + std::chrono::seconds(seconds);
  const int before = host.frames;
  for (int n = 0; Steady::now() < end; ++n) {
    const auto frame = Frame(n);
    if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) break;
    std::this_thread::sleep_for(2ms);
  }
  std::this_thread::sleep_for(300ms);  // the last write
  close(fd);
  return (host.frames - before) / static_cast<double>(seconds);
}

// One frame at a time into an idle server: from its send to the keyboard's confirmation.
std::vector<double> Latencies(const fs::path& folder, int count) {
  Host host;
  const uint16_t port = FreePort();
  std::vector<double> result;
  if (!host.Start(port, folder / "Brenmor-latency.conf", 5)) return result;
  const int fd = Connect(port);
  for (int n = 0; n < count && fd >= 0; ++n) {
    std::this_thread::sleep_for(300ms);  // past the rate cap: the frame is written at once
    const int before = host.frames;
    const auto frame = Frame(1000 + n);
    const auto sent = Steady::now();
    send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    while (host.frames == before && Steady::now() - sent < 5s) std::this_thread::sleep_for(100us);
    std::lock_guard lock(host.mutex);
    if (host.frames != before) result.push_back(Ms(host.frameTimes.back() - sent));
  }
  if (fd >= 0) close(fd);
  return result;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  tarsel::testing::SimFolder sim;
  tarsel::testing::KbdsimProcess simulator;
  if (!simulator.Start({"--dir", sim.Discovery().string()})) {
    std::fprintf(stderr, "sdk_frames_bench: the simulator did not start\n");
    return 2;
  }
  double measured = 0;
  const double floor = FloorMs(measured);
  if (floor < 0) {
    std::fprintf(stderr, "sdk_frames_bench: the floor's write was not confirmed\n");
    return 2;
  }
  std::printf(
      "one frame's write: %.1f ms of mandated pauses, %.1f ms measured -> at most %.1f frames/s\n",
      floor, measured, 1000.0 / measured);
  for (unsigned cap : {5u, 30u}) {
    const double fps = FramesPerSecond(cap, sim.Root(), seconds);
    std::printf(
        "cap %2u frames/s: %.1f frames/s reached the keyboard (%.2f of the cap, %.2f of the "
        "floor's %.1f)\n",
        cap, fps, fps / cap, fps * floor / 1000.0, 1000.0 / floor);
  }
  const std::vector<double> latencies = Latencies(sim.Root(), 9);
  std::printf("UPDATELEDS to the keyboard's confirmation: median %.1f ms of %zu (floor %.1f ms)\n",
              Median(latencies), latencies.size(), floor);
  return 0;
}
