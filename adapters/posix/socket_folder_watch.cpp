/*
 * Watches one folder through inotify and turns interface sockets being created, deleted or moved
 * in and out into Arrival and Removal notices for a handler. Start creates the folder when missing
 * and opens a non-blocking inotify descriptor. It hands that descriptor to a PollThread with two
 * callbacks: one reads the pending notices, the other closes the descriptor. Stop and the
 * destructor stop that thread.
 */
#include "socket_folder_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace tarsel {

bool IsInterfaceSocketName(std::string_view name) {
  return name.starts_with("hid-") && name.ends_with(".sock");
}

SocketFolderWatch::SocketFolderWatch(std::filesystem::path folder) : folder_(std::move(folder)) {}

SocketFolderWatch::~SocketFolderWatch() {
  Stop();
}

namespace {

// Hands the arrivals and removals of interface sockets among the pending notices to handler.
void ReadNotices(int inotifyFd, const DeviceChangeSource::Handler& handler) {
  // The alignment lets the buffer hold inotify_event records as the kernel writes them.
  alignas(inotify_event) std::array<char, 4096> buffer;
  const ssize_t length = read(inotifyFd, buffer.data(), buffer.size());
  for (ssize_t offset = 0; offset < length;) {
    inotify_event event;
    std::memcpy(&event, buffer.data() + offset, sizeof event);
    const char* name = buffer.data() + offset + sizeof(inotify_event);
    // Each record is a fixed header followed by event.len bytes of NUL-padded name, so the next
    // record starts after both.
    offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    if (event.len == 0 || !IsInterfaceSocketName(std::string_view(name))) continue;
    // A socket moved from one name to another inside the folder yields two records, so it can be
    // reported as a removal and then an arrival.
    if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) handler(DeviceChange::Arrival);
    if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) handler(DeviceChange::Removal);
  }
}

}  // namespace

bool SocketFolderWatch::Start(Handler handler) {
  // A second Start while already running, or an empty handler, fails.
  if (thread_.Running() || !handler) return false;
  std::error_code error;
  if (!std::filesystem::exists(folder_, error)) {
    // Only the user may list or connect to the simulator's sockets.
    if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  const int inotifyFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (inotifyFd < 0) return false;
  if (inotify_add_watch(inotifyFd, folder_.c_str(),
                        IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ONLYDIR) < 0 ||
      !thread_.Start(
          inotifyFd, [inotifyFd, handler] { ReadNotices(inotifyFd, handler); },
          [inotifyFd] { close(inotifyFd); })) {
    // If the watch or the thread cannot be set up, the descriptor is closed here.
    close(inotifyFd);
    return false;
  }
  return true;
}

void SocketFolderWatch::Stop() {
  thread_.Stop();
}

}  // namespace tarsel
