/*
 * Keeps the SDK server's state in a status file under the runtime folder, as one text line. The
 * line holds a state word, the port, the process id and, when not listening, a message.
 * EncodeSdkServerStatus writes that line and ParseSdkServerStatus reads it back.
 * WriteSdkServerStatus replaces the file whole, and ReadSdkServerStatus reads at most 4096 bytes
 * of it before parsing.
 */
#include "rgbsdk/sdk_server_status.h"

#include <charconv>
#include <span>
#include <system_error>
#include <vector>

#include "config/atomic_file.h"

namespace tarsel::rgbsdk {

namespace {

constexpr std::size_t kMaxStatusBytes = 4096;

std::string_view Word(std::string_view& text) {
  // find gives npos when no space is left, so the min makes the last word run to the end of the
  // text.
  const std::size_t end = std::min(text.find(' '), text.size());
  const std::string_view word = text.substr(0, end);
  // Skips the separating space: from "6742 1234" this leaves "1234", and the last word leaves an
  // empty text.
  text.remove_prefix(std::min(end + 1, text.size()));
  return word;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An empty word, as from two spaces in a row, is refused rather than read as 0.
  return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::filesystem::path SdkServerStatusFile(const std::filesystem::path& runtimeFolder) {
  return runtimeFolder / "tarsel" / "sdk-server.status";
}

std::string EncodeSdkServerStatus(const SdkServerStatus& status) {
  std::string state = status.state == SdkServerState::Listening   ? "listening"
                      : status.state == SdkServerState::PortInUse ? "port-in-use"
                                                                  : "failed";
  std::string line = state + " " + std::to_string(status.port) + " " + std::to_string(status.pid);
  if (status.state != SdkServerState::Listening) {
    std::string message = status.message;
    for (char& c : message) {
      // Line breaks become spaces because the parser stops at the first newline, so "port\nbusy"
      // is written as "port busy".
      if (c == '\n' || c == '\r') c = ' ';
    }
    line += " " + message;
  }
  return line + "\n";
}

std::optional<SdkServerStatus> ParseSdkServerStatus(std::string_view text) {
  // Only the first line counts.
  if (const std::size_t end = text.find('\n'); end != std::string_view::npos)
    text = text.substr(0, end);
  SdkServerStatus status;
  const std::string_view state = Word(text);
  if (state == "listening") {
    status.state = SdkServerState::Listening;
  } else if (state == "port-in-use") {
    status.state = SdkServerState::PortInUse;
  } else if (state == "failed") {
    status.state = SdkServerState::Failed;
  } else {
    return std::nullopt;
  }
  if (!ParseNumber(Word(text), status.port) || !ParseNumber(Word(text), status.pid))
    return std::nullopt;
  // Whatever remains is the message, possibly empty; a listening line written by the encoder has
  // none.
  status.message = std::string(text);
  return status;
}

FileStatus WriteSdkServerStatus(const std::filesystem::path& file, const SdkServerStatus& status) {
  std::error_code error;
  // An error creating the folder is not returned here; the write that follows reports its own
  // status.
  std::filesystem::create_directories(file.parent_path(), error);
  const std::string text = EncodeSdkServerStatus(status);
  return ReplaceFileAtomically(
      file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<SdkServerStatus> ReadSdkServerStatus(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  // Reading at most 4096 bytes bounds what a large file can cost before parsing.
  if (!ReadFilePrefix(file, kMaxStatusBytes, bytes).ok()) return std::nullopt;
  return ParseSdkServerStatus(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tarsel::rgbsdk
