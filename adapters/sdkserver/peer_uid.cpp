/*
 * Finds the user id owning the peer of a loopback TCP socket from the kernel's socket table. Both
 * endpoints are printed as the table prints addresses, and the row whose local column is the
 * peer's and remote column ours gives its uid column.
 */
#include "sdkserver/peer_uid.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace tarsel {

namespace {

constexpr std::size_t kMaxTableBytes = std::size_t{16} << 20;

// Returns the next space-separated field and leaves line at the space after it; a line holding
// only spaces gives an empty field and is emptied.
std::string_view NextField(std::string_view& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end);
  return field;
}

// Hex strings compare ignoring letter case; different lengths never match.
bool SameAddress(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string ReadTable(const char* path) {
  std::ifstream in(path);
  std::string text;
  char buffer[8192];
  // A chunk that crosses the 16 MiB limit is still appended whole, so up to 8191 bytes more may be
  // kept.
  while (in && text.size() < kMaxTableBytes) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  return text;
}

}  // namespace

std::string SocketTableAddress(const sockaddr* address) {
  char text[64] = {};
  if (address->sa_family == AF_INET) {
    sockaddr_in in4;
    std::memcpy(&in4, address, sizeof in4);
    uint32_t word;
    std::memcpy(&word, &in4.sin_addr, sizeof word);
    std::snprintf(text, sizeof text, "%08X:%04X", word, ntohs(in4.sin_port));
  } else if (address->sa_family == AF_INET6) {
    sockaddr_in6 in6;
    std::memcpy(&in6, address, sizeof in6);
    uint32_t words[4];
    std::memcpy(words, &in6.sin6_addr, sizeof words);
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", words[0], words[1], words[2],
                  words[3], ntohs(in6.sin6_port));
  }
  return text;
}

std::optional<uid_t> SocketOwnerInTable(std::string_view table, std::string_view local,
                                        std::string_view remote) {
  while (!table.empty()) {
    const std::size_t end = std::min(table.find('\n'), table.size());
    std::string_view line = table.substr(0, end);
    // On a last line without a newline end equals the size, and min keeps the removal in range.
    table.remove_prefix(std::min(end + 1, table.size()));
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
    NextField(line);
    const std::string_view rowLocal = NextField(line);
    const std::string_view rowRemote = NextField(line);
    if (!SameAddress(rowLocal, local) || !SameAddress(rowRemote, remote)) continue;
    // Skips state, queues, timer and retransmits: the uid is the eighth field.
    for (int skip = 0; skip < 4; ++skip) NextField(line);
    const std::string_view uidText = NextField(line);
    uid_t uid = 0;
    const auto [at, error] = std::from_chars(uidText.data(), uidText.data() + uidText.size(), uid);
    // The first matching row decides; a uid that is empty or has trailing characters gives no
    // value.
    if (error != std::errc{} || at != uidText.data() + uidText.size() || uidText.empty())
      return std::nullopt;
    return uid;
  }
  return std::nullopt;
}

std::optional<uid_t> LoopbackPeerUid(int fd) {
  sockaddr_storage ours{};
  sockaddr_storage theirs{};
  socklen_t oursLength = sizeof ours;
  socklen_t theirsLength = sizeof theirs;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &oursLength) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &theirsLength) != 0) {
    return std::nullopt;
  }
  const char* table = ours.ss_family == AF_INET6 ? "/proc/net/tcp6" : "/proc/net/tcp";
  // The peer's row: its address is local there, ours remote.
  return SocketOwnerInTable(ReadTable(table),
                            SocketTableAddress(reinterpret_cast<sockaddr*>(&theirs)),
                            SocketTableAddress(reinterpret_cast<sockaddr*>(&ours)));
}

}  // namespace tarsel
