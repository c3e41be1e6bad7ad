// How reports read from a hidraw node become reports as the device link expects them: report id
// in byte 0 (0 for unnumbered reports, which hidraw delivers without it); on an interface opened
// as the event interface only the reports with id 4; on the command interface a short page
// zero-filled to its full size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/hid.h"
#include "report_descriptor.h"

namespace tarsel {

struct InputReportFraming {
  bool numbered = false;
  bool eventOnly = false;
  bool fillPages = false;  // id-0 reports shorter than the caller's buffer are zero-filled

  // descriptor: nullopt when it could not be read. The command interface is then taken as
  // unnumbered (the keyboard's pages carry no report id); the event interface as numbered, which
  // leaves the bytes as the node delivers them.
  static InputReportFraming For(const std::optional<ReportDescriptorInfo>& descriptor,
                                HidRole role);

  // Where the node's bytes go in the caller's buffer: after a leading 0 for unnumbered reports.
  std::size_t PayloadOffset() const { return numbered ? 0 : 1; }
  // After received bytes landed at PayloadOffset(): the report's length as the link sees it,
  // or nullopt when the report is to be skipped.
  std::optional<std::size_t> Accept(std::span<uint8_t> buffer, std::size_t received) const;
};

}  // namespace tarsel
