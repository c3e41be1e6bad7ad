// Sharing the lighting switched on and off while the real program runs: by tarselctl sdk-server
// and by an edit of Brenmor.conf, without a restart; a port another program holds is told once
// and nothing else changes, and it is tried again when the settings change.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/sdk_program_process.h"

namespace tarsel::testing {
namespace {

using namespace std::chrono_literals;

// Holds a loopback port as another program would.
class PortHolder {
 public:
  explicit PortHolder(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    holding_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               listen(fd_, 1) == 0;
  }
  ~PortHolder() { Release(); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  bool holding() const { return holding_; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool holding_ = false;
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

bool ServesOn(uint16_t port) {
  SdkTestClient client(port);
  return client.connected();
}

std::string Status(const SdkProgramProcess& program) {
  const CommandRun run = program.Tarselctl({"sdk-server", "status"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.out;
}

TEST(SdkSharingSwitch, TarselctlAndAnEditOfTheFileSwitchItWithoutARestart) {
  SdkProgramProcess program({.sharing = false});
  ASSERT_TRUE(program.WaitUntilRunning()) << program.Stderr();
  const std::string port = std::to_string(program.port());
  EXPECT_EQ(Status(program), "off\n");
  EXPECT_FALSE(ServesOn(program.port()));

  const CommandRun on = program.Tarselctl({"sdk-server", "on"});
  EXPECT_EQ(on.exitCode, 0) << on.err;
  EXPECT_TRUE(program.WaitUntilServing(10s)) << program.Stderr();
  EXPECT_EQ(Status(program), "on, port " + port + ": listening on 127.0.0.1 and ::1\n");

  const CommandRun off = program.Tarselctl({"sdk-server", "off"});
  EXPECT_EQ(off.exitCode, 0) << off.err;
  EXPECT_TRUE(PollFor([&] { return !ServesOn(program.port()); }, 10s));
  EXPECT_EQ(Status(program), "off\n");

  // As a text editor saves it: the same file written over in place.
  std::ofstream(program.Settings(), std::ios::trunc)
      << "[General]\nSdkServer=true\nSdkPort=" << port << "\n";
  EXPECT_TRUE(program.WaitUntilServing(10s)) << program.Stderr();

  // Another port: the server moves there.
  const uint16_t other = FreeLoopbackPort();
  const CommandRun moved = program.Tarselctl({"sdk-server", "on", "--port", std::to_string(other)});
  EXPECT_EQ(moved.exitCode, 0) << moved.err;
  EXPECT_TRUE(PollFor([&] { return ServesOn(other) && !ServesOn(program.port()); }, 10s));
  EXPECT_EQ(program.Stop(), 0) << program.Stderr();
}

TEST(SdkSharingSwitch, APortInUseIsToldOnceAndTriedAgainWhenTheSettingsChange) {
  SdkProgramProcess program({.sharing = false});
  ASSERT_TRUE(program.WaitUntilRunning()) << program.Stderr();
  const uint16_t taken = FreeLoopbackPort();
  PortHolder holder(taken);
  ASSERT_TRUE(holder.holding());
  const std::string port = std::to_string(taken);

  const CommandRun on = program.Tarselctl({"sdk-server", "on", "--port", port});
  EXPECT_EQ(on.exitCode, 0) << on.err;
  EXPECT_NE(on.out.find("port " + port + ": the port is in use by another program"),
            std::string::npos)
      << "tarselctl tells what the program made of it: " << on.out;
  EXPECT_NE(Status(program).find("the port is in use by another program"), std::string::npos);

  // Later changes of the settings try again, and are not told again.
  for (const char* focus : {"on", "off"}) {
    const CommandRun change = program.Tarselctl({"follow-focus", focus});
    EXPECT_EQ(change.exitCode, 0) << change.err;
  }
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(Occurrences(program.Stderr(), "port " + port + " is in use"), 1u) << program.Stderr();
  // Nothing else changed: the program serves tarselctl and keeps the keyboard.
  const CommandRun read = program.Tarselctl({"read"});
  EXPECT_EQ(read.exitCode, 0) << read.err;

  holder.Release();
  const CommandRun again = program.Tarselctl({"sdk-server", "on"});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_TRUE(PollFor([&] { return ServesOn(taken); }, 10s)) << program.Stderr();
  EXPECT_EQ(program.Stop(), 0) << program.Stderr();
}

// A user who never had a configuration folder: it is there by the time tarselctl writes into it.
TEST(SdkSharingSwitch, WithoutASettingsFolderAtTheStartTarselctlStillSwitchesItOn) {
  SdkProgramProcess program({.settingsFolder = false});
  ASSERT_TRUE(program.WaitUntilRunning()) << program.Stderr();
  const CommandRun on =
      program.Tarselctl({"sdk-server", "on", "--port", std::to_string(program.port())});
  EXPECT_EQ(on.exitCode, 0) << on.err;
  EXPECT_TRUE(program.WaitUntilServing(10s)) << program.Stderr();
  EXPECT_EQ(on.out,
            "on, port " + std::to_string(program.port()) + ": listening on 127.0.0.1 and ::1\n");
}

}  // namespace
}  // namespace tarsel::testing
