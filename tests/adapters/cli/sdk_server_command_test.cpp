/*
 * Tests the command that turns the SDK server setting on or off, sets its port, and reports
 * status. The status combines the settings file with the status file written by the running
 * program, and a status file counts only when its process id is alive. The optional program hooks
 * say whether the program runs and how long on and off wait for its new status.
 */
#include "cli/sdk_server_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "rgbsdk/sdk_server_settings.h"
#include "rgbsdk/sdk_server_status.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

class SdkServerCommandTest : public ::testing::Test {
 protected:
  // Clears the captured output so each call's text is checked alone.
  CommandResult Run(std::vector<std::string> args) {
    out.str("");
    return RunSdkServerCommand(args, settings, status, out);
  }
  testing::TempFolder folder;
  std::filesystem::path settings = folder.path() / "Brenmor.conf";
  // The status file's path comes from the library's helper for the run folder, as the program
  // itself would use.
  std::filesystem::path status = rgbsdk::SdkServerStatusFile(folder.path() / "run");
  std::ostringstream out;
};

TEST_F(SdkServerCommandTest, OnOffAndThePortAreStoredInTheSettingsFile) {
  // With no settings file yet, the server is reported off.
  EXPECT_EQ(Run({"status"}).exitCode, 0);
  EXPECT_EQ(out.str(), "off\n");
  EXPECT_EQ(Run({"on", "--port", "6800"}).exitCode, 0);
  auto read = rgbsdk::ReadSdkServerSettingsFile(settings);
  EXPECT_TRUE(read.enabled);
  EXPECT_EQ(read.port, 6800);
  EXPECT_EQ(Run({"off"}).exitCode, 0);
  EXPECT_FALSE(rgbsdk::ReadSdkServerSettingsFile(settings).enabled);
  // Turning off keeps the stored port.
  EXPECT_EQ(rgbsdk::ReadSdkServerSettingsFile(settings).port, 6800);
  // No arguments, an unknown word, --port without a value, ports 0 and 65536, and a port without
  // --port are all rejected.
  for (const auto& bad : std::vector<std::vector<std::string>>{{},
                                                               {"maybe"},
                                                               {"on", "--port"},
                                                               {"on", "--port", "0"},
                                                               {"on", "--port", "65536"},
                                                               {"on", "6800"}}) {
    EXPECT_EQ(Run(bad).exitCode, kExitBadInput);
  }
  // An empty settings path is bad input too.
  EXPECT_EQ(RunSdkServerCommand({"on"}, {}, status, out).exitCode, kExitBadInput);
}

TEST_F(SdkServerCommandTest, StatusTellsWhatTheRunningProgramsServerDoes) {
  ASSERT_EQ(Run({"on"}).exitCode, 0);
  EXPECT_EQ(Run({"status"}).exitCode, 0);
  // Without --port, the port is 6742.
  EXPECT_EQ(out.str(), "on, port 6742: the program is not running\n");

  // This process's id makes the written status count as coming from a live program.
  const long self = static_cast<long>(getpid());
  ASSERT_TRUE(rgbsdk::WriteSdkServerStatus(
                  status, {rgbsdk::SdkServerState::PortInUse, 6742, self, "Address already in use"})
                  .ok());
  Run({"status"});
  EXPECT_EQ(out.str(),
            "on, port 6742: the port is in use by another program (Address already in use)\n");
  ASSERT_TRUE(
      rgbsdk::WriteSdkServerStatus(status, {rgbsdk::SdkServerState::Listening, 6742, self, ""})
          .ok());
  Run({"status"});
  EXPECT_EQ(out.str(), "on, port 6742: listening on 127.0.0.1 and ::1\n");

  // A running program that has not written its status (it has just started, or cannot watch the
  // settings) is no program that does not run.
  std::filesystem::remove(status);
  out.str("");
  // The runs hook says the program runs while no status file exists.
  RunSdkServerCommand({"status"}, settings, status, out, {.runs = [] { return true; }});
  EXPECT_EQ(out.str(), "on, port 6742: the running program does not share it yet\n");

  // A file left behind by a program that is gone says nothing.
  ASSERT_TRUE(
      rgbsdk::WriteSdkServerStatus(status, {rgbsdk::SdkServerState::Listening, 6742, 999999999, ""})
          .ok());
  Run({"status"});
  EXPECT_EQ(out.str(), "on, port 6742: the program is not running\n");
}

// on and off wait for the running program to act on the stored setting, then tell what it did.
TEST_F(SdkServerCommandTest, OnAndOffTellWhatTheRunningProgramMadeOfIt) {
  const long self = static_cast<long>(getpid());
  const SdkServerProgram running{.runs = [] { return true; }, .wait = std::chrono::seconds(5)};
  // It was listening on 6742; the new port is in use, which it says a moment later.
  ASSERT_TRUE(
      rgbsdk::WriteSdkServerStatus(status, {rgbsdk::SdkServerState::Listening, 6742, self, ""})
          .ok());
  // Writes the new status after 200 ms, as the program would after reading the setting; the
  // command must wait for it rather than report the old Listening on 6742.
  std::jthread program([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    (void)rgbsdk::WriteSdkServerStatus(
        status, {rgbsdk::SdkServerState::PortInUse, 6800, self, "Address already in use"});
  });
  out.str("");
  EXPECT_EQ(RunSdkServerCommand({"on", "--port", "6800"}, settings, status, out, running).exitCode,
            0);
  EXPECT_EQ(out.str(),
            "on, port 6800: the port is in use by another program (Address already in use)\n");
  program.join();

  // Told again for the same port (the program tries again, writing its status anew).
  program = std::jthread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    (void)rgbsdk::WriteSdkServerStatus(status, {rgbsdk::SdkServerState::Listening, 6800, self, ""});
  });
  out.str("");
  EXPECT_EQ(RunSdkServerCommand({"on"}, settings, status, out, running).exitCode, 0);
  EXPECT_EQ(out.str(), "on, port 6800: listening on 127.0.0.1 and ::1\n");
  program.join();

  program = std::jthread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Removing the status file stands for the program stopping its server, which off waits for.
    std::filesystem::remove(status);
  });
  out.str("");
  EXPECT_EQ(RunSdkServerCommand({"off"}, settings, status, out, running).exitCode, 0);
  EXPECT_EQ(out.str(), "off\n");
  EXPECT_FALSE(std::filesystem::exists(status)) << "it waited for the program to stop";
  program.join();

  // Without a program nothing is waited for.
  out.str("");
  const auto start = std::chrono::steady_clock::now();
  // The fixture passes no program hooks, so on returns at once and reports the program as not
  // running.
  EXPECT_EQ(Run({"on"}).exitCode, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(out.str(), "on, port 6800: the program is not running\n");
}

}  // namespace
}  // namespace tarsel
