/*
 * Runs a loop on its own thread that polls the watched descriptor together with an eventfd. Stop
 * writes to the eventfd so that the poll returns, then joins the thread and closes the eventfd.
 */
#include "posix/poll_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace tarsel {
namespace {

void Run(int fd, int wakeFd, const std::function<void()>& onReadable,
         const std::function<void()>& onEnd) {
  for (;;) {
    std::array<pollfd, 2> fds = {pollfd{fd, POLLIN, 0}, pollfd{wakeFd, POLLIN, 0}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // A wake-up ends the loop before fd's readiness in the same pass is handled.
    if (fds[1].revents != 0) break;
    // An error, a hangup or an invalid fd ends the loop, so a closed source cannot make poll spin.
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
    if ((fds[0].revents & POLLIN) != 0) onReadable();
  }
  if (onEnd) onEnd();
}

}  // namespace

PollThread::~PollThread() {
  Stop();
}

bool PollThread::Start(int fd, std::function<void()> onReadable, std::function<void()> onEnd) {
  if (thread_.joinable() || !onReadable) return false;
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return false;
  thread_ = std::thread(Run, fd, wakeFd_, std::move(onReadable), std::move(onEnd));
  return true;
}

void PollThread::Stop() {
  if (!thread_.joinable()) return;
  const uint64_t one = 1;
  // An eventfd write only fails on overflow, which one wake-up per stop cannot reach.
  [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
  thread_.join();
  close(wakeFd_);
  wakeFd_ = -1;
}

}  // namespace tarsel
