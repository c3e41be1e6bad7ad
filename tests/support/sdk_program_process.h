// The real program with its SDK server switched on, as a user runs it, for the tests and the
// benchmark that drive it with RGB clients: tarsel copied into a temporary program folder beside
// the generated skins, offscreen, tarsel-kbdsim in a private runtime folder, and a private
// configuration folder whose Brenmor.conf switches the server on at a free port. tarselctl runs
// beside it through the program's control socket. Both processes are stopped at the end.
//
// The including target defines TARSEL_PROGRAM_DIR (the build's program folder) and TARSELCTL.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rgbsdk/packet.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/kbdsim_process.h"
#include "support/no_session_bus.h"
#include "support/sdk_test_client.h"
#include "support/skin_folder_fixture.h"

namespace tarsel::testing {

// A loopback port nobody listens on now.
inline uint16_t FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    address.sin_port = 0;
  }
  close(fd);
  return ntohs(address.sin_port);
}

// Looks at done() every 20 ms until it holds or the bound has passed.
template <typename Done>
bool PollFor(Done done, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

struct CommandRun {
  int exitCode = -1;  // -1: it did not end in time
  std::string out;
  std::string err;
};

class SdkProgramProcess {
 public:
  struct Options {
    // SdkServer in Brenmor.conf; SdkPort is a free port either way.
    bool sharing = true;
    // Further Brenmor.conf lines (KEY=VALUE).
    std::vector<std::string> settings = {};
    // false: no configuration folder at all, as for a user who never had one.
    bool settingsFolder = true;
    // Options of tarsel-kbdsim beside its folder and log.
    std::vector<std::string> simulatorOptions = {};
  };

  SdkProgramProcess() : SdkProgramProcess(Options{}) {}
  explicit SdkProgramProcess(Options options)
      : keyboard_(sim_.Discovery(), KeyboardLog(), options.simulatorOptions) {
    namespace fs = std::filesystem;
    port_ = FreeLoopbackPort();
    if (options.settingsFolder) {
      fs::create_directories(Settings().parent_path());
      std::ofstream settings(Settings());
      settings << "[General]\nSdkServer=" << (options.sharing ? "true" : "false")
               << "\nSdkPort=" << port_ << "\n";
      for (const std::string& line : options.settings) settings << line << "\n";
    }
    fs::copy_file(fs::path(TARSEL_PROGRAM_DIR) / "tarsel", folder_.path() / "tarsel");
    if (!keyboard_.Ready()) return;
    ChildOptions child;
    child.environment = Environment();
    child.environment.push_back({"QT_QPA_PLATFORM", "offscreen"});
    child.stderrFile = sim_.Root() / "tarsel.err";
    child.stdoutFile = sim_.Root() / "tarsel.out";
    started_ = program_.Spawn({(folder_.path() / "tarsel").string()}, child);
  }
  ~SdkProgramProcess() { Stop(); }
  SdkProgramProcess(const SdkProgramProcess&) = delete;
  SdkProgramProcess& operator=(const SdkProgramProcess&) = delete;

  // Once the program runs as the keyboard's owner: its control socket is there.
  bool WaitUntilRunning(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    return started_ &&
           PollFor([this] { return std::filesystem::exists(sim_.Discovery() / "control.sock"); },
                   bound);
  }
  // Once the program serves the keyboard to SDK clients: a client counts one controller.
  bool WaitUntilServing(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    return started_ && keyboard_.Ready() &&
           PollFor([this] { return ControllerCount() == 1; }, bound);
  }
  // The controllers a client counts now; nothing when the server does not answer.
  std::optional<uint32_t> ControllerCount() const {
    SdkTestClient client(port_);
    if (!client.connected() || !client.Send(rgbsdk::packet_id::kRequestControllerCount)) {
      return std::nullopt;
    }
    const auto reply = client.Read();
    if (!reply || reply->payload.size() != 4) return std::nullopt;
    return static_cast<uint32_t>(reply->payload[0] | reply->payload[1] << 8 |
                                 reply->payload[2] << 16 | reply->payload[3] << 24);
  }

  // tarselctl with args, beside the program, with the program's runtime and settings folders.
  CommandRun Tarselctl(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {TARSELCTL, "--program-folder", folder_.path().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::filesystem::path out = sim_.Root() / "tarselctl.out";
    ChildOptions child;
    child.environment = Environment();
    child.stdoutFile = out;
    CommandRun run;
    const auto status = RunToEnd(argv, child, &run.err);
    run.exitCode = status.value_or(-1);
    run.out = ReadText(out);
    return run;
  }

  // Ends the program as the desktop's logout does; its exit status, or nothing when it did not
  // end in time.
  std::optional<int> Stop() {
    if (!program_.Running()) return std::nullopt;
    program_.Signal(SIGTERM);
    auto status = program_.WaitExit(std::chrono::seconds(10));
    if (!status) program_.EndWith(SIGKILL);
    return status;
  }
  bool Running() { return program_.Running() && !program_.WaitExit(std::chrono::milliseconds(0)); }

  uint16_t port() const { return port_; }
  KbdsimProcess& keyboard() { return keyboard_; }
  std::filesystem::path KeyboardLog() const { return sim_.Root() / "kbdsim.log"; }
  std::filesystem::path ProgramFolder() const { return folder_.path(); }
  std::filesystem::path KeymapFile() const { return folder_.path() / "keymap.bin"; }
  std::filesystem::path Settings() const { return sim_.Root() / "config" / "Brenmor.conf"; }
  std::filesystem::path RuntimeFolder() const { return sim_.Root(); }
  // What the program said on stderr so far.
  std::string Stderr() const { return ReadText(sim_.Root() / "tarsel.err"); }

 private:
  // The program's and tarselctl's folders, all private to the test.
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"XDG_RUNTIME_DIR", sim_.Root().string()},
            {"XDG_CONFIG_HOME", (sim_.Root() / "config").string()},
            {"XDG_CACHE_HOME", (sim_.Root() / "cache").string()},
            {"XDG_DATA_HOME", (sim_.Root() / "data").string()},
            {"HOME", sim_.Root().string()},
            {"DBUS_SESSION_BUS_ADDRESS", kNoSessionBus}};
  }

  SimFolder sim_;
  ProgramFolderWithSkins folder_;
  KbdsimProcess keyboard_;
  ChildProcess program_;
  uint16_t port_ = 0;
  bool started_ = false;
};

}  // namespace tarsel::testing
