// The keyboard's exclusive lock: flock on a file that every would-be owner opens, the command
// interface's hidraw node for a real keyboard (so that it also covers another user's process) or
// a file beside the simulator's socket. The kernel drops the lock with the process, so a crashed
// owner never leaves the keyboard locked.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "config/unique_fd.h"
#include "platform/hid.h"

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

// What a transport's last opening of each lock file found. Asked why an opening failed, it tells
// what that opening found even when the holder has let go since: a fresh look would then find the
// lock free and call a held keyboard absent.
class LockFailures {
 public:
  // Remembers a busy attempt, forgets the path after any other.
  void Note(const std::filesystem::path& path, const LockAttempt& attempt);
  // As DiagnoseLock, but from the last opening when it found the lock busy.
  void Diagnose(const std::filesystem::path& path, bool create, HidOpenProblem& problem) const;

 private:
  struct Holder {
    int pid = 0;
    std::string program;
  };
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, Holder> busy_;
};

}  // namespace tarsel
