// The report log: its line format, the host's log of what the device link moves, and what is told
// when the keyboard or the file system fails.
#include "device/link_report_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_hid.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

using testing::FakeHidTransport;
using testing::Journal;
using testing::TempFolder;

// The stamp is whole seconds with six decimals: 3'000'250 microseconds prints as "3.000250", and
// 999 nanoseconds falls below the sixth decimal and prints as "0.000000". Each byte follows as two
// upper-case hex digits after a space, so an empty span leaves only the stamp, the kind and the
// newline.
TEST(ReportLogLine, HasStampKindAndUpperCaseHex) {
  const uint8_t bytes[] = {0x00, 0x80, 0x0a, 0xff};
  EXPECT_EQ(FormatLogLine(std::chrono::microseconds(3'000'250), "feature-set", bytes),
            "3.000250 feature-set 00 80 0A FF\n");
  EXPECT_EQ(FormatLogLine(std::chrono::nanoseconds(999), "event", std::span<const uint8_t>{}),
            "0.000000 event\n");
}

// A permission error (EACCES, EPERM) is told apart from errors the file system gives for the path
// or the disk (ENOENT, EROFS, ENOSPC), and zero means no problem; the refused case adds the
// system's own text in parentheses.
TEST(ReportLogLine, FailuresToWriteAreNamedByWhoseFaultTheyAre) {
  struct Case {
    int error;
    LogFileProblem problem;
  };
  const Case cases[] = {
      {0, LogFileProblem::None},
      {EACCES, LogFileProblem::NoPermission},
      {EPERM, LogFileProblem::NoPermission},
      {ENOENT, LogFileProblem::FileSystemRefused},
      {EROFS, LogFileProblem::FileSystemRefused},
      {ENOSPC, LogFileProblem::FileSystemRefused},
  };
  for (const Case& c : cases) EXPECT_EQ(LogFileProblemOf(c.error), c.problem) << c.error;
  EXPECT_EQ(DescribeLogFileError(EACCES), "no permission");
  EXPECT_EQ(DescribeLogFileError(ENOSPC), "the file system refused it (No space left on device)");
}

// Every message the log tells goes to err_ prefixed with the program name given here, so the tests
// compare the whole text at once.
class LinkReportLogTest : public ::testing::Test {
 protected:
  Journal journal_;
  FakeHidTransport transport_{journal_};
  TempFolder folder_;
  std::ostringstream err_;
  LinkReportLog log_{"tarselctl", err_};
};

// Six transfers run but only five lines are expected: the event read that times out moves nothing
// and writes no line.
TEST_F(LinkReportLogTest, WritesEveryTransferThatHappenedInTheSimulatorsFormat) {
  const auto path = folder_.path() / "reports.log";
  ASSERT_TRUE(log_.Open(path.string()));
  auto command = transport_.AddCommandInterface();
  auto event = transport_.AddEventInterface();
  DeviceLink link(transport_, log_.Logger());
  ASSERT_TRUE(link.OpenCommandInterface());
  ASSERT_TRUE(link.OpenEventInterface());
  command->QueueFeatureReply({0x00, 0x81, 0x02, 0, 0, 0, 0, 0, 0x7C});
  PageData page{};
  page[0] = 0xAB;
  command->QueuePage(page);
  event->QueueInputReport({0x04, 0x04, 0x00, 0x00});

  FeatureReport reply{};
  EXPECT_EQ(link.SendFeature({CommandCode::GetReportRate}), HidStatus::Ok);
  EXPECT_EQ(link.FetchReply(reply), HidStatus::Ok);
  EXPECT_EQ(link.WritePage(page), HidStatus::Ok);
  EXPECT_EQ(link.ReadPage(page), HidStatus::Ok);
  EventReport report{};
  EXPECT_EQ(link.ReadEvent(report, std::chrono::milliseconds(1000)), HidStatus::Ok);
  EXPECT_EQ(link.ReadEvent(report, std::chrono::milliseconds(1)), HidStatus::TimedOut);

  std::vector<std::string> lines = testing::TextLines(path);
  ASSERT_EQ(lines.size(), 5u);
  const std::regex stamp(R"(^[0-9]+\.[0-9]{6} )");
  for (std::string& line : lines) {
    EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    // Drops the time stamp and its space so the rest of each line can be compared exactly.
    line = line.substr(line.find(' ') + 1);
  }
  EXPECT_EQ(lines[0], "feature-set 00 81 00 00 00 00 00 00 7E");
  EXPECT_EQ(lines[1], "feature-get 00 81 02 00 00 00 00 00 7C");
  EXPECT_EQ(lines[2].substr(0, 16), "page-write 00 AB");
  // A page line is the kind followed by 65 bytes of three characters each (" XX"), the leading 00
  // included: 10 + 195 characters.
  EXPECT_EQ(lines[2].size(), std::string("page-write").size() + 65 * 3);
  EXPECT_EQ(lines[3].substr(0, 15), "page-read 00 AB");
  EXPECT_EQ(lines[4], "event 04 04 00 00");
  // The timed-out event read is not told either.
  EXPECT_EQ(err_.str(), "");  // a quiet event interface is no failure
}

