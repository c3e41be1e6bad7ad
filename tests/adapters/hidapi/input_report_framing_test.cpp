/*
 * Checks how InputReportFraming is chosen and applied. For picks the numbered and eventOnly flags
 * from an optional report descriptor and the role the interface is opened for. PayloadOffset says
 * where the node's bytes are read into the buffer. Accept takes the buffer and the count read, and
 * returns the length passed on, or nullopt when the report is dropped.
 */
#include "input_report_framing.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarsel {
namespace {

ReportDescriptorInfo Numbered(bool numbered) {
  ReportDescriptorInfo info;
  info.usesReportIds = numbered;
  return info;
}

TEST(InputReportFraming, FollowsTheDescriptorAndTheRoleOpenedFor) {
  struct Case {
    const char* name;
    std::optional<ReportDescriptorInfo> descriptor;
    HidRole role;
    bool numbered;
    bool eventOnly;
  };
  // When the descriptor can't be read, the role decides: an event interface is taken as numbered
  // and filtered, and a command interface as unnumbered.
  const Case cases[] = {
      {"unnumbered command interface", Numbered(false), HidRole::Command, false, false},
      {"unnumbered, opened as event interface", Numbered(false), HidRole::Event, false, false},
      {"numbered, opened as event interface", Numbered(true), HidRole::Event, true, true},
      {"numbered, opened as command interface", Numbered(true), HidRole::Command, true, false},
      {"descriptor unreadable, command interface", std::nullopt, HidRole::Command, false, false},
      {"descriptor unreadable, event interface", std::nullopt, HidRole::Event, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const InputReportFraming framing = InputReportFraming::For(c.descriptor, c.role);
    EXPECT_EQ(framing.numbered, c.numbered);
    EXPECT_EQ(framing.eventOnly, c.eventOnly);
  }
}

// hidraw hands over an unnumbered 64-byte page without a report id: the link gets 65 bytes
// starting with report id 0.
TEST(InputReportFraming, PutsReportIdZeroInFrontOfUnnumberedReports) {
  const InputReportFraming framing{false, false};
  std::vector<uint8_t> buffer(65, 0xEE);
  // An offset of 1 leaves room for the id byte, so the node's 64 bytes land in buffer[1..64].
  ASSERT_EQ(framing.PayloadOffset(), 1u);
  std::fill(buffer.begin() + 1, buffer.end(), 0x5A);  // what the node delivered

  // The returned length counts the added id byte: 64 delivered plus 1 gives 65.
  EXPECT_EQ(framing.Accept(buffer, 64), 65u);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(framing.Accept(buffer, 0), std::nullopt) << "nothing arrived";
}

TEST(InputReportFraming, EventPathKeepsOnlyReportIdFour) {
  const InputReportFraming event{true, true};
  const InputReportFraming plain{true, false};
  std::vector<uint8_t> ack{0x04, 0x04, 0x00, 0x00};
  std::vector<uint8_t> consumer{0x01, 0xE9, 0x00, 0x00};

  EXPECT_EQ(event.PayloadOffset(), 0u);
  EXPECT_EQ(event.Accept(ack, 4), 4u);
  // The consumer report starts with id 1, so the event framing drops it, while the plain numbered
  // framing passes it with its length unchanged.
  EXPECT_EQ(event.Accept(consumer, 3), std::nullopt);
  EXPECT_EQ(plain.Accept(consumer, 3), 3u);
}

}  // namespace
}  // namespace tarsel
