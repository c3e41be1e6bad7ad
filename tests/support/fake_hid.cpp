/*
 * Simulates HID devices in memory for tests. Each added interface keeps queues of feature replies
 * and input reports, failure switches and an unplugged flag under its own mutex, and every device
 * opened on it acts on that shared state. Each send, fetch, write and read goes into the journal
 * the transport hands each interface, so tests can check the traffic in order. ReadReport waits on
 * a condition variable that queuing, unplugging and closing wake, and AwaitBlockedReader lets a
 * test wait until some reader is really blocked. Failures fill the caller's buffer with 0xEE, so a
 * result used after a failure shows.
 */
#include "support/fake_hid.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "device/feature_report.h"

namespace tarsel::testing {

// Upper-case two-digit hex separated by spaces, e.g. {0x0A, 0xFF} gives "0A FF". An empty span
// gives an empty string.
std::string Hex(std::span<const uint8_t> bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

// The journal locks itself, so devices on other threads can log while a test reads it.
void Journal::Add(std::string entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

std::vector<std::string> Journal::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void Journal::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void FakeInterface::QueueFeatureReply(std::vector<uint8_t> reply) {
  std::lock_guard lock(mutex_);
  featureReplies_.push_back(std::move(reply));
}

// Notifying after the lock is released lets a waiting ReadReport take the mutex at once.
void FakeInterface::QueueInputReport(std::vector<uint8_t> report) {
  {
    std::lock_guard lock(mutex_);
    inputReports_.push_back(std::move(report));
  }
  changed_.notify_all();
}

// Byte 0 stays zero and the data starts at byte 1. Data beyond kPageDataSize is dropped, and a
// short page is padded with zeros.
void FakeInterface::QueuePage(std::span<const uint8_t> data) {
  std::vector<uint8_t> report(kPageReportSize, 0);
  std::copy_n(data.begin(), std::min(data.size(), kPageDataSize), report.begin() + 1);
  QueueInputReport(std::move(report));
}

void FakeInterface::FailSends(bool fail) {
  std::lock_guard lock(mutex_);
  failSends_ = fail;
}

void FakeInterface::FailFetches(bool fail) {
  std::lock_guard lock(mutex_);
  failFetches_ = fail;
}

void FakeInterface::FailWrites(bool fail) {
  std::lock_guard lock(mutex_);
  failWrites_ = fail;
}

// This affects every device opened on the interface. The wake makes a blocked ReadReport fail at
// once instead of waiting out its timeout.
void FakeInterface::Unplug() {
  {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
  }
  changed_.notify_all();
}

std::size_t FakeInterface::PendingFeatureReplies() const {
  std::lock_guard lock(mutex_);
  return featureReplies_.size();
}

std::size_t FakeInterface::PendingInputReports() const {
  std::lock_guard lock(mutex_);
  return inputReports_.size();
}

// The first byte of each buffer handed to GetFeatureReport, in call order, with 0 for an empty
// buffer.
std::vector<uint8_t> FakeInterface::FetchPresets() const {
  std::lock_guard lock(mutex_);
  return fetchPresets_;
}

int FakeInterface::OpenCount() const {
  std::lock_guard lock(mutex_);
  return openCount_;
}

// Has no timeout. ReadReport notifies right after raising blockedReaders_, and that is what wakes
// this wait.
void FakeInterface::AwaitBlockedReader() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return blockedReaders_ > 0; });
}

FakeHidDevice::FakeHidDevice(std::shared_ptr<FakeInterface> interface)
    : interface_(std::move(interface)) {}

// Callers must hold the interface mutex, as every caller here does. Close affects only this
// device, while Unplug affects all of them.
bool FakeHidDevice::Usable() const {
  return !closed_ && !interface_->unplugged_;
}

HidStatus FakeHidDevice::SendFeatureReport(std::span<const uint8_t> report) {
  std::lock_guard lock(interface_->mutex_);
  const bool ok = Usable() && !interface_->failSends_;
  interface_->journal_.Add("set " + Hex(report) + (ok ? "" : " (failed)"));
  return ok ? HidStatus::Ok : HidStatus::Failed;
}

