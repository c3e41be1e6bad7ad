// Every command against a fake keyboard: the exact reports, replies, pages and pauses, and what
// lands in the block.
#include "device/command_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/edited_configuration.h"
#include "support/fake_hid.h"

namespace tarsel {
namespace {

using testing::FakeHidTransport;
using testing::FakeInterface;
using testing::Hex;
using testing::Journal;
using testing::VirtualClock;
using Version = std::array<uint8_t, 4>;
using Bytes = std::vector<uint8_t>;

// Views a field's storage as raw bytes without copying, so arrays of any element type can be
// filled or split into pages the same way.
template <typename Field>
std::span<uint8_t> BytesOf(Field& field) {
  return {reinterpret_cast<uint8_t*>(&field), sizeof(field)};
}

// A configuration in which every field the commands touch has a value of its own.
DeviceStateBlock EditedBlock() {
  // Starts from zero and sets gameMode to 0, so the reply of 1 from GetGameMode shows as a change.
  // The fill patterns i * 7, s + i and k * 3 + i give each slot and page its own bytes. A copy
  // into the wrong index or position therefore fails the whole-block memcmp.
  DeviceStateBlock block{};
  testing::SetEditedSettings(block);
  block.gameMode = 0;
  auto keyMap = BytesOf(block.keyMap);
  for (std::size_t i = 0; i < keyMap.size(); ++i) keyMap[i] = uint8_t(i * 7);
  for (std::size_t s = 0; s < kMacroSlotCount; ++s) {
    for (std::size_t i = 0; i < kMacroSlotSize; ++i) block.macroSlots[s][i] = uint8_t(s + i);
  }
  for (std::size_t k = 0; k < kColorPageCount; ++k) {
    for (std::size_t i = 0; i < kColorPageSize; ++i) block.colorPages[k][i] = uint8_t(k * 3 + i);
  }
  return block;
}

// What the keyboard sends in page transfers: distinct from everything in EditedBlock().
Bytes Incoming(std::size_t size) {
  Bytes bytes(size);
  // Each byte is 0xA5 XOR (i * 13), cut to a byte: byte 0 is 0xA5 and byte 1 is 0xA8.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = uint8_t(0xA5 ^ (i * 13));
  return bytes;
}

// "write 00 <64 data bytes>" for page j of region, padded with zeros.
std::string PageWrite(std::span<const uint8_t> region, std::size_t j) {
  // Byte 0 stays zero and data starts at byte 1. The loop stops at the region's end, so a short
  // last page is padded with zeros. A 512-byte key map makes eight full pages and a 192-byte macro
  // slot makes three.
  Bytes report(kPageReportSize, 0);
  for (std::size_t i = 0; i < kPageDataSize && j * kPageDataSize + i < region.size(); ++i) {
    report[1 + i] = region[j * kPageDataSize + i];
  }
  return "write " + Hex(report);
}

void Append(std::vector<std::string>& to, std::initializer_list<std::string> entries) {
  to.insert(to.end(), entries);
}

struct CommandCase {
  std::string name;
  // A non-empty reply marks the case as a read; FailedReadLeavesTheBlockAsItWas relies on this to
  // skip writes.
  Bytes reply;     // the keyboard's reply to a read command, if it fetches one
  Bytes incoming;  // bytes the keyboard sends as pages
  std::function<HidStatus(CommandSet&, DeviceStateBlock&, Version&)> run;
  // Expected journal, given the block before the command.
  std::function<std::vector<std::string>(DeviceStateBlock&)> journal;
  // Applies to a copy of the block before the command what the command should change.
  std::function<void(DeviceStateBlock&, Version&, const Bytes& incoming)> change;
};

// Gives gtest the case name to print instead of the raw bytes of the std::function members.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

// Used by the writes: the block must come out byte for byte as it went in.
void NoChange(DeviceStateBlock&, Version&, const Bytes&) {}

std::vector<CommandCase> Cases() {
  std::vector<CommandCase> cases;
  cases.push_back({"SetReportRate",
                   {},
                   {},
                   [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.SetReportRate(b); },
                   [](DeviceStateBlock&) {
                     // Pauses from the VirtualClock go into the same journal as the reports, so
                     // the test checks the order of sends and sleeps, not just the reports.
                     return std::vector<std::string>{"set 00 01 02 00 00 00 00 00 FC", "sleep 10"};
                   },
                   NoChange});
  cases.push_back({"GetReportRate",
                   {0x00, 0x81, 0x03, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09},
                   {},
                   [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.GetReportRate(b); },
                   [](DeviceStateBlock&) {
                     // "get" is the fetch of the feature reply. Byte 2 of the reply, 0x03, becomes
                     // reportRate. The 0x09 bytes after it must land nowhere, which the memcmp
                     // checks.
                     return std::vector<std::string>{"set 00 81 00 00 00 00 00 00 7E", "sleep 10",
                                                     "get", "sleep 10"};
                   },
                   [](DeviceStateBlock& b, Version&, const Bytes&) { b.reportRate = 3; }});
  cases.push_back(
      {"SetResponseTime",
       {},
       {},
       [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.SetResponseTime(b); },
       [](DeviceStateBlock&) {
         return std::vector<std::string>{"set 00 04 04 00 00 00 00 00 F7", "sleep 10"};
       },
       NoChange});
  // Same shape as the report rate: byte 2 of the reply, 0x06, becomes responseTime.
  cases.push_back(
      {"GetResponseTime",
       {0x00, 0x84, 0x06, 0, 0, 0, 0, 0, 0},
       {},
       [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.GetResponseTime(b); },
       [](DeviceStateBlock&) {
         return std::vector<std::string>{"set 00 84 00 00 00 00 00 00 7B", "sleep 10", "get",
                                         "sleep 10"};
       },
       [](DeviceStateBlock& b, Version&, const Bytes&) { b.responseTime = 6; }});
  // Opening a batch sends brightness 0 and leaves the block's brightness alone; speed 7 travels as 3.
  cases.push_back({"SetLightingOpen",
                   {},
                   {},
                   [](CommandSet& c, DeviceStateBlock& b, Version&) {
                     return c.SetLighting(b, LightingPhase::Open);
                   },
                   [](DeviceStateBlock&) {
                     return std::vector<std::string>{"set 00 08 01 03 03 00 08 02 E6", "sleep 10"};
                   },
                   NoChange});
  cases.push_back({"SetLightingClose",
                   {},
                   {},
                   [](CommandSet& c, DeviceStateBlock& b, Version&) {
                     return c.SetLighting(b, LightingPhase::Close);
                   },
                   [](DeviceStateBlock&) {
                     // Close differs from Open in the phase byte and in byte 5. There Open sends
                     // 00 for brightness while Close sends a value taken from the block.
                     return std::vector<std::string>{"set 00 08 02 03 03 28 08 02 BD", "sleep 10"};
                   },
                   NoChange});
  // A reply of 10 in byte 4 reads as speed 0.
  cases.push_back(
      {"GetLighting",
       {0x00, 0x88, 0x00, 0x05, 0x0A, 0x14, 0x04, 0x03, 0x00},
       {},
       [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.GetLighting(b); },
       [](DeviceStateBlock&) {
         // This read has no pause after the fetch. Reply bytes 3 to 7 map in order to effect 5,
         // speed 0 (from 10 - 10), brightness 0x14 = 20, colorChoice 4 and direction 3.
         return std::vector<std::string>{"set 00 88 00 00 00 00 00 00 77", "sleep 10", "get"};
       },
       [](DeviceStateBlock& b, Version&, const Bytes&) {
         b.effect = 5;
         b.speed = 0;
         b.brightness = 20;
         b.colorChoice = 4;
         b.direction = 3;
       }});
  // The block's winLock (1) is folded into the bitmap: the left Windows key is disabled.
  cases.push_back({"SetGameMode",
                   {},
                   {},
                   [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.SetGameMode(b); },
                   [](DeviceStateBlock&) {
                     // This write changes the block itself: winLock is folded into keyEnable[0],
                     // giving 0xFD there. It is followed by a 20 ms pause.
                     return std::vector<std::string>{"set 00 09 00 00 00 00 00 00 F6", "sleep 20"};
                   },
                   [](DeviceStateBlock& b, Version&, const Bytes&) { b.keyEnable[0] = 0xFD; }});
  cases.push_back({"SetGameModeOn",
                   {},
                   {},
                   [](CommandSet& c, DeviceStateBlock&, Version&) { return c.SetGameModeOn(); },
                   [](DeviceStateBlock&) {
                     return std::vector<std::string>{"set 00 09 01 00 00 00 00 00 F5", "sleep 20"};
                   },
                   NoChange});
  cases.push_back(
      {"GetGameMode",
       {0x00, 0x89, 0x01, 0, 0, 0, 0, 0, 0},
       {},
       [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.GetGameMode(b); },
       [](DeviceStateBlock&) {
         // The pause after this send is 5, and there is none after the fetch.
         return std::vector<std::string>{"set 00 89 00 00 00 00 00 00 76", "sleep 5", "get"};
       },
       [](DeviceStateBlock& b, Version&, const Bytes&) { b.gameMode = 1; }});
  cases.push_back(
      {"SetPaletteColor",
       {},
       {},
       [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.SetPaletteColor(b, 2); },
       [](DeviceStateBlock&) {
         // The palette index, 2, travels in byte 3, followed by that entry's three colour bytes
         // from the block.
         return std::vector<std::string>{"set 00 14 00 02 12 22 32 00 83", "sleep 20"};
       },
       NoChange});
  cases.push_back(
      {"GetPaletteColor",
       {0x00, 0x94, 0x00, 0x06, 0xC1, 0xC2, 0xC3, 0x00, 0x00},
       {},
       [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.GetPaletteColor(b, 6); },
       [](DeviceStateBlock&) {
         // Index 6 is sent in byte 3, and reply bytes 4 to 6 become palette[6]. There is a 1 ms
         // pause after both the send and the fetch.
         return std::vector<std::string>{"set 00 94 00 06 00 00 00 00 65", "sleep 1", "get",
                                         "sleep 1"};
       },
       [](DeviceStateBlock& b, Version&, const Bytes&) {
         b.palette[6] = {0xC1, 0xC2, 0xC3};
       }});
  cases.push_back({"WriteKeyMap",
                   {},
                   {},
                   [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.WriteKeyMap(b); },
                   [](DeviceStateBlock& b) {
                     // Byte 4 announces eight pages. The pages follow a 50 ms pause back to back,
                     // with a single 60 ms pause after the last.
                     std::vector<std::string> j{"set 00 0D 00 00 08 00 00 00 EA", "sleep 50"};
                     for (std::size_t p = 0; p < 8; ++p)
                       j.push_back(PageWrite(BytesOf(b.keyMap), p));
                     j.push_back("sleep 60");
                     return j;
                   },
                   NoChange});
  // The 0x33 reply is fetched but stored nowhere. Only the eight 64-byte pages land in keyMap, and
  // this read has no pauses.
  cases.push_back({"ReadKeyMap", Bytes(9, 0x33), Incoming(512),
                   [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.ReadKeyMap(b); },
                   [](DeviceStateBlock&) {
                     std::vector<std::string> j{"set 00 8D 00 00 00 00 00 00 72", "get"};
                     j.insert(j.end(), 8, "read");
                     return j;
                   },
                   [](DeviceStateBlock& b, Version&, const Bytes& in) {
                     std::memcpy(&b.keyMap, in.data(), 512);
                   }});
  // One page: the 18 bitmap bytes and 46 zeros.
  cases.push_back({"WriteKeyEnable",
                   {},
                   {},
                   [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.WriteKeyEnable(b); },
                   [](DeviceStateBlock&) {
                     // Byte 4 is 0x12 = 18, the bitmap length. The expected page carries 18 bytes
                     // of 0xFF, which is the bitmap the edited block sends.
                     Bytes report(kPageReportSize, 0);
                     std::fill_n(report.begin() + 1, 18, 0xFF);
                     return std::vector<std::string>{"set 00 0E 00 00 12 00 00 00 DF", "sleep 10",
                                                     "write " + Hex(report)};
                   },
                   NoChange});
  // The page leaves the left Windows key disabled, so the lock reads as on; the bytes after the
  // bitmap stay out of the block.
  {
    // The tail of 0x77 bytes past the bitmap must not reach the block. The first two bytes differ
    // from 0xFF so that the copy is visible.
    Bytes page(kPageDataSize, 0x77);
    std::fill_n(page.begin(), 18, 0xFF);
    page[0] = 0xFC;
    page[1] = 0xFE;
    cases.push_back(
        {"ReadKeyEnable", Bytes(9, 0x33), page,
         [](CommandSet& c, DeviceStateBlock& b, Version&) {
           // winLock is cleared before the read, so the 1 in the expected block can only come from
           // the page.
           b.winLock = 0;
           return c.ReadKeyEnable(b);
         },
         [](DeviceStateBlock&) {
           return std::vector<std::string>{"set 00 8E 00 00 12 00 00 00 5F", "get", "read"};
         },
         [](DeviceStateBlock& b, Version&, const Bytes& in) {
           std::memcpy(b.keyEnable.data(), in.data(), 18);
           b.winLock = 1;
         }});
  }
  // Sends the caller's copy, not the block's slot.
  cases.push_back({"WriteMacroSlot",
                   {},
                   {},
                   [](CommandSet& c, DeviceStateBlock& b, Version&) {
                     // Index 31 travels in byte 3 (0x1F), apart from the data. The three pages are
                     // separated by zero-length pauses, which the clock still records, and the
                     // last page has none after it.
                     return c.WriteMacroSlot(b.macroSlots[7], 31);
                   },
                   [](DeviceStateBlock& b) {
                     auto slot = BytesOf(b.macroSlots[7]);
                     return std::vector<std::string>{"set 00 11 00 1F 03 00 00 00 CC",
                                                     "sleep 1",
                                                     PageWrite(slot, 0),
                                                     "sleep 0",
                                                     PageWrite(slot, 1),
                                                     "sleep 0",
                                                     PageWrite(slot, 2)};
                   },
                   NoChange});
  cases.push_back(
      {"ReadMacroSlot", Bytes(9, 0x33), Incoming(192),
       [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.ReadMacroSlot(b, 5); },
       [](DeviceStateBlock&) {
         // Index 5 travels in byte 3. Three reads fill the 192-byte slot, with no pauses.
         return std::vector<std::string>{"set 00 91 00 05 00 00 00 00 69", "get", "read", "read",
                                         "read"};
       },
       [](DeviceStateBlock& b, Version&, const Bytes& in) {
         std::memcpy(b.macroSlots[5].data(), in.data(), 192);
       }});
  cases.push_back(
      {"WriteColorPage",
       {},
       {},
       [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.WriteColorPage(b, 4); },
       [](DeviceStateBlock& b) {
         // Page index 4 travels in byte 3 and eight pages in byte 4. Every page, the last
         // included, is followed by a 5 ms pause.
         std::vector<std::string> j{"set 00 12 00 04 08 00 00 00 E1", "sleep 5"};
         for (std::size_t p = 0; p < 8; ++p) {
           Append(j, {PageWrite(BytesOf(b.colorPages[4]), p), "sleep 5"});
         }
         return j;
       },
       NoChange});
  cases.push_back(
      {"ReadColorPage", Bytes(9, 0x33), Incoming(512),
       [](CommandSet& c, DeviceStateBlock& b, Version&) { return c.ReadColorPage(b, 1); },
       [](DeviceStateBlock&) {
         // Unlike the other page reads, this one pauses 5 ms after the fetch and after every page.
         std::vector<std::string> j{"set 00 92 00 01 08 00 00 00 64", "sleep 5", "get", "sleep 5"};
         for (int p = 0; p < 8; ++p) Append(j, {"read", "sleep 5"});
         return j;
       },
       [](DeviceStateBlock& b, Version&, const Bytes& in) {
         std::memcpy(b.colorPages[1].data(), in.data(), 512);
       }});
  cases.push_back({"FactoryReset",
                   {},
                   {},
                   [](CommandSet& c, DeviceStateBlock&, Version&) { return c.FactoryReset(); },
                   [](DeviceStateBlock&) {
                     return std::vector<std::string>{"set 00 13 FF 00 00 00 00 00 ED", "sleep 300"};
                   },
                   NoChange});
  cases.push_back(
      {"FactoryResetSequence",
       {},
       {},
       [](CommandSet& c, DeviceStateBlock&, Version&) { return c.FactoryResetSequence(); },
       [](DeviceStateBlock&) {
         // The expected journal is FactoryReset's report and 300 ms pause, then two rounds of
         // SetGameModeOn's report and 20 ms pause, each round followed by a further 300 ms.
         return std::vector<std::string>{"set 00 13 FF 00 00 00 00 00 ED",
                                         "sleep 300",
                                         "set 00 09 01 00 00 00 00 00 F5",
                                         "sleep 20",
                                         "sleep 300",
                                         "set 00 09 01 00 00 00 00 00 F5",
                                         "sleep 20",
                                         "sleep 300"};
       },
       NoChange});
  cases.push_back({"GetVersion",
                   {0x00, 0x80, 0x01, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55},
                   {},
                   [](CommandSet& c, DeviceStateBlock&, Version& v) { return c.GetVersion(v); },
                   [](DeviceStateBlock&) {
                     return std::vector<std::string>{"set 00 80 00 00 00 00 00 00 7F", "sleep 10",
                                                     "get", "sleep 10"};
                   },
                   [](DeviceStateBlock&, Version& v, const Bytes&) {
                     // Reply bytes 2 and 3 become the first two version bytes. The last two are
                     // written as 0 rather than left at 9, and reply bytes 4 to 8 are ignored.
                     v = {1, 7, 0, 0};
                   }});
  return cases;
}

class CommandSetTest : public ::testing::TestWithParam<CommandCase> {
 protected:
  void SetUp() override {
    // The fake must offer the command interface before the link opens it.
    command_ = transport_.AddCommandInterface();
    ASSERT_TRUE(link_.OpenCommandInterface());
  }

