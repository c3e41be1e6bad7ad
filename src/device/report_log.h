// The log of reports between host and keyboard, one line per report, written and flushed as it
// happens: "<seconds since start, 6 decimals> <kind> <bytes as upper-case hex pairs>". The
// keyboard simulator writes its side in the same lines, so that logs of both ends compare.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tarsel {

// Kinds: feature-set, feature-get, page-write, page-read, event.
std::string FormatLogLine(std::chrono::nanoseconds sinceStart, std::string_view kind,
                          std::span<const uint8_t> bytes);

// Whose fault it is that a log file cannot be written.
enum class LogFileProblem : uint8_t {
  None = 0,
  NoPermission = 1,       // the user may not create or write the file
  FileSystemRefused = 2,  // any other refusal: no such folder, read-only, full
};

LogFileProblem LogFileProblemOf(int systemError);

// "no permission" or "the file system refused it (<the system's reason>)".
std::string DescribeLogFileError(int systemError);

class ReportLogFile {
 public:
  // A log that writes nothing.
  ReportLogFile() = default;
  // Opens (truncates) the file; Ok() tells whether that worked, SystemError() why not.
  ReportLogFile(const std::string& path, std::chrono::steady_clock::time_point start);

  bool Ok() const { return file_ != nullptr; }
  int SystemError() const { return systemError_; }
  // Writes and flushes one line; false (with SystemError() set) when the file system refused.
  // A log that writes nothing accepts every line.
  [[nodiscard]] bool Write(std::string_view kind, std::span<const uint8_t> bytes);

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::chrono::steady_clock::time_point start_{};
  int systemError_ = 0;
};

}  // namespace tarsel
