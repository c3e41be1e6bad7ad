// Which user a loopback TCP peer runs as, from the kernel's socket tables (/proc/net/tcp and
// tcp6): the peer's own socket is listed there with its local and remote address swapped and the
// uid of its owner. Loopback TCP has no credentials of its own to ask for.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace tarsel {

// An address and port as the socket tables print them: the address's bytes as the kernel holds
// them, in 32-bit words printed as hexadecimal numbers of the host's byte order, then ':' and the
// port in hexadecimal.
std::string SocketTableAddress(const sockaddr* address);

// The uid of the row whose local and remote addresses are the ones given; nothing when no row is.
std::optional<uid_t> SocketOwnerInTable(std::string_view table, std::string_view local,
                                        std::string_view remote);

// The uid of the process at the other end of the connected loopback socket fd, looked up in the
// table of its address family; nothing when it cannot be told (the peer is gone, or in another
// network namespace), which the caller takes as a stranger.
std::optional<uid_t> LoopbackPeerUid(int fd);

}  // namespace tarsel