  // Declaration order is construction order. The journal comes first because the transport and the
  // clock record into it, and commands_ comes last because it uses link_ and clock_.
  Journal journal_;
  FakeHidTransport transport_{journal_};
  std::shared_ptr<FakeInterface> command_;
  DeviceLink link_{transport_};
  VirtualClock clock_{PausesInto(journal_)};
  CommandSet commands_{link_, clock_};
};

TEST_P(CommandSetTest, SendsExactReportsAndPausesAndStoresTheAnswer) {
  const CommandCase& c = GetParam();
  // The fake answers from its queues, so the reply and every page are queued before the command
  // runs.
  if (!c.reply.empty()) command_->QueueFeatureReply(c.reply);
  // Each queued page starts at the next kPageDataSize boundary of the incoming bytes.
  for (std::size_t offset = 0; offset < c.incoming.size(); offset += kPageDataSize) {
    command_->QueuePage(std::span(c.incoming).subspan(offset));
  }
  auto block = std::make_unique<DeviceStateBlock>(EditedBlock());
  auto expected = std::make_unique<DeviceStateBlock>(*block);
  Version version{9, 9, 9, 9};
  Version expectedVersion = version;
  // Taken before the run, because the page writes are built from the block as it was.
  const std::vector<std::string> expectedJournal = c.journal(*block);

  EXPECT_EQ(c.run(commands_, *block, version), HidStatus::Ok);

  EXPECT_EQ(journal_.Entries(), expectedJournal);
  // Anything left in the queues would mean the command fetched or read less than the keyboard
  // sent.
  EXPECT_EQ(command_->PendingFeatureReplies(), 0u) << "every reply is fetched";
  EXPECT_EQ(command_->PendingInputReports(), 0u) << "every page is read";
  // The expected change is applied to a copy, and the whole block is compared, so a stray write
  // anywhere fails.
  c.change(*expected, expectedVersion, c.incoming);
  EXPECT_EQ(std::memcmp(block.get(), expected.get(), sizeof(DeviceStateBlock)), 0)
      << "the command changed other bytes of the block than its own";
  EXPECT_EQ(version, expectedVersion);
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandSetTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// With every send failing, each command must stop at its first report. That report is journaled
// with " (failed)", and no pause or later step follows, FactoryResetSequence included.
TEST_P(CommandSetTest, StopsAtAFailedSend) {
  const CommandCase& c = GetParam();
  command_->FailSends(true);
  auto block = std::make_unique<DeviceStateBlock>(EditedBlock());
  Version version{};
  // Every expected journal begins with the command's set report.
  const std::string firstReport = c.journal(*block).front();

  EXPECT_EQ(c.run(commands_, *block, version), HidStatus::Failed);

  EXPECT_EQ(journal_.Entries(), std::vector<std::string>{firstReport + " (failed)"})
      << "nothing follows a report the keyboard did not take";
}

// A read whose reply or pages do not arrive keeps the block (and the version) as they were,
// even though the transfer may have scribbled over its own buffers.
TEST_P(CommandSetTest, FailedReadLeavesTheBlockAsItWas) {
  const CommandCase& c = GetParam();
  if (c.reply.empty()) return;  // a write: nothing to store
  // A short page timeout ends the wait for the withheld last page quickly, so the test gets
  // TimedOut.
  link_.SetPageTimeout(std::chrono::milliseconds(10));
  const auto original = std::make_unique<DeviceStateBlock>(EditedBlock());
  const Version originalVersion{9, 9, 9, 9};

  struct Variant {
    const char* what;
    bool failFetch;
    std::size_t pagesDelivered;
  };
  // "reply lost" fails the fetch and delivers no pages. "last page lost" delivers all pages but
  // one: for ReadKeyMap, 512 / 64 - 1 = 7.
  std::vector<Variant> variants{{"reply lost", true, 0}};
  if (!c.incoming.empty()) {
    variants.push_back({"last page lost", false, c.incoming.size() / kPageDataSize - 1});
  }
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    // Set on every pass, so the second variant turns the fetch failure off again.
    command_->FailFetches(v.failFetch);
    if (!v.failFetch) command_->QueueFeatureReply(c.reply);
    for (std::size_t p = 0; p < v.pagesDelivered; ++p) {
      command_->QueuePage(std::span(c.incoming).subspan(p * kPageDataSize));
    }
    auto block = std::make_unique<DeviceStateBlock>(*original);
    block->winLock = 0;  // ReadKeyEnable must not derive it from a lost page either
    const auto before = std::make_unique<DeviceStateBlock>(*block);
    Version version = originalVersion;

    // A failed fetch gives Failed and a missing page gives TimedOut. In both cases block and
    // version must be unchanged.
    EXPECT_EQ(c.run(commands_, *block, version),
              v.failFetch ? HidStatus::Failed : HidStatus::TimedOut);

    EXPECT_EQ(std::memcmp(block.get(), before.get(), sizeof(DeviceStateBlock)), 0);
    EXPECT_EQ(version, originalVersion);
    // No page stays queued, so one variant leaves nothing behind for the next.
    EXPECT_EQ(command_->PendingInputReports(), 0u);
  }
}

// Each index equals its count, which is one past the last valid entry. Every call must return
// Failed before sending anything, so the journal stays empty.
TEST_F(CommandSetTest, IndexOutOfRangeSendsNothing) {
  auto block = std::make_unique<DeviceStateBlock>(EditedBlock());
  EXPECT_EQ(commands_.SetPaletteColor(*block, kPaletteEntries), HidStatus::Failed);
  EXPECT_EQ(commands_.GetPaletteColor(*block, kPaletteEntries), HidStatus::Failed);
  EXPECT_EQ(commands_.WriteMacroSlot(block->macroSlots[0], kMacroSlotCount), HidStatus::Failed);
  EXPECT_EQ(commands_.ReadMacroSlot(*block, kMacroSlotCount), HidStatus::Failed);
  EXPECT_EQ(commands_.WriteColorPage(*block, kColorPageCount), HidStatus::Failed);
  EXPECT_EQ(commands_.ReadColorPage(*block, kColorPageCount), HidStatus::Failed);
  EXPECT_TRUE(journal_.Entries().empty());
}

// Built by hand because the fixture is parameterized. The block is value-initialized, so every
// field but speed is zero.
TEST(CommandSetSpeed, TravelsAsTenMinusSpeed) {
  Journal journal;
  FakeHidTransport transport(journal);
  transport.AddCommandInterface();
  DeviceLink link(transport);
  ASSERT_TRUE(link.OpenCommandInterface());
  VirtualClock clock{testing::PausesInto(journal)};
  CommandSet commands(link, clock);
  auto block = std::make_unique<DeviceStateBlock>();
  for (auto [speed, sent] : {std::pair{0, "0A"}, std::pair{9, "01"}}) {
    journal.Clear();
    block->speed = uint8_t(speed);
    ASSERT_EQ(commands.SetLighting(*block, LightingPhase::Close), HidStatus::Ok);
    // The first 18 characters end at byte 4, the speed byte: speed 0 goes out as 0A and speed 9 as
    // 01.
    EXPECT_EQ(journal.Entries().at(0).substr(0, 18), std::string("set 00 08 02 00 ") + sent)
        << "speed " << speed;
  }
}

}  // namespace
}  // namespace tarsel
