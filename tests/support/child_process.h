// A program run by a test (or a benchmark) as a separate process: its own environment changes,
// its stdout and stderr in pipes or in files, and bounded waits, so that a broken program fails a
// test instead of hanging the run. The process is killed when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarsel::testing {

inline constexpr std::chrono::seconds kProcessBound{10};

struct ChildOptions {
  // NAME=VALUE pairs set for the child alone, over the test's own environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // Where stdout and stderr go; a pipe that this object reads when not given.
  std::optional<std::filesystem::path> stdoutFile;
  std::optional<std::filesystem::path> stderrFile;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] with argv; false when it could not be started.
  bool Spawn(const std::vector<std::string>& argv, const ChildOptions& options = {});

  // One line of stdout (without its newline), waiting at most the bound for it.
  std::string ReadLine(std::chrono::milliseconds bound = kProcessBound);
  // What is left of stdout or stderr, read to their end (after the process ended).
  std::string RestOfStdout();
  std::string RestOfStderr();

  // The exit status (128 + signal when a signal ended it), or nothing when it has not ended
  // within the bound.
  std::optional<int> WaitExit(std::chrono::milliseconds bound = kProcessBound);
  void Signal(int signal) const;
  // Sends the signal and waits for the end.
  void EndWith(int signal);
  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
};

// Runs a program to its end: the exit status, or nothing when it did not end in time.
std::optional<int> RunToEnd(const std::vector<std::string>& argv, const ChildOptions& options = {},
                            std::string* errors = nullptr);

}  // namespace tarsel::testing
