/*
 * Serves the control socket from its own thread, which polls the listening socket, an eventfd and
 * every client together. Each accepted client of this uid sends one request. Complete requests are
 * queued and handed one at a time to post_, whose task calls serve on the UI thread; the answer
 * comes back through Shared's replies with a wake of the eventfd. Broadcast likewise pushes events
 * into Shared for Watching clients. Start must succeed before Stop or Broadcast does anything;
 * Stop sets stopped under the mutex, wakes the thread and joins it.
 */
#include "posix/control_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "control/command_result.h"

namespace tarsel {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string ErrnoText(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// The folder is this user's alone: made 0700, and refused when someone else owns it or may
// enter it, since the socket's own mode is then no protection.
std::optional<std::string> PrepareFolder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return ErrnoText("cannot make " + folder.string());
  }
  struct stat status {};
  // lstat, not stat, so a symbolic link in the folder's place is seen as a link and refused by the
  // S_ISDIR check.
  if (::lstat(folder.c_str(), &status) != 0) return ErrnoText(folder.string());
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid()) {
    return folder.string() + " is not this user's folder";
  }
  // An existing folder that belongs to this user but has group or other bits is tightened to 0700
  // rather than refused.
  if ((status.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    return ErrnoText("cannot close " + folder.string() + " to other users");
  }
  return std::nullopt;
}

// A successful connect means a live program listens; a socket file with no listener refuses the
// connection, so Start may remove that file.
bool SomeoneListens(const sockaddr_un& address) {
  const UniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return probe.Valid() &&
         ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Reading until the request parses, Waiting for its reply, Watching for events after a watch
// request's reply, Closing once its output has drained.
enum class ClientState : uint8_t { Reading, Waiting, Watching, Closing };

struct Client {
  UniqueFd fd;
  std::vector<uint8_t> in;
  std::string out;
  ClientState state = ClientState::Reading;
  bool watch = false;                     // its request asked for events
  SteadyClock::time_point readDeadline;   // the request must be whole by then
  SteadyClock::time_point writeDeadline;  // pending output must move by then
};

}  // namespace

std::filesystem::path DefaultControlSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or absent XDG_RUNTIME_DIR gives an empty path, which Start reports as no runtime
  // folder.
  if (runtime == nullptr || runtime[0] != '/') return {};
  return std::filesystem::path(runtime) / "tarsel" / "control.sock";
}

// State shared by the socket thread, Broadcast's callers and the UI-thread tasks. Tasks hold it
// only through a weak_ptr, so once the server is destroyed their answers find nothing and are
// dropped.
struct ControlServer::Shared {
  std::mutex mutex;
  UniqueFd wake;
  bool stopped = false;
  std::vector<std::pair<uint64_t, std::string>> replies;
  std::vector<std::string> events;

  void Wake() {
    const uint64_t one = 1;
    (void)!::write(wake.Get(), &one, sizeof one);
  }
};

ControlServer::ControlServer(Options options, PostToUi post, Serve serve)
    : options_(std::move(options)), post_(std::move(post)), serve_(std::move(serve)) {}

ControlServer::~ControlServer() {
  Stop();
}

std::optional<std::string> ControlServer::Start() {
  // Already running: a second Start does nothing and reports no problem.
  if (thread_.joinable()) return std::nullopt;
  if (options_.socketPath.empty()) return "no runtime folder (XDG_RUNTIME_DIR is not set)";
  if (auto problem = PrepareFolder(options_.socketPath.parent_path())) return problem;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = options_.socketPath.string();
  if (path.size() >= sizeof address.sun_path) return path + ": path too long for a socket";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Probed before the unlink, so a running program's socket is never removed from under it.
  if (SomeoneListens(address)) return "another program serves " + path;
  ::unlink(path.c_str());  // left by a program that ended without removing it
  UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listening.Valid()) return ErrnoText("socket");
  if (::bind(listening.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return ErrnoText("cannot listen at " + path);
  }
  // chmod comes after bind but before listen, so nobody can connect while the socket still has the
  // mode the umask gave it; on failure the bound file is removed.
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(listening.Get(), 16) != 0) {
    const std::string problem = ErrnoText("cannot listen at " + path);
    ::unlink(path.c_str());
    return problem;
  }
  auto shared = std::make_shared<Shared>();
  shared->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!shared->wake.Valid()) {
    ::unlink(path.c_str());
    return ErrnoText("eventfd");
  }
  listen_ = std::move(listening);
  shared_ = std::move(shared);
  thread_ = std::thread([this] { Run(); });
  return std::nullopt;
}

