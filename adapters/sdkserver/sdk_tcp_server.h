// The OpenRGB SDK server's sockets: a TCP listener on 127.0.0.1 and ::1 only, on a thread of its
// own that waits in poll(). Connections from another user's processes are refused, the clients
// are capped, what a client does not read is bounded, and a bad connection is closed while the
// others go on. The protocol is the core's (rgbsdk); the keyboard is reached through the
// lighting port, which does its work on the UI thread, never here.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "rgbsdk/sdk_connection.h"
#include "rgbsdk/sdk_lighting_port.h"

namespace tarsel {

struct SdkTcpServerOptions {
  uint16_t port = 6742;  // zero: any free port (tests), see Port()
  std::size_t maxClients = 16;
  // A client whose unread answers pass this is closed: it stopped reading.
  std::size_t maxBufferedOutput = std::size_t{1} << 20;
  uint32_t maxPayload = rgbsdk::kMaxRequestPayload;
  // How long a controller-data request waits for the UI thread's fresh snapshot before it is
  // answered from the last one.
  std::chrono::milliseconds snapshotWait{2000};
  // Whose connections are taken; by default this process's user's.
  std::function<bool(uid_t)> acceptUser;
  // Told (on the server thread) why a connection was refused or closed.
  std::function<void(const std::string&)> log;
};

enum class SdkListenStatus : uint8_t {
  Listening,
  PortInUse,  // another program listens on the port
  Failed,     // see the message
};

struct SdkListenResult {
  SdkListenStatus status = SdkListenStatus::Failed;
  std::string message;  // the system's words when not listening
};

class SdkTcpServer {
 public:
  // port must outlive the server.
  SdkTcpServer(rgbsdk::SdkLightingPort& port, SdkTcpServerOptions options);
  ~SdkTcpServer();  // Stop()
  SdkTcpServer(const SdkTcpServer&) = delete;
  SdkTcpServer& operator=(const SdkTcpServer&) = delete;

  // Binds both loopback addresses (::1 is left out where the machine has no IPv6) and starts the
  // thread. Nothing is left open when it does not listen.
  [[nodiscard]] SdkListenResult Start();
  // Closes every connection and the listeners and ends the thread.
  void Stop();
  bool Running() const { return thread_.joinable(); }
  // The port listened on (the one the system chose for port 0).
  uint16_t Port() const { return boundPort_; }
  std::size_t ClientCount() const { return clientCount_.load(); }

  // Any thread: the controller as it is now, serving the fresh-controller tickets up to ticket.
  // When the keyboard came or went, every client is told that the device list changed.
  void Publish(rgbsdk::ControllerSnapshot snapshot, uint64_t ticket);

 private:
  void Run();
  void Wake();

  rgbsdk::SdkLightingPort& port_;
  SdkTcpServerOptions options_;
  int listen4_ = -1;
  int listen6_ = -1;
  int wakeFd_ = -1;
  uint16_t boundPort_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> clientCount_{0};

  // Shared with publishers.
  std::mutex mutex_;
  rgbsdk::ControllerSnapshot snapshot_;
  uint64_t servedTicket_ = 0;
  uint64_t presenceChanges_ = 0;  // counts the keyboard's comings and goings
};

}  // namespace tarsel
