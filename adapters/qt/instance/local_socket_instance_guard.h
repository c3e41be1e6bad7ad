// Single instance through a lock file and a local socket in the user's runtime folder: the first
// instance holds the lock and listens; a later one connects, asks it to show its window, and
// exits. The lock is an flock() on a file there: it dies with its process, so a crashed instance
// never blocks the next start, and taking it writes nothing to disk.
//
// Plain Unix sockets watched by the event loop: the toolkit's network library, with the
// libraries it loads, would cost start-up time and memory for this one socket.
#pragma once

#include <QSocketNotifier>
#include <map>
#include <memory>
#include <string>

#include "platform/single_instance.h"

namespace tarsel {

class LocalSocketInstanceGuard final : public SingleInstanceGuard {
 public:
  // folder: where the lock and socket live; empty picks $XDG_RUNTIME_DIR, else a private
  // folder (mode 0700) under the temporary folder.
  explicit LocalSocketInstanceGuard(std::string folder = {});
  ~LocalSocketInstanceGuard() override;
  LocalSocketInstanceGuard(const LocalSocketInstanceGuard&) = delete;
  LocalSocketInstanceGuard& operator=(const LocalSocketInstanceGuard&) = delete;
  bool Claim(std::string_view name, std::function<void()> onActivate) override;

 private:
  bool Listen(const std::string& socketPath);
  void Accept();
  void Answer(int client);

  std::string folder_;
  int lockFd_ = -1;    // holds the lock while open
  int listenFd_ = -1;  // the socket a later instance connects to
  std::unique_ptr<QSocketNotifier> listening_;
  std::map<int, std::unique_ptr<QSocketNotifier>> clients_;  // by descriptor
  std::function<void()> onActivate_;
};

}  // namespace tarsel
