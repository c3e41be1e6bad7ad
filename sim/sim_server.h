// tarsel-kbdsim's serving loop: the firmware model behind the command, event and control
// sockets of one discovery folder, single-threaded around poll().
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/failure_run.h"
#include "config/unique_fd.h"
#include "device/report_log.h"
#include "kbdsim_options.h"
#include "served_keyboard.h"

namespace tarsel {

class SimServer {
 public:
  SimServer(ServeOptions options, std::chrono::steady_clock::time_point start);
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;
  ~SimServer();

  // Runs until SIGINT or SIGTERM (or --exit-after); returns the process exit status.
  int Run();

 private:
  enum class Role { Command, Event, Control };
  struct Client {
    UniqueFd fd;
    Role role;
  };

  bool Start();
  void RemoveStaleSockets() const;
  void RemoveOwnSockets();
  void Accept(int listener, Role role);
  // false when the client is gone.
  bool ServeClient(Client& client);
  void HandleHostReport(Client& client, const uint8_t* packet, std::size_t size);
  void HandleControl(Client& client, const uint8_t* packet, std::size_t size);
  // Writes one line to the log; a log that fails is told once per run of failures.
  void Log(std::string_view kind, std::span<const uint8_t> report);
  void FlushEvents();
  void SendDuePage(std::chrono::steady_clock::time_point now);
  bool Broadcast(Role role, const std::vector<uint8_t>& report);
  int PollTimeoutMs(std::chrono::steady_clock::time_point now) const;

  ServeOptions options_;
  std::string folder_;
  ReportLogFile log_;
  FailureRun logFailures_;  // a failing log is told once per run of failures
  UniqueFd signals_;
  UniqueFd listeners_[3];
  std::vector<std::string> ownPaths_;
  std::vector<Client> clients_;
  ServedKeyboard keyboard_;
  bool exitNow_ = false;
  std::chrono::steady_clock::time_point nextPageAt_{};
};

}  // namespace tarsel
