// A thread that waits for one file descriptor to become readable and is woken through an eventfd
// when asked to end: the start and stop of the watches on the simulator's folder and on udev.
#pragma once

#include <functional>
#include <thread>

namespace tarsel {

class PollThread {
 public:
  PollThread() = default;
  ~PollThread();  // Stop()
  PollThread(const PollThread&) = delete;
  PollThread& operator=(const PollThread&) = delete;

  // Runs onReadable on the new thread each time fd is readable, until Stop() or an error on fd;
  // then onEnd (which may close fd) runs there. False, with neither run, when the thread cannot
  // be started or is running already.
  bool Start(int fd, std::function<void()> onReadable, std::function<void()> onEnd = {});
  // Wakes the thread and waits for it to end; does nothing when it is not running.
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  int wakeFd_ = -1;
};

}  // namespace tarsel
