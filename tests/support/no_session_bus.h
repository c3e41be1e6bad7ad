// A session bus address for the real program started by tests.
#pragma once

namespace tarsel::testing {

// Refuses at once. Without an address D-Bus autolaunches a bus by forking while the program's
// warm-up threads run, and under AddressSanitizer that child can hang in the allocator, leaving
// the program waiting for it before its first frame. No test that starts the program needs a bus.
inline constexpr char kNoSessionBus[] = "unix:path=/nonexistent/tarsel-test-bus";

}  // namespace tarsel::testing
