/*
 * Presents simulator sockets in a folder as HID devices. Enumerate lists socket files whose names
 * parse as a non-control kind, in name order, and keeps those that accept a connection; Open
 * connects one and wraps it in SimSocketDevice. A device exchanges packets of one type byte
 * followed by the report, at most kMaxPacket bytes. Input reports that arrive while a feature
 * reply is awaited are queued for ReadReport, receiving is serialised by receiveMutex_, and Close
 * shuts the socket so a blocked reader returns Failed. A command-role open also takes a lock file
 * and is refused while the lock is busy.
 */
#include "sim_socket_transport.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>

#include "posix/keyboard_lock_file.h"
#include "socket_protocol.h"
#include "unix_socket.h"

namespace tarsel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxPacket = 256;

// Milliseconds left until deadline, for poll(); never negative.
int MillisecondsUntil(Clock::time_point deadline) {
  // ceil keeps poll from returning before the deadline: 0.4 ms left waits 1 ms. A past deadline
  // gives 0, which poll takes as no wait.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<int64_t>(0, left.count()));
}

class SimSocketDevice final : public HidDevice {
 public:
  SimSocketDevice(UniqueFd fd, std::chrono::milliseconds featureTimeout)
      : fd_(std::move(fd)), featureTimeout_(featureTimeout) {}

  HidStatus SendFeatureReport(std::span<const uint8_t> report) override {
    {
      // A new command ends whatever transfer came before it. Pages of a read that timed out may
      // still be queued; left there they would become the first pages of the next read.
      std::lock_guard lock(receiveMutex_);
      // Unlike GetFeatureReport, input pages drained here are dropped along with the queue.
      pendingInput_.clear();
      for (;;) {
        Packet stale;
        // A deadline of now only takes packets already queued; a closed or broken socket fails the
        // command before it is sent.
        const HidStatus status = Receive(stale, Clock::now());
        if (status == HidStatus::Failed) return status;
        if (status == HidStatus::TimedOut) break;
      }
    }
    return Send(simsocket::kSetFeature, report);
  }

  HidStatus GetFeatureReport(std::span<uint8_t> report) override {
    std::lock_guard lock(receiveMutex_);
    // A reply that came too late for an earlier request must not pass for this one's.
    for (;;) {
      Packet stale;
      const HidStatus status = Receive(stale, Clock::now());
      if (status == HidStatus::Failed) return status;
      if (status == HidStatus::TimedOut) break;
      // Stale input reports are kept for ReadReport; stale feature replies are dropped.
      if (stale.type == simsocket::kInputReport) pendingInput_.push_back(std::move(stale.payload));
    }
    const HidStatus sent = Send(simsocket::kGetFeature, report);
    if (sent != HidStatus::Ok) return sent;

    // The deadline counts from after the request was sent.
    const Clock::time_point deadline = Clock::now() + featureTimeout_;
    for (;;) {
      Packet packet;
      const HidStatus status = Receive(packet, deadline);
      if (status != HidStatus::Ok) return status;
      if (packet.type == simsocket::kInputReport) {
        pendingInput_.push_back(std::move(packet.payload));  // a page that overtook the reply
      } else if (packet.type == simsocket::kFeatureReply) {
        // Copies the shorter length: a 10-byte reply into a 64-byte buffer overwrites only the
        // first 10 bytes and leaves the rest as they were.
        std::copy_n(packet.payload.begin(), std::min(report.size(), packet.payload.size()),
                    report.begin());
        return HidStatus::Ok;
      }
    }
  }

  HidStatus WriteReport(std::span<const uint8_t> report) override {
    // Takes no receiveMutex_: sending does not touch the receive queue.
    return Send(simsocket::kWriteReport, report);
  }

  HidStatus ReadReport(std::span<uint8_t> buffer, std::chrono::milliseconds timeout,
                       std::size_t& bytesRead) override {
    std::lock_guard lock(receiveMutex_);
    // A closed device fails even when input is still queued.
    if (closed_.load()) return HidStatus::Failed;
    std::vector<uint8_t> report;
    // Queued pages are served first, in the order they arrived.
    if (!pendingInput_.empty()) {
      report = std::move(pendingInput_.front());
      pendingInput_.pop_front();
    } else {
      const Clock::time_point deadline = Clock::now() + timeout;
      for (;;) {
        Packet packet;
        const HidStatus status = Receive(packet, deadline);
        if (status != HidStatus::Ok) return status;
        if (packet.type == simsocket::kInputReport) {
          report = std::move(packet.payload);
          break;
        }
        // A feature reply nobody waits for any more: dropped.
      }
    }
    // A report longer than the buffer is cut to the buffer's size.
    bytesRead = std::min(buffer.size(), report.size());
    std::copy_n(report.begin(), bytesRead, buffer.begin());
    return HidStatus::Ok;
  }

  void Close() override {
    // The descriptor stays allocated until destruction so that a reader polling it on another
    // thread can never see it reused; shutdown wakes that reader with end-of-file.
    if (!closed_.exchange(true)) shutdown(fd_.Get(), SHUT_RDWR);
  }

 private:
  struct Packet {
    char type = 0;
    std::vector<uint8_t> payload;
  };

