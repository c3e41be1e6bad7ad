// tarselctl's side of the control socket: whether the program runs and serves the keyboard, and
// one request to it with its reply lines.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "control/control_protocol.h"
#include "config/unique_fd.h"

namespace tarsel {

class ControlConnection {
 public:
  // nullopt when no program serves at path (no socket, or nobody listening).
  static std::optional<ControlConnection> Connect(const std::filesystem::path& path);

  // Sends the whole request; false when the program went.
  bool Send(const ControlRequest& request);
  // The next reply line (without its newline); nullopt when the program closed the connection or
  // sent nothing for timeout (never for a negative timeout).
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // Ends a ReadLine waiting on another thread (a signal's stop); the connection is done.
  void Interrupt();

 private:
  explicit ControlConnection(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;
  std::string buffered_;
};

}  // namespace tarsel
