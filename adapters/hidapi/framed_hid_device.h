// An open hidraw node as the device link expects it: reports framed with their report id, reads
// bounded by their time-out and woken by Close(). On the command interface, input left from an
// earlier command is dropped before each new command is sent.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "hid_node.h"
#include "input_report_framing.h"
#include "platform/hid.h"

namespace tarsel {

class FramedHidDevice final : public HidDevice {
 public:
  FramedHidDevice(std::unique_ptr<HidNode> node, HidRole role, InputReportFraming framing);

  HidStatus SendFeatureReport(std::span<const uint8_t> report) override;
  HidStatus GetFeatureReport(std::span<uint8_t> report) override;
  HidStatus WriteReport(std::span<const uint8_t> report) override;
  HidStatus ReadReport(std::span<uint8_t> buffer, std::chrono::milliseconds timeout,
                       std::size_t& bytesRead) override;
  void Close() override;

 private:
  std::mutex io_;  // hidapi keeps per-handle error state: one call at a time
  void DropQueuedInput();

  const std::unique_ptr<HidNode> node_;
  const HidRole role_;
  const InputReportFraming framing_;
  std::atomic<bool> closed_{false};
};

}  // namespace tarsel
