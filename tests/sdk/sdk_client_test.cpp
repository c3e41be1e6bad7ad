// The running program's SDK server driven by a client nobody here wrote (the npm package
// openrgb-sdk, pinned): the real tarsel, offscreen, against tarsel-kbdsim. The client lists the
// keyboard with its modes and LEDs at each protocol version it can be forced to; its mode and
// per-key colours reach the keyboard (the simulator's log), the window (what it keeps in
// keymap.bin) and what tarselctl reads through the program; a client that leaves in the middle
// of a frame writes nothing of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/action_store.h"
#include "config/file_identity.h"
#include "config/keymap_file.h"
#include "lighting/sdk_lighting_map.h"
#include "support/json_reader.h"
#include "support/sdk_program_process.h"
#include "support/sdk_requests.h"

namespace tarsel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// node as configured, or as found on the PATH now; nothing when it is not installed.
std::optional<std::string> NodeProgram() {
  std::error_code error;
  if (const std::string configured = TARSEL_NODE;
      !configured.empty() && fs::exists(configured, error)) {
    return configured;
  }
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    for (const char* name : {"node", "nodejs"}) {
      const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The block the window keeps in keymap.bin.
std::unique_ptr<DeviceStateBlock> KeymapBlock(const fs::path& file) {
  const std::vector<uint8_t> bytes = ReadAll(file);
  if (bytes.size() != sizeof(KeymapFile)) return nullptr;  // none yet
  auto config = std::make_unique<Configuration>();
  ParseKeymapBytes(bytes, config->block, config->store, false);
  return std::make_unique<DeviceStateBlock>(config->block);
}

// Whether keymap.bin comes to hold what holds(block) asks, within the bound.
template <typename Holds>
::testing::AssertionResult KeymapComesToHold(const fs::path& file, Holds holds,
                                             std::chrono::milliseconds bound = 10s) {
  if (PollFor(
          [&] {
            const auto block = KeymapBlock(file);
            return block && holds(*block);
          },
          bound)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "keymap.bin did not follow within " << bound.count() << " ms";
}

bool Contains(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

bool IsFeatureSet(const LoggedReport& report, uint8_t command) {
  return report.kind == "feature-set" && report.bytes.size() > 3 && report.bytes[1] == command;
}

constexpr uint8_t kSetLighting = 0x08;
constexpr uint8_t kWriteColorPage = 0x12;
constexpr uint8_t kBreathing = 2;
constexpr uint8_t kDiy5 = 55;

// The gradient the client's leds step sends, with LED 0 then set alone to 1, 2, 3.
std::vector<uint32_t> ClientFrame() {
  std::vector<uint32_t> colors;
  for (std::size_t i = 0; i < SdkLedKeys().size(); ++i) {
    colors.push_back(static_cast<uint32_t>((i * 2) % 256) | 40u << 8 |
                     static_cast<uint32_t>(255 - i) << 16);
  }
  colors[0] = 0x030201;
  return colors;
}

class SdkClientTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    node_ = NodeProgram();
    if (!node_) {
      GTEST_SKIP() << "node is not installed (Debian package nodejs, which scripts/lib.sh "
                      "installs): the real SDK client cannot run";
    }
    ASSERT_TRUE(fs::exists(fs::path(TARSEL_SDK_CLIENT_MODULES) / "openrgb-sdk"))
        << "the client is not installed in " << TARSEL_SDK_CLIENT_MODULES
        << " (the test sdk_client_install runs npm ci there)";
    ASSERT_TRUE(program_.WaitUntilServing()) << program_.Stderr();
  }

  // Runs one step of the client script; its JSON line.
  JsonValue Client(const std::string& step) {
    ChildProcess client;
    ChildOptions options;
    options.environment = {{"NODE_PATH", TARSEL_SDK_CLIENT_MODULES}};
    EXPECT_TRUE(client.Spawn(
        {*node_, TARSEL_SDK_CLIENT_SCRIPT, std::to_string(program_.port()), GetParam(), step},
        options));
    const std::string line = client.ReadLine(60s);
    EXPECT_EQ(client.WaitExit(10s), 0) << step << ": " << line << client.RestOfStderr();
    JsonParse parsed = ParseJson(line);
    EXPECT_TRUE(parsed.ok()) << step << ": " << line;
    return parsed.value;
  }

  std::optional<std::string> node_;
  SdkProgramProcess program_;
};

TEST_P(SdkClientTest, TheClientsModeAndColoursReachTheKeyboardTheWindowAndTarselctl) {
  const double version = GetParam() == "default" ? 5 : std::stod(GetParam());
  const auto factory = KeymapBlock(program_.KeymapFile());
  ASSERT_TRUE(factory);
  ASSERT_NE(factory->effect, kBreathing);

  const JsonValue r = Client("describe");
  EXPECT_EQ(r["protocolVersion"].Number(), version);
  EXPECT_EQ(r["count"].Number(), 1);
  EXPECT_EQ(r["name"].Text(), "Tarsel Gaming Keyboard");
  EXPECT_EQ(r["vendor"].IsNull(), version < 1);
  EXPECT_EQ(r["location"].Text().rfind(program_.RuntimeFolder().string(), 0), 0u)
      << r["location"].Text();
  EXPECT_EQ(r["ledCount"].Number(), 104);
  EXPECT_EQ(r["firstLed"].Text(), "Key: Escape");
  EXPECT_EQ(r["zone"]["name"].Text(), "Keyboard");
  EXPECT_EQ(r["zone"]["type"].Number(), 2);
  EXPECT_EQ(r["zone"]["height"].Number(), 6);
  EXPECT_EQ(r["zone"]["segments"].IsNull(), version < 4);
  EXPECT_EQ(r["alternateNames"].IsNull(), version < 5);
  EXPECT_TRUE(r["breathingHasSpeed"].Bool());
  std::vector<std::string> modes;
  for (const JsonValue& mode : r["modes"].Items()) modes.push_back(mode.Text());
  ASSERT_EQ(modes.size(), 17u);
  EXPECT_EQ(modes.front(), "Static");
  EXPECT_EQ(modes.back(), "Direct");

  // Breathing at speed 7 in red (the palette's first entry).
  std::size_t from = program_.keyboard().Log().size();
  EXPECT_TRUE(Client("mode")["modeApplied"].Bool());
  bool lightingSent = false;
  const auto afterMode = program_.keyboard().Log();
  for (std::size_t i = from; i < afterMode.size(); ++i) {
    const LoggedReport& report = afterMode[i];
    // The lighting that closes the write: effect, 10 - speed, brightness, colour choice.
    if (IsFeatureSet(report, kSetLighting) && report.bytes[2] == 2) {
      lightingSent = report.bytes[3] == kBreathing && report.bytes[4] == 3 && report.bytes[6] == 1;
    }
  }
  EXPECT_TRUE(lightingSent);
  EXPECT_TRUE(KeymapComesToHold(program_.KeymapFile(), [](const DeviceStateBlock& block) {
    return block.effect == kBreathing && block.speed == 7 && block.colorChoice == 1;
  }));
  const CommandRun readMode = program_.Tarselctl({"read"});
  EXPECT_EQ(readMode.exitCode, 0) << readMode.err;
  EXPECT_NE(readMode.out.find("lighting: effect 2 (Breathing), speed 7,"), std::string::npos)
      << readMode.out.substr(0, 200);

  // Per-key colours: into DIY5, which becomes the effect; the other layouts stay.
  from = program_.keyboard().Log().size();
  const JsonValue leds = Client("leds");
  EXPECT_TRUE(leds["ledsApplied"].Bool());
  EXPECT_TRUE(leds["singleLedApplied"].Bool());
  bool pageCommand = false;
  bool colourSent = false;
  const auto afterLeds = program_.keyboard().Log();
  for (std::size_t i = from; i < afterLeds.size(); ++i) {
    const LoggedReport& report = afterLeds[i];
    if (IsFeatureSet(report, kWriteColorPage)) {
      EXPECT_EQ(report.bytes[3], 4) << "a layout other than DIY5 was written";
      pageCommand = true;
    }
    // F2 (LED 2) is red 4, green 40, blue 253 at its entry.
    if (pageCommand && report.kind == "page-write" && Contains(report.bytes, {0, 4, 40, 253})) {
      colourSent = true;
    }
  }
  EXPECT_TRUE(pageCommand);
  EXPECT_TRUE(colourSent);
  const std::vector<uint32_t> frame = ClientFrame();
  EXPECT_TRUE(KeymapComesToHold(program_.KeymapFile(), [&](const DeviceStateBlock& block) {
    return block.effect == kDiy5 && SdkLedColors(block, 5) == frame;
  }));
  if (const auto after = KeymapBlock(program_.KeymapFile())) {
    for (std::size_t page = 0; page < 4; ++page) {
      EXPECT_EQ(after->colorPages[page], factory->colorPages[page]) << "layout DIY" << page + 1;
    }
  }
  const CommandRun readLeds = program_.Tarselctl({"read"});
  EXPECT_EQ(readLeds.exitCode, 0) << readLeds.err;
  EXPECT_NE(readLeds.out.find("lighting: effect 55 (DIY5)"), std::string::npos)
      << readLeds.out.substr(0, 200);
  EXPECT_NE(readLeds.out.find("Esc=#010203 F1=#0228FE F2=#0428FD"), std::string::npos);

  EXPECT_EQ(program_.Stop(), 0) << program_.Stderr();
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, SdkClientTest,
                         ::testing::Values("default", "0", "1", "2", "3", "4"),
                         [](const auto& info) { return "version_" + info.param; });

// A frame cut off by its client's leaving is never written, not even in part; a whole frame
// whose client leaves at once is written whole, and the window keeps it.
TEST(SdkClientLeaving, AFrameCutOffWritesNothingAndAWholeOneIsWrittenWhole) {
  SdkProgramProcess program;
  ASSERT_TRUE(program.WaitUntilServing()) << program.Stderr();
  const std::vector<uint8_t> keymapBefore = ReadAll(program.KeymapFile());
  const std::size_t from = program.keyboard().Log().size();

  const std::vector<uint32_t> cutColors(SdkLedKeys().size(), 0x0000FF);
  const std::vector<uint8_t> cut =
      rgbsdk::EncodePacket(0, rgbsdk::packet_id::kUpdateLeds, UpdateLedsPayload(cutColors));
  {
    SdkTestClient leaving(program.port());
    ASSERT_TRUE(leaving.connected());
    ASSERT_TRUE(leaving.SendBytes(std::span(cut).first(cut.size() - 4)));
  }
  ASSERT_TRUE(PollFor(
      [&] {
        return program.Stderr().find("disconnected in the middle of a packet") != std::string::npos;
      },
      10s))
      << program.Stderr();
  // A controller read goes through the window's thread after whatever the server took before.
  SdkTestClient reader(program.port());
  ASSERT_TRUE(reader.Send(rgbsdk::packet_id::kRequestControllerData));
  ASSERT_TRUE(reader.Read());
  std::this_thread::sleep_for(1500ms);  // past the frame cap and keymap.bin's rest
  const auto log = program.keyboard().Log();
  for (std::size_t i = from; i < log.size(); ++i) {
    EXPECT_NE(log[i].kind, "feature-set") << "the cut frame reached the keyboard";
  }
  EXPECT_EQ(ReadAll(program.KeymapFile()), keymapBefore);

  std::vector<uint32_t> whole(SdkLedKeys().size());
  for (std::size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<uint32_t>(0x10203 * i);
  {
    SdkTestClient leaving(program.port());
    ASSERT_TRUE(leaving.Send(rgbsdk::packet_id::kUpdateLeds, UpdateLedsPayload(whole)));
  }
  EXPECT_TRUE(KeymapComesToHold(program.KeymapFile(), [&](const DeviceStateBlock& block) {
    return block.effect == kDiy5 && SdkLedColors(block, 5) == whole;
  }));
  const auto written = program.keyboard().Log();
  std::size_t pages = 0;
  bool acknowledged = false;
  for (std::size_t i = from; i < written.size(); ++i) {
    if (IsFeatureSet(written[i], kWriteColorPage)) pages = 0;
    if (written[i].kind == "page-write") ++pages;
    if (pages == 8 && written[i].kind == "event") acknowledged = true;
  }
  EXPECT_TRUE(acknowledged) << "the layout's eight pages and their acknowledgement";
  EXPECT_EQ(program.ControllerCount(), 1u) << "the program serves on";
}

std::vector<uint8_t> FramePacket(uint32_t color) {
  return rgbsdk::EncodePacket(0, rgbsdk::packet_id::kUpdateLeds,
                              UpdateLedsPayload(std::vector<uint32_t>(SdkLedKeys().size(), color)));
}

// While an RGB program's frames stream, the window follows each but keymap.bin is written once
// they rest, and a frame just before the program's end is kept by that end.
TEST(SdkClientFrames, KeymapBinFollowsOnceTheFramesRestAndAtTheProgramsEnd) {
  SdkProgramProcess program({.settings = {"SdkMaxFramesPerSecond=30"}});
  ASSERT_TRUE(program.WaitUntilServing()) << program.Stderr();
  const std::size_t from = program.keyboard().Log().size();
  SdkTestClient client(program.port());
  std::optional<FileVersion> seen = VersionOf(program.KeymapFile());
  int rewrites = 0;
  for (uint32_t n = 1; n <= 40; ++n) {
    ASSERT_TRUE(client.SendBytes(FramePacket(n)));
    std::this_thread::sleep_for(50ms);
    if (const auto now = VersionOf(program.KeymapFile()); now != seen) {
      seen = now;
      ++rewrites;
    }
  }
  int frames = 0;
  const auto log = program.keyboard().Log();
  for (std::size_t i = from; i < log.size(); ++i) {
    frames += IsFeatureSet(log[i], kWriteColorPage) ? 1 : 0;
  }
  EXPECT_GE(frames, 10) << "frames reached the keyboard meanwhile";
  EXPECT_LE(rewrites, 1) << "keymap.bin was rewritten while the frames streamed";
  EXPECT_TRUE(KeymapComesToHold(program.KeymapFile(), [](const DeviceStateBlock& block) {
    return SdkLedColors(block, 5)[0] == 40u;
  }));

  // A last frame, written (a controller read behind it is answered after it), then the end within
  // the rest.
  std::vector<uint8_t> last = FramePacket(0x00AA00);
  const std::vector<uint8_t> read =
      rgbsdk::EncodePacket(0, rgbsdk::packet_id::kRequestControllerData, {});
  last.insert(last.end(), read.begin(), read.end());
  ASSERT_TRUE(client.SendBytes(last));
  ASSERT_TRUE(client.Read());
  const auto waiting = KeymapBlock(program.KeymapFile());
  ASSERT_TRUE(waiting);
  ASSERT_NE(SdkLedColors(*waiting, 5)[0], 0x00AA00u) << "written before the rest was over";
  EXPECT_EQ(program.Stop(), 0) << program.Stderr();
  const auto kept = KeymapBlock(program.KeymapFile());
  ASSERT_TRUE(kept);
  EXPECT_EQ(SdkLedColors(*kept, 5), std::vector<uint32_t>(SdkLedKeys().size(), 0x00AA00));
}

}  // namespace
}  // namespace tarsel::testing
