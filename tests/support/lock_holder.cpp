#include "support/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace tarsel::testing {

LockHolder::LockHolder(const std::filesystem::path& file, const std::string& name) {
  int ready[2];
  int release[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  if (::pipe2(release, O_CLOEXEC) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  // Only calls that are safe after fork in a process that may have threads.
  pid_ = ::fork();
  if (pid_ == 0) {
    // Nothing of the test's but the two pipe ends: a socket or lock of the test kept open here
    // would outlive what the test closes.
    const unsigned low = static_cast<unsigned>(std::min(ready[1], release[0]));
    const unsigned high = static_cast<unsigned>(std::max(ready[1], release[0]));
    ::close_range(3, low - 1, 0);
    ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    const char taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    ::prctl(PR_SET_NAME, name.c_str());
    (void)!::write(ready[1], &taken, 1);
    char end;
    // Returns when the test lets go or ends.
    (void)!::read(release[0], &end, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  char taken = 'n';
  if (pid_ > 0 && ::read(ready[0], &taken, 1) == 1) held_ = taken == 'y';
  ::close(ready[0]);
}

LockHolder::~LockHolder() {
  Release();
}

void LockHolder::Release() {
  if (release_ >= 0) ::close(release_);
  release_ = -1;
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  held_ = false;
}

}  // namespace tarsel::testing
