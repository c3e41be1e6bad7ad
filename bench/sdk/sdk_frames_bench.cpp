// Frames per second that an SDK client's per-key colours reach the keyboard with, against the
// floor of one layout's write (the pauses the protocol mandates for it), and the latency of one
// UPDATELEDS to the end of its write. Runs the simulator and the real program with its
// SDK server on (offscreen) as separate processes, the client in this one, and reads what reached
// the keyboard from the simulator's log.
//
// usage: sdk_frames_bench [SECONDS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration.h"
#include "config/lighting_effects.h"
#include "device/opened_keyboard.h"
#include "platform/system_clock.h"
#include "rgbsdk/packet.h"
#include "sim_socket_transport.h"
#include "support/kbdsim_process.h"
#include "support/sdk_program_process.h"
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

// The simulator's log as it grows: the reports added since the last look.
class LogTail {
 public:
  explicit LogTail(fs::path file) : file_(std::move(file)) {}
  std::vector<tarsel::testing::LoggedReport> Next() {
    std::vector<tarsel::testing::LoggedReport> reports;
    std::ifstream in(file_);
    in.seekg(offset_);
    std::string line;
    while (std::getline(in, line)) {
      if (in.eof()) break;  // a line still being written
      offset_ += static_cast<std::streamoff>(line.size() + 1);
      std::istringstream fields(line);
      tarsel::testing::LoggedReport report;
      fields >> report.seconds >> report.kind;
      std::string byte;
      while (fields >> byte)
        report.bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
      reports.push_back(std::move(report));
    }
    return reports;
  }

 private:
  fs::path file_;
  std::streamoff offset_ = 0;
};

// Follows the frames' writes in the log: a frame has reached the keyboard when, after the direct
// layout's page, the lighting that closes the write is acknowledged.
class FrameCounter {
 public:
  explicit FrameCounter(fs::path log) : tail_(std::move(log)) {}
  // Reads what the log gained; the frames completed so far.
  int Update() {
    for (const auto& report : tail_.Next()) {
      const bool set = report.kind == "feature-set" && report.bytes.size() > 3;
      if (set && report.bytes[1] == 0x12 && report.bytes[3] == 4) {
        state_ = State::Page;
      } else if (set && report.bytes[1] == 0x08 && report.bytes[2] == 2 && state_ == State::Page) {
        state_ = State::Closing;
      } else if (report.kind == "event" && state_ == State::Closing) {
        state_ = State::Idle;
        ++frames_;
      }
    }
    return frames_;
  }

 private:
  enum class State { Idle, Page, Closing };
  LogTail tail_;
  State state_ = State::Idle;
  int frames_ = 0;
};

std::unique_ptr<tarsel::testing::SdkProgramProcess> StartProgram(unsigned cap) {
  auto program = std::make_unique<tarsel::testing::SdkProgramProcess>(
      tarsel::testing::SdkProgramProcess::Options{
          .settings = {"SdkMaxFramesPerSecond=" + std::to_string(cap)}});
  if (!program->WaitUntilServing()) {
    std::fprintf(stderr, "sdk_frames_bench: the program does not serve: %s\n",
                 program->Stderr().c_str());
    return nullptr;
  }
  return program;
}

// Frames a client sends as fast as every 2 ms for the given time; the frames that reached the
// keyboard, per second.
double FramesPerSecond(unsigned cap, int seconds) {
  const auto program = StartProgram(cap);
  if (!program) return -1;
  FrameCounter counter(program->KeyboardLog());
  const int fd = Connect(program->port());
  if (fd < 0) return -1;
  const int before = counter.Update();
  const auto end = Steady::now() + std::chrono::seconds(seconds);
  for (int n = 0; Steady::now() < end; ++n) {
    const auto frame = Frame(n);
    if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) break;
    std::this_thread::sleep_for(2ms);
  }
  const int sent = counter.Update();
  close(fd);
  return (sent - before) / static_cast<double>(seconds);
}

// One frame at a time into an idle server: from its send to the answer of a controller read sent
// right behind it, which the program gives once the frame's write has ended (the read waits for
// the UI thread, which writes first); only frames the keyboard took count.
std::vector<double> Latencies(int count) {
  std::vector<double> result;
  const auto program = StartProgram(5);
  if (!program) return result;
  FrameCounter counter(program->KeyboardLog());
  tarsel::testing::SdkTestClient client(program->port());
  for (int n = 0; n < count && client.connected(); ++n) {
    std::this_thread::sleep_for(300ms);  // past the rate cap: the frame is written at once
    const int before = counter.Update();
    auto packets = Frame(1000 + n);
    const auto read =
        tarsel::rgbsdk::EncodePacket(0, tarsel::rgbsdk::packet_id::kRequestControllerData, {});
    packets.insert(packets.end(), read.begin(), read.end());
    const auto sent = Steady::now();
    if (!client.SendBytes(packets) || !client.Read()) break;
    const double ms = Ms(Steady::now() - sent);
    if (counter.Update() != before) result.push_back(ms);
  }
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
  double measured = 0;
  double floor = -1;
  {
    tarsel::testing::SimFolder sim;
    tarsel::testing::KbdsimProcess simulator;
    if (!simulator.Start({"--dir", sim.Discovery().string()})) {
      std::fprintf(stderr, "sdk_frames_bench: the simulator did not start\n");
      return 2;
    }
    floor = FloorMs(measured);
  }
  if (floor < 0) {
    std::fprintf(stderr, "sdk_frames_bench: the floor's write was not confirmed\n");
    return 2;
  }
  std::printf(
      "one frame's write: %.1f ms of mandated pauses, %.1f ms measured -> at most %.1f frames/s\n",
      floor, measured, 1000.0 / measured);
  for (unsigned cap : {5u, 30u}) {
    const double fps = FramesPerSecond(cap, seconds);
    std::printf(
        "cap %2u frames/s: %.1f frames/s reached the keyboard (%.2f of the cap, %.2f of the "
        "floor's %.1f)\n",
        cap, fps, fps / cap, fps * floor / 1000.0, 1000.0 / floor);
  }
  const std::vector<double> latencies = Latencies(9);
  std::printf("UPDATELEDS to the end of its write: median %.1f ms of %zu (floor %.1f ms)\n",
              Median(latencies), latencies.size(), floor);
  return 0;
}
