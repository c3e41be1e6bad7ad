// Bytes a client sends to the running program's control socket, and lines a program sends back
// to tarselctl. The socket parses whatever has arrived so far, again as more comes, so a request
// taken whole must have been asked more for at every shorter length, and one refused early must
// stay refused. A request or a reply line taken must encode back to one that parses the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "control/control_protocol.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool Same(const tarsel::ControlRequest& a, const tarsel::ControlRequest& b) {
  return a.kind == b.kind && a.args == b.args && a.payload == b.payload;
}

// What the server does as bytes arrive: the parse of a prefix agrees with the parse of the whole.
void CheckPrefix(std::span<const uint8_t> bytes, std::size_t length,
                 const tarsel::ControlParse& whole) {
  const tarsel::ControlParse part = tarsel::ParseControlRequest(bytes.first(length));
  if (whole.status == tarsel::ControlParseStatus::Complete && length < whole.consumed) {
    Require(part.status == tarsel::ControlParseStatus::NeedMore);
  }
  if (part.status == tarsel::ControlParseStatus::Bad) {
    Require(whole.status == tarsel::ControlParseStatus::Bad);
  }
}

void CheckRequests(std::span<const uint8_t> bytes) {
  // Requests back to back, as a buffer may hold them.
  while (!bytes.empty()) {
    const tarsel::ControlParse parse = tarsel::ParseControlRequest(bytes);
    for (const std::size_t length : {std::size_t{1}, bytes.size() / 2, bytes.size() - 1}) {
      CheckPrefix(bytes, length, parse);
    }
    if (parse.status == tarsel::ControlParseStatus::Bad) {
      Require(!parse.error.empty() && parse.error.find('\n') == std::string::npos);
      return;
    }
    if (parse.status == tarsel::ControlParseStatus::NeedMore) {
      Require(bytes.size() <= tarsel::kMaxControlHeader + 1 + tarsel::kMaxControlPayload);
      return;
    }
    Require(parse.consumed > 0 && parse.consumed <= bytes.size());
    Require(parse.request.args.size() <= tarsel::kMaxControlArgs);
    Require(parse.request.payload.size() <= tarsel::kMaxControlPayload);
    const std::vector<uint8_t> encoded = tarsel::EncodeControlRequest(parse.request);
    const tarsel::ControlParse again = tarsel::ParseControlRequest(encoded);
    Require(again.status == tarsel::ControlParseStatus::Complete);
    Require(again.consumed == encoded.size());
    Require(Same(again.request, parse.request));
    bytes = bytes.subspan(parse.consumed);
  }
}

void CheckReplyLines(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const auto reply = tarsel::ParseReplyLine(line);
    if (!reply) continue;
    const std::string encoded = reply->tag == "result"
                                    ? tarsel::EncodeResultLine(reply->code, reply->text)
                                    : tarsel::EncodeReplyLine(reply->tag, reply->text);
    Require(encoded.find('\n') == encoded.size() - 1);
    const auto again = tarsel::ParseReplyLine(encoded);
    Require(again && again->tag == reply->tag && again->text == reply->text &&
            again->code == reply->code);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  CheckRequests(bytes);
  CheckReplyLines(std::string_view(reinterpret_cast<const char*>(data), size));
  // Texts the program's messages carry.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string encoded = tarsel::PercentEncode(text);
  Require(tarsel::PercentDecode(encoded) == std::string(text));
  Require(encoded.find_first_of(" \n") == std::string::npos);
  if (const auto decoded = tarsel::HexDecode(text)) Require(decoded->size() * 2 == size);
  return 0;
}
