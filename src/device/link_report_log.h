// The report log of the host's side: every report the device link moves, in the keyboard
// simulator's log format, so that a bug report can carry the bytes. What goes wrong meanwhile is
// told on a text stream, one line per run of failures, saying whose fault it is: the keyboard did
// not answer, the file system refused the log, or there is no permission to write it.
#pragma once

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "config/failure_run.h"
#include "device/device_link.h"
#include "device/report_log.h"

namespace tarsel {

// The log's name for a kind of transfer; the same names the simulator writes for its side.
std::string_view ReportKindName(ReportKind kind);

class LinkReportLog {
 public:
  // program starts every line told on err ("tarselctl").
  LinkReportLog(std::string program, std::ostream& err) : program_(std::move(program)), err_(err) {}
  LinkReportLog(const LinkReportLog&) = delete;
  LinkReportLog& operator=(const LinkReportLog&) = delete;

  // Opens (truncates) the log file; false after telling err why it cannot be written.
  [[nodiscard]] bool Open(const std::string& path);

  // The device link's logger: writes each transfer that worked and tells of each that failed.
  // It refers to this object, which must outlive the link; callable from any thread.
  ReportLogger Logger();

 private:
  void OnReport(ReportKind kind, HidStatus status, std::span<const uint8_t> bytes);

  const std::string program_;
  std::ostream& err_;
  std::mutex mutex_;  // one line at a time, from whichever thread moves a report
  std::string path_;
  ReportLogFile file_;
  FailureRun keyboardFailures_;
  FailureRun fileFailures_;
};

}  // namespace tarsel
