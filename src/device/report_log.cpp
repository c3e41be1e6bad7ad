/*
 * Formats report log lines and writes them to a file, and sorts an errno from a failed open or
 * write into a permission problem or any other refusal. ReportLogFile takes errno when the open
 * fails. Each Write stamps its line with the steady-clock time since the start point, flushes it,
 * and keeps the error of that attempt only.
 */
#include "device/report_log.h"

#include <cerrno>
#include <system_error>

namespace tarsel {

std::string FormatLogLine(std::chrono::nanoseconds sinceStart, std::string_view kind,
                          std::span<const uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
  char stamp[32];
  // Integer division splits the microseconds: 3,250,001 µs prints as "3.250001".
  std::snprintf(stamp, sizeof stamp, "%lld.%06lld", static_cast<long long>(micros / 1'000'000),
                static_cast<long long>(micros % 1'000'000));
  std::string line = stamp;
  line += ' ';
  line += kind;
  for (uint8_t byte : bytes) {
    line += ' ';
    // High nibble first, so the byte 0x3A becomes "3A".
    line += kHex[byte >> 4];
    line += kHex[byte & 0x0F];
  }
  line += '\n';
  return line;
}

LogFileProblem LogFileProblemOf(int systemError) {
  if (systemError == 0) return LogFileProblem::None;
  return systemError == EACCES || systemError == EPERM ? LogFileProblem::NoPermission
                                                       : LogFileProblem::FileSystemRefused;
}

std::string DescribeLogFileError(int systemError) {
  if (LogFileProblemOf(systemError) == LogFileProblem::NoPermission) return "no permission";
  return "the file system refused it (" +
         std::error_code(systemError, std::generic_category()).message() + ")";
}

ReportLogFile::ReportLogFile(const std::string& path, std::chrono::steady_clock::time_point start)
    : file_(std::fopen(path.c_str(), "we")), start_(start), systemError_(file_ ? 0 : errno) {}

bool ReportLogFile::Write(std::string_view kind, std::span<const uint8_t> bytes) {
  // With no file, a default-constructed log reports success, while a log whose open failed keeps
  // reporting false.
  if (!file_) return systemError_ == 0;
  const std::string line = FormatLogLine(std::chrono::steady_clock::now() - start_, kind, bytes);
  // Readers follow the file as it grows, and a killed process must not lose lines.
  errno = 0;
  if (std::fputs(line.c_str(), file_.get()) < 0 || std::fflush(file_.get()) != 0) {
    // When the stream fails but errno stayed 0, EIO is reported so a failure never shows error 0.
    systemError_ = errno != 0 ? errno : EIO;
    // Clearing the stream's error indicator lets the next Write try again.
    std::clearerr(file_.get());
    return false;
  }
  systemError_ = 0;
  return true;
}

}  // namespace tarsel
