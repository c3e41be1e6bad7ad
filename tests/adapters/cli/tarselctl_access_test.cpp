// `tarselctl list` with a keyboard whose interfaces are listed but cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tarselctl.h"
#include "support/closed_keyboard.h"
#include "support/json_reader.h"

namespace tarsel {
namespace {

// The transport's own error text, used as the denial in the permission cases; it is expected
// verbatim on stderr and inside the JSON problem text, in English and in Chinese alike.
constexpr char kDenied[] = "Failed to open a device with path '/dev/hidraw3': Permission denied";

// The interfaces of a keyboard the machine lists but will not open.
std::vector<HidInterfaceInfo> ListedKeyboard() {
  // Two interfaces share one USB id pair; the JSON test expects the first as commandInterface and
  // the second as eventInterface, with the ids printed as lowercase hex, "04d9:a1dd".
  return {{"/dev/hidraw3&mi_03", 0x04D9, 0xA1DD}, {"/dev/hidraw4&mi_03&col04", 0x04D9, 0xA1DD}};
}

// Exit code and both captured streams of one in-process run; exitCode stays -1 until RunWith fills
// it.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// No keyboard at all.
class NoKeyboard final : public HidTransport {
 public:
  // Enumerates nothing, so `list` is expected to exit with kExitNoKeyboard and print an empty
  // keyboards array.
  std::vector<HidInterfaceInfo> Enumerate() override { return {}; }
  std::unique_ptr<HidDevice> Open(const std::string&) override { return nullptr; }
  HidOpenProblem DiagnoseOpen(const std::string&) override { return {}; }
};

// The tool receives a factory rather than a transport and builds the transport itself; only the
// transport and the two string streams are set in the environment, and the other fields stay
// value-initialized.
Outcome RunWith(std::function<std::unique_ptr<HidTransport>()> transport,
                const std::vector<std::string>& args, Language language = Language::English) {
  std::ostringstream out;
  std::ostringstream err;
  ToolEnvironment environment{{}, std::move(transport), {}, out, err, {}, {}, {}, {}};
  environment.language = language;
  const int code = RunTarselctl(args, environment);
  return {code, out.str(), err.str()};
}

// Each call builds a fresh ClosedKeyboard from the same listed interfaces; the lambda copies
// problem, so the factory still holds it after List returns.
Outcome List(const HidOpenProblem& problem, Language language = Language::English,
             const std::vector<std::string>& args = {"list"}) {
  return RunWith(
      [problem] { return std::make_unique<testing::ClosedKeyboard>(ListedKeyboard(), problem); },
      args, language);
}

// A denied open is reported as the keyboard present but closed: exit kExitNoPermission, "access:
// denied" on stdout, and the advice on stderr, never "no keyboard".
TEST(TarselctlAccess, AKeyboardClosedToTheUserIsNamedWithTheFixNotCalledMissing) {
  const Outcome outcome = List(testing::OpenProblem(true, kDenied));
  EXPECT_EQ(outcome.exitCode, kExitNoPermission);
  EXPECT_NE(outcome.out.find("keyboard 04d9:a1dd"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("access: denied"), std::string::npos) << outcome.out;
  // The transport's own words, then what to do.
  EXPECT_NE(outcome.err.find(kDenied), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("udev rule"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("replug"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("no keyboard"), std::string::npos) << outcome.err;
  // One newline on stderr means the transport's words and the advice share a single line.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << "one line";
}

// With the window set to Chinese the same message comes in Chinese, the transport's words as
// they are.
TEST(TarselctlAccess, TheMessageFollowsTheWindowsLanguage) {
  // Only the surrounding message changes language; kDenied stays in English, and the English
  // phrase "may not open" must not appear.
  const Outcome outcome = List(testing::OpenProblem(true, kDenied), Language::Chinese);
  EXPECT_EQ(outcome.exitCode, kExitNoPermission);
  EXPECT_NE(outcome.err.find("键盘已连接，但当前用户无权打开它（"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find(kDenied), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("udev"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("重新插入键盘"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("may not open"), std::string::npos) << outcome.err;
}

// OpenProblem with false is not a permission problem: the keyboard stays listed, the exit is
// kExitOk, the firmware reads "(no answer)", and no denial is printed.
TEST(TarselctlAccess, AnotherFailureToOpenStaysAListedKeyboardWithoutAnswer) {
  const Outcome outcome =
      List(testing::OpenProblem(false, "Failed to open a device: Device or resource busy"));
  EXPECT_EQ(outcome.exitCode, kExitOk);
  EXPECT_NE(outcome.out.find("firmware: (no answer)"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("access: denied"), std::string::npos) << outcome.out;
}

// Scripts get JSON on stdout in every case, the error still one line on stderr with its exit code.
TEST(TarselctlAccess, ListAsJsonSaysTheSameInEveryCase) {
  using testing::ParseJson;
  // Every outcome is computed while the array is initialized, before the loop checks any of them.
  const struct Case {
    std::string name;
    Outcome outcome;
    int exitCode;
    std::size_t keyboards;
    std::string access;   // of the keyboard listed
    std::string problem;  // a part of it; empty for null
  } cases[] = {
      {"no keyboard", RunWith([] { return std::make_unique<NoKeyboard>(); }, {"list", "--json"}),
       kExitNoKeyboard, 0, "", ""},
      {"closed", List(testing::OpenProblem(true, kDenied), Language::English, {"list", "--json"}),
       kExitNoPermission, 1, "denied", "udev rule"},
      {"closed, in Chinese",
       List(testing::OpenProblem(true, kDenied), Language::Chinese, {"list", "--json"}),
       kExitNoPermission, 1, "denied", "重新插入键盘"},
      {"busy",
       List(testing::OpenProblem(false, "Device or resource busy"), Language::English,
            {"list", "--json"}),
       kExitOk, 1, "failed", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.outcome.exitCode, c.exitCode);
    // Stderr is empty on kExitOk, so the busy case prints nothing there; every other case prints
    // exactly one line.
    EXPECT_EQ(std::count(c.outcome.err.begin(), c.outcome.err.end(), '\n'),
              c.exitCode == kExitOk ? 0 : 1)
        << c.outcome.err;
    const auto parsed = ParseJson(c.outcome.out);
    ASSERT_TRUE(parsed.ok()) << parsed.error << "\n" << c.outcome.out;
    const auto& keyboards = parsed.value["keyboards"].Items();
    ASSERT_EQ(keyboards.size(), c.keyboards);
    // Only the no-keyboard case has zero keyboards; it skips the per-keyboard checks.
    if (keyboards.empty()) continue;
    const auto& keyboard = keyboards[0];
    EXPECT_EQ(keyboard["usb"].Text(), "04d9:a1dd");
    EXPECT_EQ(keyboard["commandInterface"].Text(), "/dev/hidraw3&mi_03");
    EXPECT_EQ(keyboard["eventInterface"].Text(), "/dev/hidraw4&mi_03&col04");
    EXPECT_EQ(keyboard["access"].Text(), c.access);
    // Firmware is null in every case, because no run here ever opens the device.
    EXPECT_TRUE(keyboard["firmware"].IsNull());
    if (c.problem.empty()) {
      EXPECT_TRUE(keyboard["problem"].IsNull());
    } else {
      // The same words as on stderr, the transport's own among them.
      EXPECT_NE(keyboard["problem"].Text().find(c.problem), std::string::npos);
      EXPECT_NE(keyboard["problem"].Text().find(kDenied), std::string::npos);
      // The JSON problem text equals the stderr line with its "tarselctl: " prefix and trailing
      // newline removed.
      EXPECT_EQ("tarselctl: " + keyboard["problem"].Text() + "\n", c.outcome.err);
    }
  }
}

}  // namespace
}  // namespace tarsel
