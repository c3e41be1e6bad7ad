/*
 * Writes each transfer that worked to the report log file and tells failures on err, one line per
 * run of failures. Those failures are either the keyboard not answering or the file write failing.
 * One mutex serialises every write and message, so lines from different threads never interleave.
 */
#include "device/link_report_log.h"

namespace tarsel {

std::string_view ReportKindName(ReportKind kind) {
  switch (kind) {
    case ReportKind::FeatureSent:
      return "feature-set";
    case ReportKind::FeatureFetched:
      return "feature-get";
    case ReportKind::PageWritten:
      return "page-write";
    case ReportKind::PageRead:
      return "page-read";
    case ReportKind::EventRead:
      return "event";
  }
  // Reached only for a value outside the named kinds, since each named one returns above.
  return "unknown";
}

bool LinkReportLog::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  path_ = path;
  file_ = ReportLogFile(path, std::chrono::steady_clock::now());
  if (file_.Ok()) return true;
  err_ << program_ << ": cannot write the report log " << path << ": "
       << DescribeLogFileError(file_.SystemError()) << std::endl;
  return false;
}

ReportLogger LinkReportLog::Logger() {
  return [this](ReportKind kind, HidStatus status, std::span<const uint8_t> bytes) {
    OnReport(kind, status, bytes);
  };
}

void LinkReportLog::OnReport(ReportKind kind, HidStatus status, std::span<const uint8_t> bytes) {
  // An event read that times out is the listener's normal wait, not a silent keyboard.
  if (kind == ReportKind::EventRead && status == HidStatus::TimedOut) return;
  std::lock_guard lock(mutex_);
  if (status != HidStatus::Ok) {
    if (keyboardFailures_.Failed()) {
      err_ << program_ << ": report log: the keyboard did not answer (" << ReportKindName(kind)
           << (status == HidStatus::TimedOut ? " timed out" : " failed") << ")" << std::endl;
    }
    return;
  }
  // Ends the keyboard's run of failures, so its next failure is told again.
  keyboardFailures_.Succeeded();
  // Only transfers that happened are logged, so the lines match what the keyboard logs.
  if (fileFailures_.Record(file_.Write(ReportKindName(kind), bytes))) {
    err_ << program_ << ": report log " << path_ << ": "
         << DescribeLogFileError(file_.SystemError()) << std::endl;
  }
}

}  // namespace tarsel
