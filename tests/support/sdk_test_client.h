// A plain SDK client over a loopback socket for tests of the server: blocking with a time-out,
// packets out, packets back.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "rgbsdk/packet.h"

namespace tarsel::testing {

class SdkTestClient {
 public:
  // Connects to 127.0.0.1 (or ::1) at port; receiveBuffer > 0 shrinks the socket's buffer.
  explicit SdkTestClient(uint16_t port, bool ipv6 = false, int receiveBuffer = 0) {
    fd_ = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0)
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    timeval timeout{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (ipv6) {
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_port = htons(port);
      address.sin6_addr = in6addr_loopback;
      connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    } else {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
  }
  ~SdkTestClient() { Close(); }
  SdkTestClient(const SdkTestClient&) = delete;
  SdkTestClient& operator=(const SdkTestClient&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  bool SendBytes(std::span<const uint8_t> bytes) {
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  bool Send(uint32_t id, std::span<const uint8_t> payload = {}, uint32_t device = 0) {
    return SendBytes(rgbsdk::EncodePacket(device, id, payload));
  }
  // The next packet; nothing when the server closed the connection or none came in time.
  std::optional<rgbsdk::Packet> Read() {
    if (auto packet = pending_.Next()) return packet;
    uint8_t buffer[4096];
    for (;;) {
      const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        closed_ = got == 0 || errno == ECONNRESET;
        return std::nullopt;
      }
      if (!pending_.Feed(std::span(buffer, static_cast<std::size_t>(got)))) return std::nullopt;
      if (auto packet = pending_.Next()) return packet;
    }
  }
  // Whether the server has closed the connection (reads until it sees the end or a time-out).
  bool ClosedByServer() {
    while (Read()) {
    }
    return closed_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  rgbsdk::PacketStream pending_{1 << 24};
};

}  // namespace tarsel::testing
