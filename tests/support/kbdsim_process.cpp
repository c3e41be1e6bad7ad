/*
 * Runs the simulator through ChildProcess in two ways. KbdsimProcess keeps it running as a server,
 * while Press and RunKbdsim run one-shot commands to their end. The report log is read back as
 * text lines. SimFolder makes a folder per test and points XDG_RUNTIME_DIR at it for the whole
 * test process, then restores the earlier value when destroyed. Start sets XDG_RUNTIME_DIR for the
 * child alone only when a runtimeDir is given. Press locates the server through --dir.
 */
#include "support/kbdsim_process.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarsel::testing {

namespace fs = std::filesystem;

std::string KbdsimProgram() {
  // A build-time macro holding the path of the program.
  return TARSEL_KBDSIM;
}

// Each line holds seconds, kind, then hex byte fields. For example, "0.25 feature-set 04 0a 01"
// gives 0.25, feature-set and {0x04, 0x0a, 0x01}. A log file that cannot be opened gives an empty
// list.
std::vector<LoggedReport> ReadReportLog(const fs::path& log) {
  std::vector<LoggedReport> reports;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    LoggedReport report;
    fields >> report.seconds >> report.kind;
    std::string byte;
    while (fields >> byte) {
      report.bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

SimFolder::SimFolder() {
  // The pid together with the steady-clock ticks keeps apart the folders of concurrent test
  // processes and of successive SimFolders in one process.
  root_ = fs::temp_directory_path() /
          ("tarsel-sim-" + std::to_string(getpid()) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(root_);
  // Replaces the folder's permissions with read, write and search for the owner alone.
  fs::permissions(root_, fs::perms::owner_all);
  if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) {
    hadRuntimeDir_ = true;
    previousRuntimeDir_ = previous;
  }
  // setenv changes the whole test process's environment, so children spawned without their own
  // XDG_RUNTIME_DIR inherit this folder.
  setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
}

SimFolder::~SimFolder() {
  if (hadRuntimeDir_) {
    setenv("XDG_RUNTIME_DIR", previousRuntimeDir_.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

KbdsimProcess::KbdsimProcess(const fs::path& folder, const fs::path& log,
                             std::vector<std::string> options)
    : folder_(folder), log_(log) {
  std::vector<std::string> args = {"--dir", folder.string(), "--log", log.string()};
  args.insert(args.end(), options.begin(), options.end());
  Start(args);
}

KbdsimProcess::~KbdsimProcess() {
  Stop();
}

bool KbdsimProcess::Start(const std::vector<std::string>& args,
                          const std::optional<fs::path>& runtimeDir) {
  std::vector<std::string> argv = {KbdsimProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  if (runtimeDir) options.environment.push_back({"XDG_RUNTIME_DIR", runtimeDir->string()});
  // Reset first, so a failed Spawn leaves Ready() false and ReadyLine() empty.
  ready_ = false;
  readyLine_.clear();
  if (!process_.Spawn(argv, options)) return false;
  // Only the child's first line is taken, and only a line starting with this prefix counts as
  // ready.
  readyLine_ = process_.ReadLine();
  ready_ = readyLine_.starts_with("tarsel-kbdsim: serving in ");
  return ready_;
}

void KbdsimProcess::Stop() {
  process_.EndWith(SIGTERM);
}

void KbdsimProcess::Kill() {
  process_.EndWith(SIGKILL);
}

bool KbdsimProcess::Press(uint8_t keyCode) const {
  const auto status =
      RunToEnd({KbdsimProgram(), "press", std::to_string(keyCode), "--dir", folder_.string()});
  return status == 0;
}

// Byte 0 of each report is skipped, and only 9-byte feature-set reports count. from indexes the
// whole log, so passing an earlier Log().size() yields only the sets written after it.
std::vector<std::vector<uint8_t>> KbdsimProcess::FeatureSets(std::size_t from) const {
  std::vector<std::vector<uint8_t>> sets;
  const auto reports = Log();
  for (std::size_t i = from; i < reports.size(); ++i) {
    if (reports[i].kind == "feature-set" && reports[i].bytes.size() == 9) {
      sets.push_back({reports[i].bytes[1], reports[i].bytes[2], reports[i].bytes[3]});
    }
  }
  return sets;
}

std::optional<int> RunKbdsim(const fs::path& runtimeDir, const std::vector<std::string>& args,
                             std::string* errors) {
  std::vector<std::string> argv = {KbdsimProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.environment.push_back({"XDG_RUNTIME_DIR", runtimeDir.string()});
  return RunToEnd(argv, options, errors);
}

}  // namespace tarsel::testing
