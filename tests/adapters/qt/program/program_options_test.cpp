// The program's command line, read before the toolkit starts: help, the version and mistakes are
// answered without a display, and the toolkit's own options still reach the toolkit.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "real_program.h"
#include "tarsel_version.h"

namespace tarsel::testing {
namespace {

// No display of any kind: a toolkit started here aborts the program.
void WithoutDisplay(QProcessEnvironment& env) {
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "xcb");
}

TEST(ProgramOptions, HelpAndMistakesAreAnsweredWithoutADisplay) {
  struct Case {
    QStringList args;
    int exitCode;
    std::string out;  // its start, for the help
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "usage: tarsel [--log-reports FILE]", ""},
      {{"-h"}, 0, "usage: tarsel", ""},
      {{"-platform", "offscreen", "--reverse", "--help"}, 0, "usage: tarsel", ""},
      {{"--version"}, 0, std::string("tarsel ") + kTarselVersion + "\n", ""},
      {{"-reverse", "-x"}, 2, "", "tarsel: unknown option '-x' (see --help)\n"},
      {{"--log-reports"}, 2, "", "tarsel: --log-reports needs a file\n"},
      {{"-platform"}, 2, "", "tarsel: a value is missing after '-platform' (see --help)\n"},
      {{"keymap.bin"}, 2, "", "tarsel: unexpected argument 'keymap.bin' (see --help)\n"},
      {{"--verb\nose"}, 2, "", "tarsel: unknown option '--verb\\nose' (see --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess tarsel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    WithoutDisplay(env);
    tarsel.setProcessEnvironment(env);
    tarsel.start(QString::fromStdString(std::string(TARSEL_PROGRAM_DIR) + "tarsel"), c.args);
    ASSERT_TRUE(tarsel.waitForFinished(10000));
    EXPECT_EQ(tarsel.exitStatus(), QProcess::NormalExit) << "the toolkit started";
    EXPECT_EQ(tarsel.exitCode(), c.exitCode);
    EXPECT_TRUE(tarsel.readAllStandardOutput().toStdString().starts_with(c.out));
    EXPECT_EQ(tarsel.readAllStandardError().toStdString(), c.err);
  }
}

// -platform chooses the toolkit's platform over the environment's, and --log-reports still
// opens its log, as before the program read its own options first.
TEST(ProgramOptions, TheToolkitsOptionsAndOursStillWork) {
  ProgramFolderWithSkins folder;
  const auto runtime = RuntimeFolder(folder);
  RealProgram program(folder);
  const auto log = folder.path() / "reports.log";
  QProcess tarsel;
  program.Start(tarsel, runtime,
                {"-platform", "offscreen", "--log-reports", QString::fromStdString(log.string())},
                WithoutDisplay);
  ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(folder.path() / "keymap.bin"); }))
      << tarsel.readAllStandardError().toStdString();
  EXPECT_TRUE(std::filesystem::exists(log));
  tarsel.terminate();
  ASSERT_TRUE(RunUntil([&] { return tarsel.state() == QProcess::NotRunning; }, 5000));
  EXPECT_EQ(tarsel.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tarsel.exitCode(), 0);
}

}  // namespace
}  // namespace tarsel::testing
