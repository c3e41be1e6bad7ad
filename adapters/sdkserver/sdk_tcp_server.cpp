/*
 * Serves the SDK protocol over loopback TCP. Start binds the IPv4 loopback, and the IPv6 loopback
 * where possible, on one port, makes an eventfd for wake-ups and runs Run on a thread of its own.
 * Run loops on poll over the wake fd, both listeners and each client. It accepts only peers whose
 * uid passes acceptUser, up to maxClients, feeds received bytes to each client's SdkConnection and
 * sends what that queues. Publish, from any thread, stores the latest snapshot and served ticket
 * under mutex_ and wakes the loop, which copies them once per pass. A request that needs a fresh
 * controller asks the lighting port with a ticket and waits until a published ticket reaches it or
 * snapshotWait passes.
 */
#include "sdkserver/sdk_tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "sdkserver/peer_uid.h"

namespace tarsel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBacklog = 16;
// One recv takes at most this much per client per pass. Because poll is level-triggered, a client
// that sent more is reported readable again on the next pass.
constexpr std::size_t kReadChunk = 64 * 1024;

struct Client {
  int fd = -1;
  rgbsdk::SdkConnection connection;
  // Bytes the connection produced that send has not yet taken; kept within maxBufferedOutput.
  std::vector<uint8_t> out;
  uint64_t waitingTicket = 0;  // zero while it waits for no fresh controller
  Clock::time_point waitSince;
  std::string closeReason;  // set: close it

