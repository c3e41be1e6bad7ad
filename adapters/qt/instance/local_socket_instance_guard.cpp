#include "qt/instance/local_socket_instance_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "config/unique_fd.h"

namespace tarsel {

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";

std::string DefaultFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
  const std::string folder =
      QDir::tempPath().toStdString() + "/tarsel-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

// The address of path; false when it does not fit.
bool Address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Whether fd becomes ready for events within ms.
bool WaitFor(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, ms) > 0;
}

bool AskFirstToShow(const std::string& socketPath) {
  sockaddr_un address{};
  if (!Address(socketPath, address)) return false;
  // The first instance may still be starting: try for a little while.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() >= 0 &&
        ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      (void)::send(socket.Get(), kShowRequest, sizeof kShowRequest - 1, MSG_NOSIGNAL);
      // Its answer, or the close.
      if (WaitFor(socket.Get(), POLLIN, 1000)) {
        char answer[8];
        (void)::recv(socket.Get(), answer, sizeof answer, 0);
      }
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

LocalSocketInstanceGuard::LocalSocketInstanceGuard(std::string folder)
    : folder_(folder.empty() ? DefaultFolder() : std::move(folder)) {}

LocalSocketInstanceGuard::~LocalSocketInstanceGuard() {
  clients_.clear();
  listening_.reset();
  if (listenFd_ >= 0) ::close(listenFd_);
  // The lock file stays: removing it could let a starting instance lock a file nobody else sees.
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool LocalSocketInstanceGuard::Listen(const std::string& socketPath) {
  sockaddr_un address{};
  const std::string staging = socketPath + ".new";
  if (!Address(staging, address)) return false;
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  // Bound under a staging name and opened to the user alone before it takes the real name, so
  // no other user can ever connect; the rename also replaces a socket left by a crash.
  ::unlink(staging.c_str());
  if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(staging.c_str(), 0600) != 0 || ::listen(listenFd_, 8) != 0 ||
      ::rename(staging.c_str(), socketPath.c_str()) != 0) {
    const int error = errno;
    ::unlink(staging.c_str());
    ::close(listenFd_);
    listenFd_ = -1;
    errno = error;
    return false;
  }
  listening_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
  QObject::connect(listening_.get(), &QSocketNotifier::activated, listening_.get(),
                   [this] { Accept(); });
  return true;
}

void LocalSocketInstanceGuard::Accept() {
  while (true) {
    const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) return;
    auto notifier = std::make_unique<QSocketNotifier>(client, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                     [this, client] { Answer(client); });
    clients_[client] = std::move(notifier);
  }
}

void LocalSocketInstanceGuard::Answer(int client) {
  char request[64];
  const ssize_t n = ::recv(client, request, sizeof request, 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n >= 4 && std::memcmp(request, "show", 4) == 0 && onActivate_) onActivate_();
  if (n > 0) (void)::send(client, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
  // Deleted later, as this runs inside the notifier's own signal; switched off now, before the
  // descriptor closes, or the event loop would still watch the closed descriptor meanwhile (and
  // complain of an invalid socket).
  QSocketNotifier* notifier = clients_[client].release();
  clients_.erase(client);
  notifier->setEnabled(false);
  notifier->deleteLater();
  ::close(client);
}

bool LocalSocketInstanceGuard::Claim(std::string_view name, std::function<void()> onActivate) {
  // The name starts with a space and holds braces; fine in a file name, kept as given.
  const std::string base = folder_ + "/tarsel" + std::string(name);
  const std::string socketPath = base + ".socket";
  const std::string lockPath = base + ".lock";
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    AskFirstToShow(socketPath);
    return false;
  }
  onActivate_ = std::move(onActivate);
  // Without the socket this instance still runs; a later start then cannot bring it forward.
  if (!Listen(socketPath)) {
    std::fprintf(stderr, "tarsel: cannot listen on %s: %s\n", socketPath.c_str(),
                 std::strerror(errno));
  }
  return true;
}

}  // namespace tarsel
