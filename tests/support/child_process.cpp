/*
 * Starts a program with posix_spawn and sends its stdout and stderr either to files or to
 * close-on-exec pipes whose read ends this object keeps. The child gets the test's environment,
 * with each given variable replaced. Line reads and exit waits poll against a steady clock, so a
 * stuck child gives an empty line or no status instead of a hang. A positive pid_ marks a child
 * not yet reaped, and the destructor kills and reaps it.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace tarsel::testing {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

std::string ReadToEnd(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0) EndWith(SIGKILL);
  CloseFd(stdout_);
  CloseFd(stderr_);
}

bool ChildProcess::Spawn(const std::vector<std::string>& argv, const ChildOptions& options) {
  // A second spawn is refused while a child is still tracked, and so is an empty argv, since
  // argv[0] is the program path.
  if (pid_ > 0 || argv.empty()) return false;
  CloseFd(stdout_);
  CloseFd(stderr_);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  // For a file, the child opens it itself, truncated and owner-only. Otherwise only the pipe's
  // write end reaches the child, duplicated onto the target. If pipe2 fails, the stream stays
  // inherited and its read end stays -1.
  auto route = [&](int target, const std::optional<std::filesystem::path>& file, int(&pipeFds)[2]) {
    if (file) {
      posix_spawn_file_actions_addopen(&actions, target, file->c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    } else if (pipe2(pipeFds, O_CLOEXEC) == 0) {
      posix_spawn_file_actions_adddup2(&actions, pipeFds[1], target);
    }
  };
  route(STDOUT_FILENO, options.stdoutFile, out);
  route(STDERR_FILENO, options.stderrFile, err);

  std::vector<std::string> environment;
  // Skips each inherited entry whose NAME= prefix matches a given variable. For example, with PATH
  // given, the inherited PATH=... is dropped and PATH=value is appended below.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : options.environment) {
      replaced = replaced || entry.starts_with(name + "=");
    }
    if (!replaced) environment.push_back(entry);
  }
  for (const auto& [name, value] : options.environment) environment.push_back(name + "=" + value);
  std::vector<std::string> args = argv;
  std::vector<char*> argp, envp;
  for (std::string& arg : args) argp.push_back(arg.data());
  for (std::string& entry : environment) envp.push_back(entry.data());
  argp.push_back(nullptr);
  envp.push_back(nullptr);

  // posix_spawn does not search PATH, so argv[0] must name the program's file.
  const int result = posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write ends so the read ends reach end of file once the child is done.
  // Otherwise RestOfStdout and RestOfStderr would never return.
  CloseFd(out[1]);
  CloseFd(err[1]);
  stdout_ = out[0];
  stderr_ = err[0];
  // Resetting pid_ keeps Running() false and stops the destructor from signalling.
  if (result != 0) pid_ = -1;
  return result == 0;
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds bound) {
  std::string line;
  if (stdout_ < 0) return line;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{stdout_, POLLIN, 0};
    // Each poll waits at most 100 ms, so the deadline is checked again. A timeout or an error just
    // loops.
    if (poll(&ready, 1, 100) <= 0) continue;
    char c;
    // Reading one byte at a time takes nothing past the newline from the pipe. End of file or an
    // error returns the partial line.
    if (read(stdout_, &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  return line;
}

std::string ChildProcess::RestOfStdout() {
  return ReadToEnd(stdout_);
}

std::string ChildProcess::RestOfStderr() {
  return ReadToEnd(stderr_);
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds bound) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // A child ended by signal 9 yields 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // If waitpid fails, pid_ stays set. Between tries the loop sleeps 5 ms.
    if (done < 0 || std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcess::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

void ChildProcess::EndWith(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  // This wait has no bound and reaps the child, so it returns only once the signal ends it.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::optional<int> RunToEnd(const std::vector<std::string>& argv, const ChildOptions& options,
                            std::string* errors) {
  ChildProcess process;
  if (!process.Spawn(argv, options)) return std::nullopt;
  // If the bound lapses, the destructor kills the child. Stderr is read only after the wait.
  const auto status = process.WaitExit();
  if (errors != nullptr) *errors = process.RestOfStderr();
  return status;
}

}  // namespace tarsel::testing