  Client(int socket, uint32_t maxPayload) : fd(socket), connection(maxPayload) {}
  // Each Client owns its socket, so erasing it from the list closes the connection.
  ~Client() {
    if (fd >= 0) close(fd);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
};

// Binds one listener on the loopback address of family; -1 with errno set when it cannot.
int Listen(int family, uint16_t port) {
  const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  // SO_REUSEADDR lets a restart bind the port while connections from an earlier server linger in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  int result = -1;
  if (family == AF_INET) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    result = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } else {
    // Only IPv6: the IPv4 loopback has its own listener, and a dual socket would take any address.
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_addr = in6addr_loopback;
    result = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  if (result != 0 || listen(fd, kBacklog) != 0) {
    // errno is saved across close so that the caller's Refusal reports the bind or listen failure,
    // not close's.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

uint16_t BoundPort(int fd) {
  // The address is read as sockaddr_in, so this is only called on the IPv4 listener; it returns 0
  // when getsockname fails.
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

SdkListenResult Refusal(int error) {
  // Only EADDRINUSE counts as port in use; every other errno is a plain failure carrying the
  // system's message.
  if (error == EADDRINUSE) return {SdkListenStatus::PortInUse, std::strerror(error)};
  return {SdkListenStatus::Failed, std::strerror(error)};
}

}  // namespace

SdkTcpServer::SdkTcpServer(rgbsdk::SdkLightingPort& port, SdkTcpServerOptions options)
    : port_(port), options_(std::move(options)) {
  // Without an acceptUser, only connections from the uid this process runs as are taken.
  if (!options_.acceptUser) {
    const uid_t self = getuid();
    options_.acceptUser = [self](uid_t uid) { return uid == self; };
  }
}

SdkTcpServer::~SdkTcpServer() {
  Stop();
}

SdkListenResult SdkTcpServer::Start() {
  // Starting a server that already runs reports Listening without binding again.
  if (thread_.joinable()) return {SdkListenStatus::Listening, {}};
  listen4_ = Listen(AF_INET, options_.port);
  if (listen4_ < 0) return Refusal(errno);
  boundPort_ = BoundPort(listen4_);
  // IPv6 binds the port IPv4 got, so a requested port of zero gives both listeners the same chosen
  // port.
  listen6_ = Listen(AF_INET6, boundPort_);
  // When the machine has no IPv6 loopback or family, listen6_ stays -1 and the server runs on IPv4
  // alone; poll ignores a negative descriptor.
  if (listen6_ < 0 && errno != EADDRNOTAVAIL && errno != EAFNOSUPPORT) {
    const SdkListenResult refused = Refusal(errno);
    close(listen4_);
    listen4_ = -1;
    return refused;
  }
  // The eventfd lets Publish and Stop wake the thread out of poll; it exists before the thread
  // starts.
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    const SdkListenResult refused = Refusal(errno);
    // No thread is joinable yet, so Stop only closes the listeners already opened.
    Stop();
    return refused;
  }
  // Cleared so that a server stopped earlier can run again.
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
  return {SdkListenStatus::Listening, {}};
}

void SdkTcpServer::Stop() {
  if (thread_.joinable()) {
    // stopping_ is set before the wake, so the thread sees it at the check after it drains the
    // eventfd. Descriptors close only after the join, so the thread never polls a closed fd.
    stopping_ = true;
    Wake();
    thread_.join();
  }
  for (int* fd : {&listen4_, &listen6_, &wakeFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void SdkTcpServer::Wake() {
  const uint64_t one = 1;
  // Fails only when the counter would overflow, and then the thread is awake already.
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

void SdkTcpServer::Publish(rgbsdk::ControllerSnapshot snapshot, uint64_t ticket) {
  {
    std::lock_guard lock(mutex_);
    // Counting changes of present, rather than storing the flag, lets Run send one device-list
    // packet per pass however many changes came in.
    if (snapshot.present != snapshot_.present) ++presenceChanges_;
    snapshot_ = std::move(snapshot);
    // max keeps the served ticket from moving back when publishes arrive out of order.
    servedTicket_ = std::max(servedTicket_, ticket);
  }
  if (wakeFd_ >= 0) Wake();
}

void SdkTcpServer::Run() {
  std::vector<std::unique_ptr<Client>> clients;
  uint64_t seenPresenceChanges = 0;
  uint64_t nextTicket = 0;
  {
    std::lock_guard lock(mutex_);
    // Starting from the current count means presence changes from before the thread began are not
    // announced.
    seenPresenceChanges = presenceChanges_;
  }
  auto log = [&](const std::string& text) {
    if (options_.log) options_.log(text);
  };
  std::vector<uint8_t> chunk(kReadChunk);
  std::vector<pollfd> fds;

  while (!stopping_) {
    // Waits: for the wake-up, new connections, clients' bytes and room to send, and the end of
    // a controller request's wait for the UI thread.
    const auto now = Clock::now();
    // -1 blocks until a descriptor is ready; only a waiting client sets a finite timeout.
    int timeout = -1;
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({listen4_, POLLIN, 0});
    fds.push_back({listen6_, POLLIN, 0});
    for (const auto& client : clients) {
      short events = 0;
      // A client waiting for a fresh controller is not read, so its later requests stay in the
      // socket until the wait ends.
      if (client->waitingTicket == 0) events |= POLLIN;
      if (!client->out.empty()) events |= POLLOUT;
      fds.push_back({client->fd, events, 0});
      if (client->waitingTicket != 0) {
        // Example: snapshotWait is 2000 ms and the wait began 1500 ms ago, so left is 500 ms. ceil
        // keeps poll from waking just short of the deadline, and an overdue wait gives 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(client->waitSince +
                                                                       options_.snapshotWait - now);
        const int ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
      }
    }
    // On EINTR the pass goes on with whatever revents poll set; any other poll error ends the
    // thread.
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      log(std::string("the SDK server stops: ") + std::strerror(errno));
      break;
    }
    if ((fds[0].revents & POLLIN) != 0) {
      uint64_t count = 0;
      // Draining the counter stops the next poll from returning at once.
      [[maybe_unused]] const ssize_t drained = read(wakeFd_, &count, sizeof count);
    }
    if (stopping_) break;

    std::shared_ptr<const rgbsdk::ControllerSnapshot> snapshot;
    uint64_t served = 0;
    {
      std::lock_guard lock(mutex_);
      // Copied once per pass, so every client answers from the same state without holding mutex_
      // while it is handled.
      snapshot = std::make_shared<const rgbsdk::ControllerSnapshot>(snapshot_);
      served = servedTicket_;
      if (presenceChanges_ != seenPresenceChanges) {
        seenPresenceChanges = presenceChanges_;
        const std::vector<uint8_t> updated = rgbsdk::DeviceListUpdatedPacket();
        for (auto& client : clients)
          client->out.insert(client->out.end(), updated.begin(), updated.end());
      }
    }

    // New connections: this user's only, and no more than the cap.
    for (std::size_t l = 1; l <= 2; ++l) {
      if ((fds[l].revents & POLLIN) == 0) continue;
      for (;;) {
        const int fd = accept4(fds[l].fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        // The uid is checked before the cap, so a stranger is refused as such even when the server
        // is full.
        const std::optional<uid_t> uid = LoopbackPeerUid(fd);
        if (!uid || !options_.acceptUser(*uid)) {
          log(uid ? "refused a connection of user " + std::to_string(*uid)
                  : std::string("refused a connection whose user is not known"));
          close(fd);
          continue;
        }
        if (clients.size() >= options_.maxClients) {
          log("refused a connection: " + std::to_string(clients.size()) + " clients already");
          close(fd);
          continue;
        }
        // A new client has no entry in fds this pass; the lookup below gives it no events.
        clients.push_back(std::make_unique<Client>(fd, options_.maxPayload));
      }
    }

    const auto later = Clock::now();
    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& client = *clients[i];
      // Client entries start at index 3 in the order clients had before accepting. Appended
      // clients lie past fds' end, and the fd comparison guards the match.
      const short revents =
          i + 3 < fds.size() && fds[i + 3].fd == client.fd ? fds[i + 3].revents : 0;
      if ((revents & POLLIN) != 0) {
        const ssize_t got = recv(client.fd, chunk.data(), chunk.size(), 0);
        if (got == 0) {
          // A zero-byte read is the peer's orderly close; MidPacket tells apart one that left a
          // packet half sent.
          client.closeReason = client.connection.MidPacket()
                                   ? "disconnected in the middle of a packet"
                                   : "disconnected";
        } else if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          client.closeReason = std::strerror(errno);
        } else if (got > 0 && !client.connection.Receive(
                                  std::span(chunk.data(), static_cast<std::size_t>(got)))) {
          client.closeReason = std::string(client.connection.CloseReason());
        }
      } else if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        client.closeReason = "connection lost";
      }
      // A client marked for closing is skipped for the rest of the pass and erased below.
      if (!client.closeReason.empty()) continue;

      // Example: waiting on ticket 5, fresh becomes true once a publish serves ticket 5 or higher,
      // or after snapshotWait; the answer then comes from the last snapshot.
      const bool fresh =
          client.waitingTicket != 0 &&
          (served >= client.waitingTicket || later - client.waitSince >= options_.snapshotWait);
      std::vector<rgbsdk::LightingRequest> requests;
      // Handle runs every pass even without new bytes, so a request held for a fresh controller is
      // answered once fresh is true.
      const auto status = client.connection.Handle(*snapshot, fresh, client.out, requests);
      if (!requests.empty()) port_.Requests(std::move(requests));
      if (status == rgbsdk::SdkConnection::Status::Close) {
        client.closeReason = std::string(client.connection.CloseReason());
      } else if (status == rgbsdk::SdkConnection::Status::NeedsFreshController) {
        // A new ticket is issued only when not yet waiting or when the last wait ended, so a
        // client still waiting does not ask for a refresh each pass.
        if (client.waitingTicket == 0 || fresh) {
          client.waitingTicket = ++nextTicket;
          client.waitSince = later;
          port_.RefreshController(client.waitingTicket);
        }
      } else {
        // Any other status ends the wait, and the client is read again on the next pass.
        client.waitingTicket = 0;
      }

      // Sends until the queue is empty or the socket would block; a partial send removes only the
      // bytes taken.
      while (!client.out.empty() && client.closeReason.empty()) {
        const ssize_t sent = send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL);
        if (sent > 0) {
          client.out.erase(client.out.begin(), client.out.begin() + sent);
        } else {
          if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            client.closeReason = std::strerror(errno);
          }
          break;
        }
      }
      // Checked after sending, so only what the kernel would not take counts against the limit.
      if (client.out.size() > options_.maxBufferedOutput) {
        client.closeReason = "it does not read its answers";
      }
    }

    const std::size_t before = clients.size();
    std::erase_if(clients, [&](const std::unique_ptr<Client>& client) {
      if (client->closeReason.empty()) return false;
      // A plain disconnect is not logged; every other reason is.
      if (client->closeReason != "disconnected") log("closed a client: " + client->closeReason);
      return true;
    });
    // Published for ClientCount() on other threads.
    if (clients.size() != before || clientCount_ != clients.size()) clientCount_ = clients.size();
  }
  // Zeroed whether the loop ended by Stop or by a poll error.
  clientCount_ = 0;
}

}  // namespace tarsel
