/*
 * Checks how the owner of a TCP connection is found: SocketOwnerInTable picks a row out of text
 * laid out like Linux's /proc/net/tcp by its local and remote address and reads that row's uid
 * column, and LoopbackPeerUid does the same for a real accepted socket.
 */
#include "sdkserver/peer_uid.h"

#include <gtest/gtest.h>

#include "support/sdk_test_client.h"

namespace tarsel {
namespace {

TEST(PeerUidTest, FindsTheRowWithBothAddressesAndReadsItsUser) {
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
      "inode\n"
      "   0: 0100007F:1A56 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 "
      "1 1\n"
      "   1: 0100007F:1A56 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000        0 "
      "2 1\n"
      "   2: 0100007F:C350 0100007F:1A56 01 00000000:00000000 00:00000000 00000000  1001        0 "
      "3 1\n";
  // The first address is matched as the local one: only row 2 has local C350 and remote 1A56, so
  // its uid 1001 is returned, not row 1's.
  EXPECT_EQ(SocketOwnerInTable(table, "0100007F:C350", "0100007F:1A56"), 1001u);
  // Lower-case hex still matches row 1 (local 1A56, remote C350, uid 1000); row 0 shares the local
  // address but its remote is zero, so it is passed over.
  EXPECT_EQ(SocketOwnerInTable(table, "0100007f:1a56", "0100007f:c350"), 1000u);
  EXPECT_FALSE(SocketOwnerInTable(table, "0100007F:C351", "0100007F:1A56").has_value());
  // An empty table has no row to match.
  EXPECT_FALSE(SocketOwnerInTable("", "0100007F:C350", "0100007F:1A56").has_value());
  // A row that matches but ends before its uid column yields no owner.
  EXPECT_FALSE(
      SocketOwnerInTable("   2: 0100007F:C350 0100007F:1A56 01", "0100007F:C350", "0100007F:1A56")
          .has_value());
}

// Both ends of a real loopback connection, over IPv4 and IPv6: the peer is this user.
TEST(PeerUidTest, TheUserOfARealLoopbackPeerIsFound) {
  for (bool ipv6 : {false, true}) {
    const int listener = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ipv6) {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
      in6->sin6_family = AF_INET6;
      in6->sin6_addr = in6addr_loopback;
      length = sizeof(sockaddr_in6);
    } else {
      auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
      in4->sin_family = AF_INET;
      in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof(sockaddr_in);
    }
    // The address has port zero, so the kernel picks a free port, read back by getsockname below.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0) {
      close(listener);
      // Only IPv6 may be missing: a failed IPv4 bind fails the test, while a failed IPv6 bind
      // skips it after IPv4 has already passed.
      ASSERT_TRUE(ipv6) << "no IPv4 loopback";
      GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const uint16_t port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    testing::SdkTestClient client(port, ipv6);
    ASSERT_TRUE(client.connected());
    // The client connected first, so this accept returns its connection at once; its peer lives in
    // this process, hence the expected uid is getuid().
    const int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(LoopbackPeerUid(accepted), getuid()) << (ipv6 ? "IPv6" : "IPv4");
    close(accepted);
    close(listener);
  }
}

}  // namespace
}  // namespace tarsel
