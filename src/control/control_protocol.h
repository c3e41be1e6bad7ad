// The control socket's requests and replies: what tarselctl asks of the running program, which
// owns the keyboard, and what it answers. A request is one header line, "tarsel-control 1 KIND
// PAYLOAD-SIZE [ARG ...]", then PAYLOAD-SIZE bytes; a reply is lines, "TAG [TEXT]", the last of
// a command "result CODE [MESSAGE]". Arguments and texts are percent-encoded so that each stays
// one word on one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarsel {

inline constexpr int kControlProtocolVersion = 1;
// Bounds that keep a bad client from growing the program's memory.
inline constexpr std::size_t kMaxControlHeader = 4096;
inline constexpr std::size_t kMaxControlArgs = 64;
inline constexpr std::size_t kMaxControlPayload = 256 * 1024;

enum class ControlKind : uint8_t {
  Read,     // the whole configuration and the firmware version, read afresh
  Version,  // the firmware version only (list)
  Set,      // settings changed on what the keyboard holds; args as `tarselctl set` takes them
  Apply,    // a whole configuration: payload is keymap.bin's bytes
  Watch,    // key events and connection changes, until the client goes
};

struct ControlRequest {
  ControlKind kind = ControlKind::Read;
  std::vector<std::string> args;
  std::vector<uint8_t> payload;
};

enum class ControlParseStatus : uint8_t {
  NeedMore,  // the buffer holds the start of a request; read on
  Complete,  // request and consumed are set
  Bad,       // error says why; the connection is answered with it and closed
};

struct ControlParse {
  ControlParseStatus status = ControlParseStatus::NeedMore;
  ControlRequest request;
  std::size_t consumed = 0;
  std::string error;
};

// Takes the first request from the bytes received so far.
ControlParse ParseControlRequest(std::span<const uint8_t> received);
std::vector<uint8_t> EncodeControlRequest(const ControlRequest& request);

// One line of a reply.
struct ControlReplyLine {
  std::string tag;   // firmware, block, event, error, result
  std::string text;  // decoded
  int code = 0;      // result's exit code
};

// "tag text\n" (text percent-encoded); result lines carry their code before the text.
std::string EncodeReplyLine(std::string_view tag, std::string_view text = {});
std::string EncodeResultLine(int code, std::string_view message = {});
// nullopt for a line that is not a reply line (the client then gives up on the program).
std::optional<ControlReplyLine> ParseReplyLine(std::string_view line);

std::string PercentEncode(std::string_view text);
std::optional<std::string> PercentDecode(std::string_view text);
std::string HexEncode(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> HexDecode(std::string_view text);

}  // namespace tarsel
