// The real tarsel-kbdsim, reached through the socket transport as the program reaches it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "keyboard_model.h"
#include "sim_socket_transport.h"
#include "support/file_bytes.h"
#include "support/kbdsim_process.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using testing::KbdsimProcess;
using Bytes = std::vector<uint8_t>;

constexpr auto kLongWait = 10s;  // only a bound against hanging; the cases never wait this long

// Builds a 9-byte feature report: id 0, the command, three parameters, zeros, and in byte 8 the
// check byte that FeatureCheckByte computes while that byte is still 0.
FeatureReport Feature(uint8_t command, uint8_t p1 = 0, uint8_t p2 = 0, uint8_t p3 = 0) {
  FeatureReport report{0, command, p1, p2, p3, 0, 0, 0, 0};
  report[8] = FeatureCheckByte(report);
  return report;
}

// Sorted, so two listings of the same folder compare equal whatever order the directory iterator
// gives.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A simulator in a fresh runtime folder, with both interfaces open.
class KbdsimTest : public ::testing::Test {
 protected:
  // Appends --log so every case can read the simulator's report log afterwards, then opens the two
  // interfaces the transport enumerates.
  void StartSimulator(std::vector<std::string> args) {
    args.insert(args.end(), {"--log", LogPath().string()});
    ASSERT_TRUE(sim_.Start(args, runtime_.path())) << sim_.ReadyLine();
    transport_ = std::make_unique<SimSocketTransport>(Folder().string(), 300ms);
    for (const HidInterfaceInfo& info : transport_->Enumerate()) {
      EXPECT_EQ(info.vendorId, 0x04D9);
      EXPECT_EQ(info.productId, 0xA1DD);
      // The command interface is the one whose path holds "mi_03", the event interface the one
      // holding "ol04"; both must be found or the case stops.
      if (info.path.find("mi_03") != std::string::npos) command_ = transport_->Open(info.path);
      if (info.path.find("ol04") != std::string::npos) event_ = transport_->Open(info.path);
    }
    ASSERT_TRUE(command_ && event_);
  }

  std::filesystem::path Folder() const { return runtime_.path() / "tarsel"; }
  std::filesystem::path LogPath() const { return runtime_.path() / "kbdsim.log"; }

  // The buffer starts at 65 bytes, the largest report read here, and is cut to the size read on
  // success or emptied on any other status, so a stale report never passes for a new one.
  HidStatus Read(HidDevice& device, Bytes& report, std::chrono::milliseconds timeout = kLongWait) {
    report.assign(65, 0);
    std::size_t size = 0;
    const HidStatus status = device.ReadReport(report, timeout, size);
    report.resize(status == HidStatus::Ok ? size : 0);
    return status;
  }

  // Sends the request with the second and third parameters, then fetches the 9-byte reply;
  // reply[2] and reply[3] are where the cases read the answered values.
  Bytes Get(uint8_t command, uint8_t p2 = 0, uint8_t p3 = 0) {
    EXPECT_EQ(command_->SendFeatureReport(Feature(command, 0, p2, p3)), HidStatus::Ok);
    Bytes reply(9, 0);
    EXPECT_EQ(command_->GetFeatureReport(reply), HidStatus::Ok);
    return reply;
  }

  testing::TempFolder runtime_;
  KbdsimProcess sim_;
  std::unique_ptr<SimSocketTransport> transport_;
  std::unique_ptr<HidDevice> command_;
  std::unique_ptr<HidDevice> event_;
};

