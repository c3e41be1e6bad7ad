#include "config/autostart_entry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/file_bytes.h"
#include "support/temp_folder.h"

namespace tarsel {
namespace {

namespace fs = std::filesystem;

std::string ExecLine(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("Exec=")) return line;
  }
  return {};
}

TEST(AutostartEntry, ExecQuotesThePathSoThatTheDesktopStartsExactlyThatFile) {
  const struct {
    const char* program;
    const char* exec;
  } cases[] = {
      {"/usr/bin/tarsel", R"(Exec="/usr/bin/tarsel")"},
      {"/home/ann/My Apps/tarsel", R"(Exec="/home/ann/My Apps/tarsel")"},
      // Inside quotes '"', '`', '$' and '\' are escaped, and the entry's string escaping
      // doubles every backslash again; '%' would start a field code.
      {R"(/opt/a"b`c$d\e%f/tarsel)", R"(Exec="/opt/a\\"b\\`c\\$d\\\\e%%f/tarsel")"},
  };
  for (const auto& c : cases) {
    const auto text = AutostartEntryText(c.program);
    ASSERT_TRUE(text) << c.program;
    EXPECT_EQ(ExecLine(*text), c.exec);
  }
  EXPECT_FALSE(AutostartEntryText("tarsel")) << "relative to whatever folder the desktop uses";
  EXPECT_FALSE(AutostartEntryText("/tmp/a\nExec=/bin/evil")) << "a line break would add a key";
}

TEST(AutostartEntry, LivesInTheUsersAutostartFolder) {
  EXPECT_EQ(AutostartEntryPath({"/home/ann", "", "", ""}),
            fs::path("/home/ann/.config/autostart/tarsel.desktop"));
  EXPECT_EQ(AutostartEntryPath({"/home/ann", "", "/tmp/c", ""}),
            fs::path("/tmp/c/autostart/tarsel.desktop"));
  EXPECT_EQ(AutostartEntryPath({"", "", "", ""}), fs::path());
}

TEST(AutostartEntry, TurnsOnAndOffAndReportsItsState) {
  testing::TempFolder temp;
  const fs::path entry = AutostartEntryPath({"/nowhere", "", (temp.path() / "cfg").string(), ""});
  EXPECT_FALSE(IsAutostartOn(entry));

  ASSERT_TRUE(TurnAutostartOn(entry, "/usr/bin/tarsel").ok());
  EXPECT_TRUE(IsAutostartOn(entry));
  EXPECT_EQ(fs::status(entry.parent_path()).permissions(), fs::perms::owner_all);
  // On again replaces the entry, for a program that moved.
  ASSERT_TRUE(TurnAutostartOn(entry, "/opt/kb/bin/tarsel").ok());
  EXPECT_EQ(ExecLine(testing::ReadText(entry)), R"(Exec="/opt/kb/bin/tarsel")");

  ASSERT_TRUE(TurnAutostartOff(entry).ok());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(TurnAutostartOff(entry).ok()) << "already off";

  // An entry the desktop itself would skip is off.
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=tarsel\nHidden=true\n";
  EXPECT_FALSE(IsAutostartOn(entry));
}

TEST(AutostartEntry, FailuresAreReportedNotSwallowed) {
  testing::TempFolder temp;
  std::ofstream(temp.path() / "file") << "x";
  const AutostartResult noFolder =
      TurnAutostartOn(temp.path() / "file/autostart/tarsel.desktop", "/usr/bin/tarsel");
  EXPECT_EQ(noFolder.error, AutostartError::CannotWrite);
  EXPECT_NE(DescribeAutostartResult(noFolder).find("Not a directory"), std::string::npos)
      << DescribeAutostartResult(noFolder);

  // Something that is no entry sits in its place.
  const fs::path blocked = temp.path() / "tarsel.desktop";
  fs::create_directories(blocked / "inside");
  EXPECT_EQ(TurnAutostartOff(blocked).error, AutostartError::CannotRemove);
  EXPECT_EQ(TurnAutostartOn(fs::path(), "/usr/bin/tarsel").error, AutostartError::NoConfigFolder);
  EXPECT_EQ(TurnAutostartOn(temp.path() / "a.desktop", "tarsel").error,
            AutostartError::BadProgramPath);
  EXPECT_FALSE(fs::exists(temp.path() / "a.desktop"));
}

}  // namespace
}  // namespace tarsel
