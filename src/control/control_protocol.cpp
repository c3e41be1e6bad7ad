/*
 * Frames control requests and their replies as text. A request is one header line of
 * space-separated words (magic, protocol version, kind, payload size, then percent-encoded
 * arguments), followed by exactly that many payload bytes. EncodeControlRequest builds this, and
 * ParseControlRequest takes it apart from a receive buffer that may hold only part of it. A reply
 * is a single line: a tag and at most one percent-encoded text, and a result line also carries an
 * exit code. Percent-encoding keeps spaces and line breaks out of every word, which is what lets
 * Words split on single spaces.
 */
#include "control/control_protocol.h"

#include <algorithm>
#include <charconv>

namespace tarsel {
namespace {

constexpr std::string_view kMagic = "tarsel-control";

struct KindName {
  ControlKind kind;
  std::string_view name;
};

// The one table that maps kinds to header words, used both when parsing and when encoding, so the
// two directions share the same names.
constexpr KindName kKinds[] = {
    {ControlKind::Read, "read"},   {ControlKind::Version, "version"}, {ControlKind::Set, "set"},
    {ControlKind::Apply, "apply"}, {ControlKind::Watch, "watch"},
};

// Splits on every single space, so doubled, leading or trailing spaces give empty words, and an
// empty line gives one empty word. For "a  b" it gives "a", "" and "b".
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Accepts only a whole run of decimal digits: "12" parses, while "", "+1", "-1" and "12x" give
// nothing. from_chars also fails on values that overflow size_t.
std::optional<std::size_t> Number(std::string_view word) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
    return std::nullopt;
  }
  return value;
}

ControlParse Bad(std::string error) {
  ControlParse parse;
  parse.status = ControlParseStatus::Bad;
  parse.error = std::move(error);
  return parse;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Escapes every byte at or below space, DEL and above, and '%' itself, so the output holds no
    // space or line break: "a b%" becomes "a%20b%25".
    if (byte <= ' ' || byte >= 0x7F || c == '%') {
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Any '%' not followed by two hex digits rejects the whole text. Digits of either case are
// accepted, and bytes that PercentEncode would have escaped pass through as they are.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string HexEncode(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const uint8_t byte : bytes) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
  return out;
}

// Odd length or any non-hex character gives nothing; "0aFF" gives the bytes 0x0a and 0xff.
std::optional<std::vector<uint8_t>> HexDecode(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = HexValue(text[i]);
    const int low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

// Checks the header in a fixed order and returns at the first failure, so the error names the
// first problem. A default-constructed result comes back until the whole header line and payload
// are in the buffer. Only a complete parse sets consumed, which tells the caller how many bytes to
// drop and leaves any following request in place.
ControlParse ParseControlRequest(std::span<const uint8_t> received) {
  const std::string_view bytes(reinterpret_cast<const char*>(received.data()), received.size());
  const std::size_t newline = bytes.find('\n');
  if (newline == std::string_view::npos) {
    // Without a newline the header is not finished yet. A buffer already longer than
    // kMaxControlHeader is refused at once instead of being waited on.
    if (bytes.size() > kMaxControlHeader) return Bad("request line too long");
    return {};
  }
  if (newline > kMaxControlHeader) return Bad("request line too long");
  const std::vector<std::string_view> words = Words(bytes.substr(0, newline));
  if (words.size() < 4 || words[0] != kMagic) return Bad("not a tarsel-control request");
  if (words[1] != std::to_string(kControlProtocolVersion)) {
    // The received word is percent-encoded before it goes into the error, so the message stays on
    // one line.
    return Bad("unknown protocol version " + PercentEncode(words[1]) + " (this program speaks " +
               std::to_string(kControlProtocolVersion) + ")");
  }
  const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [&](const KindName& known) { return known.name == words[2]; });
  if (kind == std::end(kKinds)) return Bad("unknown request " + PercentEncode(words[2]));
  const std::optional<std::size_t> payloadSize = Number(words[3]);
  if (!payloadSize) return Bad("bad payload size");
  if (*payloadSize > kMaxControlPayload) return Bad("payload too long");
  // words.size() is at least 4 here, so the subtraction cannot wrap.
  if (words.size() - 4 > kMaxControlArgs) return Bad("too many arguments");
  ControlParse parse;
  for (std::size_t i = 4; i < words.size(); ++i) {
    std::optional<std::string> arg = PercentDecode(words[i]);
    // An empty word, from a doubled or trailing space, is refused even though it decodes, so every
    // argument that is kept is non-empty.
    if (!arg || words[i].empty()) return Bad("bad argument");
    parse.request.args.push_back(std::move(*arg));
  }
  if (bytes.size() - newline - 1 < *payloadSize) return {};  // the payload is still coming
  parse.request.kind = kind->kind;
  const auto* payload = received.data() + newline + 1;
  parse.request.payload.assign(payload, payload + *payloadSize);
  // consumed covers the header line and the payload exactly. For a header of 23 bytes before its
  // newline and a 3-byte payload, it is 24 + 3 = 27.
  parse.consumed = newline + 1 + *payloadSize;
  parse.status = ControlParseStatus::Complete;
  return parse;
}

std::vector<uint8_t> EncodeControlRequest(const ControlRequest& request) {
  // The result of the lookup is used without a check, so every kind passed here has to appear in
  // kKinds.
  const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [&](const KindName& known) { return known.kind == request.kind; });
  std::string header = std::string(kMagic) + " " + std::to_string(kControlProtocolVersion) + " " +
                       std::string(kind->name) + " " + std::to_string(request.payload.size());
  // Arguments are percent-encoded, so a space inside one does not split it into two words on the
  // receiving side.
  for (const std::string& arg : request.args) header += " " + PercentEncode(arg);
  header += "\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), request.payload.begin(), request.payload.end());
  return bytes;
}

std::string EncodeReplyLine(std::string_view tag, std::string_view text) {
  std::string line(tag);
  if (!text.empty()) line += " " + PercentEncode(text);
  return line + "\n";
}

// The code is written in decimal before the optional message; ParseReplyLine accepts codes up to
// 255 only.
std::string EncodeResultLine(int code, std::string_view message) {
  std::string line = "result " + std::to_string(code);
  if (!message.empty()) line += " " + PercentEncode(message);
  return line + "\n";
}

// A line is a lone tag, a tag and one text word, or, for result, a code with optional text; more
// words, or an empty first word from a leading space, are refused. "result 4 no%20keyboard" gives
// code 4 and the text "no keyboard".
std::optional<ControlReplyLine> ParseReplyLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  const std::vector<std::string_view> words = Words(line);
  if (words.empty() || words[0].empty() || words.size() > 3) return std::nullopt;
  ControlReplyLine reply;
  reply.tag = std::string(words[0]);
  std::size_t textWord = 1;
  if (reply.tag == "result") {
    if (words.size() < 2) return std::nullopt;
    const std::optional<std::size_t> code = Number(words[1]);
    if (!code || *code > 255) return std::nullopt;
    reply.code = static_cast<int>(*code);
    textWord = 2;
  } else if (words.size() > 2) {
    return std::nullopt;
  }
  if (textWord < words.size()) {
    std::optional<std::string> text = PercentDecode(words[textWord]);
    if (!text) return std::nullopt;
    reply.text = std::move(*text);
  }
  return reply;
}

}  // namespace tarsel
