// The hidraw nodes of the machine as the HID transport sees them, behind an interface so that the
// transport's own logic runs against fake nodes in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace tarsel {

// One open node. Results as hidapi gives them: bytes moved, or -1 on failure.
class HidNode {
 public:
  virtual ~HidNode() = default;
  virtual int SendFeatureReport(std::span<const uint8_t> report) = 0;
  virtual int GetFeatureReport(std::span<uint8_t> report) = 0;
  virtual int Write(std::span<const uint8_t> report) = 0;
  // One input report as the node delivers it (no report id on unnumbered interfaces); 0 when
  // nothing arrived within timeoutMs, which may be 0 to take only what is already queued.
  virtual int Read(std::span<uint8_t> buffer, int timeoutMs) = 0;
  // True when Wake() ends a Read() waiting on another thread at once: such a node is read in one
  // wait of the whole time-out instead of short slices that look for a close.
  virtual bool Wakeable() const { return false; }
  // Ends a Read() waiting on another thread, and makes every later one fail (-1). Safe to call
  // from any thread.
  virtual void Wake() {}
};

struct HidNodeInfo {
  std::string node;  // "/dev/hidrawN"
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  int interfaceNumber = -1;  // USB interface number, -1 when not a USB interface
};

class HidNodeSystem {
 public:
  virtual ~HidNodeSystem() = default;
  // Every node once.
  virtual std::vector<HidNodeInfo> Enumerate() = 0;
  // The node's report descriptor, read from sysfs without opening the node; nullopt when that
  // cannot be read.
  virtual std::optional<std::vector<uint8_t>> SysfsDescriptor(const std::string& node) = 0;
  // The same, asked of the node itself; nullopt when it cannot be opened or does not answer.
  virtual std::optional<std::vector<uint8_t>> NodeDescriptor(const std::string& node) = 0;
  // nullptr when the node cannot be opened.
  virtual std::unique_ptr<HidNode> Open(const std::string& node) = 0;
  // Why the node does not open, as hidapi says it; empty when it opens or nothing is known.
  virtual HidOpenProblem DiagnoseOpen(const std::string& node) {
    (void)node;
    return {};
  }
};

// The real nodes, through hidapi's hidraw backend and the hidraw ioctls.
std::unique_ptr<HidNodeSystem> MakeHidrawNodeSystem();

}  // namespace tarsel