// Failures are told once per run: the two failed sends give one message, the Ok send ends that
// run, and the later page-read timeout starts a new run and is told again.
TEST_F(LinkReportLogTest, AKeyboardThatDoesNotAnswerIsToldOncePerRunOfFailures) {
  const auto path = folder_.path() / "reports.log";
  ASSERT_TRUE(log_.Open(path.string()));
  auto command = transport_.AddCommandInterface();
  DeviceLink link(transport_, log_.Logger());
  ASSERT_TRUE(link.OpenCommandInterface());

  command->FailSends(true);
  EXPECT_EQ(link.SendFeature({CommandCode::GetReportRate}), HidStatus::Failed);
  EXPECT_EQ(link.SendFeature({CommandCode::GetReportRate}), HidStatus::Failed);
  command->FailSends(false);
  EXPECT_EQ(link.SendFeature({CommandCode::GetReportRate}), HidStatus::Ok);
  // No page is queued, so with a 1 ms limit the read times out almost at once.
  link.SetPageTimeout(std::chrono::milliseconds(1));
  PageData page{};
  EXPECT_EQ(link.ReadPage(page), HidStatus::TimedOut);

  EXPECT_EQ(err_.str(),
            "tarselctl: report log: the keyboard did not answer (feature-set failed)\n"
            "tarselctl: report log: the keyboard did not answer (page-read timed out)\n");
  // Failed and timed-out transfers write no line; only the one Ok send reaches the file.
  EXPECT_EQ(testing::TextLines(path).size(), 1u);  // only the transfer that happened
}

// The listener is always inside an event read when the link closes: that read's end is ours, not
// the keyboard's. An interface that fails under the read on its own is still told.
TEST_F(LinkReportLogTest, AnEventReadEndedByClosingTheLinkIsNoSilentKeyboard) {
  // Each case gets its own transport, link and log, so err holds only what that case told. Both
  // reads end Failed, but only the unplugged one is told, since closing the link is the host's own
  // doing.
  for (const bool unplugged : {false, true}) {
    SCOPED_TRACE(unplugged ? "unplugged" : "closed");
    // A keyboard and a log of its own for each case.
    std::ostringstream err;
    LinkReportLog log("tarselctl", err);
    ASSERT_TRUE(log.Open((folder_.path() / "reports.log").string()));
    FakeHidTransport transport(journal_);
    auto event = transport.AddEventInterface();
    DeviceLink link(transport, log.Logger());
    ASSERT_TRUE(link.OpenEventInterface());
    HidStatus status = HidStatus::Ok;
    std::thread listener([&] {
      EventReport report{};
      // Long enough to be inside the read when the test acts.
      status = link.ReadEvent(report, std::chrono::seconds(3));
    });
    // Waits until the listener is blocked inside the read, so the unplug or close ends a read
    // already under way rather than one not yet started.
    event->AwaitBlockedReader();
    if (unplugged) {
      event->Unplug();
    } else {
      link.CloseLink();
    }
    listener.join();
    EXPECT_EQ(status, HidStatus::Failed);
    EXPECT_EQ(err.str(), unplugged
                             ? "tarselctl: report log: the keyboard did not answer (event failed)\n"
                             : "");
  }
}

// Opening fails because the folder does not exist; the message names the path, and ENOENT is told
// as the file system refusing it.
TEST_F(LinkReportLogTest, ALogThatCannotBeWrittenSaysWhy) {
  const auto missing = folder_.path() / "no folder" / "reports.log";
  EXPECT_FALSE(log_.Open(missing.string()));
  EXPECT_EQ(err_.str(), "tarselctl: cannot write the report log " + missing.string() +
                            ": the file system refused it (No such file or directory)\n");
}

// /dev/full opens but every write to it fails with ENOSPC. Both sends still succeed, and the
// failing log writes are told once, with the log's path in the message.
TEST_F(LinkReportLogTest, AFullFileSystemIsToldOncePerRunOfFailures) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  ASSERT_TRUE(log_.Open("/dev/full"));
  transport_.AddCommandInterface();
  DeviceLink link(transport_, log_.Logger());
  ASSERT_TRUE(link.OpenCommandInterface());
  EXPECT_EQ(link.SendFeature({CommandCode::GetReportRate}),
            HidStatus::Ok);  // the keyboard's side is not affected
  EXPECT_EQ(link.SendFeature({CommandCode::GetReportRate}), HidStatus::Ok);
  EXPECT_EQ(err_.str(),
            "tarselctl: report log /dev/full: the file system refused it (No space left on "
            "device)\n");
}

}  // namespace
}  // namespace tarsel
