/*
 * Implements the keyboard link. Discovery filters the transport's enumeration by the keyboard's
 * vendor and product id and by a path marker. The open calls swap the new device into command_ or
 * event_ under mutex_, then close the old one outside the lock. Each transfer copies the current
 * shared_ptr under mutex_ and uses it without the lock, so CloseLink can close a device while a
 * read is blocked on it. Command-interface reads update keyboardSilent_, and the event generation
 * counter lets ReadEvent tell the link's own closes from real failures.
 */
#include "device/device_link.h"

#include <algorithm>
#include <utility>

namespace tarsel {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Time left until deadline, rounded up so that a short remainder still waits.
std::chrono::milliseconds Remaining(SteadyClock::time_point deadline) {
  // For example, 0.3 ms left gives 1 ms rather than 0. A deadline already passed gives a negative
  // count, which is clamped to 0.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace

DeviceLink::DeviceLink(HidTransport& transport, ReportLogger logger)
    : transport_(transport), logger_(std::move(logger)) {}

DeviceLink::~DeviceLink() {
  CloseLink();
}

std::optional<std::string> DeviceLink::FindInterfacePath(std::string_view marker) {
  // discovery_ keeps enumerations and opens from running together; mutex_ is taken only briefly
  // inside it to publish the path.
  std::lock_guard discovery(discovery_);
  for (const HidInterfaceInfo& info : transport_.Enumerate()) {
    if (info.vendorId != kKeyboardVendorId || info.productId != kKeyboardProductId) continue;
    if (info.path.find(marker) == std::string::npos) continue;
    std::lock_guard lock(mutex_);
    devicePath_ = info.path;
    return info.path;
  }
  return std::nullopt;
}

std::string DeviceLink::DevicePath() const {
  std::lock_guard lock(mutex_);
  return devicePath_;
}

std::shared_ptr<HidDevice> DeviceLink::OpenByMarker(std::string_view marker, HidRole role) {
  std::optional<std::string> path = FindInterfacePath(marker);
  if (!path) return nullptr;
  // FindInterfacePath has already released discovery_ before this takes it again, so another
  // enumeration may run in between.
  std::lock_guard discovery(discovery_);
  // The transport's unique_ptr becomes shared so that a transfer in progress keeps the device
  // alive after it is replaced.
  return std::shared_ptr<HidDevice>(transport_.OpenFor(*path, role));
}

HidOpenProblem DeviceLink::DiagnoseCommandInterface() {
  const std::optional<std::string> path = FindInterfacePath(kCommandInterfaceMarker);
  if (!path) return {};
  std::lock_guard discovery(discovery_);
  return transport_.DiagnoseOpen(*path);
}

bool DeviceLink::OpenCommandInterface() {
  std::shared_ptr<HidDevice> device = OpenByMarker(kCommandInterfaceMarker, HidRole::Command);
  std::shared_ptr<HidDevice> previous;
  {
    std::lock_guard lock(mutex_);
    // The swap happens under mutex_ and the Close of the old device happens outside it, because
    // mutex_ is never held across device calls.
    previous = std::exchange(command_, device);
  }
  if (previous) previous->Close();
  if (device) keyboardSilent_.store(false);
  return device != nullptr;
}

bool DeviceLink::OpenEventInterface() {
  std::shared_ptr<HidDevice> device = OpenByMarker(kEventInterfaceMarker, HidRole::Event);
  std::shared_ptr<HidDevice> previous;
  {
    std::lock_guard lock(mutex_);
    previous = std::exchange(event_, device);
    // Bumping the generation tells a ReadEvent still holding the old device that its failure came
    // from this reopening.
    ++eventGeneration_;
  }
  if (previous) previous->Close();
  return device != nullptr;
}

bool DeviceLink::IsCommandInterfaceOpen() const {
  return CommandDevice() != nullptr;
}

bool DeviceLink::IsEventInterfaceOpen() const {
  return EventDevice() != nullptr;
}

void DeviceLink::CloseLink() {
  std::shared_ptr<HidDevice> command;
  std::shared_ptr<HidDevice> event;
  {
    std::lock_guard lock(mutex_);
    command = std::exchange(command_, nullptr);
    event = std::exchange(event_, nullptr);
    // The generation moves before the Close calls below, so a woken ReadEvent already sees the
    // change.
    ++eventGeneration_;
  }
  // A thread still inside a transfer holds its own reference; Close() makes that transfer end.
  if (command) command->Close();
  if (event) event->Close();
}

std::unique_lock<std::mutex> DeviceLink::LockCommands() {
  return std::unique_lock<std::mutex>(commandSequence_);
}

std::shared_ptr<HidDevice> DeviceLink::CommandDevice() const {
  std::lock_guard lock(mutex_);
  return command_;
}

std::shared_ptr<HidDevice> DeviceLink::EventDevice() const {
  std::lock_guard lock(mutex_);
  return event_;
}

bool DeviceLink::EventInterfaceReplacedSince(uint64_t generation) const {
  std::lock_guard lock(mutex_);
  return eventGeneration_ != generation;
}

void DeviceLink::Log(ReportKind kind, HidStatus status, std::span<const uint8_t> bytes) const {
  if (logger_) logger_(kind, status, bytes);
}

void DeviceLink::NoteRead(HidStatus status) {
  if (status == HidStatus::Ok) keyboardSilent_.store(false);
  if (status == HidStatus::TimedOut) keyboardSilent_.store(true);
}

HidStatus DeviceLink::SendFeature(const FeatureCommand& command) {
  std::shared_ptr<HidDevice> device = CommandDevice();
  if (!device) return HidStatus::Failed;
  const FeatureReport report = BuildFeatureReport(command);
  const HidStatus status = device->SendFeatureReport(report);
  Log(ReportKind::FeatureSent, status, report);
  return status;
}

HidStatus DeviceLink::FetchReply(FeatureReport& reply) {
  std::shared_ptr<HidDevice> device = CommandDevice();
  if (!device) return HidStatus::Failed;
  // Reads into a local buffer and copies it to reply only on Ok, so a failed fetch leaves the
  // caller's report as it was.
  FeatureReport buffer{};  // report id 0
  const HidStatus status = device->GetFeatureReport(buffer);
  Log(ReportKind::FeatureFetched, status, buffer);
  NoteRead(status);
  if (status == HidStatus::Ok) reply = buffer;
  return status;
}

HidStatus DeviceLink::WritePage(const PageData& data) {
  std::shared_ptr<HidDevice> device = CommandDevice();
  if (!device) return HidStatus::Failed;
  std::array<uint8_t, kPageReportSize> report{};
  std::copy(data.begin(), data.end(), report.begin() + 1);
  const HidStatus status = device->WriteReport(report);
  Log(ReportKind::PageWritten, status, report);
  return status;
}

HidStatus DeviceLink::ReadPage(PageData& data) {
  std::shared_ptr<HidDevice> device = CommandDevice();
  if (!device) return HidStatus::Failed;
  // One deadline covers the whole call: reports that are not pages use up the same time budget
  // instead of restarting it.
  const auto deadline = SteadyClock::now() + PageTimeout();
  for (;;) {
    std::array<uint8_t, kPageReportSize> report{};
    std::size_t bytesRead = 0;
    const HidStatus status = device->ReadReport(report, Remaining(deadline), bytesRead);
    Log(ReportKind::PageRead, status,
        std::span<const uint8_t>(report).first(status == HidStatus::Ok ? bytesRead
                                                                       : report.size()));
    if (status != HidStatus::Ok) {
      NoteRead(status);
      return status;
    }
    // A page arrives as a full-size report with id 0; byte 0 is dropped and the remaining bytes
    // are the page.
    if (bytesRead == kPageReportSize && report[0] == 0) {
      std::copy(report.begin() + 1, report.end(), data.begin());
      NoteRead(HidStatus::Ok);
      return HidStatus::Ok;
    }
    // Something that is not a page (another report id, a short report): keep waiting for the
    // page within the same time-out.
    if (SteadyClock::now() >= deadline) {
      NoteRead(HidStatus::TimedOut);
      return HidStatus::TimedOut;
    }
  }
}

HidStatus DeviceLink::ReadEvent(EventReport& report, std::chrono::milliseconds wait) {
  // The deadline is taken before the lock, so time spent waiting for mutex_ counts against wait.
  const auto deadline = SteadyClock::now() + wait;
  std::shared_ptr<HidDevice> device;
  uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    // Generation and device are read together under the lock, so the later check compares against
    // the device actually read from.
    generation = eventGeneration_;
    device = event_;
  }
  if (!device) return HidStatus::Failed;
  for (;;) {
    EventReport buffer{kEventReportId, 0, 0, 0};
    std::size_t bytesRead = 0;
    const HidStatus status = device->ReadReport(buffer, Remaining(deadline), bytesRead);
    // A read ended by our own CloseLink or reopening (the generation moves before the device is
    // closed) is no transfer the keyboard failed; a log would blame it for every disconnect.
    if (status != HidStatus::Failed || !EventInterfaceReplacedSince(generation)) {
      Log(ReportKind::EventRead, status,
          std::span<const uint8_t>(buffer).first(status == HidStatus::Ok ? bytesRead
                                                                         : buffer.size()));
    }
    if (status != HidStatus::Ok) return status;
    // Any report of at least two bytes with id kEventReportId counts as an event; anything else is
    // skipped until the deadline.
    if (bytesRead >= 2 && buffer[0] == kEventReportId) {
      report = buffer;
      return HidStatus::Ok;
    }
    if (SteadyClock::now() >= deadline) return HidStatus::TimedOut;
  }
}

}  // namespace tarsel