  HidStatus Send(char type, std::span<const uint8_t> report) {
    if (closed_.load()) return HidStatus::Failed;
    // One byte carries the type, so a report may be at most 255 bytes; larger ones fail without
    // sending.
    if (report.size() + 1 > kMaxPacket) return HidStatus::Failed;
    uint8_t packet[kMaxPacket];
    packet[0] = static_cast<uint8_t>(type);
    std::copy(report.begin(), report.end(), packet + 1);
    const std::size_t size = report.size() + 1;

    const Clock::time_point deadline = Clock::now() + featureTimeout_;
    for (;;) {
      // MSG_DONTWAIT keeps send from blocking past the deadline, and MSG_NOSIGNAL makes a vanished
      // peer an error instead of SIGPIPE. A send that takes only part of the packet returns
      // Failed.
      const ssize_t sent = send(fd_.Get(), packet, size, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent == static_cast<ssize_t>(size)) return HidStatus::Ok;
      if (sent >= 0 || (errno != EAGAIN && errno != EINTR)) return HidStatus::Failed;
      // The simulator has stopped reading; wait for room, within bounds.
      pollfd room{fd_.Get(), POLLOUT, 0};
      const int ready = poll(&room, 1, MillisecondsUntil(deadline));
      if (ready == 0) return HidStatus::TimedOut;
      if (ready < 0 && errno != EINTR) return HidStatus::Failed;
      // Close may have run during the wait.
      if (closed_.load()) return HidStatus::Failed;
    }
  }

  // One packet, waiting until deadline (a deadline already past only takes what is queued).
  HidStatus Receive(Packet& packet, Clock::time_point deadline) {
    for (;;) {
      if (closed_.load()) return HidStatus::Failed;
      pollfd input{fd_.Get(), POLLIN, 0};
      const int ready = poll(&input, 1, MillisecondsUntil(deadline));
      if (ready < 0) {
        if (errno == EINTR) continue;
        return HidStatus::Failed;
      }
      if (ready == 0) return HidStatus::TimedOut;

      uint8_t buffer[kMaxPacket];
      // MSG_TRUNC reports a packet's full length even when it did not fit, which the check below
      // uses to discard it.
      const ssize_t size = recv(fd_.Get(), buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
      if (size == 0) return HidStatus::Failed;  // the simulator went away, or Close()
      if (size < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return HidStatus::Failed;
      }
      if (static_cast<std::size_t>(size) > sizeof buffer) continue;  // not ours
      // size is at least 1 here, so the type byte exists; an empty payload is a type alone.
      packet.type = static_cast<char>(buffer[0]);
      packet.payload.assign(buffer + 1, buffer + size);
      return HidStatus::Ok;
    }
  }

  const UniqueFd fd_;
  const std::chrono::milliseconds featureTimeout_;
  // Atomic so Close can run on another thread without taking receiveMutex_, which a blocked reader
  // holds.
  std::atomic<bool> closed_{false};
  std::mutex receiveMutex_;
  std::deque<std::vector<uint8_t>> pendingInput_;  // guarded by receiveMutex_
};

}  // namespace

SimSocketTransport::SimSocketTransport()
    : SimSocketTransport(simsocket::DefaultDiscoveryFolder()) {}

// Trailing slashes are trimmed so joined paths get one separator, while "/" itself is kept.
SimSocketTransport::SimSocketTransport(std::string folder, std::chrono::milliseconds featureTimeout)
    : folder_(std::move(folder)), featureTimeout_(featureTimeout) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::vector<HidInterfaceInfo> SimSocketTransport::Enumerate() {
  std::vector<std::pair<std::string, simsocket::SocketName>> found;
  DIR* dir = opendir(folder_.c_str());
  if (dir == nullptr) return {};
  while (const dirent* entry = readdir(dir)) {
    const auto name = simsocket::ParseSocketFileName(entry->d_name);
    if (name && name->kind != simsocket::SocketKind::Control)
      found.emplace_back(entry->d_name, *name);
  }
  closedir(dir);
  // readdir gives no set order; sorting by file name makes enumeration repeatable.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  std::vector<HidInterfaceInfo> interfaces;
  for (const auto& [fileName, name] : found) {
    const std::string path = folder_ + "/" + fileName;
    // A socket file whose simulator was killed refuses the connection at once.
    if (!simsocket::ConnectTo(path, true).Valid()) continue;
    interfaces.push_back({path, name.vendorId, name.productId});
  }
  return interfaces;
}

std::unique_ptr<HidDevice> SimSocketTransport::Open(const std::string& path) {
  UniqueFd fd = simsocket::ConnectTo(path, false);
  if (!fd.Valid()) return nullptr;
  return std::make_unique<SimSocketDevice>(std::move(fd), featureTimeout_);
}

std::unique_ptr<HidDevice> SimSocketTransport::OpenFor(const std::string& path, HidRole role) {
  // Only the command role takes the lock; other roles open without it.
  if (role != HidRole::Command) return Open(path);
  LockAttempt lock = TryLockFile(LockFile(), true);
  // The attempt is noted before busy is checked, so DiagnoseOpen can later report why an open was
  // refused.
  lockFailures_.Note(LockFile(), lock);
  if (lock.busy) return nullptr;
  return HoldingLock(Open(path), std::move(lock.held));
}

HidOpenProblem SimSocketTransport::DiagnoseOpen(const std::string& path) {
  (void)path;
  HidOpenProblem problem;
  lockFailures_.Diagnose(LockFile(), true, problem);
  return problem;
}

}  // namespace tarsel
