#include "cli/sdk_server_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "rgbsdk/sdk_server_settings.h"
#include "rgbsdk/sdk_server_status.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

class SdkServerCommandTest : public ::testing::Test {
 protected:
  CommandResult Run(std::vector<std::string> args) {
    out.str("");
    return RunSdkServerCommand(args, settings, status, out);
  }
  testing::TempFolder folder;
  std::filesystem::path settings = folder.path() / "Brenmor.conf";
  std::filesystem::path status = rgbsdk::SdkServerStatusFile(folder.path() / "run");
  std::ostringstream out;
};

TEST_F(SdkServerCommandTest, OnOffAndThePortAreStoredInTheSettingsFile) {
  EXPECT_EQ(Run({"status"}).exitCode, 0);
  EXPECT_EQ(out.str(), "off\n");
  EXPECT_EQ(Run({"on", "--port", "6800"}).exitCode, 0);
  auto read = rgbsdk::ReadSdkServerSettingsFile(settings);
  EXPECT_TRUE(read.enabled);
  EXPECT_EQ(read.port, 6800);
  EXPECT_EQ(Run({"off"}).exitCode, 0);
  EXPECT_FALSE(rgbsdk::ReadSdkServerSettingsFile(settings).enabled);
  EXPECT_EQ(rgbsdk::ReadSdkServerSettingsFile(settings).port, 6800);
  for (const auto& bad : std::vector<std::vector<std::string>>{{},
                                                               {"maybe"},
                                                               {"on", "--port"},
                                                               {"on", "--port", "0"},
                                                               {"on", "--port", "65536"},
                                                               {"on", "6800"}}) {
    EXPECT_EQ(Run(bad).exitCode, kExitBadInput);
  }
  EXPECT_EQ(RunSdkServerCommand({"on"}, {}, status, out).exitCode, kExitBadInput);
}

TEST_F(SdkServerCommandTest, StatusTellsWhatTheRunningProgramsServerDoes) {
  ASSERT_EQ(Run({"on"}).exitCode, 0);
  EXPECT_EQ(Run({"status"}).exitCode, 0);
  EXPECT_EQ(out.str(), "on, port 6742: the program is not running\n");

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

  // A file left behind by a program that is gone says nothing.
  ASSERT_TRUE(
      rgbsdk::WriteSdkServerStatus(status, {rgbsdk::SdkServerState::Listening, 6742, 999999999, ""})
          .ok());
  Run({"status"});
  EXPECT_EQ(out.str(), "on, port 6742: the program is not running\n");
}

}  // namespace
}  // namespace tarsel
