/*
 * Connects tarselctl to the control socket as a blocking Unix stream, writes one encoded request
 * and reads newline-ended reply lines back. Bytes past a line stay in buffered_ for the next
 * ReadLine, so lines that are split across receives or packed into one receive both come out
 * whole. Interrupt shuts the socket down so that a ReadLine blocked in poll wakes and returns
 * nullopt.
 */
#include "posix/control_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace tarsel {

std::optional<ControlConnection> ControlConnection::Connect(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // Refused when the path is empty, or when the path and its terminating zero do not fit sun_path.
  if (text.empty() || text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid() ||
      ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::nullopt;
  }
  return ControlConnection(std::move(fd));
}

bool ControlConnection::Send(const ControlRequest& request) {
  const std::vector<uint8_t> bytes = EncodeControlRequest(request);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer an error return rather than a SIGPIPE; after a partial send
    // the loop sends the rest.
    const ssize_t n = ::send(fd_.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void ControlConnection::Interrupt() {
  ::shutdown(fd_.Get(), SHUT_RDWR);
}

std::optional<std::string> ControlConnection::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const std::size_t end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    int wait = -1;
    if (timeout.count() >= 0) {
      // Rounded up: with 0.4 ms left, poll waits 1 ms, where truncation would give 0 and return at
      // once.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      wait = static_cast<int>(left.count());
    }
    pollfd fd{fd_.Get(), POLLIN, 0};
    const int ready = ::poll(&fd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[65536];
    const ssize_t got = ::recv(fd_.Get(), buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    buffered_.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace tarsel
