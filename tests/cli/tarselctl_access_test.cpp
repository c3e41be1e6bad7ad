// `tarselctl list` with a keyboard whose interfaces are listed but cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/tarselctl.h"

namespace tarsel {
namespace {

// The transport's own message, which stderr must repeat word for word in both languages.
constexpr char kDenied[] = "Failed to open a device with path '/dev/hidraw3': Permission denied";

// A keyboard the machine lists but will not open; its transport says why.
class ClosedKeyboard final : public HidTransport {
 public:
  explicit ClosedKeyboard(HidOpenProblem problem) : problem_(std::move(problem)) {}
  // Two interfaces, both under vendor 04D9 and product A1DD, which list prints as keyboard
  // 04d9:a1dd.
  std::vector<HidInterfaceInfo> Enumerate() override {
    return {{"/dev/hidraw3&mi_03", 0x04D9, 0xA1DD}, {"/dev/hidraw4&mi_03&col04", 0x04D9, 0xA1DD}};
  }
  // Open always returns nullptr, and DiagnoseOpen returns the problem given at construction, so
  // each test picks the failure list reports.
  std::unique_ptr<HidDevice> Open(const std::string&) override { return nullptr; }
  HidOpenProblem DiagnoseOpen(const std::string&) override { return problem_; }

 private:
  HidOpenProblem problem_;
};

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs tarselctl list in-process, with stdout and stderr caught in string streams, and returns the
// exit code and both texts.
Outcome List(const HidOpenProblem& problem, Language language = Language::English) {
  std::ostringstream out;
  std::ostringstream err;
  ToolEnvironment environment{
      {}, [problem] { return std::make_unique<ClosedKeyboard>(problem); }, {}, out, err, {}, {}, {},
      {}};
  environment.language = language;
  const int code = RunTarselctl({"list"}, environment);
  return {code, out.str(), err.str()};
}

TEST(TarselctlAccess, AKeyboardClosedToTheUserIsNamedWithTheFixNotCalledMissing) {
  // With the first field true, the expected result is kExitNoPermission, an access: denied line on
  // stdout and one line of advice on stderr.
  const Outcome outcome = List({true, kDenied});
  EXPECT_EQ(outcome.exitCode, kExitNoPermission);
  EXPECT_NE(outcome.out.find("keyboard 04d9:a1dd"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("access: denied"), std::string::npos) << outcome.out;
  // The transport's own words, then what to do.
  EXPECT_NE(outcome.err.find(kDenied), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("udev rule"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("replug"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("no keyboard"), std::string::npos) << outcome.err;
  // Counting newlines checks that the transport's words and the advice share one line.
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << "one line";
}

// With the window set to Chinese the same message comes in Chinese, the transport's words as
// they are.
TEST(TarselctlAccess, TheMessageFollowsTheWindowsLanguage) {
  const Outcome outcome = List({true, kDenied}, Language::Chinese);
  EXPECT_EQ(outcome.exitCode, kExitNoPermission);
  EXPECT_NE(outcome.err.find("键盘已连接，但当前用户无权打开它（"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find(kDenied), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("udev"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("重新插入键盘"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("may not open"), std::string::npos) << outcome.err;
}

TEST(TarselctlAccess, AnotherFailureToOpenStaysAListedKeyboardWithoutAnswer) {
  // With the first field false, the failure is not treated as a denial: list exits kExitOk and
  // shows the keyboard with no firmware answer.
  const Outcome outcome = List({false, "Failed to open a device: Device or resource busy"});
  EXPECT_EQ(outcome.exitCode, kExitOk);
  EXPECT_NE(outcome.out.find("firmware: (no answer)"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("access: denied"), std::string::npos) << outcome.out;
}

}  // namespace
}  // namespace tarsel
