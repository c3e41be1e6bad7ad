// The running program's control socket: tarselctl's requests arrive here and are carried out one
// at a time, whole and in order, on the UI thread. Only this user's processes are served (the
// peer's uid from the kernel, checked before anything is read). A client that sends a bad request
// gets an error line and is closed; one that stops sending or reading is dropped after a bound.
// The socket's thread waits whole while nothing happens.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "control/control_protocol.h"
#include "config/unique_fd.h"

namespace tarsel {

// $XDG_RUNTIME_DIR/tarsel/control.sock; empty when there is no runtime folder.
std::filesystem::path DefaultControlSocketPath();

class ControlServer {
 public:
  // Runs task on the UI thread, later; callable from any thread.
  using PostToUi = std::function<void(std::function<void()> task)>;
  // Carries a request out on the UI thread and answers it with the reply lines (see
  // control_protocol.h) through answer, once, then or later; the next request waits until then.
  using Answer = std::function<void(std::string lines)>;
  using Serve = std::function<void(const ControlRequest& request, Answer answer)>;

  struct Options {
    std::filesystem::path socketPath;
    // How long a client may take to send its request, or leave its replies unread.
    std::chrono::milliseconds clientTimeout{10000};
    std::size_t maxClients = 32;
    // Replies and events waiting for a client that does not read; past it the client is dropped.
    std::size_t maxPendingOutput = 1024 * 1024;
  };

  ControlServer(Options options, PostToUi post, Serve serve);
  ~ControlServer();  // Stop()
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Makes the folder (0700) and the socket (0600) and starts serving. The reason in words when it
  // cannot (another program serves there, the folder belongs to someone else, ...).
  std::optional<std::string> Start();
  // Ends the thread, closes every client and removes the socket. Requests waiting for the UI
  // thread are answered by nobody.
  void Stop();
  // Sends one event line ("key 27", "connected", ...) to every client that watches; any thread.
  void Broadcast(const std::string& event);

 private:
  struct Shared;
  void Run();

  Options options_;
  PostToUi post_;
  Serve serve_;
  UniqueFd listen_;
  UniqueFd wake_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace tarsel
