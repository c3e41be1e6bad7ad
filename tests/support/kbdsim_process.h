// The real tarsel-kbdsim as a separate process for tests, in a private folder, with its report
// log read back; and a private runtime folder that the program under test finds it through.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace tarsel::testing {

// The tarsel-kbdsim program of this build.
std::string KbdsimProgram();

struct LoggedReport {
  double seconds = 0;
  std::string kind;  // feature-set, feature-get, page-write, page-read, event
  std::vector<uint8_t> bytes;
};

// A simulator's report log, line by line.
std::vector<LoggedReport> ReadReportLog(const std::filesystem::path& log);

// A private runtime folder for one test: XDG_RUNTIME_DIR points into it while the object lives.
class SimFolder {
 public:
  SimFolder();
  ~SimFolder();
  SimFolder(const SimFolder&) = delete;
  SimFolder& operator=(const SimFolder&) = delete;
  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Discovery() const { return root_ / "tarsel"; }

 private:
  std::filesystem::path root_;
  std::string previousRuntimeDir_;
  bool hadRuntimeDir_ = false;
};

class KbdsimProcess {
 public:
  KbdsimProcess() = default;
  // Serves in folder, logging to log, with extra options; see Ready().
  KbdsimProcess(const std::filesystem::path& folder, const std::filesystem::path& log,
                std::vector<std::string> options = {});
  ~KbdsimProcess();  // stops it if still running

  // Starts the program with args, XDG_RUNTIME_DIR set to runtimeDir for it alone when given, and
  // waits for its ready line; false when it did not get ready.
  bool Start(const std::vector<std::string>& args,
             const std::optional<std::filesystem::path>& runtimeDir = {});
  bool Ready() const { return ready_; }
  const std::string& ReadyLine() const { return readyLine_; }

  void Stop();  // SIGTERM: removes its sockets, as an orderly unplug
  void Kill();  // SIGKILL: its socket files stay behind
  void Signal(int signal) const { process_.Signal(signal); }
  // The exit status once the process ended on its own (--exit-after, a signal); bounded.
  std::optional<int> WaitExit() { return process_.WaitExit(); }
  pid_t Pid() const { return process_.Pid(); }
  std::string Stderr() { return process_.RestOfStderr(); }

  // Reports a key event through the running simulator.
  bool Press(uint8_t keyCode) const;

  std::vector<LoggedReport> Log() const { return ReadReportLog(log_); }
  // Command, p1 and p2 (bytes 1 to 3) of each feature report the host set, in order.
  std::vector<std::vector<uint8_t>> FeatureSets(std::size_t from = 0) const;

 private:
  ChildProcess process_;
  std::filesystem::path folder_;
  std::filesystem::path log_;
  std::string readyLine_;
  bool ready_ = false;
};

// Runs the program (e.g. "press") to its end; the exit status, or nothing when it did not end in
// time. XDG_RUNTIME_DIR is set to runtimeDir for it.
std::optional<int> RunKbdsim(const std::filesystem::path& runtimeDir,
                             const std::vector<std::string>& args, std::string* errors = nullptr);

}  // namespace tarsel::testing
