// Packets reaching the simulator's sockets, framed as they are on the wire (type byte, then the
// report), fed to the firmware model; everything it answers is taken.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "keyboard_model.h"
#include "socket_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Names found in the discovery folder are input too.
  (void)tarsel::simsocket::ParseSocketFileName(
      std::string(reinterpret_cast<const char*>(data), size));
  tarsel::KeyboardModel model;
  // The input is a run of packets, each one length byte followed by that many bytes.
  std::size_t pos = 0;
  while (pos < size) {
    const std::size_t length = std::min<std::size_t>(data[pos], size - pos - 1);
    const std::span<const uint8_t> packet(data + pos + 1, length);
    pos += 1 + length;
    if (packet.empty()) continue;
    const char type = static_cast<char>(packet[0]);
    const std::span<const uint8_t> report = packet.subspan(1);
    if (type == tarsel::simsocket::kSetFeature && report.size() == tarsel::kFeatureReportSize) {
      (void)model.HostSetFeature(report);
    } else if (type == tarsel::simsocket::kGetFeature &&
               report.size() == tarsel::kFeatureReportSize) {
      (void)model.HostGetFeature(report[0]);
    } else if (type == tarsel::simsocket::kWriteReport &&
               report.size() == tarsel::kPageReportSize) {
      (void)model.HostWritePage(report);
    } else if (type == tarsel::simsocket::kPressKey && report.size() == 1) {
      model.PressKey(report[0]);
    }
    while (model.TakeReport(tarsel::ModelInterface::Command)) {
    }
    while (model.TakeReport(tarsel::ModelInterface::Event)) {
    }
  }
  return 0;
}
