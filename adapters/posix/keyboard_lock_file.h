// The keyboard's exclusive lock: flock on a file that every would-be owner opens, the command
// interface's hidraw node for a real keyboard (so that it also covers another user's process) or
// a file beside the simulator's socket. The kernel drops the lock with the process, so a crashed
// owner never leaves the keyboard locked.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hid.h"
#include "config/unique_fd.h"

namespace tarsel {

struct LockAttempt {
  UniqueFd held;      // valid when the lock was taken
  bool busy = false;  // another opening holds it
  // Filled when busy: who holds it, as far as this user may know.
  int holderPid = 0;
  std::string holderProgram;
};

// Tries once, without waiting. A file that cannot be opened (absent, or closed to this user) is
// neither taken nor busy: the device's own opening then fails and says why.
LockAttempt TryLockFile(const std::filesystem::path& path, bool create);

// The process holding an flock on the file (device, inode) according to /proc/locks' text;
// nullopt when none is listed.
std::optional<pid_t> FlockHolder(std::string_view procLocks, dev_t device, ino_t inode);

// An open device that holds the keyboard's lock for as long as it is open.
std::unique_ptr<HidDevice> HoldingLock(std::unique_ptr<HidDevice> device, UniqueFd lock);

// Fills problem's inUse and holder when path's lock is held by someone else.
void DiagnoseLock(const std::filesystem::path& path, bool create, HidOpenProblem& problem);

}  // namespace tarsel