TEST_F(KbdsimTest, AnswersOverTheSocketsAndLogsEveryReportExactly) {
  StartSimulator({});
  EXPECT_EQ(sim_.ReadyLine(), "tarsel-kbdsim: serving in " + Folder().string());
  struct stat info {};
  ASSERT_EQ(stat(Folder().c_str(), &info), 0);
  // Only the owner may enter the folder the simulator serves in.
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the default folder under XDG_RUNTIME_DIR";

  const Bytes version = Get(0x80);
  EXPECT_EQ(version[2], 1);
  EXPECT_EQ(version[3], 2);

  Bytes event;
  ASSERT_EQ(command_->SendFeatureReport(Feature(0x01, 3)), HidStatus::Ok);
  ASSERT_EQ(Read(*event_, event), HidStatus::Ok);
  // A set with no reply of its own is acknowledged by the 4-byte event {4, 4, 0, 0} on the event
  // interface.
  EXPECT_EQ(event, (Bytes{4, 4, 0, 0}));

  const Bytes enable = Get(0x8E, 0, 0x12);
  Bytes page;
  // This get also starts a page read: one 65-byte page with id 0 arrives on the command interface.
  ASSERT_EQ(Read(*command_, page), HidStatus::Ok);
  ASSERT_EQ(page.size(), 65u);
  EXPECT_EQ(page[0], 0);

  ASSERT_EQ(command_->SendFeatureReport(Feature(0x0E, 0, 0, 0x12)), HidStatus::Ok);
  Bytes newEnable(65, 0);
  newEnable[1] = 0xFE;
  ASSERT_EQ(command_->WriteReport(newEnable), HidStatus::Ok);
  ASSERT_EQ(Read(*event_, event), HidStatus::Ok);
  EXPECT_EQ(event, (Bytes{4, 4, 0, 0}));
  // The value 3 sent with command 0x01 earlier is what this get returns.
  EXPECT_EQ(Get(0x81)[2], 3) << "the report rate written before";

  sim_.Signal(SIGTERM);
  EXPECT_EQ(sim_.WaitExit(), 0);
  // After SIGTERM the simulator removes its sockets, leaving the folder empty.
  EXPECT_TRUE(FilesIn(Folder()).empty()) << "sockets removed on SIGTERM";

  const std::vector<std::string> lines = testing::TextLines(LogPath());
  // A line is a timestamp with six decimals, a lowercase kind with hyphens, and at least one byte
  // in two upper-case hex digits.
  const std::regex shape(R"(^\d+\.\d{6} [a-z-]+( [0-9A-F]{2})+$)");
  std::vector<std::string> kinds;
  double previous = 0;
  for (const std::string& line : lines) {
    ASSERT_TRUE(std::regex_match(line, shape)) << line;
    const double stamp = std::stod(line);
    EXPECT_GE(stamp, previous);
    previous = stamp;
    // The kind sits between the first and second space: "12.000001 feature-set 00 80 ..." gives
    // "feature-set".
    kinds.push_back(
        line.substr(line.find(' ') + 1, line.find(' ', line.find(' ') + 1) - line.find(' ') - 1));
  }
  // Twelve entries in the order the case made them: two per Get, set and event for the first
  // acknowledged set, set, get and page-read for the get that starts a page read, then set,
  // page-write and event for the page written.
  const std::vector<std::string> expected = {
      "feature-set", "feature-get", "feature-set", "event", "feature-set", "feature-get",
      "page-read",   "feature-set", "page-write",  "event", "feature-set", "feature-get"};
  ASSERT_EQ(kinds, expected);
  auto payload = [&](std::size_t i) { return lines[i].substr(lines[i].find(' ') + 1); };
  EXPECT_EQ(payload(0), "feature-set 00 80 00 00 00 00 00 00 7F");
  EXPECT_EQ(payload(1), "feature-get 00 80 01 02 00 00 00 00 7C");
  EXPECT_EQ(payload(3), "event 04 04 00 00");
  EXPECT_EQ(payload(7), "feature-set 00 0E 00 00 12 00 00 00 DF");
  // Each byte is written as a space and two digits, so 65 bytes add 195 characters to the 10 of
  // "page-write", 205 in all.
  EXPECT_EQ(payload(8).size(), std::string("page-write").size() + 65 * 3);
  // 19 characters are "page-write" and its first three bytes: the id 00, then the 0xFE and 0x00
  // the case wrote.
  EXPECT_EQ(payload(8).substr(0, 19), "page-write 00 FE 00");
}