void ControlServer::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
  }
  shared_->Wake();
  thread_.join();
  listen_.Reset();
  ::unlink(options_.socketPath.c_str());
}

void ControlServer::Broadcast(const std::string& event) {
  const std::shared_ptr<Shared> shared = shared_;
  if (!shared) return;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->stopped) return;
    shared->events.push_back(event);
  }
  shared->Wake();
}

void ControlServer::Run() {
  // Clients are keyed by an id that counts up from 1 and is never reused, so a reply for a client
  // that has gone finds nothing rather than reaching a newcomer.
  std::map<uint64_t, Client> clients;
  std::deque<std::pair<uint64_t, ControlRequest>> queue;
  // True while a request is with the UI thread. The next queued request is posted only after this
  // one's reply arrives, which keeps requests one at a time and in order.
  bool inFlight = false;
  uint64_t nextId = 1;
  const uid_t self = ::getuid();
  const auto timeout = options_.clientTimeout;

  // The write deadline starts when output goes from empty to pending, and is renewed below after
  // each send that moves bytes.
  const auto queueOutput = [&](Client& client, const std::string& text) {
    if (client.out.empty()) client.writeDeadline = SteadyClock::now() + timeout;
    client.out += text;
  };
  const auto fail = [&](Client& client, const std::string& message) {
    queueOutput(client,
                EncodeReplyLine("error", message) + EncodeResultLine(kExitBadInput, message));
    client.state = ClientState::Closing;
  };

  for (;;) {
    // fds[0] and fds[1] are the listener and the eventfd; client i is fds[i + 2], matched to its
    // key through ids.
    std::vector<pollfd> fds{{listen_.Get(), POLLIN, 0}, {shared_->wake.Get(), POLLIN, 0}};
    std::vector<uint64_t> ids;
    auto next = SteadyClock::time_point::max();
    for (auto& [id, client] : clients) {
      short events = 0;
      // A Closing client is not read, but its output is still flushed.
      if (client.state != ClientState::Closing) events |= POLLIN;
      if (!client.out.empty()) {
        events |= POLLOUT;
        next = std::min(next, client.writeDeadline);
      }
      if (client.state == ClientState::Reading) next = std::min(next, client.readDeadline);
      fds.push_back({client.fd.Get(), events, 0});
      ids.push_back(id);
    }
    int wait = -1;
    if (next != SteadyClock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - SteadyClock::now());
      // A deadline already passed gives 0, so the loop runs at once to act on it; otherwise the
      // wait is capped at one minute.
      wait = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60000));
    }
    // Any poll error other than EINTR ends the thread.
    if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) break;

    if (fds[1].revents != 0) {
      uint64_t count = 0;
      (void)!::read(shared_->wake.Get(), &count, sizeof count);
      std::vector<std::pair<uint64_t, std::string>> replies;
      std::vector<std::string> events;
      {
        std::lock_guard lock(shared_->mutex);
        if (shared_->stopped) break;
        replies.swap(shared_->replies);
        events.swap(shared_->events);
      }
      // Only one request is in flight at a time, so any reply clears the flag.
      for (auto& [id, text] : replies) {
        inFlight = false;
        const auto it = clients.find(id);
        if (it == clients.end()) continue;  // it went while its request ran
        queueOutput(it->second, text);
        // A watch client stays open for events after its reply; any other client is closed once
        // the reply has been sent.
        it->second.state = it->second.watch ? ClientState::Watching : ClientState::Closing;
      }
      for (const std::string& event : events) {
        for (auto& [id, client] : clients) {
          if (client.state == ClientState::Watching)
            queueOutput(client, EncodeReplyLine("event", event));
        }
      }
    }

    for (std::size_t i = 0; i < ids.size(); ++i) {
      Client& client = clients.at(ids[i]);
      const short revents = fds[i + 2].revents;
      if ((revents & POLLOUT) != 0 && !client.out.empty()) {
        const ssize_t sent =
            ::send(client.fd.Get(), client.out.data(), client.out.size(), MSG_NOSIGNAL);
        if (sent > 0) {
          client.out.erase(0, static_cast<std::size_t>(sent));
          client.writeDeadline = SteadyClock::now() + timeout;
        } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
          client.fd.Reset();
        }
      }
      // POLLHUP and POLLERR lead to a read too, so recv returns 0 or an error and the client is
      // dropped.
      if (client.fd.Valid() && (revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
          client.state != ClientState::Closing) {
        uint8_t buffer[16384];
        const ssize_t got = ::recv(client.fd.Get(), buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
          // Gone; a request it sent still runs, its reply is dropped.
          client.fd.Reset();
        } else if (got > 0 && client.state == ClientState::Reading) {
          client.in.insert(client.in.end(), buffer, buffer + got);
          // The whole buffer is parsed again after each receive, so a request split over several
          // receives becomes Complete once its last byte is in.
          ControlParse parse = ParseControlRequest(client.in);
          if (parse.status == ControlParseStatus::Bad) {
            fail(client, parse.error);
          } else if (parse.status == ControlParseStatus::Complete) {
            client.in.clear();
            client.watch = parse.request.kind == ControlKind::Watch;
            client.state = ClientState::Waiting;
            queue.emplace_back(ids[i], std::move(parse.request));
          }
        }
        // Anything more from a client past its request is not read: one request a connection.
      }
      const auto now = SteadyClock::now();
      if (client.fd.Valid() && client.state == ClientState::Reading && now >= client.readDeadline) {
        fail(client, "the request did not come whole in time");
      }
      if (client.fd.Valid() && !client.out.empty() && now >= client.writeDeadline) {
        client.fd.Reset();  // it stopped reading
      }
      // Measured after this pass's send, so only output the client has left unread counts against
      // the bound.
      if (client.fd.Valid() && client.out.size() > options_.maxPendingOutput) client.fd.Reset();
      if (client.fd.Valid() && client.state == ClientState::Closing && client.out.empty()) {
        client.fd.Reset();
      }
    }
    // Clients are removed only after the loop, so ids stays valid for clients.at above.
    std::erase_if(clients, [](const auto& entry) { return !entry.second.fd.Valid(); });

    if ((fds[0].revents & POLLIN) != 0) {
      for (;;) {
        UniqueFd accepted(::accept4(listen_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!accepted.Valid()) break;
        ucred peer{};
        socklen_t size = sizeof peer;
        // Another user's process is refused before anything it sent is read.
        if (::getsockopt(accepted.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != self) {
          continue;
        }
        // Over the limit, the connection is closed unanswered when accepted goes out of scope.
        if (clients.size() >= options_.maxClients) continue;
        Client client;
        client.fd = std::move(accepted);
        client.readDeadline = SteadyClock::now() + timeout;
        clients.emplace(nextId++, std::move(client));
      }
    }

    if (!inFlight && !queue.empty()) {
      // Named apart, not bound as a pair: clang before 16 cannot capture structured bindings.
      const uint64_t id = queue.front().first;
      ControlRequest request = std::move(queue.front().second);
      queue.pop_front();
      inFlight = true;
      std::weak_ptr<Shared> weak = shared_;
      // The task checks both the server's lifetime and stopped before serving, so a request still
      // waiting for the UI thread at Stop is not carried out.
      post_([weak, id, request = std::move(request), serve = serve_] {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared) return;
        {
          std::lock_guard lock(shared->mutex);
          if (shared->stopped) return;
        }
        // The answer only appends to replies and wakes the socket thread, so it may be called
        // right away or later.
        serve(request, [weak, id](std::string reply) {
          const std::shared_ptr<Shared> shared = weak.lock();
          if (!shared) return;
          {
            std::lock_guard lock(shared->mutex);
            shared->replies.emplace_back(id, std::move(reply));
          }
          shared->Wake();
        });
      });
    }
  }
}

}  // namespace tarsel