HidStatus FakeHidDevice::GetFeatureReport(std::span<uint8_t> report) {
  std::lock_guard lock(interface_->mutex_);
  // The preset is recorded before the outcome is known, so failed fetches appear too.
  interface_->fetchPresets_.push_back(report.empty() ? 0 : report[0]);
  // An empty reply queue counts as a failure, so a test queues one reply per expected fetch.
  const bool ok = Usable() && !interface_->failFetches_ && !interface_->featureReplies_.empty();
  interface_->journal_.Add(ok ? "get" : "get (failed)");
  if (!ok) {
    // What a broken transfer may leave behind; the caller must not take it as a reply.
    std::fill(report.begin(), report.end(), 0xEE);
    return HidStatus::Failed;
  }
  const std::vector<uint8_t> reply = std::move(interface_->featureReplies_.front());
  interface_->featureReplies_.pop_front();
  // A longer reply is cut to the buffer. A shorter one leaves the rest of the buffer as the caller
  // left it.
  std::copy_n(reply.begin(), std::min(reply.size(), report.size()), report.begin());
  return HidStatus::Ok;
}

HidStatus FakeHidDevice::WriteReport(std::span<const uint8_t> report) {
  std::lock_guard lock(interface_->mutex_);
  const bool ok = Usable() && !interface_->failWrites_;
  interface_->journal_.Add("write " + Hex(report) + (ok ? "" : " (failed)"));
  return ok ? HidStatus::Ok : HidStatus::Failed;
}

HidStatus FakeHidDevice::ReadReport(std::span<uint8_t> buffer, std::chrono::milliseconds timeout,
                                    std::size_t& bytesRead) {
  std::unique_lock lock(interface_->mutex_);
  auto ready = [&] { return !Usable() || !interface_->inputReports_.empty(); };
  // A reader counts as blocked only when it must actually wait. wait_for returns on its timeout or
  // once ready() holds.
  if (!ready()) {
    ++interface_->blockedReaders_;
    interface_->changed_.notify_all();
    interface_->changed_.wait_for(lock, timeout, ready);
    --interface_->blockedReaders_;
  }
  // Being unusable wins over queued reports: after Unplug or Close, reads fail even with reports
  // waiting.
  if (!Usable()) {
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    interface_->journal_.Add("read (failed)");
    return HidStatus::Failed;
  }
  if (interface_->inputReports_.empty()) {
    interface_->journal_.Add("read (timed out)");
    return HidStatus::TimedOut;
  }
  const std::vector<uint8_t> report = std::move(interface_->inputReports_.front());
  interface_->inputReports_.pop_front();
  // bytesRead is set only here, on success.
  bytesRead = std::min(report.size(), buffer.size());
  std::copy_n(report.begin(), bytesRead, buffer.begin());
  interface_->journal_.Add("read");
  return HidStatus::Ok;
}

void FakeHidDevice::Close() {
  {
    std::lock_guard lock(interface_->mutex_);
    closed_ = true;
  }
  // This wakes every waiter on the interface. Readers of other devices recheck and keep waiting.
  interface_->changed_.notify_all();
}

std::shared_ptr<FakeInterface> FakeHidTransport::AddInterface(const std::string& path,
                                                              uint16_t vendorId, uint16_t productId,
                                                              bool openable) {
  auto interface = std::make_shared<FakeInterface>(journal_);
  std::lock_guard lock(mutex_);
  // Duplicate paths are allowed; Open takes the first openable entry with that path.
  entries_.push_back({{path, vendorId, productId}, interface, openable});
  return interface;
}

std::shared_ptr<FakeInterface> FakeHidTransport::AddCommandInterface() {
  return AddInterface(kFakeCommandPath, kKeyboardVendorId, kKeyboardProductId);
}

std::shared_ptr<FakeInterface> FakeHidTransport::AddEventInterface() {
  return AddInterface(kFakeEventPath, kKeyboardVendorId, kKeyboardProductId);
}

std::vector<HidInterfaceInfo> FakeHidTransport::Enumerate() {
  std::lock_guard lock(mutex_);
  std::vector<HidInterfaceInfo> infos;
  for (const Entry& entry : entries_) infos.push_back(entry.info);
  return infos;
}

// A listed but unopenable path yields nullptr. Only successful opens are recorded and counted.
std::unique_ptr<HidDevice> FakeHidTransport::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (const Entry& entry : entries_) {
    if (entry.info.path != path || !entry.openable) continue;
    opened_.push_back(path);
    {
      std::lock_guard interfaceLock(entry.interface->mutex_);
      ++entry.interface->openCount_;
    }
    return std::make_unique<FakeHidDevice>(entry.interface);
  }
  return nullptr;
}

std::vector<std::string> FakeHidTransport::OpenedPaths() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace tarsel::testing