TEST_F(KbdsimTest, PressReportsAKeyEventOnTheEventInterface) {
  StartSimulator({});
  std::string errors;
  EXPECT_EQ(testing::RunKbdsim(runtime_.path().string(), {"press", "0x1B"}, &errors), 0) << errors;
  Bytes event;
  ASSERT_EQ(Read(*event_, event), HidStatus::Ok);
  EXPECT_EQ(event, (Bytes{4, 1, 0x1B, 0}));
  // With --dir the same folder is reached explicitly.
  EXPECT_EQ(testing::RunKbdsim("/nonexistent", {"press", "200", "--dir", Folder().string()}), 0);
  ASSERT_EQ(Read(*event_, event), HidStatus::Ok);
  EXPECT_EQ(event, (Bytes{4, 1, 200, 0}));
  // Only the USB simulator leaves the bus and comes back: asked to, this one says so.
  for (const char* request : {"unplug", "plug"}) {
    errors.clear();
    // Without --usb the simulator refuses unplug and plug with exit status 1 and a message saying
    // why.
    EXPECT_EQ(testing::RunKbdsim(runtime_.path().string(), {request}, &errors), 1);
    EXPECT_NE(errors.find("only a simulator started with --usb"), std::string::npos) << errors;
  }
  // The refused unplug left both interfaces listed.
  EXPECT_EQ(transport_->Enumerate().size(), 2u) << "still plugged in";
}

