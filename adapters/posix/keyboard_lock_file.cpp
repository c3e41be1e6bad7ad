/*
 * Takes the keyboard's flock without waiting and, when the lock is busy, names its holder from
 * /proc/locks and the holder's /proc entry. The descriptor of a lock that was taken is moved into
 * a wrapper device, so the lock lasts as long as the device object. LockFailures keeps what each
 * busy attempt found, so a later diagnosis reports that holder even after it has let go.
 */
#include "posix/keyboard_lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace tarsel {
namespace {

std::optional<unsigned long> Hex(std::string_view text) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must parse: "12x" gives nullopt rather than 12.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<unsigned long> Decimal(std::string_view text) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The holder's program name, only for this user's own processes.
std::string ProgramOf(pid_t pid) {
  struct stat status {};
  const std::string folder = "/proc/" + std::to_string(pid);
  // A /proc entry owned by another uid, or a process that is already gone, gives an empty name;
  // TryLockFile then leaves the pid unset as well.
  if (::stat(folder.c_str(), &status) != 0 || status.st_uid != ::getuid()) return {};
  std::ifstream comm(folder + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Forwards every call to the wrapped device and keeps lock_ open until the wrapper itself is
// destroyed.
class LockHoldingDevice final : public HidDevice {
 public:
  LockHoldingDevice(std::unique_ptr<HidDevice> device, UniqueFd lock)
      : device_(std::move(device)), lock_(std::move(lock)) {}
  HidStatus SendFeatureReport(std::span<const uint8_t> report) override {
    return device_->SendFeatureReport(report);
  }
  HidStatus GetFeatureReport(std::span<uint8_t> report) override {
    return device_->GetFeatureReport(report);
  }
  HidStatus WriteReport(std::span<const uint8_t> report) override {
    return device_->WriteReport(report);
  }
  HidStatus ReadReport(std::span<uint8_t> buffer, std::chrono::milliseconds timeout,
                       std::size_t& bytesRead) override {
    return device_->ReadReport(buffer, timeout, bytesRead);
  }
  // The lock goes with the device object, not with Close(): another thread may still be inside
  // a call on it.
  void Close() override { device_->Close(); }

 private:
  std::unique_ptr<HidDevice> device_;
  UniqueFd lock_;
};

}  // namespace

std::optional<pid_t> FlockHolder(std::string_view procLocks, dev_t device, ino_t inode) {
  std::istringstream lines{std::string(procLocks)};
  std::string line;
  while (std::getline(lines, line)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131 0 EOF"; waiters carry "->" and hold nothing.
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    // Lines with fewer than six words, or of another lock kind such as POSIX, are skipped.
    if (fields.size() < 6 || fields[1] != "FLOCK" || fields[1] == "->") continue;
    // The file field holds major, minor and inode in hex, hex and decimal: "08:02:131" gives major
    // 8, minor 2 and inode 131.
    const std::string& file = fields[5];
    const std::size_t first = file.find(':');
    const std::size_t second = file.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const auto major = Hex(std::string_view(file).substr(0, first));
    const auto minor = Hex(std::string_view(file).substr(first + 1, second - first - 1));
    const auto node = Decimal(std::string_view(file).substr(second + 1));
    const auto pid = Decimal(fields[4]);
    if (!major || !minor || !node || !pid) continue;
    // makedev rebuilds a dev_t from the two numbers so that it compares with the one fstat gave.
    if (makedev(*major, *minor) == device && *node == inode) return static_cast<pid_t>(*pid);
  }
  return std::nullopt;
}

LockAttempt TryLockFile(const std::filesystem::path& path, bool create) {
  LockAttempt attempt;
  // O_CREAT only when create is set, with mode 0600; a read-only open is enough for flock.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0);
  UniqueFd fd(::open(path.c_str(), flags, 0600));
  if (!fd.Valid()) return attempt;
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting.
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
    attempt.held = std::move(fd);
    return attempt;
  }
  // Any other flock error counts as neither taken nor busy.
  if (errno != EWOULDBLOCK) return attempt;
  attempt.busy = true;
  struct stat status {};
  if (::fstat(fd.Get(), &status) == 0) {
    std::ifstream locks("/proc/locks");
    std::stringstream text;
    text << locks.rdbuf();
    if (const auto pid = FlockHolder(text.str(), status.st_dev, status.st_ino)) {
      attempt.holderProgram = ProgramOf(*pid);
      // Another user's process stays unnamed.
      if (!attempt.holderProgram.empty()) attempt.holderPid = *pid;
    }
  }
  return attempt;
}

std::unique_ptr<HidDevice> HoldingLock(std::unique_ptr<HidDevice> device, UniqueFd lock) {
  // A null device or an invalid lock returns the device as it is, with no wrapper.
  if (!device || !lock.Valid()) return device;
  return std::make_unique<LockHoldingDevice>(std::move(device), std::move(lock));
}

void DiagnoseLock(const std::filesystem::path& path, bool create, HidOpenProblem& problem) {
  LockAttempt attempt = TryLockFile(path, create);
  // A free lock, or a file that cannot be opened, leaves problem unchanged.
  if (!attempt.busy) return;
  problem.inUse = true;
  problem.holderPid = attempt.holderPid;
  problem.holderProgram = attempt.holderProgram;
}

void LockFailures::Note(const std::filesystem::path& path, const LockAttempt& attempt) {
  std::lock_guard lock(mutex_);
  if (attempt.busy) {
    // Overwrites an earlier entry for the same path, so the holder from the latest busy attempt is
    // kept.
    busy_[path] = {attempt.holderPid, attempt.holderProgram};
  } else {
    busy_.erase(path);
  }
}

void LockFailures::Diagnose(const std::filesystem::path& path, bool create,
                            HidOpenProblem& problem) const {
  {
    std::lock_guard lock(mutex_);
    // Answered under the mutex from the remembered holder; only a path with nothing recorded gets
    // a fresh TryLockFile through DiagnoseLock.
    if (const auto it = busy_.find(path); it != busy_.end()) {
      problem.inUse = true;
      problem.holderPid = it->second.pid;
      problem.holderProgram = it->second.program;
      return;
    }
  }
  DiagnoseLock(path, create, problem);
}

}  // namespace tarsel
