// Another process that holds the keyboard's lock: a child that takes an exclusive flock on a file
// and keeps it until it is let go, under a program name of the test's choosing. What a tarselctl
// or a window in another process looks like to whoever waits for the keyboard. The child also
// ends when the test process does, so no lock outlives a test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace tarsel::testing {

class LockHolder {
 public:
  // Takes the lock on file (made when missing) in a child called name (up to 15 characters, as
  // the kernel keeps it); Held() tells whether it did.
  LockHolder(const std::filesystem::path& file, const std::string& name);
  ~LockHolder();  // Release()
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Held() const { return held_; }
  pid_t Pid() const { return pid_; }
  // The child lets go and ends; returns once it has.
  void Release();

 private:
  pid_t pid_ = -1;
  int release_ = -1;  // closing it tells the child to end
  bool held_ = false;
};

}  // namespace tarsel::testing