TEST(KbdsimProgram, PressWithoutASimulatorAndBadOptionsFail) {
  testing::TempFolder runtime;
  // The folder exists but serves nothing, so "press 27" has no simulator to reach.
  std::filesystem::create_directory(runtime.path() / "tarsel");
  // A folder others may write to could hold sockets planted by them: refused.
  const std::filesystem::path open = runtime.path() / "open";
  std::filesystem::create_directory(open);
  std::filesystem::permissions(open, std::filesystem::perms::all);
  const std::vector<std::vector<std::string>> cases = {
      {"press", "27"},
      {"--bogus"},
      {"unplug"},
      {"--page-delay-ms", "x"},
      {"press", "300"},
      {"--dir", open.string()},
      {"--log", (runtime.path() / "missing" / "log").string()},
  };
  for (const auto& args : cases) {
    std::string errors;
    const auto status = testing::RunKbdsim(runtime.path().string(), args, &errors);
    // A value means the program exited by itself rather than by a signal or a timeout, so the
    // nonzero check is a real exit status.
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0) << args[0];
    // rfind at position 0 tests that the text starts with the prefix.
    EXPECT_EQ(errors.rfind("tarsel-kbdsim: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
  EXPECT_TRUE(std::filesystem::is_empty(open)) << "nothing served there";
}

TEST_F(KbdsimTest, ExitAfterVanishesMidTransferAndReadsFail) {
  StartSimulator({"--exit-after", "3"});
  ASSERT_EQ(command_->SendFeatureReport(Feature(0x0D, 0, 0, 8)), HidStatus::Ok);
  ASSERT_EQ(command_->WriteReport(Bytes(65, 0)), HidStatus::Ok);
  ASSERT_EQ(command_->WriteReport(Bytes(65, 0)), HidStatus::Ok);
  Bytes report;
  // Failed rather than TimedOut: the simulator quit after three reports, closing both sockets.
  EXPECT_EQ(Read(*event_, report), HidStatus::Failed) << "gone, not merely silent";
  EXPECT_EQ(Read(*command_, report), HidStatus::Failed);
  EXPECT_EQ(sim_.WaitExit(), 0);
  EXPECT_TRUE(transport_->Enumerate().empty());
  // The exit count is three and the case sent exactly three reports: one set and two pages.
  EXPECT_EQ(testing::TextLines(LogPath()).size(), 3u);
}

TEST_F(KbdsimTest, SigkillFailsBlockedReadsAndLeavesNothingDiscoverable) {
  StartSimulator({});
  std::atomic<int> outcome{-1};
  // Blocks on the event interface with kLongWait; only the kill can end this read within the case.
  std::thread reader([&] {
    Bytes report;
    outcome = static_cast<int>(Read(*event_, report));
  });
  sim_.Signal(SIGKILL);
  reader.join();
  EXPECT_EQ(outcome.load(), static_cast<int>(HidStatus::Failed));
  EXPECT_TRUE(sim_.WaitExit().has_value());

  // SIGKILL gives no chance to clean up, so its three files stay; Enumerate still lists nothing
  // from them.
  EXPECT_EQ(FilesIn(Folder()).size(), 3u) << "the killed simulator left its files";
  EXPECT_TRUE(transport_->Enumerate().empty()) << "stale sockets are not offered";

  // A new simulator clears the dead one's files and is found in its place.
  KbdsimProcess second;
  ASSERT_TRUE(second.Start({}, runtime_.path()));
  const std::string pid = std::to_string(second.Pid());
  // Every file the second simulator holds carries its pid in the name, showing the dead one's
  // files were replaced.
  for (const std::string& name : FilesIn(Folder())) {
    EXPECT_NE(name.find(pid), std::string::npos) << name;
  }
  EXPECT_EQ(transport_->Enumerate().size(), 2u);
}

TEST_F(KbdsimTest, StallAfterLeavesReadsTimingOutOnALiveDevice) {
  StartSimulator({"--stall-after", "1"});
  ASSERT_EQ(command_->SendFeatureReport(Feature(0x8D)), HidStatus::Ok);
  Bytes reply(9, 0);
  // With a stall count of 1 the first report is taken but nothing is answered any more; the send
  // itself still reports Ok.
  EXPECT_EQ(command_->GetFeatureReport(reply), HidStatus::TimedOut);
  Bytes report;
  EXPECT_EQ(Read(*command_, report, 50ms), HidStatus::TimedOut);
  ASSERT_EQ(command_->SendFeatureReport(Feature(0x01, 2)), HidStatus::Ok);
  EXPECT_EQ(Read(*event_, report, 50ms), HidStatus::TimedOut) << "no acknowledgement either";

  sim_.Signal(SIGINT);
  EXPECT_EQ(sim_.WaitExit(), 0);
  const std::vector<std::string> lines = testing::TextLines(LogPath());
  // Both sets are logged even though the simulator stalled after the first.
  ASSERT_EQ(lines.size(), 2u) << "what arrived is still logged, nothing went out";
  EXPECT_NE(lines[0].find("feature-set 00 8D"), std::string::npos);
  EXPECT_NE(lines[1].find("feature-set 00 01 02"), std::string::npos);
}

TEST_F(KbdsimTest, DropAcksStoresWritesWithoutAcknowledging) {
  StartSimulator({"--drop-acks"});
  ASSERT_EQ(command_->SendFeatureReport(Feature(0x04, 6)), HidStatus::Ok);
  Bytes report;
  EXPECT_EQ(Read(*event_, report, 100ms), HidStatus::TimedOut);
  // The value 6 was stored though no acknowledgement came.
  EXPECT_EQ(Get(0x84)[2], 6);
}

TEST_F(KbdsimTest, PagesOfAReadArriveInOrderAtTheGivenPace) {
  StartSimulator({"--page-delay-ms", "0"});
  Get(0x92, 3, 8);
  Bytes data;
  for (int j = 0; j < 8; ++j) {
    Bytes page;
    ASSERT_EQ(Read(*command_, page), HidStatus::Ok);
    // Each page is 65 bytes; skipping byte 0, the id, leaves 64, and eight pages make the whole
    // colour page.
    data.insert(data.end(), page.begin() + 1, page.end());
  }
  Bytes report;
  EXPECT_EQ(Read(*command_, report, 50ms), HidStatus::TimedOut) << "exactly eight pages";
  // 8 × 64 = 512 bytes must match kColorPageSize.
  EXPECT_EQ(data.size(), kColorPageSize);
  // The factory layout is a pattern: entry bytes 0 are zero, the colours are not all the same.
  for (std::size_t m = 0; m < data.size(); m += 4) EXPECT_EQ(data[m], 0);
  EXPECT_NE(Bytes(data.begin() + 1, data.begin() + 4), Bytes(data.end() - 3, data.end()));
}

}  // namespace
}  // namespace tarsel
