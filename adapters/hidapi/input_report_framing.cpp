#include "input_report_framing.h"

#include <algorithm>

#include "interface_path.h"

namespace tarsel {

InputReportFraming InputReportFraming::For(const std::optional<ReportDescriptorInfo>& descriptor,
                                           HidRole role) {
  InputReportFraming framing;
  framing.numbered = descriptor ? descriptor->usesReportIds : role == HidRole::Event;
  // Unnumbered interfaces have no report id 4 to keep.
  framing.eventOnly = role == HidRole::Event && framing.numbered;
  framing.fillPages = role == HidRole::Command;
  return framing;
}

std::optional<std::size_t> InputReportFraming::Accept(std::span<uint8_t> buffer,
                                                      std::size_t received) const {
  if (received == 0 || buffer.empty() || received + PayloadOffset() > buffer.size()) {
    return std::nullopt;
  }
  std::size_t length = received;
  if (!numbered) {
    buffer[0] = 0;
    length = received + 1;
  }
  if (eventOnly && buffer[0] != kEventCollectionReportId) return std::nullopt;
  // hidraw hands over what the device sent, which may be shorter than its report size.
  if (fillPages && buffer[0] == 0 && length < buffer.size()) {
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(length), buffer.end(), 0);
    length = buffer.size();
  }
  return length;
}

}  // namespace tarsel
