#include "framed_hid_device.h"

#include <algorithm>
#include <array>

namespace tarsel {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A blocked read on a node that cannot be woken looks at the close flag this often.
constexpr std::chrono::milliseconds kReadSlice{20};
// More than any read of the keyboard sends; a node that keeps delivering is not waited for.
constexpr int kMaxDroppedReports = 256;

HidStatus StatusOf(int result) {
  return result < 0 ? HidStatus::Failed : HidStatus::Ok;
}

}  // namespace

FramedHidDevice::FramedHidDevice(std::unique_ptr<HidNode> node, HidRole role,
                                 InputReportFraming framing)
    : node_(std::move(node)), role_(role), framing_(framing) {}

HidStatus FramedHidDevice::SendFeatureReport(std::span<const uint8_t> report) {
  std::lock_guard lock(io_);
  if (closed_) return HidStatus::Failed;
  // A new command ends whatever transfer came before it. Pages of a read that timed out may still
  // be queued; left there they would become the first pages of the next read.
  if (role_ == HidRole::Command) DropQueuedInput();
  return StatusOf(node_->SendFeatureReport(report));
}

void FramedHidDevice::DropQueuedInput() {
  std::array<uint8_t, 4096> scratch;
  for (int dropped = 0; dropped < kMaxDroppedReports; ++dropped) {
    if (node_->Read(scratch, 0) <= 0) return;
  }
}

HidStatus FramedHidDevice::GetFeatureReport(std::span<uint8_t> report) {
  std::lock_guard lock(io_);
  if (closed_) return HidStatus::Failed;
  return StatusOf(node_->GetFeatureReport(report));
}

HidStatus FramedHidDevice::WriteReport(std::span<const uint8_t> report) {
  std::lock_guard lock(io_);
  if (closed_) return HidStatus::Failed;
  return StatusOf(node_->Write(report));
}

HidStatus FramedHidDevice::ReadReport(std::span<uint8_t> buffer, std::chrono::milliseconds timeout,
                                      std::size_t& bytesRead) {
  const std::size_t offset = framing_.PayloadOffset();
  if (buffer.size() <= offset) return HidStatus::Failed;
  const auto deadline = SteadyClock::now() + timeout;
  for (;;) {
    if (closed_) return HidStatus::Failed;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    // A node that a close wakes is waited on whole: a listener idle in the tray then wakes only
    // when its own wait ends, not fifty times a second.
    const auto slice = node_->Wakeable()
                           ? std::max(left, std::chrono::milliseconds(0))
                           : std::clamp(left, std::chrono::milliseconds(0), kReadSlice);
    int received = 0;
    {
      std::lock_guard lock(io_);
      received = node_->Read(buffer.subspan(offset), static_cast<int>(slice.count()));
    }
    if (received < 0) return HidStatus::Failed;
    if (auto length = framing_.Accept(buffer, static_cast<std::size_t>(received))) {
      bytesRead = *length;
      return HidStatus::Ok;
    }
    if (slice.count() == 0 || SteadyClock::now() >= deadline) return HidStatus::TimedOut;
  }
}

void FramedHidDevice::Close() {
  closed_ = true;
  node_->Wake();
}

}  // namespace tarsel
